#pragma once

// What a path names besides a plain file or directory: a device, or a link (a reparse point, or
// under Wine a Unix symbolic link that the system shows as its target). The file services refuse
// both where a table could be written through them.

#include <windows.h>

#include <optional>
#include <string>

namespace platform::win32 {

// The full form of `path` (absolute, "." and ".." gone), or `path` itself.
std::wstring FullPath(const std::wstring& path);

// True when `path` names a device rather than a file: a path in the "\\.\" namespace (which holds
// the pipes too), one that GetFullPathNameW puts there because its name is a reserved device name
// (CON, NUL, COM1...), or a "\\?\" path that is neither on a drive nor on a share.
bool NamesDevice(const std::wstring& path);

// GetFinalPathNameByHandleW's path of the open `file`, with its "\\?\" prefix.
std::optional<std::wstring> FinalPath(HANDLE file);

bool HasReparsePoint(HANDLE entry);

// True when `entry`, opened at `path` without following a reparse point, is a link all the same:
// Wine shows a Unix symbolic link as the file that it points to, and only the open handle gives it
// away, naming that other file. (Deleting such a link through Windows' calls deletes its target.)
bool IsHiddenLink(HANDLE entry, const std::wstring& path);

// True when what is at `path` is a link of either kind; false when nothing is there.
bool IsLink(const std::wstring& path);

// True when deleting `path` would reach past a link: DeleteFileW removes a link that is a reparse
// point itself, but under Wine a Unix symbolic link's target. Such a link is refused.
bool DeletingFollowsLink(const std::wstring& path);

}  // namespace platform::win32
