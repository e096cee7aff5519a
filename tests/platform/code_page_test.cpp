#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/posix/iconv_code_page.h"

namespace platform::posix {
namespace {

struct ToAnsiCase {
  const char* name;
  std::string utf8;
  std::string ansi;
};

TEST(IconvCodePageTest, ToAnsiInCp949) {
  const ToAnsiCase cases[] = {
      {"empty", "", ""},
      {"ascii", "DOCPARTS.CVD 123", "DOCPARTS.CVD 123"},
      {"hangul", "제목", "\xC1\xA6\xB8\xF1"},
      {"none in brackets", "<없음>", "<\xBE\xF8\xC0\xBD>"},
      {"euro sign", "€", "\xA2\xE6"},
      {"extended hangul", "똠", "\x8C\x63"},
      {"unmappable emoji is one ?", "a😀b", "a?b"},
      {"two unmappable characters", "\u0E01\u0E02", "??"},
      {"lone continuation byte", "a\x80z", "a?z"},
      {"invalid lead byte", "\xFF\xFE", "??"},
      {"truncated at the end", "a\xEC\xA0", "a?"},
      {"truncated in the middle", "\xEC\xA0x", "?x"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"encoded surrogate", "\xED\xA0\x80", "???"},
      {"nul byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  IconvCodePage cp("CP949");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.ToAnsi(c.utf8), c.ansi);
  }
}

TEST(IconvCodePageTest, FromAnsiInCp949) {
  IconvCodePage cp("CP949");
  for (const char* text : {"", "list.txt", "제목 <없음> € 똠 Marvok 문서"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp.FromAnsi(cp.ToAnsi(text)), text);
  }
  // A lead byte without a trail, and a byte that begins no character.
  EXPECT_EQ(cp.FromAnsi("a\xC1"), "a?");
  EXPECT_EQ(cp.FromAnsi("\xFF"
                        "b"),
            "?b");
}

TEST(IconvCodePageTest, HonoursTheEnvironmentAndFallsBack) {
  const char* old = std::getenv("MARVOK_CODEPAGE");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("MARVOK_CODEPAGE", "CP1252", 1);
  IconvCodePage western;
  EXPECT_EQ(western.encoding(), "CP1252");
  EXPECT_EQ(western.ToAnsi("é€제"), "\xE9\x80?");
  EXPECT_EQ(western.FromAnsi("\xE9"), "é");
  ::unsetenv("MARVOK_CODEPAGE");
  EXPECT_EQ(IconvCodePage().encoding(), "CP949");
  if (old != nullptr) ::setenv("MARVOK_CODEPAGE", saved.c_str(), 1);

  IconvCodePage unknown("NO-SUCH-CODE-PAGE");
  EXPECT_EQ(unknown.encoding(), "CP949");
  EXPECT_EQ(unknown.ToAnsi("제목"), "\xC1\xA6\xB8\xF1");
}

}  // namespace
}  // namespace platform::posix
