/*
 * Turns open descriptors into file objects that close them again. In the writable file, small
 * appends gather in a buffer that Flush() empties, while large ones go straight to WriteFully();
 * both outcomes pass through Appended() and Keep(), which store an error for later calls to
 * return. Positioned reads and writes use pread and pwrite, so they do not move the place where
 * appends go on. A writer must end with Close(), since that is what sends the last buffered bytes
 * and reports their errors.
 */
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace platform::posix {
namespace {

// Writes all of `bytes` at `offset`, leaving the file position where it was.
int WriteFullyAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  // A short write moves both the data and the offset: if 4 of 10 bytes at offset 100 are taken,
  // the next call writes 6 bytes at 104.
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    // Write() compares against this capacity, and clear() keeps it, so the buffer is never
    // reallocated.
    buffer_.reserve(PosixFileSystem::kWriteBufferSize);
  }
  ~PosixWritableFile() override {
    // Reached with an open descriptor only when Close() was not called; bytes still in the buffer
    // are then dropped.
    if (fd_ >= 0) ::close(fd_);
  }

  base::Status Write(std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    // With a capacity of 1,048,576 and 1,048,000 bytes held, a piece of 576 still fits, while one
    // of 1,000 flushes first and then starts the buffer anew.
    if (buffer_.size() + bytes.size() > buffer_.capacity()) {
      base::Status s = Flush();
      if (!s.ok()) return s;
    }
    // The buffer is empty whenever this branch is taken, as any held bytes would have forced the
    // flush above, so writing directly keeps the order.
    if (bytes.size() >= buffer_.capacity()) {
      return Appended(WriteFully(fd_, bytes.data(), bytes.size()), bytes.size());
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    // Held bytes must reach the file first: if the bytes at `offset` were still in the buffer, a
    // later flush would write the old ones over the new.
    base::Status s = Flush();
    if (!s.ok()) return s;
    return Keep(WriteFullyAt(fd_, offset, bytes));
  }

  base::Status Sync() override {
    if (!status_.ok()) return status_;
    base::Status s = Flush();
    if (!s.ok()) return s;
    while (::fsync(fd_) != 0) {
      if (errno == EINTR) continue;
      // The failure is kept, because a repeated fsync may report success although the data was
      // lost.
      status_ = Fail(base::IoStep::kSync, path_, errno);
      return status_;
    }
    return base::Status::Ok();
  }

  base::Status Close() override {
    // After an earlier error nothing more is written, and that error is the one reported, even if
    // closing fails too.
    base::Status s = status_.ok() ? Flush() : status_;
    // Giving up the number first keeps a second Close() or the destructor from closing a
    // descriptor that the system may have handed out again.
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && s.ok()) s = Fail(base::IoStep::kClose, path_, errno);
    return s;
  }

 private:
  base::Status Flush() {
    const int error = WriteFully(fd_, buffer_.data(), buffer_.size());
    const std::size_t flushed = buffer_.size();
    // Cleared even after a failed write: the kept error stops further writes, so the bytes are not
    // tried again.
    buffer_.clear();
    return Appended(error, flushed);
  }
  // After `bytes` were appended to the file (`error` the write's). Every kWritebackBytes of them,
  // the system is asked to start writing them to the disk, without waiting: Sync() then waits
  // for the last few only, not for the whole file, and the build goes on meanwhile.
  base::Status Appended(int error, std::size_t bytes) {
    if (error != 0 || !status_.ok()) return Keep(error);
    appended_ += bytes;
#if defined(__linux__)
    // The counts double as file offsets, so appending must have begun at offset 0. After eight
    // flushes of 1 MiB the range from 0 to 8 MiB is started, and the next one begins at 8 MiB.
    if (appended_ - writeback_from_ >= kWritebackBytes) {
      // Only a hint: a failure to write shows in Sync().
      ::sync_file_range(fd_, static_cast<off_t>(writeback_from_),
                        static_cast<off_t>(appended_ - writeback_from_), SYNC_FILE_RANGE_WRITE);
      writeback_from_ = appended_;
    }
#endif
    return status_;
  }
  // The first write error sticks: later writes and Close() report it.
  base::Status Keep(int error) {
    // An `error` of 0 leaves an earlier failure in place.
    if (error != 0) status_ = Fail(base::IoStep::kWrite, path_, error);
    return status_;
  }

  static constexpr std::uint64_t kWritebackBytes = std::uint64_t{8} << 20;

  int fd_;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  base::Status status_;
  std::uint64_t appended_ = 0;        // bytes written at the end of the file
  std::uint64_t writeback_from_ = 0;  // the first of them whose writing was not started
};

// Unbuffered, and without a kept error: each call reports only its own outcome.
class PosixRandomAccessFile final : public RandomAccessFile {
 public:
  PosixRandomAccessFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixRandomAccessFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  base::Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(base::IoStep::kRead, path_, errno);
      }
      // The file ended before the span was full: reading 20 bytes at offset 90 of a 100-byte file
      // gets 10, then 0, and fails. An empty span succeeds without a read.
      if (n == 0)
        return base::Status::IoError(base::IoStep::kRead, path_, base::IoProblem::kTooShort);
      done += static_cast<std::size_t>(n);
    }
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    const int error = WriteFullyAt(fd_, offset, bytes);
    if (error != 0) return Fail(base::IoStep::kWrite, path_, error);
    return base::Status::Ok();
  }

  base::Status Close() override {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) return Fail(base::IoStep::kClose, path_, errno);
    return base::Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
};

class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(int fd, std::string path, std::uint64_t length)
      : fd_(fd), path_(std::move(path)), length_(length) {}
  // There is no Close() here, so the descriptor is open for the object's whole life and needs no
  // test.
  ~PosixReadableFile() override { ::close(fd_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;

  std::uint64_t length() const override { return length_; }

  // Makes one successful read, which may give fewer bytes than asked for; 0 for a span that is not
  // empty means the end of the file.
  base::Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    while (true) {
      const ssize_t n = ::read(fd_, bytes.data(), bytes.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return Fail(base::IoStep::kRead, path_, errno);
    }
  }

 private:
  int fd_;
  std::string path_;
  std::uint64_t length_;
};

}  // namespace

int WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
  // A size of 0 makes no system call, which lets Flush() run with an empty buffer, even after
  // Close().
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

base::Status Fail(base::IoStep step, const std::string& path, int error) {
  return base::Status::IoError(step, path, std::strerror(error));
}

std::unique_ptr<WritableFile> MakeWritableFile(int fd, std::string path) {
  return std::make_unique<PosixWritableFile>(fd, std::move(path));
}

std::unique_ptr<RandomAccessFile> MakeRandomAccessFile(int fd, std::string path) {
  return std::make_unique<PosixRandomAccessFile>(fd, std::move(path));
}

std::unique_ptr<ReadableFile> MakeReadableFile(int fd, std::string path, std::uint64_t length) {
  return std::make_unique<PosixReadableFile>(fd, std::move(path), length);
}

}  // namespace platform::posix
