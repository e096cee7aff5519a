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
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Other programs may read, and the interruption handler may delete, what this program writes.
constexpr DWORD kShareReadDelete = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a DWORD count; larger spans go in pieces of this size.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

base::Status Fail(const std::string& verb, const std::string& path, DWORD error) {
  return base::Status::IoError("cannot " + verb + " " + path, SystemErrorText(error));
}

DWORD Chunk(std::size_t size) { return static_cast<DWORD>(std::min(size, kMaxChunk)); }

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

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Writes all of `size` bytes at the file position; 0, or the error.
DWORD WriteFully(HANDLE file, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(file, data, Chunk(size), &written, nullptr)) return ::GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return 0;
}

// Marks the open file for deletion when its handle closes: the file itself, whatever its name
// names by then.
void DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Writes all of `bytes` at `offset`; 0, or the error. On a handle opened for synchronous writes the
// file position then stands after them.
DWORD WriteFullyAt(HANDLE file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data() + done, Chunk(bytes.size() - done), &n, &at)) {
      return ::GetLastError();
    }
    if (n == 0) return ERROR_WRITE_FAULT;
    done += n;
  }
  return 0;
}

class WindowsWritableFile final : public WritableFile {
 public:
  WindowsWritableFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {
    buffer_.reserve(WindowsFileSystem::kWriteBufferSize);
  }

  base::Status Write(std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    if (buffer_.size() + bytes.size() > buffer_.capacity()) {
      base::Status s = Flush();
      if (!s.ok()) return s;
    }
    if (bytes.size() >= buffer_.capacity()) {
      return Keep(WriteFully(file_.get(), bytes.data(), bytes.size()));
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    base::Status s = Flush();
    if (!s.ok()) return s;
    s = Keep(WriteFullyAt(file_.get(), offset, bytes));
    if (!s.ok()) return s;
    // Later writes append, wherever the one at an offset left the file position.
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(file_.get(), zero, nullptr, FILE_END)) return Keep(::GetLastError());
    return s;
  }

  base::Status Close() override {
    base::Status s = status_.ok() ? Flush() : status_;
    if (!file_.Close() && s.ok()) s = Fail("close", path_, ::GetLastError());
    return s;
  }

 private:
  base::Status Flush() {
    const DWORD error = WriteFully(file_.get(), buffer_.data(), buffer_.size());
    buffer_.clear();
    return Keep(error);
  }
  // The first write error sticks: later writes and Close() report it.
  base::Status Keep(DWORD error) {
    if (error != 0) status_ = Fail("write", path_, error);
    return status_;
  }

  Handle file_;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  base::Status status_;
};

class WindowsRandomAccessFile final : public RandomAccessFile {
 public:
  WindowsRandomAccessFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}

  base::Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD n = 0;
      if (!::ReadFile(file_.get(), bytes.data() + done, Chunk(bytes.size() - done), &n, &at)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_HANDLE_EOF) return Fail("read", path_, error);
        n = 0;
      }
      if (n == 0) return base::Status::IoError("cannot read " + path_, "the file is too short");
      done += n;
    }
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    const DWORD error = WriteFullyAt(file_.get(), offset, bytes);
    if (error != 0) return Fail("write", path_, error);
    return base::Status::Ok();
  }

  base::Status Close() override {
    if (!file_.Close()) return Fail("close", path_, ::GetLastError());
    return base::Status::Ok();
  }

 private:
  Handle file_;
  std::string path_;
};

class WindowsReadableFile final : public ReadableFile {
 public:
  WindowsReadableFile(HANDLE file, std::string path, std::uint64_t length)
      : file_(file), path_(std::move(path)), length_(length) {}

  std::uint64_t length() const override { return length_; }

  base::Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    DWORD n = 0;
    if (!::ReadFile(file_.get(), bytes.data(), Chunk(bytes.size()), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return std::size_t{0};
      return Fail("read", path_, error);
    }
    return std::size_t{n};
  }

 private:
  Handle file_;
  std::string path_;
  std::uint64_t length_;
};

class WindowsDirectoryLock final : public DirectoryLock {
 public:
  explicit WindowsDirectoryLock(HANDLE file) : file_(file) {}

 private:
  Handle file_;  // the lock file goes with the handle
};

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '\\' || dir.back() == '/') return dir + name;
  return dir + '\\' + name;
}

class WindowsFolder final : public Folder {
 public:
  // `held` is the directory's handle; `real` the path that the system gives for it.
  WindowsFolder(std::string path, HANDLE held, std::wstring real)
      : path_(std::move(path)), held_(held), real_(std::move(real)) {}

  const std::string& path() const override { return path_; }

  base::Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    const std::string shown = Joined(path_, name);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
      return base::Status::IoError("cannot create " + shown, "not a plain file name");
    }
    const std::wstring wide = real_ + L"\\" + ToWide(name);
    Handle file(Open(wide, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return base::Status::IoError("cannot create " + shown, "already exists, not replaced");
      }
      return Fail("create", shown, error);
    }
    const DWORD error = WriteFully(file.get(), bytes.data(), bytes.size());
    if (error != 0) {
      DeleteOnClose(file.get());
      return Fail("write", shown, error);
    }
    if (!file.Close()) {
      const DWORD close_error = ::GetLastError();
      ::DeleteFileW(wide.c_str());
      return Fail("write", shown, close_error);
    }
    return base::Status::Ok();
  }

 private:
  std::string path_;
  Handle held_;  // opened without delete sharing: the directory stays where it is
  std::wstring real_;
};

// A path holding a NUL byte names no file: the system would see only the text before it.
bool Nameable(const std::string& path) { return path.find('\0') == std::string::npos; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::string WithSeparator(std::string path) {
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path;
}

// The full form of `path` (absolute, "." and ".." gone), or `path` itself.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

// True when `path` names a device rather than a file: a path in the "\\.\" namespace (which holds
// the pipes too), one that GetFullPathNameW puts there because its name is a reserved device name
// (CON, NUL, COM1...), or a "\\?\" path that is neither on a drive nor on a share.
bool NamesDevice(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  const auto prefix = [&full](std::size_t at, std::wstring_view text) {
    return full.size() >= at + text.size() &&
           std::equal(
               text.begin(), text.end(), full.begin() + static_cast<std::ptrdiff_t>(at),
               [](wchar_t a, wchar_t b) { return a == b || (IsSeparator(a) && b == L'\\'); });
  };
  if (prefix(0, L"\\\\.\\")) return true;
  if (!prefix(0, L"\\\\?\\")) return false;
  const bool drive = full.size() >= 7 && full[5] == L':' && IsSeparator(full[6]);
  return !drive && !prefix(4, L"UNC\\");
}

// The attributes of what a lookup following links finds at `path`, if it is on a disk.
std::optional<DWORD> FollowedAttributes(const std::string& path) {
  if (!Nameable(path)) return std::nullopt;
  const std::wstring wide = ToWide(path);
  if (NamesDevice(wide)) return std::nullopt;
  const Handle file(
      Open(wide, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  return info.dwFileAttributes;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The temporary directory at `path`, created when missing; refused when what is there is not a
// directory (nor, with `own`, when it is a link or another reparse point). With a trailing "\".
base::Result<std::string> TemporaryDirectory(std::string path, bool own) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const std::wstring wide = ToWide(path);
  if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Fail("create the temporary directory", path, ::GetLastError());
  }
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Fail("use the temporary directory", path, ::GetLastError());
  }
  const std::string refused = "refusing the temporary directory " + path;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::Status::IoError(refused, "it is not a directory");
  }
  if (own && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return base::Status::IoError(refused, "it is a link, not a directory of its own");
  }
  return WithSeparator(std::move(path));
}

// GetFinalPathNameByHandleW's path of the open `file`, with its "\\?\" prefix.
std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

bool HasReparsePoint(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(entry, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True when `entry`, opened at `path` without following a reparse point, is a link all the same:
// Wine shows a Unix symbolic link as the file that it points to, and only the open handle gives it
// away, naming that other file. (Deleting such a link through Windows' calls deletes its target.)
bool IsHiddenLink(HANDLE entry, const std::wstring& path) {
  const std::optional<std::wstring> final_path = FinalPath(entry);
  std::wstring full = FullPath(path);
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  const std::size_t cut = full.find_last_of(L"\\/");
  if (!final_path || cut == std::wstring::npos) return false;
  std::wstring parent = full.substr(0, cut == 0 ? 1 : cut);
  if (parent.back() == L':') parent += L'\\';
  WIN32_FIND_DATAW found;  // the entry's own name, in full, as its directory lists it
  const HANDLE find = ::FindFirstFileW(full.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  const Handle directory(
      Open(parent, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  std::optional<std::wstring> expected =
      directory.valid() ? FinalPath(directory.get()) : std::nullopt;
  if (!expected) return false;
  while (!expected->empty() && IsSeparator(expected->back())) expected->pop_back();
  *expected += L'\\';
  *expected += found.cFileName;
  return ::CompareStringOrdinal(final_path->c_str(), static_cast<int>(final_path->size()),
                                expected->c_str(), static_cast<int>(expected->size()),
                                TRUE) != CSTR_EQUAL;
}

// True when what is at `path` is a link of either kind; false when nothing is there.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
  const Handle entry(Open(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  return entry.valid() && (HasReparsePoint(entry.get()) || IsHiddenLink(entry.get(), path));
}

// True when deleting `path` would reach past a link: DeleteFileW removes a link that is a reparse
// point itself, but under Wine a Unix symbolic link's target. Such a link is refused.
bool DeletingFollowsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  const bool reparse_point =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return !reparse_point && IsLink(path);
}

constexpr const char* kLinkRefused = "it is a link, not followed";

}  // namespace

bool WindowsFileSystem::IsFile(const std::string& path) {
  const std::optional<DWORD> attributes = FollowedAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsFileSystem::IsDirectory(const std::string& path) {
  const std::optional<DWORD> attributes = FollowedAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WindowsFileSystem::Exists(const std::string& path) {
  // Not followed: a link counts itself.
  return Nameable(path) && ::GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

base::Result<std::vector<std::string>> WindowsFileSystem::ListDirectory(const std::string& path) {
  if (!Nameable(path)) return Fail("list", path, ERROR_INVALID_NAME);
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileExW(ToWide(JoinPath(path, "*")).c_str(), FindExInfoBasic,
                                         &entry, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Only the root of a drive can be without even "." and "..".
    if (error == ERROR_FILE_NOT_FOUND && IsDirectory(path)) return names;
    return Fail("list", path, error);
  }
  do {
    const std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") names.push_back(FromWide(name));
  } while (::FindNextFileW(find, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) return Fail("list", path, error);
  std::sort(names.begin(), names.end());
  return names;
}

base::Result<std::string> WindowsFileSystem::CanonicalPath(const std::string& path) {
  if (!Nameable(path)) return Fail("resolve", path, ERROR_INVALID_NAME);
  const Handle file(Open(ToWide(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid()) return Fail("resolve", path, ::GetLastError());
  const std::optional<std::wstring> final_path = FinalPath(file.get());
  if (!final_path) return Fail("resolve", path, ::GetLastError());
  std::wstring_view shown = *final_path;
  if (shown.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + FromWide(shown.substr(8));
  if (shown.starts_with(L"\\\\?\\")) shown.remove_prefix(4);
  return FromWide(shown);
}

base::Result<std::uint64_t> WindowsFileSystem::Length(const std::string& path) {
  if (!Nameable(path)) return Fail("get the length of", path, ERROR_INVALID_NAME);
  const Handle file(Open(ToWide(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS));
  LARGE_INTEGER size;
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
    return Fail("get the length of", path, ::GetLastError());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

base::Result<Bytes> WindowsFileSystem::ReadAll(const std::string& path) {
  if (!Nameable(path)) return Fail("open", path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  if (NamesDevice(wide)) return base::Status::IoError("cannot read " + path, "not a regular file");
  const Handle file(Open(wide, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) return Fail("open", path, ::GetLastError());
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return base::Status::IoError("cannot read " + path, "not a regular file");
  }
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size)) return Fail("read", path, ::GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) >= std::numeric_limits<std::size_t>::max()) {
    return base::Status::IoError("cannot read " + path, "the file is too large");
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
    std::uint8_t* target = filled < expected ? data.data() + filled : spill;
    const std::size_t room = filled < expected ? expected - filled : sizeof spill;
    DWORD n = 0;
    if (!::ReadFile(file.get(), target, Chunk(room), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return Fail("read", path, error);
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
  if (!Nameable(path)) return Fail("open", path, ERROR_INVALID_NAME);
  const base::Status not_regular =
      base::Status::NotFound("cannot read " + path + ": not a regular file");
  const std::wstring wide = ToWide(path);
  // A device is never opened: reading one might wait for ever.
  if (NamesDevice(wide)) return not_regular;
  // Backup semantics open a directory too, so that it is refused as such below.
  Handle file(Open(wide, GENERIC_READ, kShareAll, OPEN_EXISTING,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) {
      return base::Status::NotFound("cannot open " + path + ": " + SystemErrorText(error));
    }
    if (error == ERROR_PIPE_BUSY) return not_regular;
    return Fail("open", path, error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return not_regular;
  if (!::GetFileInformationByHandle(file.get(), &info)) return Fail("read", path, ::GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_regular;
  const std::uint64_t length =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return std::unique_ptr<ReadableFile>(
      std::make_unique<WindowsReadableFile>(file.release(), path, length));
}

base::Result<std::unique_ptr<DirectoryLock>> WindowsFileSystem::LockDirectory(
    const std::string& path) {
  if (!Nameable(path)) return Fail("lock", path, ERROR_INVALID_NAME);
  // No sharing: a second open of the lock file fails while this one lives. An existing lock file
  // is one that another build holds, or one left behind; a link under its name is refused, since
  // the lock file is deleted when its handle closes.
  const std::wstring lock = ToWide(JoinPath(path, kLockFileName));
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  constexpr DWORD kFlags =
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE file = Open(lock, kAccess, 0, CREATE_NEW, kFlags);
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
    if (IsLink(lock)) {
      return base::Status::IoError(
          "cannot lock " + path, std::string("its ") + kLockFileName + " is a link, not followed");
    }
    file = Open(lock, kAccess, 0, OPEN_EXISTING, kFlags);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      return base::Status::Failed("another build is using the folder " + path);
    }
    return Fail("lock", path, error);
  }
  return std::unique_ptr<DirectoryLock>(std::make_unique<WindowsDirectoryLock>(file));
}

void WindowsFileSystem::RemoveOnSignal(const std::string& path, bool remove) {
  MarkForInterruptRemoval(path, remove);
}

base::Result<std::unique_ptr<WritableFile>> WindowsFileSystem::Create(const std::string& path) {
  if (!Nameable(path)) return Fail("create", path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  // No old file to delete when the name or its directory is missing, and CreateFileW then says
  // why.
  if (DeletingFollowsLink(wide))
    return base::Status::IoError("cannot create " + path, kLinkRefused);
  if (!::DeleteFileW(wide.c_str()) && !IsMissing(::GetLastError())) {
    return Fail("delete", path, ::GetLastError());
  }
  // CREATE_NEW fails on anything that is there, so a link planted meanwhile is never followed.
  const HANDLE file = Open(wide, GENERIC_WRITE, kShareReadDelete, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return Fail("create", path, ::GetLastError());
  return std::unique_ptr<WritableFile>(std::make_unique<WindowsWritableFile>(file, path));
}

base::Result<std::unique_ptr<RandomAccessFile>> WindowsFileSystem::OpenForUpdate(
    const std::string& path) {
  if (!Nameable(path)) return Fail("open", path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  Handle file(Open(wide, GENERIC_READ | GENERIC_WRITE, kShareReadDelete, OPEN_EXISTING,
                   FILE_FLAG_OPEN_REPARSE_POINT));
  if (!file.valid()) return Fail("open", path, ::GetLastError());
  if (HasReparsePoint(file.get()) || IsHiddenLink(file.get(), wide)) {
    return base::Status::IoError("cannot open " + path, kLinkRefused);
  }
  return std::unique_ptr<RandomAccessFile>(
      std::make_unique<WindowsRandomAccessFile>(file.release(), path));
}

base::Status WindowsFileSystem::Delete(const std::string& path) {
  if (!Nameable(path)) return Fail("delete", path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  if (DeletingFollowsLink(wide))
    return base::Status::IoError("cannot delete " + path, kLinkRefused);
  if (!::DeleteFileW(wide.c_str()) && !IsMissing(::GetLastError())) {
    return Fail("delete", path, ::GetLastError());
  }
  return base::Status::Ok();
}

base::Status WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!Nameable(from) || !Nameable(to)) {
    return Fail("rename " + from + " to", to, ERROR_INVALID_NAME);
  }
  if (!::MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return Fail("rename " + from + " to", to, ::GetLastError());
  }
  return base::Status::Ok();
}

base::Result<std::string> WindowsFileSystem::CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      return base::Status::IoError("cannot get the current directory",
                                   SystemErrorText(::GetLastError()));
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return WithSeparator(FromWide(buffer));
    }
    buffer.resize(length);  // the size it needs, its terminator included
  }
}

base::Result<std::unique_ptr<Folder>> WindowsFileSystem::OpenFolder(const std::string& path) {
  if (!Nameable(path)) return Fail("create", path, ERROR_INVALID_NAME);
  const std::wstring wide = ToWide(path);
  if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Fail("create", path, ::GetLastError());
  }
  const std::string what = "open the directory";
  Handle held(Open(wide, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!held.valid()) return Fail(what, path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(held.get(), &info)) return Fail(what, path, ::GetLastError());
  // Wine shows a Unix symbolic link to a directory as a reparse point only in the attributes
  // of its path.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ||
      IsHiddenLink(held.get(), wide)) {
    return base::Status::IoError("cannot " + what + " " + path, kLinkRefused);
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::Status::IoError("cannot " + what + " " + path, "it is not a directory");
  }
  std::optional<std::wstring> real = FinalPath(held.get());
  if (!real) return Fail(what, path, ::GetLastError());
  while (!real->empty() && IsSeparator(real->back())) real->pop_back();
  return std::unique_ptr<Folder>(
      std::make_unique<WindowsFolder>(path, held.release(), std::move(*real)));
}

std::string WindowsFileSystem::JoinPath(const std::string& dir, const std::string& name) const {
  return Joined(dir, name);
}

base::Result<std::string> WindowsFileSystem::TempDirectory() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  while (true) {
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      return base::Status::IoError("cannot find the temporary directory",
                                   SystemErrorText(::GetLastError()));
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length + 1);
  }
  return TemporaryDirectory(FromWide(buffer), /*own=*/false);
}

base::Result<std::string> WindowsFileSystem::ProcessTempDirectory() {
  if (!process_directory_.empty()) return process_directory_;
  base::Result<std::string> temp = TempDirectory();
  if (!temp.ok()) return temp.status();
  base::Result<std::string> own =
      TemporaryDirectory(*temp + "marvok-" + std::to_string(::GetCurrentProcessId()), /*own=*/true);
  if (!own.ok()) return own.status();
  process_directory_ = *own;
  MarkDirectoryForInterruptRemoval(process_directory_, true);
  return process_directory_;
}

WindowsFileSystem::~WindowsFileSystem() {
  if (process_directory_.empty()) return;
  MarkDirectoryForInterruptRemoval(process_directory_, false);
  // Only when empty: tables left at exit keep it.
  ::RemoveDirectoryW(ToWide(process_directory_).c_str());
}

}  // namespace platform::win32
