#pragma once

// The directory that extract writes into. Files are created by name inside it, exclusively and
// never through a link, so nothing outside it is touched and no existing file is replaced.

#include <span>
#include <string>

#include "platform/status.h"

namespace cvdtool {

class OutputDirectory {
 public:
  // Opens `path`, creating it (mode 0755) when missing.
  static platform::Result<OutputDirectory> Open(const std::string& path);

  OutputDirectory(OutputDirectory&& other) noexcept;
  OutputDirectory& operator=(OutputDirectory&&) = delete;
  ~OutputDirectory();

  // Creates the file `name` (REQUIRES: a plain name, no "/") and writes `bytes` into it. An
  // existing entry of that name, a link included, is an error; so is a failed write, after which
  // the partial file is removed.
  platform::Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes);

 private:
  OutputDirectory(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

}  // namespace cvdtool
