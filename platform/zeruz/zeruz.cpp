#include "platform/zeruz/zeruz.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kLevel = 6;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

bool ReadWhole(const char* path, std::vector<unsigned char>& data) {
  FdCloser in{::open(path, O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return false;
  struct stat st;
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
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno != EINTR) ok = false;
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path);
  return ok;
}

// One compressor per thread, kept for the next piece: setting one up costs more than a piece.
libdeflate_compressor* ThreadCompressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kLevel));
  return compressor.get();
}

}  // namespace

extern "C" size_t CompressBufferBound(size_t source_size) {
  libdeflate_compressor* compressor = ThreadCompressor();
  // libdeflate's bound does not depend on the compressor; without one, a safe overestimate.
  if (compressor == nullptr) return source_size + source_size / 8 + 64;
  return libdeflate_zlib_compress_bound(compressor, source_size);
}

extern "C" int32_t CompressBuffer(const void* source, size_t source_size, void* target,
                                  size_t target_capacity) {
  if ((source == nullptr && source_size > 0) || target == nullptr) return 0;
  libdeflate_compressor* compressor = ThreadCompressor();
  if (compressor == nullptr) return 0;
  const unsigned char empty = 0;
  const std::size_t size = libdeflate_zlib_compress(compressor, source_size > 0 ? source : &empty,
                                                    source_size, target, target_capacity);
  if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(size);
}

extern "C" int32_t Compress(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return 0;
  std::vector<unsigned char> input;
  if (!ReadWhole(source, input)) return 0;
  std::vector<unsigned char> output(CompressBufferBound(input.size()));
  const int32_t size = CompressBuffer(input.data(), input.size(), output.data(), output.size());
  if (size == 0) return 0;
  if (!WriteNew(target, output.data(), static_cast<std::size_t>(size))) return 0;
  return size;
}
