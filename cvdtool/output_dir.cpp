/*
 * Creates or opens one directory and writes new files into it through its descriptor. Open hands
 * the descriptor to the object, which closes it when destroyed. WriteNewFile resolves names
 * against that descriptor, so path_ serves only for messages, and files still land in the opened
 * directory if its path is renamed meanwhile.
 */
#include "cvdtool/output_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "cvdtool/table_set.h"

namespace cvdtool {

using platform::Result;
using platform::Status;

Result<OutputDirectory> OutputDirectory::Open(const std::string& path) {
  // EEXIST also covers a path that is not a directory; O_DIRECTORY makes the open below fail for
  // that.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    return Status::IoError("cannot create " + path, std::strerror(errno));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::IoError("cannot open the directory " + path, std::strerror(errno));
  return OutputDirectory(path, fd);
}

OutputDirectory::OutputDirectory(OutputDirectory&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
  // Leaves the moved-from object without a descriptor, so that only one destructor closes it.
  other.fd_ = -1;
}

OutputDirectory::~OutputDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

Status OutputDirectory::WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  assert(name.find('/') == std::string::npos && !name.empty());
  const std::string shown = JoinPath(path_, name);
  const int fd =
      ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST)
      return Status::IoError("cannot create " + shown, "already exists, not replaced");
    return Status::IoError("cannot create " + shown, std::strerror(errno));
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal came before any byte was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
      ::close(fd);
      ::unlinkat(fd_, name.c_str(), 0);
      return Status::IoError("cannot write " + shown, reason);
    }
    done += static_cast<std::size_t>(n);
  }
  // A close can report a write error that came late, so it counts as a failed write.
  if (::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlinkat(fd_, name.c_str(), 0);
    return Status::IoError("cannot write " + shown, reason);
  }
  return Status::Ok();
}

}  // namespace cvdtool
