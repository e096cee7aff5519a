#pragma once

// A file system that passes every call on to another one, and wraps the files it opens so that
// their calls pass through it too, in the manner of leveldb's EnvWrapper. A test's file system
// derives from it and overrides Before(), which sees each call that can fail before it is passed
// on; a new platform::FileSystem call then needs an edit here only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace test_support {

// The calls that can fail, of the file system and of the files it opened, by what they do.
enum class FileCall : std::uint8_t {
  kListDirectory,
  kCanonicalPath,
  kLength,
  kRead,  // ReadAll(), and the reads of a file opened for reading or for update
  kOpenForReading,
  kLockDirectory,
  kCreate,  // Create(), and the file that a folder's WriteNewFile() makes
  kOpenForUpdate,
  kWrite,    // Write() of a file, and the bytes of a folder's WriteNewFile()
  kWriteAt,  // WriteAt() of a file: bytes overwritten in place, as a patched count
  kSync,     // Sync() of a file written
  kClose,
  kDelete,
  kRename,
  kSyncDirectory,
  kCurrentDirectory,
  kOpenFolder,
  kTempDirectory,
  kProcessTempDirectory,
};

// One call about to be passed on.
struct FileCallSite {
  FileCall call;
  const std::string& path;  // for a rename its source; empty for the directories asked for
  std::size_t bytes = 0;    // the bytes a write would write
};

// Checks (IsFile, IsDirectory, Exists, SameFile), JoinPath() and RemoveOnSignal() cannot fail and
// are passed on as they are. The wrapped file system must outlive the wrapper and every file it
// opened.
class FileSystemWrapper : public platform::FileSystem {
 public:
  explicit FileSystemWrapper(platform::FileSystem& inner) : inner_(inner) {}

  platform::FileSystem& inner() const { return inner_; }

  // Called before each call that can fail is passed on. Ok passes it on; a failure is returned
  // instead. A write that fails first passes on its first `written_first` bytes (none unless it is
  // set), as a full disk stores what fits; a folder's WriteNewFile() never passes a part on, since
  // it leaves no partial file. A close that fails has closed the file all the same.
  virtual base::Status Before(const FileCallSite& site, std::size_t& written_first);

  bool IsFile(const std::string& path) override { return inner_.IsFile(path); }
  bool IsDirectory(const std::string& path) override { return inner_.IsDirectory(path); }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  base::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  base::Result<std::string> CanonicalPath(const std::string& path) override;
  base::Result<std::uint64_t> Length(const std::string& path) override;
  base::Result<platform::Bytes> ReadAll(const std::string& path) override;
  base::Result<std::unique_ptr<platform::ReadableFile>> OpenForReading(
      const std::string& path) override;
  base::Result<std::unique_ptr<platform::DirectoryLock>> LockDirectory(
      const std::string& path) override;
  void RemoveOnSignal(const std::string& path, bool remove) override {
    inner_.RemoveOnSignal(path, remove);
  }
  base::Result<std::unique_ptr<platform::WritableFile>> Create(const std::string& path) override;
  base::Result<std::unique_ptr<platform::RandomAccessFile>> OpenForUpdate(
      const std::string& path) override;
  base::Status Delete(const std::string& path) override;
  base::Status Rename(const std::string& from, const std::string& to) override;
  base::Status SyncDirectory(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override {
    return inner_.SameFile(a, b);
  }
  base::Result<std::string> CurrentDirectory() override;
  base::Result<std::unique_ptr<platform::Folder>> OpenFolder(const std::string& path) override;
  std::string JoinPath(const std::string& dir, const std::string& name) const override {
    return inner_.JoinPath(dir, name);
  }
  base::Result<std::string> TempDirectory() override;
  base::Result<std::string> ProcessTempDirectory() override;

  // Before() for a call that writes nothing.
  base::Status Check(FileCall call, const std::string& path);
  // Before() for a write (`call`: kWrite or kWriteAt) of `bytes` on `path`: `write` is called with
  // the bytes to pass on.
  base::Status CheckWrite(FileCall call, const std::string& path,
                          std::span<const std::uint8_t> bytes,
                          const std::function<base::Status(std::span<const std::uint8_t>)>& write);

 private:
  platform::FileSystem& inner_;
};

}  // namespace test_support
