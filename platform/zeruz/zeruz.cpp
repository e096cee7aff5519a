/*
 * Turns a file or a buffer into a zlib stream. Compress() reads the whole source into memory,
 * compresses it through the buffer entry points and touches the target last, so a failed read or
 * compression leaves an old target as it was. ReadWhole() and WriteNew() have one variant per
 * platform with the same contract. The buffer entry points borrow a compressor from one
 * process-wide shelf and give it back afterwards. Compress() and CompressBuffer() report failure
 * as 0, a length that no zlib stream has.
 */
#include "platform/zeruz/zeruz.h"

#include <libdeflate.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int kLevel = 6;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

#if defined(_WIN32)

// INVALID_HANDLE_VALUE means nothing is left to close; WriteNew() stores it after closing by hand,
// so the destructor does not close twice.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// A path in the ANSI code page as UTF-16; empty for an empty path or bytes that the code page does
// not hold, which name no file.
std::wstring WidePath(const char* path) {
  // The -1 makes the length include the terminating zero: "ab" gives 3, an empty path 1, a failed
  // conversion 0. The terminator is cut off again at the end.
  const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) !=
      length) {
    return {};
  }
  wide.resize(static_cast<std::size_t>(length) - 1);
  return wide;
}

bool ReadWhole(const char* path, std::vector<unsigned char>& data) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  HandleCloser in{::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (in.handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(in.handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(in.handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > std::numeric_limits<std::size_t>::max() / 2) return false;  // no room to compress it
  data.resize(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  // The recorded size is a first guess; reading goes on until a read gives nothing. If a file
  // grows from 10 to 15 bytes, 10 land directly in data and the other 5 go through spill and are
  // appended, which keeps filled equal to data.size().
  while (true) {
    unsigned char spill[4096];
    const bool expected = filled < data.size();
    unsigned char* into = expected ? data.data() + filled : spill;
    const std::size_t room = expected ? data.size() - filled : sizeof spill;
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one request is capped at 1 GiB.
    const auto asked =
        static_cast<DWORD>(room < std::size_t{1} << 30 ? room : std::size_t{1} << 30);
    if (!::ReadFile(in.handle, into, asked, &got, nullptr)) return false;
    if (got == 0) break;
    if (!expected) data.insert(data.end(), spill, spill + got);  // the file grew meanwhile
    filled += got;
  }
  // If the file shrank meanwhile, the unread zero bytes at the end are cut off.
  data.resize(filled);
  return true;
}

bool WriteNew(const char* path, const unsigned char* data, std::size_t size) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  // The old entry goes first; DeleteFileW removes a link itself, never the file it points to.
  if (!::DeleteFileW(wide.c_str())) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
  }
  // CREATE_NEW on the entry itself: whatever appeared there meanwhile, a link included, is an
  // error rather than a way to somewhere else.
  HandleCloser out{::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (out.handle == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && size > 0) {
    const auto asked =
        static_cast<DWORD>(size < std::size_t{1} << 30 ? size : std::size_t{1} << 30);
    DWORD put = 0;
    // Success with 0 bytes written counts as a failure, since the loop would make no progress.
    if (!::WriteFile(out.handle, data, asked, &put, nullptr) || put == 0) {
      ok = false;
      break;
    }
    data += put;
    size -= put;
  }
  if (!ok) {
    // Removed through its handle, so that only the file made here goes.
    FILE_DISPOSITION_INFO remove{};
    // The mark takes effect when the handle closes, and needs the DELETE access requested at
    // opening.
    remove.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(out.handle, FileDispositionInfo, &remove, sizeof remove)) {
      ::CloseHandle(out.handle);
      out.handle = INVALID_HANDLE_VALUE;
      ::DeleteFileW(wide.c_str());
    }
    return false;
  }
  // Closed by hand because a failed close counts as a failed write, which the destructor could not
  // report.
  const bool closed = ::CloseHandle(out.handle) != 0;
  out.handle = INVALID_HANDLE_VALUE;
  if (!closed) ::DeleteFileW(wide.c_str());
  return closed;
}

#else

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool ReadWhole(const char* path, std::vector<unsigned char>& data) {
  FdCloser in{::open(path, O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return false;
  struct stat st;
  // Asked of the open descriptor, so the answer concerns the very file that is read, even if the
  // path changes meanwhile.
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t filled = 0;
  while (true) {
    unsigned char spill[4096];
    const bool expected = filled < data.size();
    unsigned char* into = expected ? data.data() + filled : spill;
    const ssize_t n = ::read(in.fd, into, expected ? data.size() - filled : sizeof spill);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    if (!expected) data.insert(data.end(), spill, spill + n);  // the file grew meanwhile
    filled += static_cast<std::size_t>(n);
  }
  data.resize(filled);
  return true;
}

bool WriteNew(const char* path, const unsigned char* data, std::size_t size) {
  if (::unlink(path) != 0 && errno != ENOENT) return false;
  // O_EXCL makes the open fail if something has appeared at the path since the unlink.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // After an interruption data and size are unchanged, so the same bytes are tried again;
      // another error ends the loop through ok.
      if (errno != EINTR) ok = false;
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  // Some file systems report a delayed write error only at close, so its result also decides
  // whether the target stays.
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path);
  return ok;
}

#endif

// The compressors kept for the next piece, since setting one up costs more than a piece: a call
// takes a free one (or makes one) and gives it back. Not thread_local: under MinGW-w64's threads a
// DLL's thread-local destructors keep the process from ending.
class CompressorShelf {
 public:
  CompressorShelf() = default;
  // A copied shelf would free the same raw pointers a second time.
  CompressorShelf(const CompressorShelf&) = delete;
  CompressorShelf& operator=(const CompressorShelf&) = delete;
  ~CompressorShelf() {
    for (libdeflate_compressor* compressor : free_) libdeflate_free_compressor(compressor);
  }

  // The lock covers the list alone: a new compressor is set up after it is released, so other
  // threads need not wait for that. Null when libdeflate cannot allocate one.
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> Take() {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        libdeflate_compressor* compressor = free_.back();
        free_.pop_back();
        return std::unique_ptr<libdeflate_compressor, CompressorDeleter>(compressor);
      }
    }
    return std::unique_ptr<libdeflate_compressor, CompressorDeleter>(
        libdeflate_alloc_compressor(kLevel));
  }

  void GiveBack(std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor) {
    if (compressor == nullptr) return;
    const std::lock_guard lock(mutex_);
    // The pointer is released after push_back has succeeded; if the list cannot grow and throws,
    // the unique_ptr still owns the compressor and frees it.
    free_.push_back(compressor.get());
    (void)compressor.release();
  }

 private:
  std::mutex mutex_;
  // Owned by the shelf while listed here; a compressor in use is not in the list.
  std::vector<libdeflate_compressor*> free_;
};

CompressorShelf& Shelf() {
  static CompressorShelf shelf;
  return shelf;
}

}  // namespace

extern "C" size_t CompressBufferBound(size_t source_size) {
  auto compressor = Shelf().Take();
  // libdeflate's bound does not depend on the compressor; without one, a safe overestimate.
  if (compressor == nullptr) return source_size + source_size / 8 + 64;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), source_size);
  Shelf().GiveBack(std::move(compressor));
  return bound;
}

extern "C" int32_t CompressBuffer(const void* source, size_t source_size, void* target,
                                  size_t target_capacity) {
  if ((source == nullptr && source_size > 0) || target == nullptr) return 0;
  auto compressor = Shelf().Take();
  if (compressor == nullptr) return 0;
  // Gives libdeflate a valid address for empty input, where the source may be null, as data() of
  // an empty vector can be.
  const unsigned char empty = 0;
  const std::size_t size = libdeflate_zlib_compress(
      compressor.get(), source_size > 0 ? source : &empty, source_size, target, target_capacity);
  Shelf().GiveBack(std::move(compressor));
  // libdeflate gives 0 when the stream does not fit the target; a length above INT32_MAX could not
  // be returned as int32_t.
  if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(size);
}

extern "C" int32_t ZERUZ_CALL Compress(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return 0;
  std::vector<unsigned char> input;
  if (!ReadWhole(source, input)) return 0;
  std::vector<unsigned char> output(CompressBufferBound(input.size()));
  const int32_t size = CompressBuffer(input.data(), input.size(), output.data(), output.size());
  if (size == 0) return 0;
  // The source is already read and closed here, so source and target may name the same file.
  if (!WriteNew(target, output.data(), static_cast<std::size_t>(size))) return 0;
  return size;
}
