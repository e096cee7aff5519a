#include "platform/win32/windows_directory_lock.h"

#include <windows.h>

#include "platform/win32/file_api.h"
#include "platform/win32/links_and_devices.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

class WindowsDirectoryLock final : public DirectoryLock {
 public:
  explicit WindowsDirectoryLock(HANDLE file) : file_(file) {}

 private:
  Handle file_;  // the lock file goes with the handle
};

}  // namespace

base::Result<std::unique_ptr<DirectoryLock>> LockWithFile(const std::string& path,
                                                          const std::string& lock_name) {
  if (!Nameable(path)) return Fail(base::IoStep::kLock, path, ERROR_INVALID_NAME);
  // No sharing: a second open of the lock file fails while this one lives. An existing lock file
  // is one that another build holds, or one left behind; a link under its name is refused, since
  // the lock file is deleted when its handle closes.
  const std::wstring lock = ToWide(Joined(path, lock_name));
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  constexpr DWORD kFlags =
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE file = Open(lock, kAccess, 0, CREATE_NEW, kFlags);
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
    if (IsLink(lock)) {
      return base::Status::IoError(base::IoStep::kLock, Joined(path, lock_name),
                                   base::IoProblem::kLink);
    }
    file = Open(lock, kAccess, 0, OPEN_EXISTING, kFlags);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      return base::Status::Io(base::StatusCode::kFailed, base::IoStep::kLock, path,
                              base::IoProblem::kLockHeld, {});
    }
    return Fail(base::IoStep::kLock, path, error);
  }
  return std::unique_ptr<DirectoryLock>(std::make_unique<WindowsDirectoryLock>(file));
}

}  // namespace platform::win32
