#pragma once

// The paths that the console's interruption removes before the process ends: the temporary
// outputs of a build in progress and the process's own temporary directory. Process-wide by
// nature (the console control handler has no other way to find them); a fixed number of slots,
// so the handler allocates nothing. Windows runs the handler on a thread of its own while the
// program's threads go on, so every slot changes hands only through its atomic state.

#include <string>

namespace platform::win32 {

// Marks the file at `path` for removal (or, with `remove` false, takes the mark off). Paths that
// do not fit a slot, or more than the slots hold, are not marked.
void MarkForInterruptRemoval(const std::string& path, bool remove);
// Marks a directory that is removed after the files, if it is empty by then.
void MarkDirectoryForInterruptRemoval(const std::string& path, bool remove);

// Removes every marked file (a link itself, never what it points to), then every marked
// directory that is empty, and takes their marks off.
void RemoveMarkedPaths();

// Ctrl+C, Ctrl+Break and closing the console remove the marked paths and end the process with
// exit code 128 + 2. Other console events keep the system's handling.
void InstallConsoleInterruptHandler();

}  // namespace platform::win32
