#include "platform/win32/windows_code_page.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/utf8_sequence.h"
#include "tests/support/code_page_cases.h"

namespace platform::win32 {
namespace {

constexpr unsigned kKorean = 949;

using test_support::kCp949FromAnsiCases;
using test_support::kCp949RoundTrips;
using test_support::kCp949ToAnsiCases;

TEST(WindowsCodePageTest, ToAnsiInCp949) {
  const WindowsCodePage cp(kKorean);
  ASSERT_EQ(cp.Fault(), CodePageFault::kNone);
  for (const auto& c : kCp949ToAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.ToAnsi(c.from), c.to);
  }
}

TEST(WindowsCodePageTest, FromAnsiInCp949) {
  const WindowsCodePage cp(kKorean);
  for (const std::string& text : kCp949RoundTrips) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp.FromAnsi(cp.ToAnsi(text)), text);
  }
  for (const auto& c : kCp949FromAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.FromAnsi(c.from), c.to);
  }
}

// Bytes that Windows' table and glibc's CP949 read differently. Wine maps 0x80 to U+0080 and the
// user-defined rows from 0xC9A1 on to the private use area (0xC9A1 is U+E000), where glibc has
// no character; both have none for 0xFF. Whatever a byte gives, it gives it back.
TEST(WindowsCodePageTest, EdgeBytesOfCp949) {
  const WindowsCodePage cp(kKorean);
  EXPECT_EQ(cp.FromAnsi("\xFF"), "?");
  for (const std::string bytes : {"\x80", "\xFF", "\xC9\xA1", "\xFE\xA1", "\xFE\xFE"}) {
    SCOPED_TRACE(bytes);
    const std::string text = cp.FromAnsi(bytes);
    if (text != "?") {
      EXPECT_EQ(cp.ToAnsi(text), bytes);
    }
  }
}

// Long texts go to the system in pieces; characters at a piece's end, and "?" next to them, must
// come out as if converted whole.
TEST(WindowsCodePageTest, LongTextsWithBadBytes) {
  const WindowsCodePage cp(kKorean);
  for (const std::string& lead : {std::string(), std::string("a")}) {
    std::string utf8 = lead;
    std::string ansi = lead;
    std::string back = lead;  // the UTF-8 of `ansi`
    for (int i = 0; i < 3000; ++i) {
      utf8 += i % 7 == 3 ? "😀" : i % 5 == 0 ? "똠" : "가";
      ansi += i % 7 == 3 ? "?" : i % 5 == 0 ? "\x8C\x63" : "\xB0\xA1";
      back += i % 7 == 3 ? "?" : i % 5 == 0 ? "똠" : "가";
      if (i % 97 == 0) {
        ansi += "\xFF";
        back += "?";
      }
    }
    SCOPED_TRACE(lead.size());
    std::string expected_ansi = ansi;
    std::erase(expected_ansi, '\xFF');
    EXPECT_EQ(cp.ToAnsi(utf8), expected_ansi);
    EXPECT_EQ(cp.FromAnsi(ansi), back);
  }
  std::string cut(200'000, 'a');
  EXPECT_EQ(cp.FromAnsi(cut + "\xB0"), cut + "?");
  std::string hangul;
  for (int i = 0; i < 700'000; ++i) hangul += "\xB0\xA1";
  EXPECT_EQ(cp.FromAnsi(hangul + "\xFF"), cp.FromAnsi(hangul) + "?");
}

TEST(WindowsCodePageTest, WesternAndUtf8CodePages) {
  const WindowsCodePage western(1252);
  EXPECT_EQ(western.ToAnsi("é€제"), "\xE9\x80?");
  EXPECT_EQ(western.ToAnsi("\u0101"), "?");  // "a" only by best fit
  EXPECT_EQ(western.FromAnsi("\xE9"), "é");
  EXPECT_EQ(western.Name(), "CP1252");
  const WindowsCodePage utf8(CP_UTF8);
  EXPECT_EQ(utf8.ToAnsi("a😀b\xFF"), "a😀b?");
  EXPECT_EQ(utf8.FromAnsi("제\xEC\xA0x\xC0\xAF"), "제?x??");
}

TEST(WindowsCodePageTest, RefusesCodePagesThatAreUnknownOrDoNotKeepAscii) {
  const struct {
    unsigned code_page;
    CodePageFault fault;
  } cases[] = {
      {949, CodePageFault::kNone},       {1252, CodePageFault::kNone},
      {65001, CodePageFault::kNone},     {12345, CodePageFault::kUnknownEncoding},
      {65000, CodePageFault::kNotAscii},  // UTF-7
      {37, CodePageFault::kNotAscii},     // EBCDIC
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    const WindowsCodePage cp(c.code_page);
    EXPECT_EQ(cp.Fault(), c.fault);
    EXPECT_EQ(cp.Name(), "CP" + std::to_string(c.code_page));
    if (c.fault != CodePageFault::kNone) {
      EXPECT_EQ(cp.ToAnsi("ORTM_DOCS 12 제목"), "ORTM_DOCS 12 ??");
      EXPECT_EQ(cp.FromAnsi("a\xC1"), "a?");
    }
  }
}

// The document table gives what WideCharToMultiByte gives, on every BMP character and on every
// invalid sequence; a code page that does not fit one (UTF-8) has none.
TEST(WindowsCodePageTest, DocumentTableConvertsAsTheSystemDoes) {
  std::string every;
  for (char32_t code = 0; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    platform::PutUtf8(every, code);
    if (code % 1000 == 0) every += "\xF0\x9F\x98\x80\xEC\xA0\xC0\x80";
  }
  for (unsigned code_page : {kKorean, 1252u}) {
    SCOPED_TRACE(code_page);
    const WindowsCodePage cp(code_page);
    const CodePageTable* table = cp.DocumentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cp.DocumentTable(), table);
    std::string through_table;
    table->ToAnsi(every, through_table);
    EXPECT_EQ(through_table, cp.ToAnsi(every));
  }
  const WindowsCodePage korean(kKorean);
  for (const auto& c : kCp949ToAnsiCases) {
    SCOPED_TRACE(c.name);
    std::string through_table;
    korean.DocumentTable()->ToAnsi(c.from, through_table);
    EXPECT_EQ(through_table, c.to);
  }
  EXPECT_EQ(WindowsCodePage(CP_UTF8).DocumentTable(), nullptr);
}

// The system's code page: under Wine the locale's (LC_ALL=ko_KR.UTF-8 gives 949).
TEST(WindowsCodePageTest, TheSystemsCodePage) {
  const WindowsCodePage cp;
  EXPECT_EQ(cp.Name(), "CP" + std::to_string(::GetACP()));
  EXPECT_EQ(cp.Fault(), CodePageFault::kNone);
  if (::GetACP() != kKorean) GTEST_SKIP() << "the system's code page is not 949";
  EXPECT_EQ(cp.ToAnsi("😀 제목"), "? \xC1\xA6\xB8\xF1");
  EXPECT_EQ(cp.FromAnsi("\xC1\xA6\xB8\xF1"), "제목");
  EXPECT_EQ(cp.ToAnsi("é"), "?");
}

}  // namespace
}  // namespace platform::win32
