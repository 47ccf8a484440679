#include "common/helpers.h"

#include <system_error>
#include <vector>

namespace tq {

Helpers::Helpers(unsigned count) : count_(count) {
  if (count_ == 0) return;
  try {
    first_ = std::thread([this] { serve(0); });
  } catch (const std::system_error&) {
    // No helper: the calling thread runs every job itself.
  }
}

Helpers::~Helpers() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  posted_.notify_all();
  if (first_.joinable()) first_.join();
}

void Helpers::post(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));
  }
  posted_.notify_one();
}

bool Helpers::take(std::function<void()>& job, bool wait) {
  std::unique_lock<std::mutex> hold(lock_);
  if (wait) posted_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
  if (jobs_.empty() || (wait && stopping_)) return false;
  job = std::move(jobs_.front());
  jobs_.pop_front();
  return true;
}

bool Helpers::run_one() {
  std::function<void()> job;
  if (!take(job, false)) return false;
  job();
  return true;
}

void Helpers::share(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::mutex lock;
  std::condition_variable all_done;
  std::size_t done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    post([&, i] {
      task(i);
      const std::lock_guard<std::mutex> hold(lock);
      if (++done == count) all_done.notify_one();
    });
  }
  while (run_one()) {
  }
  std::unique_lock<std::mutex> hold(lock);
  all_done.wait(hold, [&] { return done == count; });
}

// The first helper starts the others, and joins them before it ends itself: the calling
// thread goes on with its work after one start, and no start waits for a thread before
// it to be scheduled.
void Helpers::serve(unsigned index) {
  ++started_;
  std::vector<std::thread> others;
  for (unsigned next = index + 1; index == 0 && next < count_; ++next) {
    try {
      others.emplace_back([this, next] { serve(next); });
    } catch (const std::system_error&) {
      break;  // fewer helpers: the jobs are shared by those there are
    }
  }
  for (std::function<void()> job; take(job, true);) job();
  for (std::thread& t : others) t.join();
}

}  // namespace tq
