#pragma once

// The paths that a signal's handler removes before the process ends: the temporary outputs of a
// build in progress and the process's own temporary directory. Process-wide by nature (a signal
// handler has no other way to find them); a fixed number of slots, so the handler allocates
// nothing and calls only unlink() and rmdir().

#include <string>

namespace platform::posix {

// Marks the file at `path` for removal (or, with `remove` false, takes the mark off). Paths that
// do not fit a slot, or more than the slots hold, are not marked.
void MarkForSignalRemoval(const std::string& path, bool remove);
// Marks a directory that the handler removes after the files, if it is empty by then.
void MarkDirectoryForSignalRemoval(const std::string& path, bool remove);

// Removes every marked file, then every marked directory that is empty. Async-signal-safe.
void RemoveMarkedPaths();

}  // namespace platform::posix
