#pragma once

// The install commands of the window's builds that did not take their table: what the window
// tells the user about them, once per build.

#include <string>
#include <vector>

#include "platform/program_launcher.h"

namespace window_model {

// One install command that ended with a failure.
struct InstallCommandFailure {
  std::string table;    // the table's file name, "DOCS.CVD"
  std::string program;  // the program as started, with its arguments but the table
  platform::ProgramEnd end;

  bool operator==(const InstallCommandFailure&) const = default;
};

// The table's file name in `path`, a path of this system or a Windows one (under Wine).
std::string TableName(const std::string& path);

// The program of a start as people read it: `program` and the `arguments` before the last one,
// which names the table ("wine /…/drive_c/…/cvxinst.exe").
std::string StartedProgram(const std::string& program, const std::vector<std::string>& arguments);

// "설치 프로그램이 표를 넘겨받지 못했습니다. 이 표는 다음 오토싱크 때 휴대기기로 옮겨지지 않을 수
// 있습니다.", then a line per failure: "<table>: <program>, 종료 상태 <n>" or
// "<table>: <program>, 신호 <n>(으)로 끝남".
std::string InstallCommandFailuresText(const std::vector<InstallCommandFailure>& failures);

}  // namespace window_model
