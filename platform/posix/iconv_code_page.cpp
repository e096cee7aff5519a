#include "platform/posix/iconv_code_page.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/utf8_sequence.h"

namespace platform::posix {
namespace {

// iconv_open reports failure as (iconv_t)-1.
// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's failure value, compared, never dereferenced
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);
constexpr char kDefaultEncoding[] = "CP949";

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Input is handed to iconv in pieces. When iconv meets a character that it cannot convert in a
// conversion of several steps, glibc converts the piece again up to that character, so that "?"
// costs as much as the piece is long. Pieces therefore start short after each such character and
// double with each piece converted whole: a "?" costs at most about twice the bytes converted
// since the one before, and the whole conversion stays linear, while text with no "?" goes in
// pieces of 64 KiB.
constexpr std::size_t kMinPieceBytes = 64;
constexpr std::size_t kMaxPieceBytes = std::size_t{64} * 1024;

// Where one call of iconv over input[from, to) ended.
struct Step {
  bool converted = false;  // all of it
  int error = 0;           // else iconv's errno
  std::size_t end = 0;     // the offset in `input` where iconv stopped
};

// Converts input[from, to) with `handle`, writing at output[written], which grows as needed, and
// moves `written` past what was written.
Step ConvertRange(iconv_t handle, std::string_view input, std::size_t from, std::size_t to,
                  std::string& output, std::size_t& written) {
  char* in = const_cast<char*>(input.data() + from);  // iconv's signature; not written
  std::size_t in_left = to - from;
  while (true) {
    char* out = output.data() + written;
    std::size_t out_left = output.size() - written;
    const std::size_t result = iconv(handle, &in, &in_left, &out, &out_left);
    const int error = errno;
    written = static_cast<std::size_t>(out - output.data());
    if (result == static_cast<std::size_t>(-1) && error == E2BIG) {
      output.resize(output.size() * 2 + 64);
      continue;
    }
    return {result != static_cast<std::size_t>(-1), error, to - in_left};
  }
}

// After iconv failed on input[start, end) with EILSEQ: whether it stopped after the sequence it
// cannot convert rather than at it, as glibc's CP949 does for a lead and trail byte that name no
// character (it reads both). Converts input[start, end) again, from the output it had at
// `written_before`, and leaves `written` and `end` where that conversion stopped: when the range
// converts whole, the sequence begins at `end`; when it fails at `end` again, the sequence ends
// there. The ANSI code pages keep no shift state, so a reset returns iconv to its state at
// `start`.
bool StoppedAfterSequence(iconv_t handle, std::string_view input, std::size_t start,
                          std::size_t& end, std::string& output, std::size_t written_before,
                          std::size_t& written) {
  while (end > start) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    written = written_before;
    const Step again = ConvertRange(handle, input, start, end, output, written);
    if (again.converted) return false;
    if (again.end == end) return true;
    end = again.end;
  }
  return false;
}

// Converts `input` with `handle`, writing one "?" (in the output encoding, given as `question`)
// for each stretch that `skip` says cannot be converted, or that iconv has read past already.
template <typename SkipFn>
std::string Convert(iconv_t handle, std::string_view input, std::string_view question,
                    SkipFn skip) {
  std::string output(input.size() + 16, '\0');
  std::size_t written = 0;
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  std::size_t pos = 0;
  std::size_t piece = kMinPieceBytes;
  while (pos < input.size()) {
    const std::size_t start = pos;
    const std::size_t piece_end = std::min(input.size(), pos + piece);
    const std::size_t written_before = written;
    const Step step = ConvertRange(handle, input, start, piece_end, output, written);
    pos = step.end;
    if (step.converted) {
      piece = std::min(piece * 2, kMaxPieceBytes);
      continue;
    }
    if (step.error != EILSEQ && step.error != EINVAL) break;  // not expected from iconv
    // A character cut by the end of the piece: the next piece starts with it.
    if (step.error == EINVAL && piece_end < input.size() && pos > start) continue;
    const bool read_past =
        step.error == EILSEQ &&
        StoppedAfterSequence(handle, input, start, pos, output, written_before, written);
    if (!read_past && pos < input.size()) {
      pos += std::min(std::max<std::size_t>(skip(input.substr(pos)), 1), input.size() - pos);
    }
    if (output.size() - written < question.size()) output.resize(output.size() * 2 + 64);
    question.copy(output.data() + written, question.size());
    written += question.size();
    piece = kMinPieceBytes;
  }
  // The end of the input: what a stateful encoding still owes.
  while (true) {
    char* out = output.data() + written;
    std::size_t out_left = output.size() - written;
    const std::size_t result = iconv(handle, nullptr, nullptr, &out, &out_left);
    const int error = errno;
    written = static_cast<std::size_t>(out - output.data());
    if (result != static_cast<std::size_t>(-1) || error != E2BIG) break;
    output.resize(output.size() * 2 + 64);
  }
  output.resize(written);
  return output;
}

// What `handle` makes of one character alone, as ToAnsi() would: its bytes, "?" when the code page
// lacks it (iconv stops at it), empty when iconv fails otherwise.
std::string CharacterBytes(iconv_t handle, std::string_view utf8) {
  char out[16];
  char* in = const_cast<char*>(utf8.data());  // iconv's signature; not written
  std::size_t in_left = utf8.size();
  char* to = out;
  std::size_t out_left = sizeof out;
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  if (iconv(handle, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
    return errno == EILSEQ ? "?" : "";
  }
  // What a stateful encoding still owes.
  if (iconv(handle, nullptr, nullptr, &to, &out_left) == static_cast<std::size_t>(-1)) return "";
  return std::string(out, static_cast<std::size_t>(to - out));
}

// "?" in the code page, for the output of ToAnsi.
std::string QuestionMark(iconv_t to_ansi) {
  if (to_ansi == kNoHandle) return "?";
  std::string q = Convert(to_ansi, "?", "", [](std::string_view) { return std::size_t{1}; });
  return q.empty() ? std::string("?") : q;
}

}  // namespace

IconvCodePage::IconvCodePage()
    : IconvCodePage([] {
        const char* name = std::getenv(kCodePageVariable);
        return std::string(name != nullptr && *name != '\0' ? name : kDefaultEncoding);
      }()) {}

IconvCodePage::IconvCodePage(std::string encoding, Opener open)
    : encoding_(std::move(encoding)), open_(open) {
  // Loading the converter reads files, which a signal may interrupt; only EINVAL says that the
  // encoding is unknown.
  int error = 0;
  const auto open_retrying = [&](const char* to, const char* from) {
    iconv_t handle = kNoHandle;
    do {
      errno = 0;
      handle = open(to, from);
    } while (handle == kNoHandle && errno == EINTR);
    if (handle == kNoHandle && error == 0) error = errno;
    return handle;
  };
  to_ansi_ = open_retrying(encoding_.c_str(), "UTF-8");
  from_ansi_ = open_retrying("UTF-8", encoding_.c_str());
  if (to_ansi_ == kNoHandle || from_ansi_ == kNoHandle) {
    CloseHandles();
    if (error == EINVAL || error == 0) {
      fault_ = CodePageFault::kUnknownEncoding;
    } else {
      fault_ = CodePageFault::kNotLoaded;
      fault_reason_ = std::strerror(error);
    }
    ascii_compatible_ = true;
    return;
  }
  question_ = QuestionMark(to_ansi_);
  std::string printable;
  for (char c = ' '; c < 0x7F; ++c) printable += c;
  const auto one_byte = [](std::string_view) { return std::size_t{1}; };
  if (Convert(to_ansi_, printable, "", one_byte) != printable ||
      Convert(from_ansi_, printable, "", one_byte) != printable) {
    CloseHandles();
    fault_ = CodePageFault::kNotAscii;
    ascii_compatible_ = true;
    question_.assign(1, '?');  // not `= "?"`, which g++ 12 at -O3 takes for an overlapping copy
    return;
  }
  std::string ascii(128, '\0');
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i);
  ascii_compatible_ = Convert(to_ansi_, ascii, "", one_byte) == ascii &&
                      Convert(from_ansi_, ascii, "", one_byte) == ascii;
}

void IconvCodePage::CloseHandles() {
  if (to_ansi_ != kNoHandle) iconv_close(to_ansi_);
  if (from_ansi_ != kNoHandle) iconv_close(from_ansi_);
  to_ansi_ = from_ansi_ = kNoHandle;
}

IconvCodePage::~IconvCodePage() { CloseHandles(); }

const CodePageTable* IconvCodePage::DocumentTable() const {
  std::call_once(table_made_, [this] { table_ = MakeTable(); });
  return table_.get();
}

std::unique_ptr<const CodePageTable> IconvCodePage::MakeTable() const {
  if (fault_ != CodePageFault::kNone || !ascii_compatible_ || question_ != "?") return nullptr;
  // A handle of its own, so that other texts may convert meanwhile.
  iconv_t handle = kNoHandle;
  do {
    errno = 0;
    handle = open_(encoding_.c_str(), "UTF-8");
  } while (handle == kNoHandle && errno == EINTR);
  if (handle == kNoHandle) return nullptr;
  std::unique_ptr<const CodePageTable> table = CodePageTable::Make(
      [&](char32_t, std::string_view utf8) { return CharacterBytes(handle, utf8); },
      [&](std::string_view text) { return Convert(handle, text, question_, Utf8SkipLength); });
  iconv_close(handle);
  return table;
}

std::string IconvCodePage::ToAnsi(std::string_view utf8) const {
  if (ascii_compatible_ && IsAscii(utf8)) return std::string(utf8);
  if (to_ansi_ == kNoHandle) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
      const std::size_t n = Utf8SkipLength(utf8.substr(i));
      out += n == 1 && static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
      i += n;
    }
    return out;
  }
  const base::MutexLock lock(to_ansi_mutex_);
  return Convert(to_ansi_, utf8, question_, Utf8SkipLength);
}

std::string IconvCodePage::FromAnsi(std::string_view ansi) const {
  if (ascii_compatible_ && IsAscii(ansi)) return std::string(ansi);
  if (from_ansi_ == kNoHandle) {
    std::string out(ansi);
    for (char& c : out) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return out;
  }
  // An undecodable byte becomes one "?" and decoding goes on at the next byte.
  const base::MutexLock lock(from_ansi_mutex_);
  return Convert(from_ansi_, ansi, "?", [](std::string_view) { return std::size_t{1}; });
}

}  // namespace platform::posix
