#pragma once

// The Wine prefix, where the Windows programs that Marvok works beside keep their registry and
// their drives: which directory it is, and how a Windows path maps into it.

#include <string>

#include "platform/file_system.h"

namespace platform {

// $WINEPREFIX when set and not empty, else $HOME/.wine; without trailing "/".
std::string WinePrefix();

// `path` without its trailing "/" characters; "/" itself stays.
std::string WithoutTrailingSlash(std::string path);

// A directory in Windows form ("C:\Program Files\PELRIX\DadeVuz", "\" or "/" between the names) as
// a path under <prefix>/dosdevices/c:. A name that does not exist as written is matched
// case-insensitively among its parent's entries (the first in the listing's order); a name that
// matches nothing is kept as written. Any other text is a Linux path and comes back unchanged.
std::string ResolveWindowsPath(FileSystem& files, const std::string& prefix,
                               const std::string& text);

}  // namespace platform
