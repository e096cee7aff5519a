#pragma once

// The file services that the table writers, the piece cutter and the build need. Paths are UTF-8
// texts; every failure names the path and the system's reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// A file being written front to back. Owned by whoever created it; Close() reports the last error.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  // REQUIRES: called once; no Write() afterwards.
  virtual Status Close() = 0;
};

// An existing file opened for reading and writing in place (never truncated).
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Reads exactly bytes.size() bytes at offset; a short file is an error.
  virtual Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
  virtual Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual Status Close() = 0;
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
  virtual Result<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  virtual Result<std::uint64_t> Length(const std::string& path) = 0;
  // The whole file.
  virtual Result<Bytes> ReadAll(const std::string& path) = 0;
  // Deletes any file at `path`, then creates a new one exclusively, never following a link.
  virtual Result<std::unique_ptr<WritableFile>> Create(const std::string& path) = 0;
  virtual Result<std::unique_ptr<RandomAccessFile>> OpenForUpdate(const std::string& path) = 0;
  // Deleting a path where nothing exists succeeds.
  virtual Status Delete(const std::string& path) = 0;
  // Replaces any file at `to`.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  virtual Result<std::string> CurrentDirectory() = 0;
  // The user's private temporary directory, created when missing, ending in "/". An existing one
  // that is not a directory, belongs to someone else or is open to others is refused.
  virtual Result<std::string> TempDirectory() = 0;
};

}  // namespace platform
