#pragma once

// The file services over POSIX calls. Table files are created exclusively right after
// the old file of the same name is deleted, never through a link.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform::posix {

class PosixFileSystem final : public FileSystem {
 public:
  // Mode bits for new files (before the umask): they are the user's output.
  static constexpr unsigned kFileMode = 0644;
  // Writes are gathered in a buffer of this size before they reach the file.
  static constexpr std::size_t kWriteBufferSize = std::size_t{1024} * 1024;

  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  // Removes the process's temporary directory if it was made and is empty.
  ~PosixFileSystem() override;

  bool IsFile(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  base::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  base::Result<std::string> CanonicalPath(const std::string& path) override;
  base::Result<std::uint64_t> Length(const std::string& path) override;
  // The buffer has room for one more byte, so a caller can append a terminator without a copy.
  base::Result<Bytes> ReadAll(const std::string& path) override;
  // Opened with O_NONBLOCK, checked with fstat, then switched back to blocking reads.
  base::Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path) override;
  // flock() on the directory itself, so no lock file is left behind.
  base::Result<std::unique_ptr<DirectoryLock>> LockDirectory(const std::string& path) override;
  void RemoveOnSignal(const std::string& path, bool remove) override;
  base::Result<std::unique_ptr<WritableFile>> Create(const std::string& path) override;
  base::Result<std::unique_ptr<RandomAccessFile>> OpenForUpdate(const std::string& path) override;
  base::Status Delete(const std::string& path) override;
  base::Status Rename(const std::string& from, const std::string& to) override;
  base::Status SyncDirectory(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  base::Result<std::string> CurrentDirectory() override;
  // mkdir() with mode 0755 when missing, then open() with O_DIRECTORY | O_NOFOLLOW; files are made
  // with openat() on that descriptor.
  base::Result<std::unique_ptr<Folder>> OpenFolder(const std::string& path) override;
  std::string JoinPath(const std::string& dir, const std::string& name) const override;
  // $XDG_RUNTIME_DIR/marvok when XDG_RUNTIME_DIR is set and not empty, else
  // ${TMPDIR:-/tmp}/marvok-<uid>; created with mode 0700.
  base::Result<std::string> TempDirectory() override;
  // TempDirectory() + "<pid>/", mode 0700.
  base::Result<std::string> ProcessTempDirectory() override;

 private:
  std::string process_directory_;  // made by ProcessTempDirectory(); empty until then
};

// The private temporary directory under `base` named `name`: created with mode 0700 when missing;
// refused when it is not a directory (a link included), belongs to another user or is open to
// group or others. Gives the path with a trailing "/".
base::Result<std::string> PrivateDirectory(const std::string& base, const std::string& name);

}  // namespace platform::posix
