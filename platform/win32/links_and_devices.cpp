/*
 * Tells devices and links from plain files, by the text of a path or by an open handle. IsLink()
 * tries the cheap attribute test first, and only then opens the entry to compare where the handle
 * really leads with where the path says it is. DeletingFollowsLink() builds on it and leaves out
 * reparse points. A query that fails mostly counts as "no link", so a false answer does not prove
 * that the path exists.
 */
#include "platform/win32/links_and_devices.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/win32/file_api.h"

namespace platform::win32 {
namespace {

// Paths compared as the file system compares them, without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
  // The first call returns the size with the terminating NUL, the second the length without it. A
  // length that reaches the size means that the result no longer fits, and the path is returned as
  // given.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

bool NamesDevice(const std::wstring& path) {
  const std::wstring full = FullPath(path);
  const auto prefix = [&full](std::size_t at, std::wstring_view text) {
    return full.size() >= at + text.size() &&
           std::equal(
               text.begin(), text.end(), full.begin() + static_cast<std::ptrdiff_t>(at),
               [](wchar_t a, wchar_t b) { return a == b || (IsSeparator(a) && b == L'\\'); });
  };
  if (prefix(0, L"\\\\.\\")) return true;
  if (!prefix(0, L"\\\\?\\")) return false;
  // In "\\?\C:\x" the drive letter is at index 4, the colon at 5 and the separator at 6.
  const bool drive = full.size() >= 7 && full[5] == L':' && IsSeparator(full[6]);
  return !drive && !prefix(4, L"UNC\\");
}

std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    // On success the length excludes the NUL and is below the buffer's size; otherwise it is the
    // size needed, and the loop tries again with that much room.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

bool HasReparsePoint(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(entry, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// For C:\a\link that leads to C:\b\file, the handle gives \\?\C:\b\file while the parent and the
// listed name give \\?\C:\a\link; the difference shows the link. The parent's own final path is
// used, so a link higher up in the path does not count.
bool IsHiddenLink(HANDLE entry, const std::wstring& path) {
  const std::optional<std::wstring> final_path = FinalPath(entry);
  std::wstring full = FullPath(path);
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  const std::size_t cut = full.find_last_of(L"\\/");
  if (!final_path || cut == std::wstring::npos) return false;
  std::wstring parent = full.substr(0, cut == 0 ? 1 : cut);
  // "C:" alone would mean the current directory of that drive, not its root.
  if (parent.back() == L':') parent += L'\\';
  WIN32_FIND_DATAW found;  // the entry's own name, in full, as its directory lists it
  const HANDLE find = ::FindFirstFileW(full.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  // A directory can be opened with CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS.
  const Handle directory(
      Open(parent, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  std::optional<std::wstring> expected =
      directory.valid() ? FinalPath(directory.get()) : std::nullopt;
  if (!expected) return false;
  while (!expected->empty() && IsSeparator(expected->back())) expected->pop_back();
  *expected += L'\\';
  *expected += found.cFileName;
  return !SameName(*final_path, *expected);
}

bool IsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself instead of its target.
  const Handle entry(Open(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  return entry.valid() && (HasReparsePoint(entry.get()) || IsHiddenLink(entry.get(), path));
}

bool DeletingFollowsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  const bool reparse_point =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return !reparse_point && IsLink(path);
}

}  // namespace platform::win32
