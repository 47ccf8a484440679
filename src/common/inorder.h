#pragma once
// Jobs made one after another by the calling thread, done by helpers (helpers.h) at
// once, and handed back to the calling thread in the order they were made: what a job
// gives is used in order while the jobs after it are being done. At most two jobs for
// each helper that has started are held at a time (one while none has), so the memory
// is that of so many jobs however many there are; while the oldest is not done, the
// calling thread does jobs itself.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "common/crew.h"
#include "common/helpers.h"

namespace tq {

template <typename Job>
class InOrder {
 public:
  // work(job) on any thread, then take(job) on the calling thread, in order. Without
  // helpers each job is done and taken as it is handed over.
  InOrder(Helpers* helpers, std::function<void(Job&)> work, std::function<void(Job&)> take)
      : helpers_(helpers), jobs_(helpers ? 2 * std::size_t{helpers->threads() - 1} + 1 : 1), done_(jobs_.size(), false),
        work_(std::move(work)), take_(std::move(take)) {
    // The slot freed last is filled first: jobs held one at a time reuse one job's memory.
    for (std::size_t slot = jobs_.size(); slot-- > 0;) free_.push_back(slot);
  }
  // A job that a helper has begun is waited for: it works on this one's memory.
  ~InOrder() {
    std::unique_lock<std::mutex> hold(lock_);
    while (ended_ < posted_) {
      hold.unlock();
      const bool ran = helpers_->run_one();
      hold.lock();
      if (!ran) done_one_.wait(hold, [&] { return ended_ == posted_; });
    }
  }
  InOrder(const InOrder&) = delete;
  InOrder& operator=(const InOrder&) = delete;

  // The job to fill next, taken back from the oldest one first when all are held.
  Job& next() {
    take_ready(most_held() - 1);
    return jobs_[free_.back()];
  }
  // Hands the job next() gave over to be done.
  void hand_over() {
    const std::size_t slot = free_.back();
    if (!helpers_) {
      work_(jobs_[slot]);
      take_(jobs_[slot]);
      return;
    }
    free_.pop_back();
    held_.push_back(slot);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      ++posted_;
    }
    helpers_->post([this, slot] {
      failure_.guard([&] { work_(jobs_[slot]); });
      // Told under the lock: once the last job has ended, this object may be gone.
      const std::lock_guard<std::mutex> hold(lock_);
      done_[slot] = true;
      ++ended_;
      done_one_.notify_one();
    });
    take_ready(helpers_->started() > 0 ? SIZE_MAX : 0);
  }
  // Every job handed over, taken back; the first failure of a job's is thrown here.
  void finish() { take_ready(0); }

 private:
  std::size_t most_held() const {
    return helpers_ ? std::clamp<std::size_t>(2 * std::size_t{helpers_->started()}, 1, jobs_.size()) : 1;
  }

  // Takes back the jobs done, in order, until at most `most` are held.
  void take_ready(std::size_t most) {
    while (!held_.empty()) {
      const std::size_t slot = held_.front();
      std::unique_lock<std::mutex> hold(lock_);
      if (!done_[slot]) {
        if (held_.size() <= most) return;
        hold.unlock();
        if (helpers_->run_one()) continue;
        hold.lock();
        done_one_.wait(hold, [&] { return done_[slot]; });
      }
      done_[slot] = false;
      hold.unlock();
      held_.pop_front();
      free_.push_back(slot);
      failure_.rethrow();
      take_(jobs_[slot]);
    }
  }

  Helpers* helpers_;
  std::vector<Job> jobs_;
  std::vector<bool> done_;  // under lock_
  std::function<void(Job&)> work_;
  std::function<void(Job&)> take_;
  std::vector<std::size_t> free_;  // the slots no job is held in
  std::deque<std::size_t> held_;   // the slots of the jobs handed over, oldest first
  std::size_t posted_ = 0;         // jobs handed over to the helpers
  std::size_t ended_ = 0;          // of them, done; under lock_
  std::mutex lock_;
  std::condition_variable done_one_;
  FirstFailure failure_;
};

}  // namespace tq
