/*
 * Translates between Windows paths and the Unix paths of a Wine prefix, using the drive links in
 * its dosdevices directory. One direction walks a Windows path name by name and matches case as
 * Windows would; the other picks the drive whose target lies closest above a file. The prefix and
 * the loader come from the environment, with Wine's usual defaults.
 */
#include "platform/wine_prefix.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/windows_path.h"

namespace platform {

// A lone "/" is kept, so the root does not turn into an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  // A variable that is set but empty counts as unset.
  if (prefix != nullptr && *prefix != '\0') return WithoutTrailingSlash(prefix);
  const char* home = std::getenv("HOME");
  return WithoutTrailingSlash(home != nullptr ? home : "") + "/.wine";
}

std::string WineLoader() {
  const char* loader = std::getenv("WINE");
  return loader != nullptr && *loader != '\0' ? std::string(loader) : std::string("wine");
}

std::string ResolveWindowsPath(FileSystem& files, const std::string& prefix,
                               const std::string& text) {
  // Text without a drive letter is returned unchanged, so Unix paths pass through.
  if (!IsWindowsPath(text)) return text;
  // Drive links have lower-case names, hence the folding. C:\Temp\a starts at
  // <prefix>/dosdevices/c: and then gains /Temp and /a.
  std::string path = WithoutTrailingSlash(prefix) + "/dosdevices/" + FoldCase(text[0]) + ":";
  std::size_t pos = 2;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\\/", pos), text.size());
    const std::string name = text.substr(pos, end - pos);
    pos = end + 1;
    // Doubled or trailing separators give empty names, which add nothing to the path.
    if (name.empty()) continue;
    std::string candidate = path + "/" + name;
    // The exact spelling wins; the directory is listed only when that is absent. If nothing
    // matches, the name stays as written, so a path to a file yet to be created still comes out.
    if (!files.Exists(candidate)) {
      const base::Result<std::vector<std::string>> entries = files.ListDirectory(path);
      if (entries.ok()) {
        const std::string folded = FoldCase(name);
        const auto match = std::find_if(entries->begin(), entries->end(), [&](const auto& entry) {
          return FoldCase(entry) == folded;
        });
        if (match != entries->end()) candidate = path + "/" + *match;
      }
    }
    path = std::move(candidate);
  }
  return path;
}

namespace {

// "c:" to "z:" (either case): the drive entries of dosdevices; "c::" and "com1" are devices.
bool IsDriveEntry(const std::string& name) {
  return name.size() == 2 && name[1] == ':' && FoldCase(name[0]) >= 'a' && FoldCase(name[0]) <= 'z';
}

// True when `path` is `dir` or lies below it; both canonical.
bool Holds(const std::string& dir, const std::string& path) {
  // The root needs its own case, as the test below expects a slash right after `dir`.
  if (dir == "/") return true;
  // The slash test keeps "/mnt/data" from holding "/mnt/database", where the character at index 9
  // is "b".
  return path.starts_with(dir) && (path.size() == dir.size() || path[dir.size()] == '/');
}

}  // namespace

base::Result<std::string> ToWindowsPath(FileSystem& files, const std::string& prefix,
                                        const std::string& path) {
  const base::Result<std::string> file = files.CanonicalPath(path);
  if (!file.ok()) return base::Status::NotFound(file.status().message());
  const std::string devices = WithoutTrailingSlash(prefix) + "/dosdevices";
  const base::Result<std::vector<std::string>> entries = files.ListDirectory(devices);
  if (!entries.ok()) return base::Status::NotFound(entries.status().message());

  std::string best_drive;
  std::string best_target;
  for (const std::string& entry : *entries) {
    if (!IsDriveEntry(entry)) continue;
    const base::Result<std::string> target = files.CanonicalPath(devices + "/" + entry);
    if (!target.ok() || !files.IsDirectory(*target) || !Holds(*target, *file)) continue;
    // The longest target wins: for a file below drive_c, c: is preferred to a z: that points at
    // "/". Between equal targets the first one listed stays.
    if (best_drive.empty() || target->size() > best_target.size()) {
      best_drive = entry;
      best_target = *target;
    }
  }
  if (best_drive.empty())
    return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kResolve, *file,
                            base::IoProblem::kNoWineDrive, {});

  std::string windows(1, static_cast<char>(FoldCase(best_drive[0]) - 'a' + 'A'));
  windows += ":";
  // The rest has to begin with its slash. For target "/" it starts at 0, so /tmp/a becomes
  // Z:\tmp\a; otherwise it starts right after the target.
  const std::size_t rest = best_target == "/" ? 0 : best_target.size();
  for (std::size_t i = rest; i < file->size(); ++i)
    windows += (*file)[i] == '/' ? '\\' : (*file)[i];
  // The file is the drive's target itself. A bare "C:" would mean the current folder on that
  // drive, so the backslash is added.
  if (windows.size() == 2) windows += '\\';
  return windows;
}

}  // namespace platform
