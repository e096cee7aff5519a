#pragma once

// How many worker threads compress a build's pieces: MARVOK_THREADS when set, else one per core.

#include <cstddef>

#include "base/status.h"

namespace app {

// The most workers that one per core gives.
inline constexpr std::size_t kMaxDefaultThreads = 16;
// The most workers that MARVOK_THREADS may ask for.
inline constexpr std::size_t kMaxThreads = 256;

// From the variable's value (null when unset) and the machine's core count: unset or "0":
// one per core, at most kMaxDefaultThreads; "1": none, the reading thread compresses; another
// positive decimal number: that many, at most kMaxThreads. Anything else is kInvalidInput with a
// message for the user.
base::Result<std::size_t> CompressionThreads(const char* value, unsigned cores);

// The same for this process's environment and the cores it may run on.
base::Result<std::size_t> CompressionThreadsOfThisProcess();

}  // namespace app
