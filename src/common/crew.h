#pragma once
// Threads that work at one thing together: the first failure of any of them, which the
// work ends with, and the threads themselves, joined however the scope is left.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/failure.h"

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

}  // namespace tq
