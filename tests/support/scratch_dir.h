#pragma once

// A fresh temporary directory for one test, removed with everything in it afterwards. Paths are
// UTF-8 texts, as everywhere in the program; PathOf() and Utf8Of() carry them to and from
// std::filesystem, which would read a narrow text in the ANSI code page on Windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>

#include <atomic>
#include <random>

#include "platform/win32/wide_text.h"
#else
#include <unistd.h>
#endif

namespace test_support {

// The separator that the system's own paths use.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class ScratchDir {
 public:
  ScratchDir() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
      ADD_FAILURE() << "no temporary directory: " << error.message();
      return;
    }
#if defined(_WIN32)
    // No mkdtemp(): a name from the process id, a counter and a random number, taken only when
    // create_directory() made it now.
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          temp / ("marvok-test-" + std::to_string(::_getpid()) + "-" + std::to_string(counter++) +
                  "-" + std::to_string(entropy() % 1000000));
      if (std::filesystem::create_directory(candidate, error)) path_ = Utf8Of(candidate);
    }
    if (path_.empty()) ADD_FAILURE() << "cannot create a scratch directory in " << Utf8Of(temp);
#else
    std::string pattern = Utf8Of(temp / "marvok-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
#endif
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(PathOf(path_), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(PathOf(path_), ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + kPathSeparator + name; }

 private:
  std::string path_;
};

// Writes `bytes` into the file at `path`, replacing it; the folders on the way are made first.
inline void WriteTextFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline void WriteTextFile(const std::string& path, const std::string& bytes) {
  WriteTextFile(PathOf(path), bytes);
}

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadTextFile(const std::string& path) { return ReadTextFile(PathOf(path)); }

// Sets an environment variable for the life of the object and then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
#if defined(_WIN32)
    const wchar_t* old = ::_wgetenv(platform::win32::ToWide(name_).c_str());
    had_ = old != nullptr;
    if (had_) old_ = platform::win32::FromWide(old);
#else
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
#endif
    Set(value);
  }
  ~ScopedEnv() { Set(had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // A null `value` removes the variable.
  void Set(const char* value) {
#if defined(_WIN32)
    // An empty value removes the variable on Windows: there is no empty one to set.
    ::_wputenv_s(platform::win32::ToWide(name_).c_str(),
                 value != nullptr ? platform::win32::ToWide(value).c_str() : L"");
#else
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace test_support
