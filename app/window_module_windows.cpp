// The window's module on Windows (marvok-window.dll), loaded from the program's own folder only:
// never through the search path, so that a DLL of that name elsewhere is never loaded. Its Qt
// libraries and plugins lie beside it.

#include <windows.h>

#include <string>

#include "app/window_module.h"
#include "base/escape_text.h"
#include "platform/win32/wide_text.h"

namespace app {
namespace {

using Entry = int (*)(int argc, char** argv, pipeline::AppState* state,
                      platform::Services* services, const pipeline::StartCheck* check);

// The folder of the running program, with its final backslash; empty when Windows cannot say.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

int Refuse(platform::Messages& messages, const std::wstring& path, const std::string& reason) {
  messages.Show("창을 열 수 없습니다: " + base::MessageText(platform::win32::FromWide(path)) +
                    "을(를) 읽지 못했습니다 (" + base::MessageText(reason) + ").",
                platform::kErrorTitle, platform::MessageIcon::kStop);
  return 1;
}

}  // namespace

int RunWindowModule(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                    const pipeline::StartCheck& check, platform::Messages& messages) {
  const std::wstring path = ProgramFolder() + platform::win32::ToWide(kWindowModuleName);
  // The libraries that the module imports are looked for in its own folder first. Never freed:
  // Qt leaves handlers behind that run at exit.
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    return Refuse(messages, path, platform::win32::SystemErrorText(::GetLastError()));
  }
  // GetProcAddress gives an untyped address; the module's entry has this type.
  const auto entry = reinterpret_cast<Entry>(
      reinterpret_cast<void*>(::GetProcAddress(module, "MarvokRunMainWindow")));
  if (entry == nullptr) {
    return Refuse(messages, path, platform::win32::SystemErrorText(::GetLastError()));
  }
  return entry(argc, argv, &state, &services, &check);
}

}  // namespace app
