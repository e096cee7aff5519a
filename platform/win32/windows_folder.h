#pragma once

// The output folder of a build on Windows: a directory held open, so that it cannot be renamed or
// removed while the folder lives, in which new files are written whole.

#include <memory>
#include <string>

#include "base/status.h"
#include "platform/file_system.h"

namespace platform::win32 {

// Creates the directory at `path` when missing and holds it open without delete sharing. Refused
// when it is a link or not a directory.
base::Result<std::unique_ptr<Folder>> OpenWindowsFolder(const std::string& path);

}  // namespace platform::win32
