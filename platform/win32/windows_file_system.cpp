/*
 * Serves file system requests through Win32 calls: a UTF-8 path is converted to UTF-16, opened or
 * queried, and a failure comes back as a status that carries the step and, where there is one, the
 * path. Questions about what a path leads to go through one helper that follows links and looks at
 * the opened handle, while creating, updating and deleting refuse links, since those would change
 * a file elsewhere. Opened files are passed on to reader, writer and random access objects. The
 * one piece of state is the process's own temporary directory, which is made on first request,
 * marked for removal on an interrupt, and removed by the destructor if it is empty.
 */
#include "platform/win32/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/console_interrupts.h"
#include "platform/win32/file_api.h"
#include "platform/win32/links_and_devices.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_directory_lock.h"
#include "platform/win32/windows_files.h"
#include "platform/win32/windows_folder.h"

namespace platform::win32 {
namespace {

// An empty path becomes "\", "C:\tmp" becomes "C:\tmp\", and "C:/tmp/" stays as it is, because
// either separator counts.
std::string WithSeparator(std::string path) {
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path;
}

// What a lookup following links finds at `path` (its attributes, volume and file id), if it is on
// a disk.
std::optional<BY_HANDLE_FILE_INFORMATION> FollowedInformation(const std::string& path) {
  if (!Nameable(path)) return std::nullopt;
  const std::wstring wide = ToWide(path);
  if (NamesDevice(wide)) return std::nullopt;
  // Asking for attributes only lets the open succeed even while another process holds the file
  // without sharing. Backup semantics are what allow CreateFileW to open a directory, so without
  // them IsDirectory() would find none.
  const Handle file(
      Open(wide, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  return info;
}

// Nothing is returned for a path that is missing, cannot be opened or is not on a disk, so
// IsFile() and IsDirectory() are both false for it; neither is the negation of the other.
std::optional<DWORD> FollowedAttributes(const std::string& path) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = FollowedInformation(path);
  if (!info) return std::nullopt;
  return info->dwFileAttributes;
}

// The temporary directory at `path`, created when missing; refused when what is there is not a
// directory (nor, with `own`, when it is a link or another reparse point). With a trailing "\".
base::Result<std::string> TemporaryDirectory(std::string path, bool own) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  // Trimming stopped at three characters so that "C:\" remains the root; "C:" alone would mean the
  // current directory of that drive.
  const std::wstring wide = ToWide(path);
  // Only the last component is created, so a missing parent is an error. ERROR_ALREADY_EXISTS is
  // also what a plain file of this name gives, which is why the attributes are checked next.
  if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Fail(base::IoStep::kCreateTempFolder, path, ::GetLastError());
  }
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Fail(base::IoStep::kUseTempFolder, path, ::GetLastError());
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::Status::IoError(base::IoStep::kUseTempFolder, path, base::IoProblem::kNotFolder);
  }
  // GetFileAttributesW describes a link itself, and a link to a directory carries the directory
  // attribute too. It therefore passes the test above and has to be caught by its reparse point.
  if (own && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return base::Status::IoError(base::IoStep::kUseTempFolder, path, base::IoProblem::kLink);
  }
  return WithSeparator(std::move(path));
}

}  // namespace

bool WindowsFileSystem::IsFile(const std::string& path) {
  const std::optional<DWORD> attributes = FollowedAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsFileSystem::IsDirectory(const std::string& path) {
  const std::optional<DWORD> attributes = FollowedAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A link whose target is gone exists here, although IsFile() and IsDirectory() are both false for
// it. A failure to read the attributes counts as absence, whatever its cause.
bool WindowsFileSystem::Exists(const std::string& path) {
  // Not followed: a link counts itself.
  return Nameable(path) && ::GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

base::Result<std::vector<std::string>> WindowsFileSystem::ListDirectory(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kList, path, ERROR_INVALID_NAME);
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileExW(ToWide(JoinPath(path, "*")).c_str(), FindExInfoBasic,
                                         &entry, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Only the root of a drive can be without even "." and "..".
    if (error == ERROR_FILE_NOT_FOUND && IsDirectory(path)) return names;
    return Fail(base::IoStep::kList, path, error);
  }
  // FindFirstFileExW has already filled `entry`, so the body runs once before the next entry is
  // asked for.
  do {
    const std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") names.push_back(FromWide(name));
  } while (::FindNextFileW(find, &entry));
  // Read before FindClose, which may overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  // Running out of entries is the normal end. After any other error the names gathered so far are
  // dropped, so a caller never takes a partial list for a whole one.
  if (error != ERROR_NO_MORE_FILES) return Fail(base::IoStep::kList, path, error);
  // Sorted by the bytes of the UTF-8 names, so the result does not depend on the order in which
  // the file system lists them.
  std::sort(names.begin(), names.end());
  return names;
}

base::Result<std::string> WindowsFileSystem::CanonicalPath(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kResolve, path, ERROR_INVALID_NAME);
  const Handle file(Open(ToWide(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid()) return Fail(base::IoStep::kResolve, path, ::GetLastError());
  const std::optional<std::wstring> final_path = FinalPath(file.get());
  if (!final_path) return Fail(base::IoStep::kResolve, path, ::GetLastError());
  std::wstring_view shown = *final_path;
  // "\\?\UNC\server\share\a" loses its first 8 characters and gets "\\" back, giving
  // "\\server\share\a". This test has to come first: the shorter prefix below matches too and
  // would leave "UNC\server\share\a". A local "\\?\C:\a" becomes "C:\a".
  if (shown.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + FromWide(shown.substr(8));
  if (shown.starts_with(L"\\\\?\\")) shown.remove_prefix(4);
  return FromWide(shown);
}

base::Result<std::uint64_t> WindowsFileSystem::Length(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kLength, path, ERROR_INVALID_NAME);
  const Handle file(Open(ToWide(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS));
  LARGE_INTEGER size;
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
    return Fail(base::IoStep::kLength, path, ::GetLastError());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

base::Result<Bytes> WindowsFileSystem::ReadAll(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  if (NamesDevice(wide)) {
    return base::Status::IoError(base::IoStep::kRead, path, base::IoProblem::kNotRegularFile);
  }
  // Without backup semantics a directory cannot be opened, so it is reported as a failure to open.
  const Handle file(Open(wide, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) return Fail(base::IoStep::kOpen, path, ::GetLastError());
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return base::Status::IoError(base::IoStep::kRead, path, base::IoProblem::kNotRegularFile);
  }
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size)) return Fail(base::IoStep::kRead, path, ::GetLastError());
  // The largest value is refused as well, since `expected + 1` below would wrap to 0. Where size_t
  // has 32 bits, this also keeps the cast from cutting the size short.
  if (static_cast<std::uint64_t>(size.QuadPart) >= std::numeric_limits<std::size_t>::max()) {
    return base::Status::IoError(base::IoStep::kRead, path, base::IoProblem::kTooLarge);
  }
  // One allocation for the expected size and a terminator the caller may append; only a file that
  // grows meanwhile needs more.
  auto expected = static_cast<std::size_t>(size.QuadPart);
  Bytes data;
  data.reserve(expected + 1);
  data.resize(expected);
  std::size_t filled = 0;
  while (true) {
    std::uint8_t spill[4096];
    // Once the expected bytes are in, reads go to `spill`, and a read of 0 bytes there confirms
    // the end without enlarging `data`. If a file of 10000 bytes grows by 5, those 5 are appended
    // and both `expected` and `filled` become 10005, so the next read goes to `spill` again. An
    // empty file starts there at once.
    std::uint8_t* target = filled < expected ? data.data() + filled : spill;
    const std::size_t room = filled < expected ? expected - filled : sizeof spill;
    DWORD n = 0;
    if (!::ReadFile(file.get(), target, Chunk(room), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return Fail(base::IoStep::kRead, path, error);
    }
    if (n == 0) break;
    if (target == spill) {
      data.insert(data.end(), spill, spill + n);
      expected += n;
    }
    filled += n;
  }
  data.resize(filled);  // the file may have shrunk while it was read
  return data;
}

base::Result<std::unique_ptr<ReadableFile>> WindowsFileSystem::OpenForReading(
    const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, ERROR_INVALID_NAME);
  // Devices, pipes and directories share the status code of a missing file; the problem
  // kNotRegularFile tells them apart.
  const base::Status not_regular = base::Status::Io(
      base::StatusCode::kNotFound, base::IoStep::kRead, path, base::IoProblem::kNotRegularFile, {});
  const std::wstring wide = ToWide(path);
  // A device is never opened: reading one might wait for ever.
  if (NamesDevice(wide)) return not_regular;
  // Backup semantics open a directory too, so that it is refused as such below.
  Handle file(Open(wide, GENERIC_READ, kShareAll, OPEN_EXISTING,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) {
      return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, path,
                              base::IoProblem::kSystem, SystemErrorText(error));
    }
    // This error means that every instance of a named pipe is in use, so the path names a pipe
    // even though no handle was obtained.
    if (error == ERROR_PIPE_BUSY) return not_regular;
    return Fail(base::IoStep::kOpen, path, error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return not_regular;
  if (!::GetFileInformationByHandle(file.get(), &info))
    return Fail(base::IoStep::kRead, path, ::GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_regular;
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // Halves of 1 and 5 give 4294967301.
  const std::uint64_t length =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Until this release the Handle closes the file on each early return; from here on the reader
  // has it.
  return MakeReadableFile(file.release(), path, length);
}

base::Result<std::unique_ptr<DirectoryLock>> WindowsFileSystem::LockDirectory(
    const std::string& path) {
  return LockWithFile(path, kLockFileName);
}

void WindowsFileSystem::RemoveOnSignal(const std::string& path, bool remove) {
  MarkForInterruptRemoval(path, remove);
}

base::Result<std::unique_ptr<WritableFile>> WindowsFileSystem::Create(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kCreate, path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  // No old file to delete when the name or its directory is missing, and CreateFileW then says
  // why.
  if (DeletingFollowsLink(wide))
    return base::Status::IoError(base::IoStep::kCreate, path, base::IoProblem::kLink);
  // Deleting the name instead of truncating the file leaves the contents alone for any other hard
  // link to it. The old file is not brought back if the creation below fails.
  if (!::DeleteFileW(wide.c_str()) && !IsMissing(::GetLastError())) {
    return Fail(base::IoStep::kDelete, path, ::GetLastError());
  }
  // CREATE_NEW fails on anything that is there, so a link planted meanwhile is never followed.
  const HANDLE file = Open(wide, GENERIC_WRITE, kShareReadDelete, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return Fail(base::IoStep::kCreate, path, ::GetLastError());
  return MakeWritableFile(file, path);
}

base::Result<std::unique_ptr<RandomAccessFile>> WindowsFileSystem::OpenForUpdate(
    const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  // A link is opened itself, not its target, and the checks below look at this open handle, so
  // replacing the name afterwards cannot change what is updated.
  Handle file(Open(wide, GENERIC_READ | GENERIC_WRITE, kShareReadDelete, OPEN_EXISTING,
                   FILE_FLAG_OPEN_REPARSE_POINT));
  if (!file.valid()) return Fail(base::IoStep::kOpen, path, ::GetLastError());
  if (HasReparsePoint(file.get()) || IsHiddenLink(file.get(), wide)) {
    return base::Status::IoError(base::IoStep::kOpen, path, base::IoProblem::kLink);
  }
  return MakeRandomAccessFile(file.release(), path);
}

base::Status WindowsFileSystem::Delete(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kDelete, path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  if (DeletingFollowsLink(wide))
    return base::Status::IoError(base::IoStep::kDelete, path, base::IoProblem::kLink);
  // A file that is already missing counts as deleted, so callers may repeat the call.
  if (!::DeleteFileW(wide.c_str()) && !IsMissing(::GetLastError())) {
    return Fail(base::IoStep::kDelete, path, ::GetLastError());
  }
  return base::Status::Ok();
}

base::Status WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!Nameable(from) || !Nameable(to)) {
    return Fail(base::IoStep::kRename, to, ERROR_INVALID_NAME);
  }
  // Written through: the rename is on the disk when the call returns, so the folder needs no flush
  // of its own.
  if (!::MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Errors name the target, even when the source is at fault. A move to another volume fails as
    // well, since copying is not allowed by the flags.
    return Fail(base::IoStep::kRename, to, ::GetLastError());
  }
  return base::Status::Ok();
}

base::Status WindowsFileSystem::SyncDirectory(const std::string& path) {
  (void)path;  // each rename was written through
  // This holds only as long as Rename() passes MOVEFILE_WRITE_THROUGH.
  return base::Status::Ok();
}

bool WindowsFileSystem::SameFile(const std::string& a, const std::string& b) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> first = FollowedInformation(a);
  const std::optional<BY_HANDLE_FILE_INFORMATION> second = FollowedInformation(b);
  // Volume and file index together identify a file, so two hard links, or a link and its target,
  // are the same. If either path cannot be examined the answer is false, even for two equal texts.
  return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
         first->nFileIndexHigh == second->nFileIndexHigh &&
         first->nFileIndexLow == second->nFileIndexLow;
}

base::Result<std::string> WindowsFileSystem::CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      return base::Status::IoError(base::IoStep::kCurrentFolder, {},
                                   SystemErrorText(::GetLastError()));
    }
    // On success the length leaves out the terminator, so it is below the buffer's size. A
    // directory of 300 units first returns 301, the buffer grows to that, and the second call
    // returns 300. The loop covers a directory that changes to a longer one in between.
    if (length < buffer.size()) {
      buffer.resize(length);
      return WithSeparator(FromWide(buffer));
    }
    buffer.resize(length);  // the size it needs, its terminator included
  }
}

base::Result<std::unique_ptr<Folder>> WindowsFileSystem::OpenFolder(const std::string& path) {
  return OpenWindowsFolder(path);
}

std::string WindowsFileSystem::JoinPath(const std::string& dir, const std::string& name) const {
  return Joined(dir, name);
}

base::Result<std::string> WindowsFileSystem::TempDirectory() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  while (true) {
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      return base::Status::IoError(base::IoStep::kFindTempFolder, {},
                                   SystemErrorText(::GetLastError()));
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length + 1);
  }
  // The user's temporary directory may itself be a link, so only the process's own directory below
  // it is held to the stricter rule.
  return TemporaryDirectory(FromWide(buffer), /*own=*/false);
}

base::Result<std::string> WindowsFileSystem::ProcessTempDirectory() {
  // Only a success is remembered; after a failure the next call tries again.
  if (!process_directory_.empty()) return process_directory_;
  base::Result<std::string> temp = TempDirectory();
  if (!temp.ok()) return temp.status();
  // `*temp` ends in a separator, so process 1234 gets "marvok-1234\" directly below it. A
  // directory left by an earlier process with the same id is used again, but a link of that name
  // is refused.
  base::Result<std::string> own =
      TemporaryDirectory(*temp + "marvok-" + std::to_string(::GetCurrentProcessId()), /*own=*/true);
  if (!own.ok()) return own.status();
  process_directory_ = *own;
  MarkDirectoryForInterruptRemoval(process_directory_, true);
  return process_directory_;
}

WindowsFileSystem::~WindowsFileSystem() {
  if (process_directory_.empty()) return;
  // Uses the same text that was marked, and comes before the removal so that no mark outlives the
  // directory.
  MarkDirectoryForInterruptRemoval(process_directory_, false);
  // Only when empty: tables left at exit keep it.
  ::RemoveDirectoryW(ToWide(process_directory_).c_str());
}

}  // namespace platform::win32
