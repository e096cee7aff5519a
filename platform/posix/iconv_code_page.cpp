#include "platform/posix/iconv_code_page.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform::posix {
namespace {

// iconv_open reports failure as (iconv_t)-1.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
constexpr char kDefaultEncoding[] = "CP949";

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The length of the bytes to replace by one "?" at the start of `rest`, where iconv stopped on a
// UTF-8 sequence: a whole character when the sequence is well formed (the code page cannot hold
// it), else its longest start that could still have begun a character, at least one byte.
std::size_t Utf8SkipLength(std::string_view rest) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t i = 1;
  for (; i < length && i < rest.size(); ++i) {
    const unsigned char c = byte(i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) break;
  }
  return i;
}

// Converts `input` with `handle`, writing one "?" (in the output encoding, given as `question`)
// for each stretch that `skip` says cannot be converted.
template <typename SkipFn>
std::string Convert(iconv_t handle, std::string_view input, std::string_view question,
                    SkipFn skip) {
  std::string output;
  output.resize(input.size() * 2 + 16);
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(input.data());  // iconv's signature; the input is not written
  std::size_t in_left = input.size();
  std::size_t used = 0;
  const auto ensure = [&](std::size_t more) {
    if (output.size() - used < more) output.resize((output.size() + more) * 2);
  };
  while (true) {
    char* out = output.data() + used;
    std::size_t out_left = output.size() - used;
    const std::size_t result =
        in_left == 0 ? iconv(handle, nullptr, nullptr, &out, &out_left)  // flush shift state
                     : iconv(handle, &in, &in_left, &out, &out_left);
    used = output.size() - out_left;
    if (result != static_cast<std::size_t>(-1)) {
      if (in_left == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      ensure(64);
      continue;
    }
    if (errno != EILSEQ && errno != EINVAL) break;  // not expected from iconv; keep what we have
    std::size_t n = skip(std::string_view(in, in_left));
    if (n == 0 || n > in_left) n = in_left;
    in += n;
    in_left -= n;
    ensure(question.size());
    output.replace(used, question.size(), question);
    used += question.size();
  }
  output.resize(used);
  return output;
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
        const char* name = std::getenv("MARVOK_CODEPAGE");
        return std::string(name != nullptr && *name != '\0' ? name : kDefaultEncoding);
      }()) {}

IconvCodePage::IconvCodePage(std::string encoding) : encoding_(std::move(encoding)) {
  to_ansi_ = iconv_open(encoding_.c_str(), "UTF-8");
  from_ansi_ = iconv_open("UTF-8", encoding_.c_str());
  if ((to_ansi_ == kNoHandle || from_ansi_ == kNoHandle) && encoding_ != kDefaultEncoding) {
    if (to_ansi_ != kNoHandle) iconv_close(to_ansi_);
    if (from_ansi_ != kNoHandle) iconv_close(from_ansi_);
    encoding_ = kDefaultEncoding;
    to_ansi_ = iconv_open(encoding_.c_str(), "UTF-8");
    from_ansi_ = iconv_open("UTF-8", encoding_.c_str());
  }
  if (to_ansi_ == kNoHandle || from_ansi_ == kNoHandle) {
    if (to_ansi_ != kNoHandle) iconv_close(to_ansi_);
    if (from_ansi_ != kNoHandle) iconv_close(from_ansi_);
    to_ansi_ = from_ansi_ = kNoHandle;
    encoding_ = "ASCII";
    ascii_compatible_ = true;
    return;
  }
  question_ = QuestionMark(to_ansi_);
  std::string ascii(128, '\0');
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i);
  ascii_compatible_ = ToAnsi(ascii) == ascii && FromAnsi(ascii) == ascii;
}

IconvCodePage::~IconvCodePage() {
  if (to_ansi_ != kNoHandle) iconv_close(to_ansi_);
  if (from_ansi_ != kNoHandle) iconv_close(from_ansi_);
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
  return Convert(from_ansi_, ansi, "?", [](std::string_view) { return std::size_t{1}; });
}

}  // namespace platform::posix
