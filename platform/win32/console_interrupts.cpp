#include "platform/win32/console_interrupts.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cwchar>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathChars = 4096;
constexpr UINT kInterruptExitCode = 128 + 2;

// kFilling and kRemoving keep a slot's path still: a slot is written only by whoever moved it
// from kFree to kFilling, and read by the handler only after it moved it to kRemoving.
enum SlotState : int { kFree = 0, kFilling = 1, kFile = 2, kDirectory = 3, kRemoving = 4 };

struct Slot {
  std::atomic<int> state{kFree};
  std::array<wchar_t, kPathChars> path{};
};

// A global, since the console control handler reads it.
std::array<Slot, kSlots> slots;
// Set when the process is ending: no new marks from then on.
std::atomic<bool> ending{false};

// FILE_DISPOSITION_INFO_EX and its class, which the headers show only for newer targets than
// this program's.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
struct DispositionInfoEx {
  DWORD flags;
};

void Mark(const std::string& path, int kind, bool remove) {
  const std::wstring wide = ToWide(path);
  if (!remove) {
    for (Slot& slot : slots) {
      if (slot.state.load() != kind || std::wcscmp(slot.path.data(), wide.c_str()) != 0) continue;
      int expected = kind;
      slot.state.compare_exchange_strong(expected, kFree);
    }
    return;
  }
  if (ending.load() || wide.empty() || wide.size() >= kPathChars ||
      wide.find(L'\0') != std::wstring::npos) {
    return;
  }
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::wmemcpy(slot.path.data(), wide.c_str(), wide.size() + 1);
    slot.state.store(kind);
    return;
  }
}

// Removes the file at `path` (a link itself, never its target) even while the program still has
// it open for writing: the file system opens what it writes sharing delete access. With POSIX
// semantics the name goes at once, so that its directory can go too; systems without them (and
// Wine) remove the file when its last handle closes, as the process ends.
void RemoveFile(const wchar_t* path) {
  const HANDLE file =
      ::CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(path);
    return;
  }
  DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics};
  if (!::SetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof posix)) {
    FILE_DISPOSITION_INFO plain{TRUE};
    ::SetFileInformationByHandle(file, FileDispositionInfo, &plain, sizeof plain);
  }
  ::CloseHandle(file);
}

void RemoveSlots(int kind) {
  for (Slot& slot : slots) {
    int expected = kind;
    if (!slot.state.compare_exchange_strong(expected, kRemoving)) continue;
    if (kind == kFile) {
      RemoveFile(slot.path.data());
    } else {
      ::RemoveDirectoryW(slot.path.data());  // only when empty
    }
    slot.state.store(kFree);
  }
}

BOOL WINAPI EndOnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Each event comes on a thread of its own; the first one ends the process, the others wait.
  if (ending.exchange(true)) ::Sleep(INFINITE);
  RemoveMarkedPaths();
  ::TerminateProcess(::GetCurrentProcess(), kInterruptExitCode);
  return TRUE;
}

}  // namespace

void MarkForInterruptRemoval(const std::string& path, bool remove) { Mark(path, kFile, remove); }

void MarkDirectoryForInterruptRemoval(const std::string& path, bool remove) {
  Mark(path, kDirectory, remove);
}

void RemoveMarkedPaths() {
  RemoveSlots(kFile);
  RemoveSlots(kDirectory);
}

void InstallConsoleInterruptHandler() { ::SetConsoleCtrlHandler(&EndOnInterrupt, TRUE); }

}  // namespace platform::win32
