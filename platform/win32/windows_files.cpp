/*
 * Implements three kinds of open file over a Windows handle and turns system errors into statuses
 * that name the path. The writable file gathers small writes in a buffer, and once its status_
 * holds an error, no later call writes to the file. The random-access file works unbuffered at
 * explicit offsets, while the readable file reads on from the handle's current position. No
 * destructor here flushes, so a writer has to end with Close() for its last buffered bytes to
 * reach the file and for a late error to be seen.
 */
#include "platform/win32/windows_files.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/win32/file_api.h"
#include "platform/win32/windows_file_system.h"

namespace platform::win32 {
namespace {

class WindowsWritableFile final : public WritableFile {
 public:
  WindowsWritableFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {
    // The reserved capacity doubles as the flush threshold in Write(). Flush() empties the vector
    // with clear(), which keeps that capacity.
    buffer_.reserve(WindowsFileSystem::kWriteBufferSize);
  }

  base::Status Write(std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    // Flushing first keeps the bytes in order and the vector from growing. Were the capacity 100,
    // with 60 bytes held and 50 arriving, the 60 would be written out and the 50 buffered.
    if (buffer_.size() + bytes.size() > buffer_.capacity()) {
      base::Status s = Flush();
      if (!s.ok()) return s;
    }
    // A piece at least as large as the buffer skips it. The buffer is empty by now, since any held
    // bytes would have pushed the sum over the capacity and been flushed above.
    if (bytes.size() >= buffer_.capacity()) {
      return Keep(WriteFully(file_.get(), bytes.data(), bytes.size()));
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!status_.ok()) return status_;
    // Buffered bytes belong before this write in time, so they go out first; otherwise a later
    // flush could overwrite what is patched here.
    base::Status s = Flush();
    if (!s.ok()) return s;
    s = Keep(WriteFullyAt(file_.get(), offset, bytes));
    if (!s.ok()) return s;
    // Later writes append, wherever the one at an offset left the file position.
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(file_.get(), zero, nullptr, FILE_END)) return Keep(::GetLastError());
    return s;
  }

  base::Status Sync() override {
    if (!status_.ok()) return status_;
    base::Status s = Flush();
    if (!s.ok()) return s;
    // A failed sync also sticks in status_, so later writes are refused.
    if (!::FlushFileBuffers(file_.get()))
      status_ = Fail(base::IoStep::kSync, path_, ::GetLastError());
    return status_;
  }

  base::Status Close() override {
    // After an earlier error the buffer is not written, but the handle is still closed, and the
    // earlier error is the one reported.
    base::Status s = status_.ok() ? Flush() : status_;
    if (!file_.Close() && s.ok()) s = Fail(base::IoStep::kClose, path_, ::GetLastError());
    return s;
  }

 private:
  base::Status Flush() {
    const DWORD error = WriteFully(file_.get(), buffer_.data(), buffer_.size());
    // The buffer is emptied even when the write failed; the sticking error keeps anything from
    // being appended after the gap.
    buffer_.clear();
    return Keep(error);
  }
  // The first write error sticks: later writes and Close() report it.
  base::Status Keep(DWORD error) {
    if (error != 0) status_ = Fail(base::IoStep::kWrite, path_, error);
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
    // Fills the whole span or fails. If 10 bytes are wanted at offset 100 and the first read gives
    // 6, the next asks for 4 at offset 106.
    while (done < bytes.size()) {
      OVERLAPPED at = At(offset + done);
      DWORD n = 0;
      if (!::ReadFile(file_.get(), bytes.data() + done, Chunk(bytes.size() - done), &n, &at)) {
        const DWORD error = ::GetLastError();
        // Reading at an explicit offset at or past the end reports this error instead of zero
        // bytes; both cases become kTooShort below.
        if (error != ERROR_HANDLE_EOF) return Fail(base::IoStep::kRead, path_, error);
        n = 0;
      }
      if (n == 0)
        return base::Status::IoError(base::IoStep::kRead, path_, base::IoProblem::kTooShort);
      done += n;
    }
    return base::Status::Ok();
  }

  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    const DWORD error = WriteFullyAt(file_.get(), offset, bytes);
    if (error != 0) return Fail(base::IoStep::kWrite, path_, error);
    return base::Status::Ok();
  }

  base::Status Close() override {
    if (!file_.Close()) return Fail(base::IoStep::kClose, path_, ::GetLastError());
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

  // May return fewer bytes than asked for, so callers loop; zero for a non-empty span means the
  // end of the file.
  base::Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    DWORD n = 0;
    if (!::ReadFile(file_.get(), bytes.data(), Chunk(bytes.size()), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return std::size_t{0};
      return Fail(base::IoStep::kRead, path_, error);
    }
    return std::size_t{n};
  }

 private:
  Handle file_;
  std::string path_;
  std::uint64_t length_;
};

}  // namespace

std::unique_ptr<WritableFile> MakeWritableFile(HANDLE file, std::string path) {
  return std::make_unique<WindowsWritableFile>(file, std::move(path));
}

std::unique_ptr<RandomAccessFile> MakeRandomAccessFile(HANDLE file, std::string path) {
  return std::make_unique<WindowsRandomAccessFile>(file, std::move(path));
}

std::unique_ptr<ReadableFile> MakeReadableFile(HANDLE file, std::string path,
                                               std::uint64_t length) {
  return std::make_unique<WindowsReadableFile>(file, std::move(path), length);
}

}  // namespace platform::win32
