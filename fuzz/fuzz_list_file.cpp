// The list file: decoding, lines and records, whole and streamed. Checks the rules every result
// must keep, and that the streaming reader reads what the whole-file functions read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_file_format.h"

namespace {

// Bytes past ASCII become "?", so a decoded text is always valid UTF-8.
class AsciiCodePage : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override {
    std::string text(ansi);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return text;
  }
};

// The lines of `bytes` as the streaming reader gives them, reading `read_size` bytes at a time.
base::Result<app::list_file::ListLines> Stream(std::string_view bytes, std::size_t read_size,
                                               const platform::CodePage& code_page) {
  std::size_t pos = 0;
  app::list_file::LineReader reader([&](std::span<std::uint8_t> buffer) {
    const std::size_t n = std::min({read_size, buffer.size(), bytes.size() - pos});
    std::copy_n(bytes.data() + pos, n, buffer.data());
    pos += n;
    return base::Result<std::size_t>(n);
  });
  return app::list_file::ReadListLines(reader, code_page, 40);
}

// The records without each good set that a later set pair replaces: the streamed lines keep only
// the set pairs that decide the set.
std::vector<app::list_file::Record> WithoutReplacedSets(
    std::vector<app::list_file::Record> records) {
  using Kind = app::list_file::Record::Kind;
  bool later_set = false;
  for (std::size_t i = records.size(); i-- > 0;) {
    const Kind kind = records[i].kind;
    if (kind == Kind::kDocumentSet && later_set) {
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
    later_set = later_set || kind == Kind::kDocumentSet || kind == Kind::kBadDocumentSet;
  }
  return records;
}

bool HasOuterSpace(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using app::list_file::Record;
  const AsciiCodePage code_page;
  const std::string text = app::list_file::DecodeText(
      std::string_view(reinterpret_cast<const char*>(data), size), code_page);
  if (!app::list_file::IsValidUtf8(text)) __builtin_trap();

  const auto lines = app::list_file::SplitLines(text);
  for (const std::string& line : lines) {
    if (line.find('\r') != std::string::npos) __builtin_trap();
  }
  const auto records = app::list_file::ParseRecords(lines);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const bool last = i + 1 == records.size();
    switch (r.kind) {
      case Record::Kind::kDocumentSet:
        if (r.name.empty() || r.description.empty()) __builtin_trap();
        if (HasOuterSpace(r.name) || HasOuterSpace(r.description)) __builtin_trap();
        // Dropping the description line's first character keeps whole characters.
        if (!app::list_file::IsValidUtf8(r.description)) __builtin_trap();
        break;
      case Record::Kind::kBadDocumentSet:
      case Record::Kind::kCutShortEntry:
        if (!last) __builtin_trap();
        break;
      case Record::Kind::kEntry:
        if (r.title.empty() || r.title.front() == '#') __builtin_trap();
        break;
    }
  }

  // Streamed: the same lines whatever the read size, and, for a list in UTF-8 without a line over
  // the limit, the same records as the whole-file functions give.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto one = Stream(bytes, 1, code_page);
  const auto many = Stream(bytes, 4096, code_page);
  if (!one.ok() || !many.ok()) __builtin_trap();
  if (one->lines != many->lines || one->utf8 != many->utf8 ||
      one->too_long_line != many->too_long_line || one->invalid_line != many->invalid_line ||
      one->invalid_byte != many->invalid_byte) {
    __builtin_trap();
  }
  // The entry limit stops the reading after the entry that passes it.
  std::size_t entries = 0;
  for (const Record& r : app::list_file::ParseRecords(one->lines)) {
    entries += r.kind == Record::Kind::kEntry ? 1 : 0;
  }
  if (entries > 41) __builtin_trap();
  for (const std::string& line : one->lines) {
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (line.size() > app::list_file::kMaxLineBytes * 3) __builtin_trap();  // "?" may take 3 bytes
  }
  if (one->utf8 && one->too_long_line == 0 && !one->too_many_set_pairs &&
      app::list_file::IsValidUtf8(bytes)) {
    bool ran_out = false;
    std::vector<Record> streamed =
        WithoutReplacedSets(app::list_file::ParseRecords(one->lines, &ran_out));
    // The entry limit: the streamed lines end after the entry past it, so the sets after it
    // replace none of the streamed ones.
    std::vector<Record> whole = records;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (whole[i].kind == Record::Kind::kEntry && ++seen == 41) {
        whole.resize(i + 1);
        break;
      }
    }
    if (streamed != WithoutReplacedSets(whole)) __builtin_trap();
  }
  return 0;
}
