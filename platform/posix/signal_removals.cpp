/*
 * Keeps a fixed table of paths that ordinary code fills and a signal handler reads without a lock.
 * The atomic state of a slot is set to a file or directory kind only after its path is copied, so
 * the handler passes over half-written paths.
 */
#include "platform/posix/signal_removals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace platform::posix {
namespace {

constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kFile = 2, kDirectory = 3 };

struct Slot {
  std::atomic<int> state{kFree};
  std::array<char, kPathBytes> path{};
};

// A global, since a signal handler reads it.
std::array<Slot, kSlots> slots;

void Mark(const std::string& path, int kind, bool remove) {
  if (!remove) {
    // Goes through all slots, since a path marked twice holds two of them.
    for (Slot& slot : slots) {
      if (slot.state.load() == kind && std::strcmp(slot.path.data(), path.c_str()) == 0) {
        slot.state.store(kFree);
      }
    }
    return;
  }
  // The longest path that fits has 4095 bytes, leaving one for the final null; a null inside would
  // cut the path to a different name.
  if (path.empty() || path.size() >= kPathBytes || path.find('\0') != std::string::npos) return;
  for (Slot& slot : slots) {
    int expected = kFree;
    // Claims the slot for one thread; a slot taken meanwhile is skipped.
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    slot.state.store(kind);
    return;
  }
}

}  // namespace

void MarkForSignalRemoval(const std::string& path, bool remove) { Mark(path, kFile, remove); }

void MarkDirectoryForSignalRemoval(const std::string& path, bool remove) {
  Mark(path, kDirectory, remove);
}

void RemoveMarkedPaths() {
  for (Slot& slot : slots) {
    if (slot.state.load() == kFile) ::unlink(slot.path.data());
  }
  for (Slot& slot : slots) {
    if (slot.state.load() == kDirectory) ::rmdir(slot.path.data());
  }
}

}  // namespace platform::posix
