// The process's signal dispositions: SIGINT, SIGTERM and SIGHUP remove the temporary outputs of a
// build in progress (the paths the file system marked) and end the process with 128 + the
// signal's number; SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit becomes
// an ordinary write error with a message.

#include <unistd.h>

#include <csignal>

#include "platform/posix/signal_removals.h"
#include "platform/system_services.h"

namespace platform {
namespace {

constexpr int kSignalExitBase = 128;

extern "C" void EndOnSignal(int signal_number) {
  posix::RemoveMarkedPaths();
  ::_exit(kSignalExitBase + signal_number);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction ending {};
  ending.sa_handler = &EndOnSignal;
  sigfillset(&ending.sa_mask);  // one ending at a time
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &ending, nullptr);
  }
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  for (const int signal_number : {SIGPIPE, SIGXFSZ}) ::sigaction(signal_number, &ignored, nullptr);
}

}  // namespace platform
