#pragma once

// The lock of a build's output directory on Windows: a lock file opened without sharing, so that a
// second build's open fails while it lives, and deleted when its handle closes.

#include <memory>
#include <string>

#include "base/status.h"
#include "platform/file_system.h"

namespace platform::win32 {

// Locks the directory at `path` through its lock file `lock_name`. An existing lock file is one
// that another build holds, or one left behind; a link under its name is refused.
base::Result<std::unique_ptr<DirectoryLock>> LockWithFile(const std::string& path,
                                                          const std::string& lock_name);

}  // namespace platform::win32
