#pragma once

// What the window holds of a build that it runs on another thread: it may ask the build to stop.
// The build sees the request at its next document (and, where pieces are made one by one, at its
// next piece) and ends as a failed build, its outputs removed.

#include <atomic>

namespace pipeline {

class BuildControl {
 public:
  // Safe from any thread, at any time; a stopped build stays stopped.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace pipeline
