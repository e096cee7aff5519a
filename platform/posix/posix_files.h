#pragma once

// The open files that PosixFileSystem hands out: a table being written, a table updated in place,
// a document being read. Each takes over `fd`, an open descriptor of the file at `path` (which
// its errors name), and closes it when it goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/status.h"
#include "platform/file_system.h"

namespace platform::posix {

// Writes go through a buffer of PosixFileSystem::kWriteBufferSize; the first error sticks.
std::unique_ptr<WritableFile> MakeWritableFile(int fd, std::string path);
std::unique_ptr<RandomAccessFile> MakeRandomAccessFile(int fd, std::string path);
// `length` is the file's length when it was opened.
std::unique_ptr<ReadableFile> MakeReadableFile(int fd, std::string path, std::uint64_t length);

// Writes all of `size` bytes at the file position of `fd`, going on after short writes and
// signals; 0, or the errno of the failure.
int WriteFully(int fd, const std::uint8_t* data, std::size_t size);

// The failed `step` on `path`, with the system's reason for `error` (an errno value).
base::Status Fail(base::IoStep step, const std::string& path, int error);

}  // namespace platform::posix
