#pragma once

// What every CP949 code page of the program gives, on Linux (iconv) and on Windows (the system's
// tables): one "?" for each character that CP949 cannot hold and for each invalid sequence.

#include <string>
#include <vector>

namespace test_support {

struct CodePageCase {
  const char* name;
  std::string from;
  std::string to;
};

// UTF-8 in, CP949 out.
inline const std::vector<CodePageCase> kCp949ToAnsiCases = {
    {"empty", "", ""},
    {"ascii", "DOCPARTS.CVD 123", "DOCPARTS.CVD 123"},
    {"hangul", "제목", "\xC1\xA6\xB8\xF1"},
    {"none in brackets", "<없음>", "<\xBE\xF8\xC0\xBD>"},
    {"euro sign", "€", "\xA2\xE6"},
    {"extended hangul", "똠", "\x8C\x63"},
    {"unmappable emoji is one ?", "a😀b", "a?b"},
    {"emoji title", "😀😀 메모", "?? \xB8\xDE\xB8\xF0"},
    {"two unmappable characters", "\u0E01\u0E02", "??"},
    {"no best fit for e acute", "é", "?"},
    {"lone continuation byte", "a\x80z", "a?z"},
    {"invalid lead byte", "\xFF\xFE", "??"},
    {"truncated at the end", "a\xEC\xA0", "a?"},
    {"truncated in the middle", "\xEC\xA0x", "?x"},
    {"overlong slash", "\xC0\xAF", "??"},
    {"encoded surrogate", "\xED\xA0\x80", "???"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
    {"nul byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

// Texts that come back unchanged through CP949.
inline const std::vector<std::string> kCp949RoundTrips = {"", "list.txt",
                                                          "제목 <없음> € 똠 Marvok 문서"};

// CP949 in, UTF-8 out.
inline const std::vector<CodePageCase> kCp949FromAnsiCases = {
    {"lead byte without a trail", "a\xC1", "a?"},
    {"byte that begins no character",
     "\xFF"
     "b",
     "?b"},
    {"lead byte before a byte that is no trail", "\xC7\x41", "?A"},
    {"the byte after a lead byte begins the next character", "\xFD\x81\xB0\xA1", "?겙?"},
};

}  // namespace test_support
