// cvxinst: a stand-in for the handheld platform's install command, for trying the program on a
// machine without the handheld's PC software. It copies the named file into an AutoSync queue
// folder and exits 0; otherwise it prints why not and exits 1.
//
// On Linux the queue is $XDG_DATA_HOME/marvok/autosync (default ~/.local/share/marvok/autosync),
// created with mode 0700. On Windows (and so under Wine, where cvxinst.exe stands in for the PC
// manager's own) the file is named by a Windows path and the queue is the folder that the
// environment variable CVXINST_QUEUE names, default C:\cvxinst-queue; the folder is created when
// missing (not its parents) and must be a real folder, not a link.
//
// For trying how the program takes a failing install command: with CVXINST_EXIT set to a number
// it queues nothing and exits with that status; on Linux, with CVXINST_SIGNAL set to a signal's
// number, it ends by that signal, as a program that crashed.

#if defined(_WIN32)

#include <windows.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace {

// Writes `text` to standard output or error: a console takes UTF-16, anything else UTF-8 bytes.
void Print(DWORD which, std::wstring_view text) {
  const HANDLE out = ::GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD done = 0;
  if (::GetConsoleMode(out, &mode)) {
    ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  } else {
    const std::string bytes = platform::win32::FromWide(text);
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
}

int Fail(const std::wstring& what, DWORD error) {
  Print(STD_ERROR_HANDLE, L"cvxinst: " + what + L": " +
                              platform::win32::ToWide(platform::win32::SystemErrorText(error)) +
                              L"\n");
  return 1;
}

int FailWith(const std::wstring& why) {
  Print(STD_ERROR_HANDLE, L"cvxinst: " + why + L"\n");
  return 1;
}

struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// The queue folder, created when missing; empty, with `why` set, when it cannot be used.
std::wstring QueueFolder(std::wstring& why) {
  std::wstring queue = L"C:\\cvxinst-queue";
  if (const DWORD size = ::GetEnvironmentVariableW(L"CVXINST_QUEUE", nullptr, 0); size > 1) {
    queue.assign(size, L'\0');
    queue.resize(::GetEnvironmentVariableW(L"CVXINST_QUEUE", queue.data(), size));
  }
  while (queue.size() > 3 && (queue.back() == L'\\' || queue.back() == L'/')) queue.pop_back();
  if (!::CreateDirectoryW(queue.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    why = L"cannot create " + queue + L": " +
          platform::win32::ToWide(platform::win32::SystemErrorText(::GetLastError()));
    return {};
  }
  const DWORD attributes = ::GetFileAttributesW(queue.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = queue + L" exists and is not a folder";
    return {};
  }
  return queue;
}

// Copies `in` into the new file `partial`: 0, or 1 after printing why not, with the partial file
// removed.
int CopyInto(HANDLE in, const std::wstring& source, const std::wstring& partial) {
  const HANDLE out = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (out == INVALID_HANDLE_VALUE) return Fail(L"cannot create " + partial, ::GetLastError());
  std::wstring failed;  // what went wrong, empty while all is well
  DWORD error = 0;
  char buffer[64 * 1024];
  while (failed.empty()) {
    DWORD got = 0;
    if (!::ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
      error = ::GetLastError();
      failed = L"cannot read " + source;
    } else if (got == 0) {
      break;
    } else if (DWORD put = 0; !::WriteFile(out, buffer, got, &put, nullptr) || put != got) {
      error = ::GetLastError();
      failed = L"cannot write " + partial;
    }
  }
  if (failed.empty() && !::FlushFileBuffers(out)) {
    error = ::GetLastError();
    failed = L"cannot write " + partial;
  }
  if (!::CloseHandle(out) && failed.empty()) {
    error = ::GetLastError();
    failed = L"cannot write " + partial;
  }
  if (failed.empty()) return 0;
  ::DeleteFileW(partial.c_str());
  return Fail(failed, error);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 || argv[1][0] == L'\0') {
    Print(STD_ERROR_HANDLE, L"usage: cvxinst FILE\n");
    return 1;
  }
  if (const DWORD size = ::GetEnvironmentVariableW(L"CVXINST_EXIT", nullptr, 0); size > 1) {
    std::wstring status(size, L'\0');
    status.resize(::GetEnvironmentVariableW(L"CVXINST_EXIT", status.data(), size));
    return static_cast<int>(std::wcstol(status.c_str(), nullptr, 10));
  }
  const std::wstring source = argv[1];
  std::wstring why;
  const std::wstring queue = QueueFolder(why);
  if (queue.empty()) return FailWith(why);

  HandleCloser in{::CreateFileW(source.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (in.handle == INVALID_HANDLE_VALUE) return Fail(L"cannot open " + source, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(in.handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(in.handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FailWith(source + L" is not a file");
  }
  const std::size_t cut = source.find_last_of(L"\\/:");
  const std::wstring name = cut == std::wstring::npos ? source : source.substr(cut + 1);
  const std::wstring target = queue + L"\\" + name;
  const std::wstring partial = target + L".part";

  // Written beside the target and renamed, so the queue never holds half a file.
  ::DeleteFileW(partial.c_str());
  if (const int failed = CopyInto(in.handle, source, partial); failed != 0) return failed;
  if (!::MoveFileExW(partial.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(partial.c_str());
    return Fail(L"cannot move the copy to " + target, error);
  }
  Print(STD_OUTPUT_HANDLE, L"cvxinst: " + target + L" queued for the next AutoSync\n");
  return 0;
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& what, int error) {
  std::fprintf(stderr, "cvxinst: %s: %s\n", what.c_str(), std::strerror(error));
  return 1;
}

// Makes `path` a directory; an existing one must be a directory. The user's own data folders
// may be links to a directory elsewhere (`follow_links`); marvok's folders must be real ones.
bool MakeDirectory(const std::string& path, mode_t mode, bool follow_links, std::string& why) {
  if (::mkdir(path.c_str(), mode) == 0) return true;
  if (errno != EEXIST) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  const int looked = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (looked != 0 || !S_ISDIR(st.st_mode)) {
    why = path + " exists and is not a directory";
    return false;
  }
  return true;
}

std::string QueueFolder(std::string& why) {
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    data = std::string(home) + "/.local/share";
    std::string parent = std::string(home) + "/.local";
    if (!MakeDirectory(parent, 0700, true, why)) return {};
  } else {
    why = "neither XDG_DATA_HOME nor HOME names a folder";
    return {};
  }
  if (!MakeDirectory(data, 0700, true, why)) return {};
  const std::string marvok = data + "/marvok";
  if (!MakeDirectory(marvok, 0700, false, why)) return {};
  std::string queue = marvok + "/autosync";
  if (!MakeDirectory(queue, 0700, false, why)) return {};
  struct stat st;
  if (::lstat(queue.c_str(), &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    why = queue + " must belong to you and be closed to others (mode 0700)";
    return {};
  }
  return queue;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: cvxinst FILE\n");
    return 1;
  }
  if (const char* status = std::getenv("CVXINST_EXIT"); status != nullptr && status[0] != '\0') {
    return static_cast<int>(std::strtol(status, nullptr, 10));
  }
  if (const char* signal = std::getenv("CVXINST_SIGNAL"); signal != nullptr && signal[0] != '\0') {
    const int number = static_cast<int>(std::strtol(signal, nullptr, 10));
    std::signal(number, SIG_DFL);
    std::raise(number);
    return 1;  // a signal that does not end a program
  }
  const std::string source = argv[1];
  std::string why;
  const std::string queue = QueueFolder(why);
  if (queue.empty()) {
    std::fprintf(stderr, "cvxinst: %s\n", why.c_str());
    return 1;
  }

  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail("cannot open " + source, errno);
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    std::fprintf(stderr, "cvxinst: %s is not a file\n", source.c_str());
    return 1;
  }
  const std::size_t slash = source.rfind('/');
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  const std::string target = queue + "/" + name;
  const std::string partial = target + ".part";

  // Written beside the target and renamed, so the queue never holds half a file.
  ::unlink(partial.c_str());
  const int out =
      ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Fail("cannot create " + partial, error);
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(in), ::close(out), ::unlink(partial.c_str());
      return Fail("cannot read " + source, error);
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(in), ::close(out), ::unlink(partial.c_str());
        return Fail("cannot write " + partial, error);
      }
      done += put;
    }
  }
  ::close(in);
  if (::fsync(out) != 0 || ::close(out) != 0) {
    const int error = errno;
    ::unlink(partial.c_str());
    return Fail("cannot write " + partial, error);
  }
  if (::rename(partial.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(partial.c_str());
    return Fail("cannot move the copy to " + target, error);
  }
  std::printf("cvxinst: %s queued for the next AutoSync\n", target.c_str());
  return 0;
}

#endif
