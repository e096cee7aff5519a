#include "platform/posix/wine_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/wine_prefix.h"
#include "platform/wine_registry_text.h"

namespace platform::posix {
namespace {

// Reads the rest of the file; nothing when a read fails or the file grows past the limit.
std::optional<std::string> ReadUpTo(int fd) {
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    if (text.size() + static_cast<std::size_t>(n) > kMaxRegistryFileBytes) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The whole text of a regular file of at most kMaxRegistryFileBytes; nothing for anything else (a
// FIFO, a device, a /proc file, a file too large), which counts as a missing file. Opened without
// blocking and checked on the open descriptor, so nothing can make the start wait.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::uint64_t>(st.st_size) <= kMaxRegistryFileBytes) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) text = ReadUpTo(fd);
  }
  ::close(fd);
  return text;
}

}  // namespace

WineRegistry::WineRegistry() : WineRegistry(WinePrefix()) {}

WineRegistry::WineRegistry(std::string prefix) : prefix_(WithoutTrailingSlash(std::move(prefix))) {}

std::optional<RegistryValue> WineRegistry::Read(RegistryRoot root, const std::string& key,
                                                const std::string& name) {
  const char* file = root == RegistryRoot::kCurrentUser ? "/user.reg" : "/system.reg";
  const std::optional<std::string> text = ReadFile(prefix_ + file);
  if (!text) return std::nullopt;
  return FindWineRegistryValue(*text, key, name);
}

}  // namespace platform::posix
