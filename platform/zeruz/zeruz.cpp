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

}  // namespace

extern "C" int32_t Compress(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return 0;
  std::vector<unsigned char> input;
  if (!ReadWhole(source, input)) return 0;
  // One compressor per thread, kept for the next piece: setting one up costs more than a piece.
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kLevel));
  if (!compressor) return 0;
  std::vector<unsigned char> output(libdeflate_zlib_compress_bound(compressor.get(), input.size()));
  const std::size_t size = libdeflate_zlib_compress(compressor.get(), input.data(), input.size(),
                                                    output.data(), output.size());
  if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return 0;
  if (!WriteNew(target, output.data(), size)) return 0;
  return static_cast<int32_t>(size);
}
