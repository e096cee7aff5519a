/*
 * Sets what the process does on five signals: three clean up and end it, two are ignored.
 */
#include "app/signals.h"

#include <unistd.h>

#include <csignal>

#include "platform/posix/signal_removals.h"

namespace app {
namespace {

constexpr int kSignalExitBase = 128;

extern "C" void EndOnSignal(int signal_number) {
  // The removal comes first because _exit never returns, and it runs no atexit handlers or
  // destructors; SIGINT, number 2, gives status 130.
  platform::posix::RemoveMarkedPaths();
  ::_exit(kSignalExitBase + signal_number);
}

}  // namespace

void InstallSignalHandlers() {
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

}  // namespace app
