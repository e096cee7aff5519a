#include "platform/code_page_table.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/posix/iconv_code_page.h"
#include "platform/utf8_sequence.h"
#include "tests/support/code_page_cases.h"

namespace platform::posix {
namespace {

// Every character of the BMP but the surrogates, in order: alone, and each between ASCII and
// bytes that are no UTF-8, so that each meets the characters and the sequences around it.
std::string EveryBmpCharacter(bool mixed) {
  std::string text;
  for (char32_t code = 0; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    PutUtf8(text, code);
    if (mixed && code % 3 == 0) text += code % 2 == 0 ? "a" : "\x80";
    if (mixed && code % 1000 == 0) text += "\xF0\x9F\x98\x80\xEC\xA0\xC0";
  }
  return text;
}

std::string TableToAnsi(const CodePageTable& table, std::string_view utf8) {
  std::string out = "kept";
  table.ToAnsi(utf8, out);
  EXPECT_EQ(out.substr(0, 4), "kept");  // appended
  // In place, over the text itself: the same bytes.
  std::string in_place(utf8);
  in_place.resize(table.ToAnsi(in_place, in_place.data()));
  EXPECT_EQ(in_place, out.substr(4));
  return out.substr(4);
}

// The table gives what iconv gives, on every character and every invalid sequence.
TEST(CodePageTableTest, ConvertsAsIconvDoes) {
  const std::string every = EveryBmpCharacter(false);
  const std::string mixed = EveryBmpCharacter(true);
  for (const char* name : {"CP949", "CP1252", "CP932", "CP936", "CP950", "CP1258", "ISO-8859-5"}) {
    SCOPED_TRACE(name);
    const IconvCodePage cp(name);
    const CodePageTable* table = cp.DocumentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cp.DocumentTable(), table);  // made once
    EXPECT_EQ(TableToAnsi(*table, every), cp.ToAnsi(every));
    EXPECT_EQ(TableToAnsi(*table, mixed), cp.ToAnsi(mixed));
  }
  const IconvCodePage cp949("CP949");
  for (const auto& c : test_support::kCp949ToAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableToAnsi(*cp949.DocumentTable(), c.from), c.to);
  }
}

// A code page whose characters take more than two bytes, keep a state, join with their
// neighbours or lie beyond U+FFFF has no table, nor has one that cannot be used.
TEST(CodePageTableTest, NoTableWhereCharactersDoNotFit) {
  for (const char* name : {"UTF-8", "GB18030", "EUC-JP", "ISO-2022-JP", "BIG5-HKSCS",
                           "SHIFT_JISX0213", "EUC-JISX0213", "TSCII", "garbage", "UTF-16"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IconvCodePage(name).DocumentTable(), nullptr);
  }
}

// The first documents of a build may ask for the table on several threads at once: it is made
// once and they all get it.
TEST(CodePageTableTest, MadeOnceForThreadsThatAskAtOnce) {
  const IconvCodePage cp("CP949");
  std::vector<const CodePageTable*> got(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = cp.DocumentTable(); });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(got[0], nullptr);
  for (const CodePageTable* table : got) EXPECT_EQ(table, got[0]);
  EXPECT_EQ(TableToAnsi(*got[0], "제목 😀"), "\xC1\xA6\xB8\xF1 ?");
}

}  // namespace
}  // namespace platform::posix
