/*
 * Checks how control characters in texts and paths are escaped for display, and where previews are
 * cut.
 */
#include "cvdtool/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

namespace cvdtool {
namespace {

TEST(TextTest, PrintableEscapesEveryControlCharacter) {
  EXPECT_EQ(Printable("a\r\n\t\\b"), "a\\r\\n\\t\\\\b");
  EXPECT_EQ(Printable(std::string("\x1B[2J\x7F", 5)), "\\x1B[2J\\x7F");
  // The literal is split because a hex escape takes every hex digit after it, so 31 would join
  // \x9B.
  EXPECT_EQ(Printable("\xC2\x9B"
                      "31m \xC2\x85"),
            "\\u009B31m \\u0085");                         // C1 controls
  EXPECT_EQ(Printable("\xC2\xA0 봄날"), "\xC2\xA0 봄날");  // no-break space and Hangul stay
  // Paths keep their backslashes, and nothing else.
  EXPECT_EQ(PrintablePath("C:\\문서\\out\r\x1B"), "C:\\문서\\out\\r\\x1B");
}

TEST(TextTest, PreviewsAreCutNamesAreNot) {
  const std::string name(30, 'N');
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  EXPECT_EQ(Preview(bytes), std::string(24, 'N') + "...");
  // A limit equal to the length cuts nothing.
  EXPECT_EQ(Preview(bytes, 30), name);
  EXPECT_EQ(NameText(name + "\"\x01"), name + "\\\"\\x01");
}

}  // namespace
}  // namespace cvdtool
