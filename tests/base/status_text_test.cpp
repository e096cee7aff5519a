// The sentences of failed steps: each names what failed and where, with the reason in brackets,
// and the object particle follows the noun as it is read aloud.

#include "base/status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(StatusTextTest, EachStepIsASentenceWithThePathAndTheReason) {
  const struct {
    const char* name;
    Status status;
    const char* text;
  } cases[] = {
      {"system's reason",
       Status::IoError(IoStep::kOpen, "/home/a/gone.txt", "그런 파일이나 디렉터리가 없습니다"),
       "파일을 열 수 없습니다: /home/a/gone.txt (그런 파일이나 디렉터리가 없습니다)"},
      {"own reason", Status::IoError(IoStep::kUseTempFolder, "/tmp/marvok", IoProblem::kOtherOwner),
       "임시 폴더를 쓸 수 없습니다: /tmp/marvok (다른 사용자의 폴더입니다)"},
      {"genitive", Status::IoError(IoStep::kRename, "/d/DOCS.CVD", "Input/output error"),
       "파일의 이름을 바꿀 수 없습니다: /d/DOCS.CVD (Input/output error)"},
      {"no path", Status::IoError(IoStep::kCurrentFolder, "", "Permission denied"),
       "현재 폴더를 알 수 없습니다 (Permission denied)"},
      {"a table under its name",
       Status::IoError(IoStep::kCreate, "/d/.DOCPARTS.CVD.marvok-tmp", "장치에 남은 공간이 없음")
           .Of("DOCPARTS.CVD", "/d/DOCPARTS.CVD", IoStep::kWrite),
       "DOCPARTS.CVD를 쓸 수 없습니다: /d/DOCPARTS.CVD (장치에 남은 공간이 없음)"},
      {"a subject ending in a consonant",
       Status::IoError(IoStep::kRead, "l.lst", "x").Of("목록 파일", "l.lst", IoStep::kRead),
       "목록 파일을 읽을 수 없습니다: l.lst (x)"},
      {"outside bytes escaped", Status::IoError(IoStep::kWrite, "/d/a\nb", "why\x1B[2J"),
       "파일을 쓸 수 없습니다: /d/a\\nb (why\\x1B[2J)"},
      {"not a step", Status::InvalidInput("알 수 없는 옵션입니다: -x"),
       "알 수 없는 옵션입니다: -x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusText(c.status), c.text);
    EXPECT_EQ(c.status.message(), c.text);
  }
  EXPECT_EQ(StatusReason(Status::IoError(IoStep::kRead, "/a", IoProblem::kTooShort)),
            "파일이 예상보다 짧습니다");
  // The step keeps its code: a lock held elsewhere is a failure already told, not an I/O error.
  const Status held =
      Status::Io(StatusCode::kFailed, IoStep::kLock, "/d", IoProblem::kLockHeld, {});
  EXPECT_EQ(held.code(), StatusCode::kFailed);
  EXPECT_EQ(held.Of("폴더", "/e", IoStep::kLock).code(), StatusCode::kFailed);
}

// A step or a reason added later has its own words in the table, never the fallback's.
TEST(StatusTextTest, EveryStepAndEveryOwnReasonHasItsWords) {
  for (int step = 1; step <= static_cast<int>(IoStep::kWriteSetting); ++step) {
    const Status s = Status::IoError(static_cast<IoStep>(step), "/p", "r");
    EXPECT_EQ(StatusText(s).find("다룰 수 없습니다"), std::string::npos) << step;
  }
  for (int problem = 1; problem <= static_cast<int>(IoProblem::kNoWineDrive); ++problem) {
    const Status s = Status::IoError(IoStep::kOpen, "/p", static_cast<IoProblem>(problem));
    EXPECT_FALSE(StatusReason(s).empty()) << problem;
  }
}

TEST(StatusTextTest, TheObjectParticleFollowsTheNounAsItIsRead) {
  const struct {
    const char* noun;
    const char* particle;
  } cases[] = {
      {"파일", "을"},     {"폴더", "를"},
      {"DOCS.CVD", "를"}, {"Option/Compress", "를"},
      {"HTML", "을"},     {"설정 frmMain/Left", "를"},
      {"표 3", "을"},     {"", "를"},
  };
  for (const auto& c : cases) EXPECT_EQ(ObjectParticle(c.noun), c.particle) << c.noun;
}

}  // namespace
}  // namespace base
