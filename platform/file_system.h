#pragma once

// The file services that the table writers, the piece cutter and the build need. Paths are UTF-8
// texts; every failure names the path and the system's reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// A file being written front to back. Owned by whoever created it; Close() reports the last error.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual base::Status Write(std::span<const std::uint8_t> bytes) = 0;
  // Overwrites bytes already written, `offset` bytes from the start: a count that is known only
  // at the end. Bytes still buffered are written first; a later Write() appends at the end.
  // REQUIRES: offset + bytes.size() is at most the number of bytes written so far.
  virtual base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes the bytes written so far durable (fsync; FlushFileBuffers on Windows), so that a rename
  // of the file afterwards never names a file whose bytes a power cut can still take away.
  // REQUIRES: before Close().
  virtual base::Status Sync() = 0;
  // REQUIRES: called once; no Write() afterwards.
  virtual base::Status Close() = 0;
};

// An existing file opened for reading and writing in place (never truncated).
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Reads exactly bytes.size() bytes at offset; a short file is an error.
  virtual base::Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
  virtual base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual base::Status Close() = 0;
};

// A regular file opened for reading front to back. Owned by whoever opened it.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's length when it was opened.
  virtual std::uint64_t length() const = 0;
  // Reads up to bytes.size() bytes at the file position; 0 at the end of the file.
  virtual base::Result<std::size_t> Read(std::span<std::uint8_t> bytes) = 0;
};

// An exclusive lock on a directory, held until it is destroyed.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

// A directory held open, so that files made "in this folder" land in it even when its path is
// renamed or replaced meanwhile. Owned by whoever opened it.
class Folder {
 public:
  virtual ~Folder() = default;
  // The folder's path as it was opened, for messages.
  virtual const std::string& path() const = 0;
  // Creates the file `name` in the folder and writes `bytes` into it. REQUIRES: a plain name,
  // no "/" (nor "\" on Windows). An existing entry of that name, a link included, is an error
  // ("already exists, not replaced"); so is a failed write, after which the partial file is
  // removed.
  virtual base::Status WriteNewFile(const std::string& name,
                                    std::span<const std::uint8_t> bytes) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when a lookup (following links) finds a regular file.
  virtual bool IsFile(const std::string& path) = 0;
  // True when a lookup (following links) finds a directory.
  virtual bool IsDirectory(const std::string& path) = 0;
  // True when anything exists at `path`; a link counts itself, wherever it points.
  virtual bool Exists(const std::string& path) = 0;
  // The names of the entries of the directory at `path` (without "." and ".."), in byte order.
  virtual base::Result<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  // The absolute path of what exists at `path`, every link followed and no "." or ".." left.
  virtual base::Result<std::string> CanonicalPath(const std::string& path) = 0;
  virtual base::Result<std::uint64_t> Length(const std::string& path) = 0;
  // The whole file.
  virtual base::Result<Bytes> ReadAll(const std::string& path) = 0;
  // Opens a regular file for reading, checked on the open descriptor, without waiting on a FIFO
  // or a device: a missing file or one that is not regular is kNotFound, other failures kIoError.
  virtual base::Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path) = 0;
  // Takes the exclusive lock of the directory at `path` without waiting; a lock that another
  // holder has is kFailed, naming the directory.
  virtual base::Result<std::unique_ptr<DirectoryLock>> LockDirectory(const std::string& path) = 0;
  // While marked, the file at `path` is removed if a signal ends the process.
  virtual void RemoveOnSignal(const std::string& path, bool remove) {
    (void)path;
    (void)remove;
  }
  // Deletes any file at `path`, then creates a new one exclusively, never following a link.
  virtual base::Result<std::unique_ptr<WritableFile>> Create(const std::string& path) = 0;
  virtual base::Result<std::unique_ptr<RandomAccessFile>> OpenForUpdate(
      const std::string& path) = 0;
  // Deleting a path where nothing exists succeeds.
  virtual base::Status Delete(const std::string& path) = 0;
  // Replaces any file at `to` in one step: `to` names either its old file or the new one.
  virtual base::Status Rename(const std::string& from, const std::string& to) = 0;
  // Makes the entries of the directory at `path` durable: renames and removals in it survive a
  // power cut once this returns (fsync of the folder; on Windows a no-op, where each rename is
  // written through).
  virtual base::Status SyncDirectory(const std::string& path) = 0;
  // True when both paths (links followed) name one existing file: the same device and inode, on
  // Windows the same volume and file id. False when either is missing.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  virtual base::Result<std::string> CurrentDirectory() = 0;
  // Opens the directory at `path`, creating it when missing; a link there is not followed.
  virtual base::Result<std::unique_ptr<Folder>> OpenFolder(const std::string& path) = 0;
  // `name` inside the directory `dir`, joined with this system's separator ("/", on Windows "\"),
  // which is not doubled when `dir` ends in a separator; `name` alone when `dir` is empty.
  virtual std::string JoinPath(const std::string& dir, const std::string& name) const = 0;
  // The user's private temporary directory, created when missing, ending in "/". An existing one
  // that is not a directory, belongs to someone else or is open to others is refused.
  virtual base::Result<std::string> TempDirectory() = 0;
  // This process's own directory inside TempDirectory(), created when missing, ending in "/";
  // removed when the process ends, if it is empty then.
  virtual base::Result<std::string> ProcessTempDirectory() = 0;
};

}  // namespace platform
