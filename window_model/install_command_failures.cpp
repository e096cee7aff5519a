/*
 * Builds the text that reports failed install commands: a fixed heading, then a line for each
 * failure with its table, its program and how that program ended. TableName and StartedProgram
 * shorten a path and a command line to the form those lines show.
 */
#include "window_model/install_command_failures.h"

#include <cstdint>
#include <cstdio>

#include "base/escape_text.h"

namespace window_model {

namespace {

constexpr char kFailuresHeading[] =
    "설치 프로그램이 표를 넘겨받지 못했습니다. 이 표는 다음 오토싱크 때 휴대기기로 옮겨지지 않을 "
    "수 "
    "있습니다.";
constexpr char kExitStatus[] = ", 종료 상태 ";
constexpr char kSignal[] = ", 신호 ";
constexpr char kSignalSuffix[] = "(으)로 끝남";

// An exit status as a number; one beyond a byte (a Windows exception code such as 0xC0000005)
// in hexadecimal, as Windows writes them.
std::string StatusNumber(std::int64_t code) {
  if (code >= 0 && code <= 0xFF) return std::to_string(code);
  char text[24];
  // The mask keeps the low 32 bits, so a negative code is not printed with its sign extended to 64
  // bits: -1 gives "0xFFFFFFFF".
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(code) & 0xFFFFFFFFu);
  return text;
}

}  // namespace

std::string TableName(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string StartedProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::string text = program;
  // Stops before the last argument; with no arguments, size() - 1 would wrap and the loop would
  // read past the end.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) text += " " + arguments[i];
  return text;
}

std::string InstallCommandFailuresText(const std::vector<InstallCommandFailure>& failures) {
  std::string text = kFailuresHeading;
  for (const InstallCommandFailure& failure : failures) {
    // The break goes before each failure, so the text does not end with an empty line.
    text += "\r\n";
    text += base::MessageText(failure.table);
    text += ": ";
    text += base::MessageText(failure.program);
    if (failure.end.kind == platform::ProgramEnd::Kind::kSignalled) {
      text += kSignal;
      text += std::to_string(failure.end.code);
      text += kSignalSuffix;
    } else {
      text += kExitStatus;
      text += StatusNumber(failure.end.code);
    }
  }
  return text;
}

}  // namespace window_model
