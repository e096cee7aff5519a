/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, and the text made for system
 * error codes.
 */
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::win32 {
namespace {

TEST(WideTextTest, RoundTripsAndMarksWhatIsNotUtf8) {
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"memo.txt", L"memo.txt"},
      {"\xEB\xA9\x94\xEB\xAA\xA8.txt", L"\uBA54\uBAA8.txt"},  // 메모.txt
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},                  // one emoji, a surrogate pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ToWide(c.utf8), c.utf16);
    EXPECT_EQ(FromWide(c.utf16), c.utf8);
  }
  // The literal is split because a hex escape takes every hex digit after it: "\xFFb" would be one
  // escape.
  EXPECT_EQ(ToWide("a\xFF"
                   "b"),
            L"a\uFFFD"
            L"b");
}

TEST(WideTextTest, SystemErrorTextIsTheSystemsSentence) {
  const std::string text = SystemErrorText(2);  // ERROR_FILE_NOT_FOUND
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  // rfind from position 0 matches only at the start, so this tests the prefix given to a code
  // without a system message.
  EXPECT_EQ(SystemErrorText(0xDEADBEEF).rfind("시스템 오류 ", 0), 0u);
}

}  // namespace
}  // namespace platform::win32
