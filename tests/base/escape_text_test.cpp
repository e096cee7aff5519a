#include "base/escape_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Each style as its users take it: the table reader's messages (every odd byte as \xNN), cvdtool's
// previews of binary data and names (C escapes, quotes escaped, cut), its UTF-8 texts, and the
// program's messages (backslashes of Windows paths kept).
TEST(EscapeTextTest, EachStyleEscapesWhatCouldMisleadAReader) {
  const base::EscapeOptions reader{.c_escapes = false};
  const base::EscapeOptions preview{.escape_quote = true, .max_bytes = 4};
  const base::EscapeOptions utf8{.utf8 = true};
  const struct {
    const char* name;
    std::string bytes;
    base::EscapeOptions options;
    std::string expected;
  } cases[] = {
      {"reader: printable ASCII passes", "DOC_ID \"x\"", reader, "DOC_ID \"x\""},
      {"reader: controls, backslash and high bytes", std::string("a\r\x1B\\\0\x7F\xC1", 7), reader,
       "a\\x0D\\x1B\\x5C\\x00\\x7F\\xC1"},
      {"default: C escapes", std::string("\r\n\t\0\\\x01", 6), {}, "\\r\\n\\t\\0\\\\\\x01"},
      {"default: a quote passes", "\"", {}, "\""},
      {"preview: quotes escaped, cut after 4 bytes", "a\"b\rcd", preview, "a\\\"b\\r..."},
      {"preview: exactly 4 bytes are not cut", "abcd", preview, "abcd"},
      {"preview: high bytes as hex", "\xC1\xA6", preview, "\\xC1\\xA6"},
      {"utf8: Hangul and no-break space pass", "\xC2\xA0 봄날", utf8, "\xC2\xA0 봄날"},
      {"utf8: C1 controls",
       "\xC2\x9B"
       "31m \xC2\x85",
       utf8, "\\u009B31m \\u0085"},
      {"utf8: C0 controls and DEL", std::string("\x1B[2J\x7F", 5), utf8, "\\x1B[2J\\x7F"},
      {"empty", "", preview, ""},
      {"message: a Windows path keeps its backslashes",
       "C:\\Docs\\a.txt",
       {.utf8 = true, .backslash_passes = true},
       "C:\\Docs\\a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::EscapeText(c.bytes, c.options), c.expected);
  }
}

TEST(MessageTextTest, KeepsPathsReadableAndControlsHarmless) {
  EXPECT_EQ(base::MessageText("문서/메모.txt"), "문서/메모.txt");
  EXPECT_EQ(base::MessageText("C:\\Docs\\memo.txt"), "C:\\Docs\\memo.txt");
  EXPECT_EQ(base::MessageText("a\x1B]0;owned\x07\nfake line"), "a\\x1B]0;owned\\x07\\nfake line");
  EXPECT_EQ(base::MessageText("\xC2\x9B"
                              "2J"),
            "\\u009B2J");
}

}  // namespace
}  // namespace platform
