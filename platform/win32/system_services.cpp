// The Windows services: the system's own files, registry, code page and console.

#include "platform/system_services.h"

#include <iostream>
#include <memory>

#include "platform/batch_messages.h"
#include "platform/win32/console_interrupts.h"
#include "platform/win32/console_text.h"
#include "platform/win32/message_box_messages.h"
#include "platform/win32/windows_clock.h"
#include "platform/win32/windows_code_page.h"
#include "platform/win32/windows_file_system.h"
#include "platform/win32/windows_install_command.h"
#include "platform/win32/windows_launcher.h"
#include "platform/win32/windows_registry.h"
#include "platform/zeruz/zeruz_compressor.h"

namespace platform {

SystemServices MakeSystemServices() {
  auto files = std::make_unique<win32::WindowsFileSystem>();
  auto install_command = std::make_unique<win32::WindowsInstallCommand>(*files);
  return SystemServices{
      .files = std::move(files),
      .code_page = std::make_unique<win32::WindowsCodePage>(),
      .compressor = std::make_unique<zeruz::ZeruzCompressor>(),
      .messages = std::make_unique<BatchMessages>(
          [](std::string_view text) { win32::WriteText(win32::StandardStream::kError, text); },
          win32::ReadConsoleLine, win32::InputIsConsole()),
      .clock = std::make_unique<win32::WindowsClock>(),
      .launcher = std::make_unique<win32::WindowsLauncher>(),
      .registry = std::make_unique<win32::WindowsRegistry>(),
      .install_command = std::move(install_command),
      // The PC manager's registry is the system's own.
      .wine_prefix = std::string(),
  };
}

std::unique_ptr<Messages> MakeMessageBoxMessages() {
  return std::make_unique<win32::MessageBoxMessages>();
}

std::string ResolveDirectory(FileSystem&, const std::string&, const std::string& text) {
  return text;
}

void InstallInterruptHandlers() { win32::InstallConsoleInterruptHandler(); }

// FormatMessageW speaks the user's language already.
void UseUsersLanguage() {}

void UseUtf8StandardStreams() {
  // Never destroyed: the streams flush into them until the very end of the process.
  std::cout.rdbuf(new win32::StandardStreamBuffer(win32::StandardStream::kOutput));
  std::cerr.rdbuf(new win32::StandardStreamBuffer(win32::StandardStream::kError));
}

}  // namespace platform
