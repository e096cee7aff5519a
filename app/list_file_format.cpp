#include "app/list_file_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace app::list_file {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The bytes asked for in one read.
constexpr std::size_t kReadBytes = std::size_t{64} * 1024;

// The bytes of the first character of a UTF-8 text (one for a stray continuation byte).
std::size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

Record OfKind(Record::Kind kind) {
  Record record;
  record.kind = kind;
  return record;
}

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) low = 0xA0;   // no overlong forms
      if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) low = 0x90;   // no overlong forms
      if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return i;
    }
    if (n - i < length) return i;
    const auto b1 = static_cast<std::uint8_t>(bytes[i + 1]);
    if (b1 < low || b1 > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[i + k]);
      if (b < 0x80 || b > 0xBF) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view bytes) {
  return FirstInvalidUtf8(bytes) == std::string_view::npos;
}

std::string DecodeText(std::string_view bytes, const platform::CodePage& code_page) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return code_page.FromAnsi(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\r' && text[i] != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

LineReader::LineReader(ReadFunction read) : read_(std::move(read)), buffer_(kReadBytes) {}

bool LineReader::Fill() {
  if (at_end_) return false;
  base::Result<std::size_t> n = read_(buffer_);
  pos_ = 0;
  end_ = n.ok() ? std::min(*n, buffer_.size()) : 0;
  if (!n.ok()) status_ = n.status();
  at_end_ = end_ == 0;
  return !at_end_;
}

std::size_t LineReader::BomBefore(std::string_view line, std::size_t start) const {
  if (line_number_ != 0) return 0;
  std::string head(line.substr(0, kUtf8Bom.size()));
  const std::size_t more = std::min(kUtf8Bom.size() - head.size(), end_ - start);
  head.append(reinterpret_cast<const char*>(buffer_.data() + start), more);
  return head == kUtf8Bom ? kUtf8Bom.size() : 0;
}

base::Result<LineReader::Got> LineReader::Next(std::string& line) {
  line.clear();
  bool any = false;  // a byte of this line (or its line end) was seen
  while (true) {
    if (pos_ == end_ && !Fill()) {
      if (!status_.ok()) return status_;
      if (!any) return Got::kEnd;
      ++line_number_;
      return Got::kLine;
    }
    if (after_cr_) {
      after_cr_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    any = true;
    const std::size_t start = pos_;
    while (pos_ < end_ && buffer_[pos_] != '\r' && buffer_[pos_] != '\n') ++pos_;
    if (line.size() + (pos_ - start) > kMaxLineBytes + BomBefore(line, start)) {
      ++line_number_;
      at_end_ = true;
      pos_ = end_ = 0;
      return Got::kTooLong;
    }
    line.append(reinterpret_cast<const char*>(buffer_.data() + start), pos_ - start);
    if (pos_ < end_) {
      after_cr_ = buffer_[pos_] == '\r';
      ++pos_;
      ++line_number_;
      return Got::kLine;
    }
  }
}

namespace {

// Whether the set pair `name` and `description` (raw lines) makes a good set record when the list
// is read as UTF-8 and when it is read in the code page.
struct SetVerdicts {
  bool utf8 = false;
  bool code_page = false;
};

bool IsGoodSet(std::string name, std::string description) {
  const std::vector<Record> records = ParseRecords({std::move(name), std::move(description)});
  return records.size() == 1 && records[0].kind == Record::Kind::kDocumentSet;
}

SetVerdicts JudgeSet(const std::string& name, const std::string& description,
                     const platform::CodePage& code_page) {
  return {IsGoodSet(name, description),
          IsGoodSet(code_page.FromAnsi(name), code_page.FromAnsi(description))};
}

// The set pairs a list keeps. Only two pairs decide a list, in whichever encoding it is read at
// the end: the last good one before the first bad one, and that bad one, which ends the list. The
// other pairs' lines are emptied as soon as they are passed over and dropped at the end, so a list
// of many set pairs takes the memory of a few.
class SetPairs {
 public:
  // The pair whose name line is lines[at] was read in full.
  void Add(std::size_t at, SetVerdicts verdicts, std::vector<std::string>& lines) {
    std::vector<std::size_t> passed{at};
    Step(utf8_, verdicts.utf8, at, passed);
    Step(code_page_, verdicts.code_page, at, passed);
    for (const std::size_t pair : passed) {
      if (Kept(pair)) continue;
      lines[pair] = std::string();
      lines[pair + 1] = std::string();
      dropped_.push_back(pair);
    }
  }

  // Removes the lines of the pairs passed over.
  void Drop(std::vector<std::string>& lines) {
    std::sort(dropped_.begin(), dropped_.end());
    dropped_.erase(std::unique(dropped_.begin(), dropped_.end()), dropped_.end());
    std::size_t out = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (next < dropped_.size() && (i == dropped_[next] || i == dropped_[next] + 1)) {
        if (i == dropped_[next] + 1) ++next;
        continue;
      }
      if (out != i) lines[out] = std::move(lines[i]);
      ++out;
    }
    lines.resize(out);
  }

 private:
  struct Encoding {
    std::optional<std::size_t> last_good;
    std::optional<std::size_t> first_bad;
  };

  // Past the first bad pair nothing more decides the list.
  static void Step(Encoding& e, bool good, std::size_t at, std::vector<std::size_t>& passed) {
    if (e.first_bad) return;
    if (!good) {
      e.first_bad = at;
      return;
    }
    if (e.last_good) passed.push_back(*e.last_good);
    e.last_good = at;
  }

  bool Kept(std::size_t pair) const {
    for (const Encoding* e : {&utf8_, &code_page_}) {
      if (e->last_good == pair || e->first_bad == pair) return true;
    }
    return false;
  }

  Encoding utf8_;
  Encoding code_page_;
  std::vector<std::size_t> dropped_;  // the name lines of the pairs passed over
};

}  // namespace

base::Result<ListLines> ReadListLines(LineReader& reader, const platform::CodePage& code_page,
                                      std::size_t max_entries) {
  // Where the list ends follows from the record structure, which the raw bytes already show: a "#"
  // or an empty line looks the same in every code page that keeps ASCII.
  enum class Expect { kRecord, kSetDescription, kPath, kDescription };
  Expect expect = Expect::kRecord;
  std::size_t entries = 0;
  std::size_t set_pairs = 0;
  SetPairs kept_sets;
  ListLines list;
  std::string line;
  while (true) {
    base::Result<LineReader::Got> got = reader.Next(line);
    if (!got.ok()) return got.status();
    if (*got == LineReader::Got::kEnd) break;
    if (*got == LineReader::Got::kTooLong) {
      list.too_long_line = reader.line_number();
      break;
    }
    if (list.lines.empty() && std::string_view(line).starts_with(kUtf8Bom)) {
      line.erase(0, kUtf8Bom.size());
    }
    if (list.utf8) {
      const std::size_t bad = FirstInvalidUtf8(line);
      if (bad != std::string_view::npos) {
        list.utf8 = false;
        list.invalid_line = reader.line_number();
        list.invalid_byte = bad + 1;
      }
    }
    const bool ends_list = expect == Expect::kRecord && line.empty();
    list.lines.push_back(std::move(line));
    if (ends_list) break;
    switch (expect) {
      case Expect::kRecord:
        expect = list.lines.back().starts_with('#') ? Expect::kSetDescription : Expect::kPath;
        break;
      case Expect::kSetDescription: {
        expect = Expect::kRecord;
        ++set_pairs;
        const std::size_t at = list.lines.size() - 2;
        kept_sets.Add(at, JudgeSet(list.lines[at], list.lines[at + 1], code_page), list.lines);
        break;
      }
      case Expect::kPath:
        expect = Expect::kDescription;
        break;
      case Expect::kDescription:
        expect = Expect::kRecord;
        ++entries;
        break;
    }
    if (entries > max_entries) break;
    if (set_pairs > max_entries) {
      list.too_many_set_pairs = true;
      break;
    }
  }
  kept_sets.Drop(list.lines);
  if (!list.utf8) {
    for (std::string& l : list.lines) l = code_page.FromAnsi(l);
  }
  return list;
}

std::string TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::vector<Record> ParseRecords(const std::vector<std::string>& lines, bool* ran_out) {
  std::vector<Record> records;
  std::size_t i = 0;
  bool out = true;  // until a record or an empty line ends the list
  while (i < lines.size()) {
    const std::string& line = lines[i++];
    if (line.starts_with('#')) {
      Record set = OfKind(Record::Kind::kDocumentSet);
      set.name = TrimSpaces(std::string_view(line).substr(1));
      if (set.name.empty() || i == lines.size()) {
        out = !set.name.empty();
        records.push_back(OfKind(Record::Kind::kBadDocumentSet));
        break;
      }
      // The second line loses its first character, whatever it is.
      const std::string& desc_line = lines[i++];
      set.description =
          TrimSpaces(std::string_view(desc_line).substr(FirstCharacterLength(desc_line)));
      if (set.description.empty()) {
        out = false;
        records.push_back(OfKind(Record::Kind::kBadDocumentSet));
        break;
      }
      records.push_back(std::move(set));
      continue;
    }
    if (line.empty()) {
      out = false;
      break;
    }

    if (i == lines.size()) break;  // no path line: the entry is dropped
    Record entry = OfKind(Record::Kind::kEntry);
    entry.title = line;
    entry.path = lines[i++];
    if (i == lines.size()) {
      entry.kind = Record::Kind::kCutShortEntry;
      records.push_back(std::move(entry));
      break;
    }
    entry.description = lines[i++];
    records.push_back(std::move(entry));
  }
  if (ran_out != nullptr) *ran_out = out;
  return records;
}

}  // namespace app::list_file
