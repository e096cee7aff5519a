/*
 * Carries out file operations through direct POSIX calls and turns their failures into statuses
 * that name the step and the path. Paths are checked for NUL bytes before they are opened, listed,
 * renamed or deleted. A descriptor that opens well moves into the returned object; on an earlier
 * failure it is closed here, after errno has been saved, since close() may overwrite it. The
 * process's temporary folder lies inside a per-user one, is made at the first request and is
 * remembered until the destructor tries to remove it.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/posix/posix_files.h"
#include "platform/posix/signal_removals.h"

namespace platform::posix {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Keeps the flock() lock for as long as it lives: the lock belongs to the open descriptor, so this
// object must be its one owner.
class PosixDirectoryLock final : public DirectoryLock {
 public:
  explicit PosixDirectoryLock(int fd) : fd_(fd) {}
  ~PosixDirectoryLock() override { ::close(fd_); }  // closing the descriptor drops the lock
  PosixDirectoryLock(const PosixDirectoryLock&) = delete;
  PosixDirectoryLock& operator=(const PosixDirectoryLock&) = delete;

 private:
  int fd_;
};

// Adds a slash only where one is missing: "a" and "b" give "a/b", "/" and "b" give "/b". An empty
// `dir` leaves `name` relative rather than turning it into a path from the root.
std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Creates files relative to the open descriptor, so they land in the folder that was opened even
// if its path is renamed or replaced meanwhile. `path_` serves callers and error texts, not the
// creation itself.
class PosixFolder final : public Folder {
 public:
  PosixFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFolder() override { ::close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  const std::string& path() const override { return path_; }

  // `name` must be a single component: a slash would let it lead out of the folder. The assert
  // checks this in debug builds only.
  base::Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    assert(!name.empty() && name.find('/') == std::string::npos);
    const std::string shown = Joined(path_, name);
    if (name.find('\0') != std::string::npos) return Fail(base::IoStep::kCreate, shown, EINVAL);
    // O_EXCL makes creation fail when the name is taken, a link included, so an existing file is
    // never overwritten.
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            PosixFileSystem::kFileMode);
    if (fd < 0) {
      if (errno == EEXIST) {
        return base::Status::IoError(base::IoStep::kCreate, shown, base::IoProblem::kExists);
      }
      return Fail(base::IoStep::kCreate, shown, errno);
    }
    // A file that is not whole is not left behind.
    int error = WriteFully(fd, bytes.data(), bytes.size());
    // close() may report a write error that was held back, so it counts as a failure too; an
    // earlier error takes precedence.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      ::unlinkat(fd_, name.c_str(), 0);
      return Fail(base::IoStep::kWrite, shown, error);
    }
    return base::Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
};

// A path holding a NUL byte names no file: the system would see only the text before it.
bool Nameable(const std::string& path) { return path.find('\0') == std::string::npos; }

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

// stat() follows links, so a link to a regular file counts as a file; a failure of any kind reads
// as false.
bool PosixFileSystem::IsFile(const std::string& path) {
  struct stat st;
  return Nameable(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::IsDirectory(const std::string& path) {
  struct stat st;
  return Nameable(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat() looks at the name itself, so a link whose target is missing still exists here, while
// IsFile() and IsDirectory() say false for it.
bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st;
  return Nameable(path) && ::lstat(path.c_str(), &st) == 0;
}

base::Result<std::vector<std::string>> PosixFileSystem::ListDirectory(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kList, path, EINVAL);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return Fail(base::IoStep::kList, path, errno);
  std::vector<std::string> names;
  while (true) {
    // readdir() returns null both at the end and on failure, and only errno tells them apart, so
    // it is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return Fail(base::IoStep::kList, path, error);
  // readdir() gives no particular order; sorting by bytes makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Resolves links, "." and ".."; realpath() needs the whole path to exist, so a missing file is an
// error.
base::Result<std::string> PosixFileSystem::CanonicalPath(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kResolve, path, EINVAL);
  // realpath allocates the result with malloc.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (resolved == nullptr) return Fail(base::IoStep::kResolve, path, errno);
  return std::string(resolved.get());
}

base::Result<std::uint64_t> PosixFileSystem::Length(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kLength, path, EINVAL);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(base::IoStep::kLength, path, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// Reads until read() returns 0 rather than trusting the size from fstat(). For a 10-byte file, 10
// bytes go straight into `data`, and the next read goes to `spill` and finds the end. Had the file
// grown by 5 bytes, these would be appended from `spill` and both counters would stand at 15.
base::Result<Bytes> PosixFileSystem::ReadAll(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, EINVAL);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(base::IoStep::kOpen, path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(base::IoStep::kRead, path, error);
  }
  // One allocation for the expected size and a terminator the caller may append; only a file that
  // grows meanwhile needs more.
  std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  Bytes data;
  data.reserve(expected + 1);
  data.resize(expected);
  std::size_t filled = 0;
  while (true) {
    std::uint8_t spill[4096];
    std::uint8_t* target = filled < expected ? data.data() + filled : spill;
    const std::size_t room = filled < expected ? expected - filled : sizeof spill;
    const ssize_t n = ::read(fd, target, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Fail(base::IoStep::kRead, path, error);
    }
    if (n == 0) break;
    if (target == spill) {
      data.insert(data.end(), spill, spill + n);
      // Moves along with `filled`, so the two stay equal and later reads keep going to `spill`
      // instead of past the end of `data`.
      expected += static_cast<std::size_t>(n);
    }
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(filled);  // the file may have shrunk while it was read
  return data;
}

// Separates "no such file" from other failures: a missing name and anything that is not a regular
// file both give kNotFound, so the caller can tell them from, say, a refused permission.
base::Result<std::unique_ptr<ReadableFile>> PosixFileSystem::OpenForReading(
    const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, EINVAL);
  // Non-blocking, so that opening a FIFO without a writer or a device returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, path,
                              base::IoProblem::kSystem, Reason(error));
    }
    return Fail(base::IoStep::kOpen, path, error);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(base::IoStep::kRead, path, error);
  }
  // The type is taken from the open descriptor, not the path, so the file checked is the one that
  // will be read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kRead, path,
                            base::IoProblem::kNotRegularFile, {});
  }
  // O_NONBLOCK was wanted only for the open; it is cleared so that later reads run in the ordinary
  // blocking mode.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(base::IoStep::kRead, path, error);
  }
  return MakeReadableFile(fd, path, static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)));
}

// Does not wait: when another open descriptor holds the lock, the answer is kLockHeld at once. The
// lock is advisory and binds only those who also call flock().
base::Result<std::unique_ptr<DirectoryLock>> PosixFileSystem::LockDirectory(
    const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kLock, path, EINVAL);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(base::IoStep::kLock, path, errno);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return base::Status::Io(base::StatusCode::kFailed, base::IoStep::kLock, path,
                              base::IoProblem::kLockHeld, {});
    }
    return Fail(base::IoStep::kLock, path, error);
  }
  return std::unique_ptr<DirectoryLock>(std::make_unique<PosixDirectoryLock>(fd));
}

void PosixFileSystem::RemoveOnSignal(const std::string& path, bool remove) {
  MarkForSignalRemoval(path, remove);
}

// Deletes the old name and makes a new file instead of truncating, so other hard links and readers
// that have the old file open keep its contents. O_EXCL then fails if the name reappears in
// between.
base::Result<std::unique_ptr<WritableFile>> PosixFileSystem::Create(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kCreate, path, EINVAL);
  // No old file to delete when the name or its directory is missing; open() then says why. A
  // read-only file system refuses the unlink of a name that is not there too (EROFS): only a file
  // that is there is a failed delete.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    // Saved because the lstat() below may overwrite errno.
    const int error = errno;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return Fail(base::IoStep::kDelete, path, error);
  }
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) return Fail(base::IoStep::kCreate, path, errno);
  return MakeWritableFile(fd, path);
}

// Neither creates nor truncates: the file must exist, and a link as the last component is refused.
base::Result<std::unique_ptr<RandomAccessFile>> PosixFileSystem::OpenForUpdate(
    const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kOpen, path, EINVAL);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(base::IoStep::kOpen, path, errno);
  return MakeRandomAccessFile(fd, path);
}

// A file that is already gone counts as deleted, so the call can be repeated.
base::Status PosixFileSystem::Delete(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kDelete, path, EINVAL);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return Fail(base::IoStep::kDelete, path, errno);
  return base::Status::Ok();
}

// An existing file at `to` is replaced in one step. Both names must be on the same file system,
// and errors name `to`.
base::Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!Nameable(from) || !Nameable(to)) return Fail(base::IoStep::kRename, to, EINVAL);
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(base::IoStep::kRename, to, errno);
  return base::Status::Ok();
}

// Flushes the directory's entries: syncing a file alone does not ensure that its new or changed
// name survives a crash.
base::Status PosixFileSystem::SyncDirectory(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kFlushFolder, path, EINVAL);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(base::IoStep::kFlushFolder, path, errno);
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    break;
  }
  ::close(fd);
  if (error != 0) return Fail(base::IoStep::kFlushFolder, path, error);
  return base::Status::Ok();
}

// Compares device and inode, since an inode number is unique only within one device. Different
// spellings, links and hard links therefore match; a path that cannot be examined matches nothing,
// not even itself.
bool PosixFileSystem::SameFile(const std::string& a, const std::string& b) {
  if (!Nameable(a) || !Nameable(b)) return false;
  struct stat first;
  struct stat second;
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

base::Result<std::string> PosixFileSystem::CurrentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means that the buffer is too short: it doubles from 256 to 512 and so on until the path
  // fits.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      return base::Status::IoError(base::IoStep::kCurrentFolder, {}, Reason(errno));
    }
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return WithSlash(std::move(buffer));
}

// Creates the last component only; its parent must exist. EEXIST is let through because the folder
// may be there already, and the open below refuses whatever is not a real directory.
base::Result<std::unique_ptr<Folder>> PosixFileSystem::OpenFolder(const std::string& path) {
  if (!Nameable(path)) return Fail(base::IoStep::kCreateFolder, path, EINVAL);
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    return Fail(base::IoStep::kCreateFolder, path, errno);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW and O_DIRECTORY together refuse a link with ELOOP or ENOTDIR: say which it was.
    const int error = errno;
    struct stat st;
    if ((error == ELOOP || error == ENOTDIR) && ::lstat(path.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode)) {
      return base::Status::IoError(base::IoStep::kOpenFolder, path, base::IoProblem::kLink);
    }
    return Fail(base::IoStep::kOpenFolder, path, error);
  }
  return std::unique_ptr<Folder>(std::make_unique<PosixFolder>(fd, path));
}

std::string PosixFileSystem::JoinPath(const std::string& dir, const std::string& name) const {
  return Joined(dir, name);
}

// The runtime directory already belongs to one user, so a fixed name will do. TMPDIR or /tmp may
// be shared, so the user id joins the name: user 1000 gets "/tmp/marvok-1000/". Variables set to
// nothing count as unset.
base::Result<std::string> PosixFileSystem::TempDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return PrivateDirectory(runtime, "marvok");
  const char* tmp = std::getenv("TMPDIR");
  return PrivateDirectory(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp",
                          "marvok-" + std::to_string(::geteuid()));
}

// Process 4321 of that user gets "/tmp/marvok-1000/4321/". The path is stored only after success,
// so a failed call is tried afresh next time.
base::Result<std::string> PosixFileSystem::ProcessTempDirectory() {
  if (!process_directory_.empty()) return process_directory_;
  base::Result<std::string> temp = TempDirectory();
  if (!temp.ok()) return temp.status();
  base::Result<std::string> own = PrivateDirectory(*temp, std::to_string(::getpid()));
  if (!own.ok()) return own.status();
  process_directory_ = *own;
  MarkDirectoryForSignalRemoval(process_directory_, true);
  return process_directory_;
}

PosixFileSystem::~PosixFileSystem() {
  if (process_directory_.empty()) return;
  // Unmarked before the removal, so the signal clean-up no longer holds a path that this process
  // has given up.
  MarkDirectoryForSignalRemoval(process_directory_, false);
  ::rmdir(process_directory_.c_str());  // only when empty: tables left at exit keep it
}

// Makes or reuses a folder that only the current user can enter, and returns it with a trailing
// slash. Slashes at the end of `base` are trimmed first, but a lone "/" stays.
base::Result<std::string> PrivateDirectory(const std::string& base, const std::string& name) {
  std::string path = base;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path = WithSlash(std::move(path)) + name;
  // An existing name is not an error yet, but it may be anyone's, so the checks below decide
  // whether it can be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return Fail(base::IoStep::kCreateTempFolder, path, errno);
  }
  struct stat st;
  constexpr base::IoStep kUse = base::IoStep::kUseTempFolder;
  // lstat() does not follow a link, so a link to a directory fails the folder check too.
  if (::lstat(path.c_str(), &st) != 0) return Fail(kUse, path, errno);
  if (!S_ISDIR(st.st_mode)) return base::Status::IoError(kUse, path, base::IoProblem::kNotFolder);
  if (st.st_uid != ::geteuid()) {
    return base::Status::IoError(kUse, path, base::IoProblem::kOtherOwner);
  }
  // Any permission bit for group or others refuses the folder: 0700 & 077 is 0 and passes, 0750 &
  // 077 is 050 and does not.
  if ((st.st_mode & 077) != 0) {
    return base::Status::IoError(kUse, path, base::IoProblem::kOpenToOthers);
  }
  return WithSlash(std::move(path));
}

}  // namespace platform::posix
