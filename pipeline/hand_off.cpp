#include "pipeline/hand_off.h"

#include <chrono>

namespace pipeline {

namespace {
constexpr std::string_view kStartFailedSuffix = "을(를) 실행하지 못했습니다.";
}  // namespace

bool HandOff(const std::vector<std::string>& paths, platform::Services& services) {
  bool all_started = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) services.clock.Sleep(std::chrono::milliseconds(kInstallPauseMs));
    const platform::Status started =
        services.launcher.Start(std::string(kInstallCommand), {paths[i]}, {});
    if (!started.ok()) {
      all_started = false;
      services.messages.Show(
          std::string(kInstallCommand) + " " + paths[i] + std::string(kStartFailedSuffix),
          platform::kErrorTitle, platform::MessageIcon::kStop);
    }
  }
  return all_started;
}

}  // namespace pipeline
