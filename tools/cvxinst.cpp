// cvxinst: a stand-in for the handheld platform's install command, for trying the window on a
// machine without the handheld's PC software. It copies the named file into the AutoSync queue
// folder $XDG_DATA_HOME/marvok/autosync (default ~/.local/share/marvok/autosync), which it creates
// with mode 0700, and exits 0; otherwise it prints why not and exits 1.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
