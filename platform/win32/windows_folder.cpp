/*
 * Creates or opens a directory, refuses links, and hands out a folder object that keeps the
 * directory's handle. New files are created under the path the system reports for that handle, not
 * under the path the caller gave. A file that cannot be written completely is deleted again, so a
 * failed WriteNewFile() tries to leave nothing behind.
 */
#include "platform/win32/windows_folder.h"

#include <windows.h>

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/win32/file_api.h"
#include "platform/win32/links_and_devices.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

class WindowsFolder final : public Folder {
 public:
  // `held` is the directory's handle; `real` the path that the system gives for it.
  WindowsFolder(std::string path, HANDLE held, std::wstring real)
      : path_(std::move(path)), held_(held), real_(std::move(real)) {}

  const std::string& path() const override { return path_; }

  base::Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    const std::string shown = Joined(path_, name);
    // The name must be a single component, as a separator would lead out of the folder and a colon
    // would name a drive or an alternate stream. The explicit length 4 makes the NUL part of the
    // searched set; without it the view would end before the NUL.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
      return base::Status::IoError(base::IoStep::kCreate, shown, base::IoProblem::kNotPlainName);
    }
    const std::wstring wide = real_ + L"\\" + ToWide(name);
    // CREATE_NEW makes the existence check and the creation one step, so an existing file is never
    // overwritten. DELETE access is needed to remove the file through its own handle if writing
    // fails.
    Handle file(Open(wide, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
      // The error is saved before the attribute query, which may replace it. That query catches a
      // name that is taken although the system gave another reason for the failure.
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return base::Status::IoError(base::IoStep::kCreate, shown, base::IoProblem::kExists);
      }
      return Fail(base::IoStep::kCreate, shown, error);
    }
    const DWORD error = WriteFully(file.get(), bytes.data(), bytes.size());
    if (error != 0) {
      DeleteOnClose(file.get());
      return Fail(base::IoStep::kWrite, shown, error);
    }
    // A failed close counts as a failed write. The handle can no longer be used for the deletion,
    // so the file is removed by path, after the error has been saved.
    if (!file.Close()) {
      const DWORD close_error = ::GetLastError();
      ::DeleteFileW(wide.c_str());
      return Fail(base::IoStep::kWrite, shown, close_error);
    }
    return base::Status::Ok();
  }

 private:
  std::string path_;
  Handle held_;  // opened without delete sharing: the directory stays where it is
  std::wstring real_;
};

}  // namespace

base::Result<std::unique_ptr<Folder>> OpenWindowsFolder(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kCreateFolder, path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  // Makes just the last component, so the parent has to exist. An existing plain file gives
  // ERROR_ALREADY_EXISTS too and is turned away by the directory check below.
  if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Fail(base::IoStep::kCreateFolder, path, ::GetLastError());
  }
  constexpr base::IoStep what = base::IoStep::kOpenFolder;
  // Backup semantics are required to open a directory at all. With the reparse-point flag a link
  // is opened itself, not its target, so the attributes read next can reveal it.
  Handle held(Open(wide, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!held.valid()) return Fail(what, path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(held.get(), &info)) return Fail(what, path, ::GetLastError());
  // Wine shows a Unix symbolic link to a directory as a reparse point only in the attributes
  // of its path.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // Links are tested before the directory attribute, because a link to a directory can carry both
  // and should be reported as kLink.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ||
      IsHiddenLink(held.get(), wide)) {
    return base::Status::IoError(what, path, base::IoProblem::kLink);
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::Status::IoError(what, path, base::IoProblem::kNotFolder);
  }
  // A drive root ends in a separator; trailing ones are stripped because WriteNewFile() adds its
  // own between folder and name.
  std::optional<std::wstring> real = FinalPath(held.get());
  if (!real) return Fail(what, path, ::GetLastError());
  while (!real->empty() && IsSeparator(real->back())) real->pop_back();
  // release() passes the handle on to the folder, so that `held` does not close it on return.
  return std::unique_ptr<Folder>(
      std::make_unique<WindowsFolder>(path, held.release(), std::move(*real)));
}

}  // namespace platform::win32
