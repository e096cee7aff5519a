#pragma once

// The Windows file calls as the file services make them: the owner of a handle, the writes through
// one, the errors of a call with their path, and the checks of a path that every service needs.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "base/status.h"

namespace platform::win32 {

// Other programs may read, and the interruption handler may delete, what this program writes.
inline constexpr DWORD kShareReadDelete = FILE_SHARE_READ | FILE_SHARE_DELETE;
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a DWORD count; larger spans go in pieces of this size.
inline constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// The failed `step` on `path`, with the system's reason for `error`.
base::Status Fail(base::IoStep step, const std::string& path, DWORD error);

inline DWORD Chunk(std::size_t size) { return static_cast<DWORD>(std::min(size, kMaxChunk)); }

// Owns a handle of the file APIs.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Gives the handle up to the caller.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes the handle; false, with the reason in GetLastError(), when the system reports an error.
  bool Close() { return !valid() || ::CloseHandle(release()); }

 private:
  HANDLE handle_;
};

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// Writes all of `size` bytes at the file position; 0, or the error.
DWORD WriteFully(HANDLE file, const std::uint8_t* data, std::size_t size);

// Writes all of `bytes` at `offset`; 0, or the error. On a handle opened for synchronous writes the
// file position then stands after them.
DWORD WriteFullyAt(HANDLE file, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// The position of a read or a write at `offset`, for a call that takes an OVERLAPPED.
OVERLAPPED At(std::uint64_t offset);

// Marks the open file for deletion when its handle closes: the file itself, whatever its name
// names by then.
void DeleteOnClose(HANDLE file);

// A path holding a NUL byte names no file: the system would see only the text before it.
inline bool Nameable(const std::string& path) { return path.find('\0') == std::string::npos; }

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

inline bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// `name` in the directory `dir`, with a "\" between them unless `dir` ends in a separator.
std::string Joined(const std::string& dir, const std::string& name);

}  // namespace platform::win32
