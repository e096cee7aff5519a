#pragma once

// The open files that WindowsFileSystem hands out: a table being written, a table updated in
// place, a document being read. Each takes over `file`, an open handle of the file at `path`
// (which its errors name), and closes it when it goes.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform::win32 {

// Writes go through a buffer of WindowsFileSystem::kWriteBufferSize; the first error sticks.
std::unique_ptr<WritableFile> MakeWritableFile(HANDLE file, std::string path);
std::unique_ptr<RandomAccessFile> MakeRandomAccessFile(HANDLE file, std::string path);
// `length` is the file's length when it was opened.
std::unique_ptr<ReadableFile> MakeReadableFile(HANDLE file, std::string path, std::uint64_t length);

}  // namespace platform::win32
