// What the user is told of each kind of document problem, and which ones end the parts stage.

#include "pipeline/document_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace pipeline {
namespace {

using base::Status;
using Box = test_support::RecordingMessages::Box;
using platform::MessageIcon;

TEST(DocumentFailureTest, EachProblemShowsItsMessagesAndOnlyAnUnreadableOneEndsTheStage) {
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
       Status::NotFound("cannot open /docs/a.txt: no such file"),
       true,
       {{"/docs/a.txt을(를) 읽지 못했습니다.\r\ncannot open /docs/a.txt: no such file", "Marvok",
         MessageIcon::kStop}}},
      {"refused",
       DocumentProblem::kRefused,
       Status::InvalidInput("/docs/a.txt grew too long"),
       false,
       {{"/docs/a.txt grew too long", "에러 발생", MessageIcon::kStop}, failed}},
      {"too large",
       DocumentProblem::kTooLarge,
       Status::InvalidInput("a document of 335534081 bytes needs more than 32767 pieces"),
       false,
       {{"/docs/a.txt 문서는 표에 담기에 너무 큽니다 (a document of 335534081 bytes needs more "
         "than 32767 pieces).",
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
    test_support::RecordingMessages messages;
    ShowDocumentProblem(messages, "/docs/a.txt", c.problem, c.why);
    EXPECT_EQ(messages.boxes(), c.boxes);
    EXPECT_EQ(EndsTheStage(c.problem), c.ends_the_stage);
  }
}

TEST(DocumentFailureTest, AReadingFailureIsRefusedOnlyForWhatTheDocumentHolds) {
  EXPECT_EQ(ProblemOfReading(Status::InvalidInput("not a text")), DocumentProblem::kRefused);
  EXPECT_EQ(ProblemOfReading(Status::NotFound("gone")), DocumentProblem::kUnreadable);
  EXPECT_EQ(ProblemOfReading(Status::IoError("cannot read /a", "Input/output error")),
            DocumentProblem::kUnreadable);
}

}  // namespace
}  // namespace pipeline
