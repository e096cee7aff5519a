#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/iconv_code_page.h"
#include "tests/support/code_page_cases.h"

namespace platform::posix {
namespace {

using test_support::kCp949FromAnsiCases;
using test_support::kCp949RoundTrips;
using test_support::kCp949ToAnsiCases;

TEST(IconvCodePageTest, ToAnsiInCp949) {
  IconvCodePage cp("CP949");
  for (const auto& c : kCp949ToAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.ToAnsi(c.from), c.to);
  }
}

TEST(IconvCodePageTest, FromAnsiInCp949) {
  IconvCodePage cp("CP949");
  for (const std::string& text : kCp949RoundTrips) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp.FromAnsi(cp.ToAnsi(text)), text);
  }
  for (const auto& c : kCp949FromAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.FromAnsi(c.from), c.to);
  }
}

TEST(IconvCodePageTest, HonoursTheEnvironment) {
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
}

TEST(IconvCodePageTest, RefusesEncodingsThatAreUnknownOrDoNotKeepAscii) {
  const struct {
    const char* encoding;
    CodePageFault fault;
  } cases[] = {
      {"CP949", CodePageFault::kNone},
      {"CP1252", CodePageFault::kNone},
      {"UTF-8", CodePageFault::kNone},
      {"EUC-KR", CodePageFault::kNone},
      {"garbage", CodePageFault::kUnknownEncoding},
      {"UTF-16", CodePageFault::kNotAscii},
      {"UTF-16LE", CodePageFault::kNotAscii},
      {"UTF-32", CodePageFault::kNotAscii},
      {"UCS-2", CodePageFault::kNotAscii},
      {"UTF-7", CodePageFault::kNotAscii},
      {"EBCDIC-US", CodePageFault::kNotAscii},
      {"ISO-2022-KR", CodePageFault::kNotAscii},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const IconvCodePage cp(c.encoding);
    EXPECT_EQ(cp.Fault(), c.fault);
    EXPECT_EQ(cp.Name(), c.encoding);
    // Even a refused code page never writes anything but single ASCII bytes.
    if (c.fault != CodePageFault::kNone) {
      EXPECT_EQ(cp.ToAnsi("ORTM_DOCS 12 제목"), "ORTM_DOCS 12 ??");
    }
  }
}

// glibc reads some lead and trail bytes that name no character of CP949 whole before it reports
// them (A2 E8, which other converters take for U+327E), others it reports at their lead byte: the
// conversion goes on right after what iconv has read, either way.
TEST(IconvCodePageTest, FromAnsiGoesOnWhereIconvStopped) {
  const IconvCodePage cp("CP949");
  const struct {
    const char* name;
    std::string from;
    std::string to;
  } cases[] = {
      {"a pair read whole, then text",
       "\xA2\xE8"
       "ABC",
       "?ABC"},
      {"a pair read whole at the end", "ab\xA2\xE8", "ab?"},
      {"a pair read whole, alone", "\xA2\xE8", "?"},
      {"a pair read whole, then a character", "\xA2\xE8\xB0\xA1", "?가"},
      {"a title",
       "\xA2\xE8"
       "ABC title",
       "?ABC title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp.FromAnsi(c.from), c.to);
  }
}

// Every lead byte with every byte after it, each followed by digits (no trail byte of CP949) and
// all in one text: converted whole, the text gives what each pair gives by itself, and no digit is
// lost.
TEST(IconvCodePageTest, FromAnsiOfEveryPairIsThatOfOnePairAtATime) {
  const IconvCodePage cp("CP949");
  std::string whole;
  std::string one_at_a_time;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x01; trail <= 0xFF; ++trail) {
      std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string alone = cp.FromAnsi(pair);
      const std::string with_digits = cp.FromAnsi(pair + "09");
      if (with_digits != alone + "09") {
        ADD_FAILURE() << "pair " << std::hex << lead << " " << trail << ": \"" << with_digits
                      << "\", by itself \"" << alone << "\"";
      }
      whole += pair + "0";
      one_at_a_time += alone + "0";
    }
  }
  EXPECT_EQ(cp.FromAnsi(whole), one_at_a_time);
}

// Loading the converter says what really went wrong: a signal that interrupts it is no unknown
// encoding (it is tried again), and a load that fails for want of memory is kNotLoaded, with the
// system's reason.
int interruptions_left = 0;     // of the opener below
int failure_of_the_opener = 0;  // its errno after the interruptions; 0: opens for real
iconv_t InterruptedOpen(const char* to, const char* from) {
  if (interruptions_left > 0) {
    --interruptions_left;
    errno = EINTR;
    return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's failure
  }
  if (failure_of_the_opener != 0) {
    errno = failure_of_the_opener;
    return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's failure
  }
  return iconv_open(to, from);
}

TEST(IconvCodePageTest, AFailedLoadSaysWhy) {
  const struct {
    const char* name;
    int interruptions;
    int failure;
    CodePageFault fault;
    const char* reason;
  } cases[] = {
      {"interrupted twice", 2, 0, CodePageFault::kNone, ""},
      {"out of memory", 1, ENOMEM, CodePageFault::kNotLoaded, "Cannot allocate memory"},
      {"out of files", 0, EMFILE, CodePageFault::kNotLoaded, "Too many open files"},
      {"unknown", 0, EINVAL, CodePageFault::kUnknownEncoding, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interruptions_left = c.interruptions;
    failure_of_the_opener = c.failure;
    const IconvCodePage cp("CP949", &InterruptedOpen);
    EXPECT_EQ(cp.Fault(), c.fault);
    EXPECT_EQ(cp.FaultReason(), c.reason);
    if (c.fault == CodePageFault::kNone) {
      EXPECT_EQ(cp.ToAnsi("가"), "\xB0\xA1");
    }
  }
  failure_of_the_opener = 0;
}

// Conversions are handed to iconv in pieces; characters cut by a piece's end, and "?" next to
// them, must come out as if converted whole.
TEST(IconvCodePageTest, LongTextsConvertAcrossPieces) {
  const IconvCodePage cp("CP949");
  for (const std::string& lead : {std::string(), std::string("a"), std::string("ab")}) {
    std::string utf8 = lead;
    std::string ansi = lead;
    std::string back = lead;  // the UTF-8 of `ansi`
    for (int i = 0; i < 300; ++i) {
      utf8 += i % 7 == 3 ? "😀" : i % 5 == 0 ? "똠" : "가";
      ansi += i % 7 == 3 ? "?" : i % 5 == 0 ? "\x8C\x63" : "\xB0\xA1";
      back += i % 7 == 3 ? "?" : i % 5 == 0 ? "똠" : "가";
    }
    SCOPED_TRACE(lead.size());
    EXPECT_EQ(cp.ToAnsi(utf8), ansi);
    EXPECT_EQ(cp.FromAnsi(ansi), back);
  }
  // A lead byte cut from its trail at the very end is still one "?".
  std::string cut(200, 'a');
  std::string expected = cut;
  cut += '\xB0';
  expected += '?';
  EXPECT_EQ(cp.FromAnsi(cut), expected);
}

// The window converts titles on its thread while a build converts on its own, through one object:
// each conversion comes out whole, as if alone.
TEST(IconvCodePageTest, ThreadsShareOneCodePage) {
  const IconvCodePage cp("CP949");
  std::string utf8;
  std::string ansi;
  std::string back;  // the UTF-8 of `ansi`
  for (int i = 0; i < 200; ++i) {
    utf8 += i % 7 == 3 ? "😀" : "가";
    ansi += i % 7 == 3 ? "?" : "\xB0\xA1";
    back += i % 7 == 3 ? "?" : "가";
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        if (cp.ToAnsi(utf8) != ansi) ++wrong;
        if (cp.FromAnsi(ansi) != back) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace platform::posix
