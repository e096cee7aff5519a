#pragma once

// The real services of the operating system that the program runs on, made once by a program's
// entry. platform/posix/ and platform/win32/ each build one MakeSystemServices(); nothing outside
// platform/ names the classes behind it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/compressor.h"
#include "platform/file_system.h"
#include "platform/install_command.h"
#include "platform/messages.h"
#include "platform/program_launcher.h"
#include "platform/registry.h"

namespace platform {

struct SystemServices {
  std::unique_ptr<FileSystem> files;
  // The ANSI code page of the tables: on Linux MARVOK_CODEPAGE's (CP949 when unset), on Windows
  // the system's.
  std::unique_ptr<CodePage> code_page;
  std::unique_ptr<Compressor> compressor;
  // The batch modes' messages: standard error, and the input box on standard input.
  std::unique_ptr<Messages> messages;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<ProgramLauncher> launcher;
  std::unique_ptr<Registry> registry;
  // Over `files`: on Linux a native cvxinst, else the PC manager's under Wine; on Windows
  // cvxinst.exe on the search path, else the PC manager's.
  std::unique_ptr<InstallCommandLocator> install_command;
  // Where the PC manager's registry lives on Linux: the Wine prefix, "" on Windows.
  std::string wine_prefix;
};

SystemServices MakeSystemServices();

#if defined(_WIN32)
// The messages of a program without a console (marvokw.exe) before its window opens: message
// boxes, where the batch modes' messages would reach no one.
std::unique_ptr<Messages> MakeMessageBoxMessages();
#endif

// The path of this system at which to look for the directory that a registry value names: on
// Linux a Windows path is looked up through the Wine prefix (see ResolveWindowsPath); on Windows
// every path is the system's own and comes back unchanged.
std::string ResolveDirectory(FileSystem& files, const std::string& wine_prefix,
                             const std::string& text);

#if defined(_WIN32)
using NativeArgument = wchar_t*;  // from wmain
#else
using NativeArgument = char*;
#endif

// Makes std::cout and std::cerr take the program's UTF-8 text as it is meant: on Windows a console
// gets it as UTF-16 (a file or a pipe the bytes); elsewhere nothing changes. Called once at start.
void UseUtf8StandardStreams();

// Makes the system's reasons for a failure (strerror's, FormatMessageW's) speak the user's
// language, as the locale's environment asks, in UTF-8. Numbers and sorting keep the C rules.
// Called once at start, before any thread.
void UseUsersLanguage();

// The processor cores this process may run on (`taskset` or a job's affinity narrows them), else
// the machine's; at least 1.
unsigned CoresOfThisProcess();

// The words after the program name, as UTF-8.
std::vector<std::string> ArgumentWords(int argc, NativeArgument* argv);

// The argument text: the words joined with single spaces.
inline std::string ArgumentText(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

// Interruption ends a build cleanly: the temporary outputs that the file system marked are removed
// and the process ends with 128 + the signal's number (Ctrl+C, Ctrl+Break and closing the console
// on Windows: 128 + 2). Called once at start, before any build.
void InstallInterruptHandlers();

}  // namespace platform
