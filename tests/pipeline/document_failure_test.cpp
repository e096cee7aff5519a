// What the user is told of each kind of document problem, and which ones end the parts stage.

#include "pipeline/document_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/build_messages.h"
#include "platform/batch_messages.h"
#include "tests/support/fakes.h"

namespace pipeline {
namespace {

using base::Status;
using Box = test_support::RecordingMessages::Box;
using platform::MessageIcon;

// Drives each problem through ShowDocumentProblem() with the same path and compares the whole
// recorded list, so a missing, extra or reordered box fails as surely as a wrong word.
TEST(DocumentFailureTest, EachProblemShowsItsMessagesAndOnlyAnUnreadableOneEndsTheStage) {
  // The closing box shared by the three problems that let the stage go on: it follows the box with
  // the reason. An unreadable document gets its single box instead, under another title.
  const Box failed{"/docs/a.txt 문서 생성 실패", "에러 발생", MessageIcon::kStop};
  struct Case {
    const char* name;
    DocumentProblem problem;
    Status why;
    bool ends_the_stage;
    std::vector<Box> boxes;
  };
  const Case cases[] = {
      {"unreadable",
       DocumentProblem::kUnreadable,
       Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, "/docs/a.txt",
                  base::IoProblem::kSystem, "No such file or directory"),
       true,
       {{"/docs/a.txt을(를) 읽지 못했습니다.\r\nNo such file or directory", "Marvok",
         MessageIcon::kStop}}},
      {"refused",
       DocumentProblem::kRefused,
       Status::InvalidInput("읽는 동안 커져 조각이 32767개를 넘었습니다"),
       false,
       {{"/docs/a.txt 문서는 표에 담기에 너무 큽니다 (읽는 동안 커져 조각이 32767개를 넘었습니다).",
         "에러 발생", MessageIcon::kStop},
        failed}},
      {"too large",
       DocumentProblem::kTooLarge,
       Status::InvalidInput("335534081바이트로, 조각이 32767개보다 많이 필요합니다"),
       false,
       {{"/docs/a.txt 문서는 표에 담기에 너무 큽니다 (335534081바이트로, 조각이 32767개보다 많이 "
         "필요합니다).",
         "에러 발생", MessageIcon::kStop},
        failed}},
      {"compressor",
       DocumentProblem::kCompressorFailed,
       Status::ToolFailed("out of memory"),
       false,
       {{"압축 실패: 압축기가 조각 문서를 압축하지 못했습니다 (out of memory).", "에러 발생",
         MessageIcon::kStop},
        failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, because boxes() is compared as a whole and would otherwise still hold
    // the boxes of earlier cases.
    test_support::RecordingMessages messages;
    ShowDocumentProblem(messages, "/docs/a.txt", c.problem, c.why);
    EXPECT_EQ(messages.boxes(), c.boxes);
    EXPECT_EQ(EndsTheStage(c.problem), c.ends_the_stage);
  }
}

// The status code decides the kind: kInvalidInput gives kRefused, while a missing file or a failed
// read gives kUnreadable. The choice matters beyond the wording, since EndsTheStage() is true for
// kUnreadable and false for kRefused.
TEST(DocumentFailureTest, AReadingFailureIsRefusedOnlyForWhatTheDocumentHolds) {
  EXPECT_EQ(ProblemOfReading(Status::InvalidInput("not a text")), DocumentProblem::kRefused);
  EXPECT_EQ(ProblemOfReading(Status::NotFound("gone")), DocumentProblem::kUnreadable);
  EXPECT_EQ(ProblemOfReading(Status::IoError(base::IoStep::kRead, "/a", "Input/output error")),
            DocumentProblem::kUnreadable);
}

// Each message of a build that quotes a path or a reason from outside, as the terminal gets it:
// newlines, CRs, escapes and bells in them are escapes, so only the message's own line ends
// break its lines and no byte can move the cursor or ring.
TEST(DocumentFailureTest, OutsideTextsInEveryMessageReachTheTerminalEscaped) {
  const std::string hostile = "/docs/a\nMarvok: 완료..\r\x1B[2J\x07.txt";
  // What must be printed for `hostile`: the doubled backslashes stand for literal characters, so
  // the newline becomes a backslash and an n. The Korean text stays as it is.
  const std::string shown = "/docs/a\\nMarvok: 완료..\\r\\x1B[2J\\x07.txt";
  using Show = std::function<void(platform::Messages&)>;
  auto text = [](const std::string& message) -> Show {
    // Captures the message by value, since the returned Show runs later, when the temporary string
    // passed to text() is gone.
    return [message](platform::Messages& m) { m.Show(message, "", MessageIcon::kStop); };
  };
  const struct {
    const char* name;
    Show show;
    // Newlines expected in the whole output, counting the one that ends each message. Unreadable()
    // has one break of its own, hence 2; the input box prints none.
    std::size_t lines;
  } cases[] = {
      {"processing", text(build_messages::Processing(hostile)), 1},
      {"unreadable", text(build_messages::Unreadable(hostile, hostile)), 2},
      {"document failed", text(build_messages::DocumentFailed(hostile)), 1},
      {"folder in use", text(build_messages::FolderInUse(hostile)), 1},
      {"install command", text(build_messages::InstallCommandNotStarted(hostile, hostile)), 1},
      {"compressor", text(build_messages::CompressorFailed(hostile)), 1},
      {"too large", text(build_messages::TooLarge(hostile, hostile)), 1},
      {"an input that is an output", text(build_messages::InputIsAnOutput(hostile, "DOCS.CVD")), 1},
      {"tables not replaced",
       text(build_messages::TablesNotReplaced({"DOCPARTS.CVD"}, {"DOCS.CVD"}, hostile)), 4},
      {"a status",
       [&](platform::Messages& m) {
         ShowError(m, Status::IoError(base::IoStep::kOpen, hostile, hostile));
       },
       1},
      {"each document problem",
       [&](platform::Messages& m) {
         // Each kind adds two lines: kUnreadable one box of two lines, the other three two boxes
         // of one line each, 8 in all.
         for (DocumentProblem problem :
              {DocumentProblem::kUnreadable, DocumentProblem::kRefused, DocumentProblem::kTooLarge,
               DocumentProblem::kCompressorFailed}) {
           ShowDocumentProblem(m, hostile, problem, Status::InvalidInput(hostile));
         }
       },
       2 + 2 + 2 + 2},
      {"an input box's title and proposal",
       [&](platform::Messages& m) { (void)m.InputBox("?", hostile, hostile); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    // Collects the output in `out` and answers input with a fixed "x", so that the InputBox case
    // needs no real terminal.
    platform::BatchMessages terminal([&out](std::string_view t) { out += t; },
                                     [] { return std::optional<std::string>("x"); }, true);
    c.show(terminal);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<std::ptrdiff_t>(c.lines))
        << out;
    // Where char is signed, UTF-8 bytes are negative: 0xEC is -20, which would pass for a control
    // character without the `ch >= 0` test. A CR is rejected too, so a message's own CR LF has to
    // come out as a bare newline.
    EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char ch) {
      return (ch >= 0 && ch < 0x20 && ch != '\n') || ch == 0x7F;
    })) << out;
    // Without this, output that merely dropped the outside text would pass the two checks above.
    EXPECT_NE(out.find(shown), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace pipeline
