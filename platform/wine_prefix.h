#pragma once

// The Wine prefix, where the Windows programs that Marvok works beside keep their registry and
// their drives: which directory it is, and how a Windows path maps into it.

#include <string>

#include "platform/file_system.h"

namespace platform {

// $WINEPREFIX when set and not empty, else $HOME/.wine; without trailing "/".
std::string WinePrefix();

// $WINE when set and not empty, else "wine" (found on the program search path when started).
std::string WineLoader();

// `path` without its trailing "/" characters; "/" itself stays.
std::string WithoutTrailingSlash(std::string path);

// A directory in Windows form ("C:\Program Files\PELRIX\DadeVuz", "\" or "/" between the names) as
// a path under <prefix>/dosdevices/c:. A name that does not exist as written is matched
// case-insensitively among its parent's entries (the first in the listing's order); a name that
// matches nothing is kept as written. Any other text is a Linux path and comes back unchanged.
std::string ResolveWindowsPath(FileSystem& files, const std::string& prefix,
                               const std::string& text);

// The Windows form of the file at `path` for programs run in the prefix: the drive of
// <prefix>/dosdevices whose target holds the file (the longest target wins; Wine's default z: is
// "/"), then the rest of the path with "\": "/tmp/x/DOCS.CVD" -> "Z:\tmp\x\DOCS.CVD". Links are
// followed on both sides. kNotFound when the file is missing or no drive reaches it.
base::Result<std::string> ToWindowsPath(FileSystem& files, const std::string& prefix,
                                        const std::string& path);

}  // namespace platform
