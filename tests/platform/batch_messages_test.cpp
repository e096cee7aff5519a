/*
 * Feeds BatchMessages string streams in place of the terminal and compares what it prints and
 * answers, byte for byte. The constructor's last argument says whether the input is interactive,
 * which decides if InputBox() asks or answers by itself.
 */
#include "platform/batch_messages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace platform {
namespace {

TEST(BatchMessagesTest, AMessageBoxIsOneLineOnTheErrorStream) {
  // An empty title falls back to "Marvok", CR LF and a lone CR become one LF, and control
  // characters are printed as visible escapes, U+009B among them. The literal is split after \x9B
  // because the "1" that follows would otherwise be read as part of the hex escape.
  const struct {
    const char* text;
    const char* title;
    const char* printed;
  } cases[] = {
      {"a.txt", "File not found!", "File not found!: a.txt\n"},
      {"찾을 수 없습니다.\r\n프로그램을 종료합니다.", "에러 발생",
       "에러 발생: 찾을 수 없습니다.\n프로그램을 종료합니다.\n"},
      {"one\rtwo\nthree", "T", "T: one\ntwo\nthree\n"},
      {"아직 구현되지 않은 기능입니다.", "", "Marvok: 아직 구현되지 않은 기능입니다.\n"},
      {"\x1B]0;owned\x07\x1B[2J\xC2\x9B"
       "1m C:\\a.txt",
       "T\x1B", "T\\x1B: \\x1B]0;owned\\x07\\x1B[2J\\u009B1m C:\\a.txt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    std::ostringstream err;
    std::istringstream in;
    BatchMessages messages(err, in, true);
    messages.Show(c.text, c.title, MessageIcon::kStop);
    EXPECT_EQ(err.str(), c.printed);
  }
}

TEST(BatchMessagesTest, InputBoxReadsOneLineWhenTheInputIsInteractive) {
  const struct {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"/opt/dadevuz\nmore\n", "/opt/dadevuz"},
      {"D:\\DadeVuz\r\n", "D:\\DadeVuz"},
      {"\n", "C:\\Program Files\\PELRIX\\DadeVuz"},  // an empty line accepts the proposal
      {"", ""},                                      // end of input cancels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::ostringstream err;
    std::istringstream in(c.typed);
    BatchMessages messages(err, in, true);
    EXPECT_EQ(messages.InputBox("디렉터리를 입력하십시오.", "디렉터리 정보 읽기",
                                "C:\\Program Files\\PELRIX\\DadeVuz"),
              c.answer);
    // The prompt shows the proposal in brackets and ends without a line break, whatever is typed.
    EXPECT_EQ(err.str(),
              "디렉터리 정보 읽기: 디렉터리를 입력하십시오. [C:\\Program Files\\PELRIX\\DadeVuz] ");
  }
}

TEST(BatchMessagesTest, InputBoxWithoutAnInteractiveInputTakesTheProposal) {
  std::ostringstream err;
  std::istringstream in("typed\n");
  BatchMessages messages(err, in, false);
  EXPECT_EQ(messages.InputBox("prompt", "title", "proposed"), "proposed");
  EXPECT_EQ(err.str(), "");
  // Position 0 shows that the waiting line was left unread for whoever reads the stream next.
  EXPECT_EQ(in.tellg(), 0);
}

}  // namespace
}  // namespace platform
