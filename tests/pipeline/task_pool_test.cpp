#include "pipeline/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace pipeline {
namespace {

// Every task runs once per call, on the pool's threads and the caller's, call after call; with no
// thread to be had, the caller runs them all.
TEST(TaskPoolTest, RunsEveryTaskOnceAndWaitsForAll) {
  const auto no_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  for (const bool threads_given : {true, false}) {
    SCOPED_TRACE(threads_given ? "threads" : "no thread");
    TaskPool pool(3, threads_given ? TaskPool::ThreadStarter{} : no_thread);
    for (const std::size_t count : {1u, 2u, 7u, 64u}) {
      std::vector<std::atomic<int>> runs(count);
      std::set<std::thread::id> threads;
      std::mutex threads_mutex;
      pool.Run(count, [&](std::size_t k) {
        ++runs[k];
        const std::lock_guard<std::mutex> lock(threads_mutex);
        threads.insert(std::this_thread::get_id());
      });
      for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k], 1) << k;
      EXPECT_LE(threads.size(), threads_given ? 4u : 1u);
      if (!threads_given) {
        EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
      }
    }
  }
}

// What a task throws on any thread is thrown again by Run(), after the other tasks have ended,
// and the pool goes on working.
TEST(TaskPoolTest, AThrownExceptionReachesTheCaller) {
  TaskPool pool(2);
  std::atomic<int> ended = 0;
  EXPECT_THROW(pool.Run(16,
                        [&](std::size_t k) {
                          if (k == 5) throw std::runtime_error("task 5");
                          ++ended;
                        }),
               std::runtime_error);
  EXPECT_EQ(ended, 15);
  std::atomic<int> again = 0;
  pool.Run(4, [&](std::size_t) { ++again; });
  EXPECT_EQ(again, 4);
}

}  // namespace
}  // namespace pipeline
