#include "app/window_module.h"

#include <dlfcn.h>

#include <string>

#include "base/escape_text.h"

namespace app {
namespace {

// The loader's reason names the files it tried, which lie where the program was installed.
std::string LoaderReason() {
  const char* reason = ::dlerror();
  return base::MessageText(reason != nullptr ? reason : "");
}

using Entry = int (*)(int argc, char** argv, pipeline::AppState* state,
                      platform::Services* services, const pipeline::StartCheck* check);

}  // namespace

int RunWindowModule(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                    const pipeline::StartCheck& check, std::ostream& err) {
  // Never closed: Qt leaves handlers behind that run at exit.
  void* module = ::dlopen(kWindowModuleName, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    err << "Marvok: cannot load the window (" << kWindowModuleName << "): " << LoaderReason()
        << "\n";
    return 1;
  }
  // dlsym gives an untyped address; the module's entry has this type.
  const auto entry = reinterpret_cast<Entry>(::dlsym(module, "MarvokRunMainWindow"));
  if (entry == nullptr) {
    err << "Marvok: " << kWindowModuleName << " has no window: " << LoaderReason() << "\n";
    return 1;
  }
  return entry(argc, argv, &state, &services, &check);
}

}  // namespace app
