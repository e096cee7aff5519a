#pragma once

// The file services over Windows' wide file APIs. Paths are UTF-8 texts, converted to UTF-16 at
// each call. Table files are created exclusively right after the old file of the same name is
// deleted, never through a link or another reparse point.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform::win32 {

class WindowsFileSystem final : public FileSystem {
 public:
  // Writes are gathered in a buffer of this size before they reach the file.
  static constexpr std::size_t kWriteBufferSize = std::size_t{1024} * 1024;
  // The lock file of LockDirectory(), inside the locked directory.
  static constexpr const char* kLockFileName = ".marvok.lock";

  WindowsFileSystem() = default;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;
  // Removes the process's temporary directory if it was made and is empty.
  ~WindowsFileSystem() override;

  bool IsFile(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  base::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  // Without the "\\?\" prefix that the system puts in front.
  base::Result<std::string> CanonicalPath(const std::string& path) override;
  base::Result<std::uint64_t> Length(const std::string& path) override;
  // The buffer has room for one more byte, so a caller can append a terminator without a copy.
  base::Result<Bytes> ReadAll(const std::string& path) override;
  // Checked with GetFileType and the attributes of the open handle: opening a device or a pipe
  // returns at once, and only a file on a disk is read.
  base::Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path) override;
  // The lock file kLockFileName in the directory, opened without sharing and deleted when its
  // handle closes.
  base::Result<std::unique_ptr<DirectoryLock>> LockDirectory(const std::string& path) override;
  void RemoveOnSignal(const std::string& path, bool remove) override;
  base::Result<std::unique_ptr<WritableFile>> Create(const std::string& path) override;
  base::Result<std::unique_ptr<RandomAccessFile>> OpenForUpdate(const std::string& path) override;
  base::Status Delete(const std::string& path) override;
  base::Status Rename(const std::string& from, const std::string& to) override;
  base::Status SyncDirectory(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  // Ends in "\".
  base::Result<std::string> CurrentDirectory() override;
  // The directory is held open without delete sharing, so it cannot be renamed or removed
  // while the folder lives.
  base::Result<std::unique_ptr<Folder>> OpenFolder(const std::string& path) override;
  std::string JoinPath(const std::string& dir, const std::string& name) const override;
  // GetTempPathW's directory (TMP, TEMP or the user's profile), created when missing, ending in
  // "\".
  base::Result<std::string> TempDirectory() override;
  // TempDirectory() + "marvok-<pid>\".
  base::Result<std::string> ProcessTempDirectory() override;

 private:
  std::string process_directory_;  // made by ProcessTempDirectory(); empty until then
};

}  // namespace platform::win32
