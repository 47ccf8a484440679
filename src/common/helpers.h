#pragma once
// Threads that help the calling thread with jobs it posts. Each job is run once, by a
// helper or by the calling thread when it asks for one (run_one), so that work goes on
// at the pace of the threads that have come, and a helper the system is slow to start
// (or will not start) costs no wait. The first helper starts the others, so that the
// calling thread starts one alone.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tq {

class Helpers {
 public:
  explicit Helpers(unsigned count);
  ~Helpers();
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  // The helpers asked for, with the calling thread: the most threads a job is shared by.
  unsigned threads() const { return count_ + 1; }
  // The helpers that have begun to serve so far: fewer while the system starts them, or
  // when it starts no more (a limit on the threads or on the memory).
  unsigned started() const { return started_.load(); }
  // A job for the first thread free; it must not throw.
  void post(std::function<void()> job);
  // Runs the oldest job no thread has begun, if any; false when there is none.
  bool run_one();
  // task(0) to task(count - 1), each once, shared by the helpers and the calling thread;
  // returns when all are done. The task must not throw.
  void share(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void serve(unsigned index);
  bool take(std::function<void()>& job, bool wait);

  unsigned count_;
  std::atomic<unsigned> started_{0};
  std::mutex lock_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread first_;
};

}  // namespace tq
