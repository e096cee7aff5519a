/*
 * Compares the complete notice about tables that an install command did not take, and checks the
 * two helpers that cut a table path and a started command down to the names shown. The first test
 * joins one fixed heading with the lines of each case, and the second gives the helpers paths in
 * both slash styles. Wording, line ends and number formats are matched exactly, so a change in any
 * of them shows here.
 */
#include "window_model/install_command_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window_model {
namespace {

using platform::ProgramEnd;

// The notice names each table, the program as it was started and how it ended.
TEST(InstallCommandFailuresTest, EachFailureOnALineOfItsOwn) {
  const std::string heading =
      "설치 프로그램이 표를 넘겨받지 못했습니다. 이 표는 다음 오토싱크 때 휴대기기로 옮겨지지 않을 "
      "수 있습니다.";
  const struct {
    const char* name;
    std::vector<InstallCommandFailure> failures;
    // Each line begins with its line end instead of closing with one, so the notice ends without a
    // trailing line break.
    std::string lines;
  } cases[] = {
      {"two exits",
       {{"DOCPARTS.CVD", "cvxinst", {ProgramEnd::Kind::kExited, 1}},
        {"DOCS.CVD", "cvxinst", {ProgramEnd::Kind::kExited, 1}}},
       "\r\nDOCPARTS.CVD: cvxinst, 종료 상태 1\r\nDOCS.CVD: cvxinst, 종료 상태 1"},
      {"a crash",
       {{"DOCS.CVD", "cvxinst", {ProgramEnd::Kind::kSignalled, 11}}},
       "\r\nDOCS.CVD: cvxinst, 신호 11(으)로 끝남"},
      {"a Windows exception code",
       {{"DOCSET.CVD", "C:\\PELRIX\\cvxinst.exe", {ProgramEnd::Kind::kExited, 0xC0000005}}},
       "\r\nDOCSET.CVD: C:\\PELRIX\\cvxinst.exe, 종료 상태 0xC0000005"},
      {"a program name with a line end",
       {{"DOCS.CVD", "wine /x/a\nb.exe", {ProgramEnd::Kind::kExited, 3}}},
       "\r\nDOCS.CVD: wine /x/a\\nb.exe, 종료 상태 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InstallCommandFailuresText(c.failures), heading + c.lines);
  }
}

TEST(InstallCommandFailuresTest, TheTableAndTheProgramOfAStart) {
  EXPECT_EQ(TableName("/run/user/1000/marvok/42/DOCS.CVD"), "DOCS.CVD");
  EXPECT_EQ(TableName("Z:\\run\\user\\1000\\marvok\\42\\DOCPARTS.CVD"), "DOCPARTS.CVD");
  EXPECT_EQ(TableName("DOCSET.CVD"), "DOCSET.CVD");
  EXPECT_EQ(StartedProgram("cvxinst", {"/tmp/DOCS.CVD"}), "cvxinst");
  // The program run by wine is kept, but the table handed to it is dropped.
  EXPECT_EQ(StartedProgram("wine", {"/p/drive_c/cvxinst.exe", "Z:\\tmp\\DOCS.CVD"}),
            "wine /p/drive_c/cvxinst.exe");
}

}  // namespace
}  // namespace window_model
