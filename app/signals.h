#pragma once

// The process's signal dispositions: SIGINT, SIGTERM and SIGHUP remove the temporary outputs of a
// build in progress (the paths the file system marked) and end the process with 128 + the
// signal's number; SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit becomes
// an ordinary write error with a message.

namespace app {

// Called once at start, before any build.
void InstallSignalHandlers();

}  // namespace app
