#pragma once

// Threads beside the caller's that run the tasks of one ParallelTasks::Run() call at a time: the
// parts stage's for checking and converting UTF-8 documents ahead of the cut.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/thread_annotations.h"
#include "pipeline/thread_start.h"
#include "tables/pieces.h"

namespace pipeline {

class TaskPool final : public tables::ParallelTasks {
 public:
  // std::thread, or in tests a starter that fails (pipeline/thread_start.h).
  using ThreadStarter = pipeline::ThreadStarter;

  // Up to `threads` threads beside the caller's, started at the first Run() that has more than
  // one task; those the system does not give are done without, down to none, when the caller
  // runs every task itself.
  explicit TaskPool(std::size_t threads, ThreadStarter start_thread = {});
  ~TaskPool() override;
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Runs the tasks on the threads and on the caller's, and returns when all have ended; the first
  // exception a task threw is thrown again here. Called from one thread at a time.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) override;

 private:
  void StartThreads();
  void Work() MARVOK_EXCLUDES(mutex_);
  // Runs the tasks of the current call that no one has taken, until none is left.
  void RunTasks() MARVOK_EXCLUDES(mutex_);

  const std::size_t wanted_;
  ThreadStarter start_thread_;
  std::vector<std::thread> threads_;  // of the caller's thread
  bool started_ = false;

  base::Mutex mutex_;
  const std::function<void(std::size_t)>* task_ MARVOK_GUARDED_BY(mutex_) = nullptr;
  std::size_t count_ MARVOK_GUARDED_BY(mutex_) = 0;
  std::size_t next_ MARVOK_GUARDED_BY(mutex_) = 0;     // the first task no one has taken
  std::size_t running_ MARVOK_GUARDED_BY(mutex_) = 0;  // tasks taken and not ended
  std::exception_ptr thrown_ MARVOK_GUARDED_BY(mutex_);
  bool stopping_ MARVOK_GUARDED_BY(mutex_) = false;
  std::condition_variable_any work_ready_;
  std::condition_variable_any all_ended_;
};

}  // namespace pipeline
