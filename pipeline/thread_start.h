#pragma once

// How the build's pools start their threads: std::thread, unless a test hands in a starter that
// fails as the system does when it has no thread to give.

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pipeline {

// Starts a thread running its argument; throws std::system_error when the system gives no
// thread, as std::thread's constructor does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// `start`, or std::thread's own start when it is empty.
inline ThreadStarter OrSystemThreads(ThreadStarter start) {
  if (start) return start;
  return [](std::function<void()> run) { return std::thread(std::move(run)); };
}

// Starts threads running `work` until `threads` holds `count` of them, or the system gives no
// more (EAGAIN): those running do the work.
inline void StartThreads(const ThreadStarter& start, std::size_t count,
                         const std::function<void()>& work, std::vector<std::thread>& threads) {
  threads.reserve(count);
  try {
    while (threads.size() < count) threads.push_back(start(work));
  } catch (const std::system_error&) {
  }
}

}  // namespace pipeline
