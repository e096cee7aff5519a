#include "pipeline/task_pool.h"

#include <utility>

namespace pipeline {

TaskPool::TaskPool(std::size_t threads, ThreadStarter start_thread)
    : wanted_(threads), start_thread_(OrSystemThreads(std::move(start_thread))) {}

TaskPool::~TaskPool() {
  {
    const base::MutexLock lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TaskPool::StartThreads() {
  started_ = true;
  // Without threads, the caller runs every task itself.
  pipeline::StartThreads(
      start_thread_, wanted_, [this] { Work(); }, threads_);
}

void TaskPool::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  if (!started_ && count > 1) StartThreads();
  {
    const base::MutexLock lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    thrown_ = nullptr;
  }
  // One wake-up for all the threads: a call to the system each costs more than an idle one.
  if (count > 1 && !threads_.empty()) work_ready_.notify_all();
  RunTasks();
  std::exception_ptr thrown;
  {
    base::MutexLock lock(mutex_);
    while (running_ > 0) all_ended_.wait(lock);
    task_ = nullptr;
    thrown = std::exchange(thrown_, nullptr);
  }
  if (thrown) std::rethrow_exception(thrown);
}

void TaskPool::RunTasks() {
  while (true) {
    std::size_t k = 0;
    const std::function<void(std::size_t)>* task = nullptr;
    {
      const base::MutexLock lock(mutex_);
      if (task_ == nullptr || next_ == count_) return;
      k = next_++;
      ++running_;
      task = task_;
    }
    // A thread that lets an exception out ends the process: it is the caller's to see.
    std::exception_ptr thrown;
    try {
      (*task)(k);
    } catch (...) {
      thrown = std::current_exception();
    }
    bool last = false;
    {
      const base::MutexLock lock(mutex_);
      if (thrown && !thrown_) thrown_ = thrown;
      last = --running_ == 0 && next_ == count_;
    }
    if (last) all_ended_.notify_all();
  }
}

void TaskPool::Work() {
  while (true) {
    {
      base::MutexLock lock(mutex_);
      while (!stopping_ && (task_ == nullptr || next_ == count_)) work_ready_.wait(lock);
      if (stopping_) return;
    }
    RunTasks();
  }
}

}  // namespace pipeline
