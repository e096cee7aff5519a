// A stand-in for a library that someone left in the folder where marvok runs: check-run-paths
// copies it there as libdeflate.so.0. Loaded, it says so and ends the process before main.
#include <unistd.h>

#include <cstdlib>

namespace {

[[gnu::constructor]] void SayLoadedAndExit() {
  constexpr char kText[] = "planted library loaded\n";
  (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
  _exit(97);
}

}  // namespace
