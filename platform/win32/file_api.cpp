/*
 * Wraps the Windows calls that open, write and delete files, and turns their error codes into a
 * Status. The write loops return the code itself, so the caller can add the step and the path
 * through Fail().
 */
#include "platform/win32/file_api.h"

#include "platform/win32/wide_text.h"

namespace platform::win32 {

base::Status Fail(base::IoStep step, const std::string& path, DWORD error) {
  return base::Status::IoError(step, path, SystemErrorText(error));
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

DWORD WriteFully(HANDLE file, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(file, data, Chunk(size), &written, nullptr)) return ::GetLastError();
    // A call that succeeds without writing would otherwise keep the loop running forever.
    if (written == 0) return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return 0;
}

// The handle must have been opened with DELETE access; the call's result is not reported.
void DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Splits the offset into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

DWORD WriteFullyAt(HANDLE file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data() + done, Chunk(bytes.size() - done), &n, &at)) {
      return ::GetLastError();
    }
    if (n == 0) return ERROR_WRITE_FAULT;
    done += n;
  }
  return 0;
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '\\' || dir.back() == '/') return dir + name;
  return dir + '\\' + name;
}

}  // namespace platform::win32
