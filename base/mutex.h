#pragma once

// A std::mutex that clang's thread-safety analysis knows as a lock (the standard library's is not
// annotated), and the guard that holds it for a scope.

#include <mutex>

#include "base/thread_annotations.h"

namespace base {

class MARVOK_CAPABILITY("mutex") Mutex {
 public:
  void lock() MARVOK_ACQUIRE() { mutex_.lock(); }
  void unlock() MARVOK_RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds `mutex` from its construction to its destruction. A std::condition_variable_any may wait
// on it: the wait gives the mutex back and takes it again before it returns.
class MARVOK_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) MARVOK_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() MARVOK_RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // For the condition variable's wait only.
  void lock() MARVOK_NO_THREAD_SAFETY_ANALYSIS { mutex_.lock(); }
  void unlock() MARVOK_NO_THREAD_SAFETY_ANALYSIS { mutex_.unlock(); }

 private:
  Mutex& mutex_;
};

}  // namespace base
