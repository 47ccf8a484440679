#pragma once
// Threads that work at one thing together: the first failure of any of them, which the
// work ends with, and the threads themselves, joined however the scope is left.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "platform/process.h"

namespace tq {

// The first failure of any thread: the one the run ends with, the others' stop.
class FirstFailure {
 public:
  template <typename Step>
  void guard(Step&& step) noexcept {
    try {
      step();
    } catch (...) {
      keep(current_failure());
    }
  }
  bool failed() const { return failed_.load(); }
  void rethrow() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (first_) throw *first_;
  }

 private:
  void keep(const Failure& f) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!first_) first_ = f;
    failed_ = true;
  }
  std::mutex lock_;
  std::optional<Failure> first_;
  std::atomic<bool> failed_{false};
};

// Threads that are joined however the scope is left.
class Crew {
 public:
  ~Crew() { join(); }
  // A thread the system will not make ends the run, as any failure does.
  template <typename Work>
  void start(Work&& work) {
    try {
      threads_.emplace_back(std::forward<Work>(work));
    } catch (const std::system_error& e) {
      throw Failure(std::string("cannot start a thread: ") + e.what(), 1);
    }
  }
  void join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

// Each of `tasks` tasks done once, task(i), on up to `threads` threads at once, the
// calling one among them (it alone where the system has no threads); then the first
// failure of any is thrown.
inline void run_at_once(std::size_t tasks, std::size_t threads, const std::function<void(std::size_t)>& task) {
  if (!threads_available()) threads = 1;
  std::atomic<std::size_t> next{0};
  FirstFailure failure;
  const auto work = [&] {
    for (std::size_t i = 0; !failure.failed() && (i = next++) < tasks;) failure.guard([&] { task(i); });
  };
  {
    Crew crew;
    for (std::size_t t = 1; t < std::min(threads, tasks); ++t) crew.start(work);
    work();
  }
  failure.rethrow();
}

}  // namespace tq
