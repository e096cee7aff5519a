// The cores of this process on Windows: its affinity mask (a job or `start /affinity` narrows it).

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "platform/system_services.h"

namespace platform {

unsigned CoresOfThisProcess() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
      process_mask != 0) {
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
