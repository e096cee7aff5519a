#include "tables/pieces.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <vector>

namespace tables {

using base::Result;
using base::Status;

namespace {

constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

// The reason a document is refused; the message names the document.
Status TooLarge(std::uint64_t length) {
  return Status::InvalidInput(std::to_string(length) + "바이트로, 최대 " +
                              std::to_string(kMaxDocumentBytes) + "바이트를 넘습니다");
}

// The index of the last LF in [lowest, cap), or `cap` when there is none. Lines are short, so
// the search looks back byte by byte only a little way; beyond that, memchr runs forward over the
// rest and keeps the last LF it finds.
std::size_t LastLfBelow(const std::uint8_t* data, std::size_t lowest, std::size_t cap) {
  constexpr std::size_t kLookBack = 256;
  if (cap <= lowest) return cap;
  const std::size_t near = cap - std::min(cap - lowest, kLookBack);
  for (std::size_t i = cap; i > near;) {
    if (data[--i] == kLf) return i;
  }
  std::size_t last = cap;
  const std::uint8_t* from = data + lowest;
  const std::uint8_t* const stop = data + near;
  while (from < stop) {
    const auto* lf = static_cast<const std::uint8_t*>(
        std::memchr(from, kLf, static_cast<std::size_t>(stop - from)));
    if (lf == nullptr) break;
    last = static_cast<std::size_t>(lf - data);
    from = lf + 1;
  }
  return last;
}

// The size of the piece that starts at data[start], `ahead` bytes being there after its first:
// up to its last byte when that is an LF, else up to the last LF at least kMinCutOffset bytes in,
// else all of them.
std::size_t PieceSize(const std::uint8_t* data, std::size_t start, std::size_t ahead) {
  const std::size_t cap = start + ahead;
  std::size_t end = cap;
  if (data[cap] != kLf) end = LastLfBelow(data, start + kMinCutOffset, cap);
  return end - start + 1;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence that `lead` starts, or 0 when no well-formed sequence starts
// with it.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the well-formed sequence of two or three bytes that starts at bytes[at], when all
// of it is there; 0 otherwise (another lead byte, an invalid sequence or one cut short).
std::size_t WholeSequenceAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint32_t b0 = bytes[at];
  if (b0 >= 0xE0 && b0 <= 0xEF && at + 2 < bytes.size()) {
    const std::uint32_t b1 = bytes[at + 1];
    const std::uint32_t b2 = bytes[at + 2];
    const std::uint32_t code = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
    // Two continuation bytes, no overlong form, no surrogate.
    const bool valid = ((b1 & 0xC0) | (b2 & 0xC0) << 8) == 0x8080 && code >= 0x800 &&
                       (code < 0xD800 || code > 0xDFFF);
    return valid ? 3 : 0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && at + 1 < bytes.size() && (bytes[at + 1] & 0xC0) == 0x80) {
    return 2;
  }
  return 0;
}

// Checks a document's bytes for well-formed UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) as they are read, window by window.
class Utf8Scan {
 public:
  // Takes the next bytes; false once the document is known not to be UTF-8.
  bool Add(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint8_t b = bytes[i];
      if (needed_ > 0) {
        if (b < low_ || b > high_) return valid_ = false;
        low_ = 0x80;
        high_ = 0xBF;
        --needed_;
        continue;
      }
      if (b < 0x80) {
        // Eight bytes at a time through runs of ASCII, which most documents mostly are.
        while (i + 9 <= bytes.size()) {
          std::uint64_t word;
          std::memcpy(&word, bytes.data() + i + 1, sizeof word);
          if ((word & 0x8080808080808080ULL) != 0) break;
          i += 8;
        }
        continue;
      }
      // A whole character of two or three bytes at once: most of a document that is not ASCII.
      const std::size_t whole = WholeSequenceAt(bytes, i);
      if (whole > 0) {
        above_ascii_ = true;
        i += whole - 1;
        continue;
      }
      const std::size_t length = SequenceLength(b);
      if (length == 0) return valid_ = false;
      above_ascii_ = true;
      needed_ = length - 1;
      if (b == 0xE0) low_ = 0xA0;   // no overlong forms
      if (b == 0xED) high_ = 0x9F;  // no surrogates
      if (b == 0xF0) low_ = 0x90;   // no overlong forms
      if (b == 0xF4) high_ = 0x8F;  // nothing past U+10FFFF
    }
    return true;
  }
  // After the last bytes: true when they are well-formed UTF-8, no sequence cut at their end.
  bool Complete() const { return valid_ && needed_ == 0; }
  bool AboveAscii() const { return above_ascii_; }

 private:
  std::size_t needed_ = 0;  // continuation bytes still due
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
  bool above_ascii_ = false;
  bool valid_ = true;
};

// The bytes of [0, size) that end with a complete UTF-8 sequence: a sequence cut by the end of
// the window waits for the next one.
std::size_t CompletePrefix(const std::uint8_t* data, std::size_t size) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(size, 3); ++back) {
    const std::uint8_t b = data[size - back];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    return SequenceLength(b) > back ? size - back : size;
  }
  return size;
}

// A document's bytes in blocks of at most a read window that each end with a complete UTF-8
// sequence, but the last: a sequence cut by a block's end begins the next block. Read on the
// caller's thread.
class SequenceBlocks {
 public:
  SequenceBlocks(platform::ReadableFile& file, std::size_t block_bytes)
      : file_(file), block_bytes_(block_bytes) {}

  // Fills `block` (resized to the block size) with the bytes carried over and then with reads,
  // until it is full or the document has ended; the count of its bytes to use comes back.
  Result<std::size_t> Next(Bytes& block) {
    block.resize(block_bytes_);
    std::size_t held = carry_.size();
    std::copy(carry_.begin(), carry_.end(), block.begin());
    carry_.clear();
    while (held < block.size()) {
      const Result<std::size_t> n = file_.Read(std::span(block).subspan(held));
      if (!n.ok()) return n.status();
      if (*n == 0) {
        ended_ = true;  // a cut sequence at the end is used as it is
        return held;
      }
      held += *n;
      read_ += *n;
    }
    const std::size_t cut = CompletePrefix(block.data(), held);
    carry_.assign(block.begin() + static_cast<std::ptrdiff_t>(cut),
                  block.begin() + static_cast<std::ptrdiff_t>(held));
    return cut;
  }

  bool ended() const { return ended_; }
  std::uint64_t read() const { return read_; }

 private:
  platform::ReadableFile& file_;
  const std::size_t block_bytes_;
  Bytes carry_;  // at most three bytes
  std::uint64_t read_ = 0;
  bool ended_ = false;
};

// Runs task(0), ..., task(count - 1): on the workspace's threads when there is more than one.
void RunTasks(ConversionWorkspace* workspace, std::size_t count,
              const std::function<void(std::size_t)>& task) {
  if (workspace != nullptr && count > 1) {
    workspace->parallel().Run(count, task);
    return;
  }
  for (std::size_t k = 0; k < count; ++k) task(k);
}

// The size of the windows read at a time: small ones for the workspace's threads.
std::size_t WindowBytes(const ConversionWorkspace* workspace) {
  return workspace != nullptr ? kParallelWindowBytes : kReadWindowBytes;
}

// The windows' memory of a workspace, held while one document is read: as many windows as are
// done at a time, their buffers as earlier documents left them.
class HeldWindows {
 public:
  explicit HeldWindows(ConversionWorkspace* workspace) : workspace_(workspace) {
    if (workspace_ != nullptr) {
      read = workspace_->TakeRead();
      converted = workspace_->TakeConverted();
    }
    read.resize(workspace_ != nullptr ? kWindowsAtATime : 1);
    converted.resize(read.size());
  }
  ~HeldWindows() {
    if (workspace_ == nullptr) return;
    workspace_->GiveBack(std::move(read));
    workspace_->GiveBack(std::move(converted));
  }
  HeldWindows(const HeldWindows&) = delete;
  HeldWindows& operator=(const HeldWindows&) = delete;

  std::vector<Bytes> read;
  std::vector<std::string> converted;

 private:
  ConversionWorkspace* const workspace_;
};

// A UTF-8 document read converted to the code page: its blocks (SequenceBlocks) are converted one
// by one, or several at once on the workspace's threads when the code page has a table.
class ConvertingFile final : public platform::ReadableFile {
 public:
  ConvertingFile(std::unique_ptr<platform::ReadableFile> file, const platform::CodePage& code_page,
                 ConversionWorkspace* workspace)
      : file_(std::move(file)),
        code_page_(code_page),
        table_(code_page.DocumentTable()),
        workspace_(table_ != nullptr ? workspace : nullptr),
        blocks_(*file_, WindowBytes(workspace_)),
        windows_(workspace_),
        sizes_(windows_.read.size()) {}

  std::uint64_t length() const override { return file_->length(); }

  Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    while (current_ == filled_ || out_pos_ == windows_.converted[current_].size()) {
      if (current_ < filled_) {
        ++current_;
        out_pos_ = 0;
        continue;
      }
      if (blocks_.ended()) return std::size_t{0};
      const Status refilled = Refill();
      if (!refilled.ok()) return refilled;
    }
    const std::string& out = windows_.converted[current_];
    const std::size_t n = std::min(bytes.size(), out.size() - out_pos_);
    std::memcpy(bytes.data(), out.data() + out_pos_, n);
    out_pos_ += n;
    return n;
  }

 private:
  // Reads the next windows and converts them.
  Status Refill() {
    filled_ = 0;
    current_ = 0;
    out_pos_ = 0;
    while (filled_ < sizes_.size() && !blocks_.ended()) {
      const Result<std::size_t> n = blocks_.Next(windows_.read[filled_]);
      if (!n.ok()) return n.status();
      sizes_[filled_++] = *n;
    }
    const bool first = first_;
    first_ = false;
    RunTasks(workspace_, filled_, [&](std::size_t k) {
      std::string_view text(reinterpret_cast<const char*>(windows_.read[k].data()), sizes_[k]);
      if (first && k == 0 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
      std::string& out = windows_.converted[k];
      if (table_ != nullptr) {
        out.clear();
        table_->ToAnsi(text, out);
      } else {
        out = code_page_.ToAnsi(text);
      }
    });
    return Status::Ok();
  }

  std::unique_ptr<platform::ReadableFile> file_;
  const platform::CodePage& code_page_;
  // The code page's table, made when the first document needs it; null: through ToAnsi().
  const platform::CodePageTable* const table_;
  ConversionWorkspace* const workspace_;  // null: one window at a time, on this thread
  SequenceBlocks blocks_;
  HeldWindows windows_;
  std::vector<std::size_t> sizes_;  // of each window's bytes read, to convert
  std::size_t filled_ = 0;          // windows read and converted
  std::size_t current_ = 0;         // the window being read
  std::size_t out_pos_ = 0;         // the first of its converted bytes not yet read
  bool first_ = true;               // no window read yet: a byte-order mark may start the next
};

// The first, cheap read of a document: true when it is UTF-8 with a byte above 0x7F. Its blocks
// are checked one by one, or several at once on the workspace's threads.
Result<bool> IsConvertibleUtf8(platform::ReadableFile& file, ConversionWorkspace* workspace) {
  struct Checked {
    std::size_t size = 0;
    bool well_formed = false;
    bool above_ascii = false;
  };
  SequenceBlocks blocks(file, WindowBytes(workspace));
  HeldWindows windows(workspace);
  std::vector<Checked> checked(windows.read.size());
  bool above_ascii = false;
  // Most documents that are not UTF-8 show it in their first bytes: the first batch is one
  // window, the others as many as are done at a time.
  std::size_t batch = 1;
  while (!blocks.ended()) {
    std::size_t filled = 0;
    while (filled < batch && !blocks.ended()) {
      const Result<std::size_t> n = blocks.Next(windows.read[filled]);
      if (!n.ok()) return n.status();
      checked[filled++].size = *n;
    }
    // The cut reads no further than this either.
    if (blocks.read() > static_cast<std::uint64_t>(kMaxDocumentBytes)) return false;
    RunTasks(workspace, filled, [&](std::size_t k) {
      Utf8Scan scan;
      checked[k].well_formed =
          scan.Add(std::span(windows.read[k]).first(checked[k].size)) && scan.Complete();
      checked[k].above_ascii = scan.AboveAscii();
    });
    for (std::size_t k = 0; k < filled; ++k) {
      if (!checked[k].well_formed) return false;
      above_ascii = above_ascii || checked[k].above_ascii;
    }
    batch = checked.size();
  }
  return above_ascii;
}

// The capacity that a buffer kept from one document to the next takes for `bytes`: in steps of
// 256 KiB, so that documents a little longer one after another do not move it each time.
std::size_t RoomFor(std::size_t bytes) {
  constexpr std::size_t kStep = std::size_t{256} * 1024;
  return (bytes + kStep - 1) / kStep * kStep;
}

// Writes `raw` with its line ends converted (ConvertLineEnds()) at `out`, which has room for all
// of `raw` and may be `raw` itself; returns the count of bytes written. memchr finds the LFs,
// memmove moves the runs between them.
std::size_t ConvertLineEndsTo(std::span<const std::uint8_t> raw, std::uint8_t* const out) {
  if (raw.empty()) return 0;
  const std::uint8_t* in = raw.data();
  std::uint8_t* to = out;
  const std::uint8_t* const stop = in + raw.size();
  if (*in == kLf) ++in;
  while (in < stop) {
    const auto* lf =
        static_cast<const std::uint8_t*>(std::memchr(in, kLf, static_cast<std::size_t>(stop - in)));
    const std::uint8_t* const copy_end = lf != nullptr ? lf : stop;
    const auto run = static_cast<std::size_t>(copy_end - in);
    // The byte before the LF is the run's last, or else an LF: the one before it, or one dropped
    // at the piece start. It is read in the run before the run moves: written in place, the bytes
    // before `in` are no longer those read.
    const bool after_cr = run > 0 && in[run - 1] == kCr;
    if (run > 0) std::memmove(to, in, run);
    to += run;
    if (lf == nullptr) break;
    if (!after_cr) *to++ = kCr;
    in = lf + 1;
  }
  return static_cast<std::size_t>(to - out);
}

}  // namespace

Result<std::unique_ptr<platform::ReadableFile>> OpenDocument(platform::FileSystem& files,
                                                             const std::string& path,
                                                             const platform::CodePage* utf8_to,
                                                             ConversionWorkspace* workspace) {
  Result<std::unique_ptr<platform::ReadableFile>> file = files.OpenForReading(path);
  if (!file.ok()) return file.status();
  if ((*file)->length() > static_cast<std::uint64_t>(kMaxDocumentBytes)) {
    return TooLarge((*file)->length());
  }
  if (utf8_to == nullptr) return file;
  const Result<bool> converts = IsConvertibleUtf8(**file, workspace);
  if (!converts.ok()) return converts.status();
  // Read again from the start, converted or not.
  file = files.OpenForReading(path);
  if (!file.ok() || !*converts) return file;
  return std::unique_ptr<platform::ReadableFile>(
      std::make_unique<ConvertingFile>(std::move(*file), *utf8_to, workspace));
}

PieceReader::PieceReader(platform::ReadableFile& file, std::size_t window)
    : file_(file), window_(window) {
  assert(window >= 2 * kMaxPieceBytes);
}

Status PieceReader::FillAhead() {
  while (!ended_ && fill_ - pos_ < kMaxPieceBytes) {
    // Room for a whole look-ahead and the trailing zero: move the unread rest to the front.
    if (window_.size() - fill_ <= kMaxPieceBytes) {
      std::memmove(window_.data(), window_.data() + pos_, fill_ - pos_);
      fill_ -= pos_;
      pos_ = 0;
    }
    // Leave room for the trailing zero.
    const std::span<std::uint8_t> room(window_.data() + fill_, window_.size() - fill_ - 1);
    const Result<std::size_t> n = file_.Read(room);
    if (!n.ok()) return n.status();
    if (*n == 0) {
      // The read buffer ends in one 0x00 after the document's bytes; the last piece may carry it.
      window_[fill_++] = 0;
      ended_ = true;
      break;
    }
    read_ += *n;
    fill_ += *n;
    if (read_ > static_cast<std::uint64_t>(kMaxDocumentBytes)) return TooLarge(read_);
  }
  return Status::Ok();
}

Result<std::size_t> PieceReader::Cut(std::size_t& at) {
  const Status filled = FillAhead();
  if (!filled.ok()) return filled;
  if (ended_ && start_ >= read_) return std::size_t{0};

  // The look-ahead reaches the trailing zero at document offset L, never beyond it.
  std::size_t ahead = kMaxPieceBytes - 1;
  if (ended_) ahead = static_cast<std::size_t>(std::min<std::uint64_t>(ahead, read_ - start_));
  const std::size_t size = PieceSize(window_.data(), pos_, ahead);
  at = pos_;
  pos_ += size;
  start_ += size;
  return size;
}

Result<std::size_t> PieceReader::Next(Bytes* converted) {
  std::size_t at = 0;
  Result<std::size_t> size = Cut(at);
  if (size.ok() && *size > 0 && converted != nullptr) {
    ConvertLineEnds(std::span(window_).subspan(at, *size), *converted);
  }
  return size;
}

Result<std::size_t> PieceReader::NextRaw(Bytes& raw) {
  std::size_t at = 0;
  Result<std::size_t> size = Cut(at);
  if (size.ok()) {
    const auto from = window_.begin() + static_cast<std::ptrdiff_t>(at);
    raw.assign(from, from + static_cast<std::ptrdiff_t>(*size));
  }
  return size;
}

void ConvertLineEnds(std::span<const std::uint8_t> raw, Bytes& out) {
  out.resize(raw.size());
  out.resize(ConvertLineEndsTo(raw, out.data()));
}

namespace {

// The bytes above 0x7F that are checked for UTF-8 before the rest of a document read whole.
constexpr std::size_t kUtf8ProbeBytes = 1024;

// The index of the first byte above 0x7F in `bytes`, or its size when there is none: eight bytes
// at a time.
std::size_t FirstAboveAscii(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < bytes.size() && bytes[i] < 0x80) ++i;
  return i;
}

// Reads the file at `path` whole into `text`: false when it is longer than kWholeDocumentBytes or
// grows beyond that while it is read. One byte more than a whole document may hold shows that the
// file has grown past that.
Result<bool> ReadWhole(platform::FileSystem& files, const std::string& path, Bytes& text,
                       std::uint64_t& file_length) {
  Result<std::unique_ptr<platform::ReadableFile>> file = files.OpenForReading(path);
  if (!file.ok()) return file.status();
  file_length = (*file)->length();
  if (file_length > kWholeDocumentBytes) return false;
  text.reserve(RoomFor(static_cast<std::size_t>(file_length) + 1));
  text.resize(static_cast<std::size_t>(file_length) + 1);
  std::size_t held = 0;
  while (true) {
    if (held == text.size()) {
      if (held > kWholeDocumentBytes) return false;
      text.resize(std::min(2 * held, kWholeDocumentBytes + 1));
    }
    const Result<std::size_t> n = (*file)->Read(std::span(text).subspan(held));
    if (!n.ok()) return n.status();
    if (*n == 0) break;
    held += *n;
  }
  text.resize(held);
  return true;
}

// Converts `text`, a document read whole, as OpenDocument() converts it: when it is UTF-8 with a
// byte above 0x7F, in the code page, its byte-order mark dropped. With a table, the check and the
// conversion are one pass, in place; false when that pass changed the bytes of a document that
// then turned out not to be UTF-8, which is to be read again.
bool ConvertWhole(const platform::CodePage& code_page, WholeDocumentScratch& scratch, Bytes& text) {
  // ASCII converts to itself: a document of ASCII alone stays as it is, and the conversion starts
  // at the first byte above 0x7F.
  const std::size_t first = FirstAboveAscii(text);
  if (first == text.size()) return true;
  // A document that is not UTF-8 mostly shows it within its first characters above ASCII, which
  // are checked before the code page's table is asked for: it is made when the first document
  // needs it.
  const std::span<const std::uint8_t> head =
      std::span(text).subspan(first, std::min(kUtf8ProbeBytes, text.size() - first));
  Utf8Scan probe;
  if (!probe.Add(head) || (first + head.size() == text.size() && !probe.Complete())) return true;

  std::string_view utf8(reinterpret_cast<const char*>(text.data()), text.size());
  const bool bom = utf8.starts_with(kUtf8Bom);
  if (const platform::CodePageTable* table = code_page.DocumentTable(); table != nullptr) {
    // Without a byte-order mark, the bytes before `first` stay where they are.
    const std::size_t from = bom ? kUtf8Bom.size() : first;
    const std::size_t to = bom ? 0 : first;
    const platform::CodePageTable::Conversion converted =
        table->ToAnsiIfWellFormed(utf8.substr(from), reinterpret_cast<char*>(text.data()) + to);
    if (converted.well_formed) {
      text.resize(to + converted.size);
      return true;
    }
    return !bom && !converted.above_ascii;
  }
  if (bom) utf8.remove_prefix(kUtf8Bom.size());
  Utf8Scan scan;
  if (scan.Add(text) && scan.Complete() && scan.AboveAscii()) {
    scratch.converted = code_page.ToAnsi(utf8);
    text.assign(scratch.converted.begin(), scratch.converted.end());
  }
  return true;
}

}  // namespace

Result<bool> ReadWholeDocument(platform::FileSystem& files, const std::string& path,
                               const platform::CodePage* utf8_to, WholeDocumentScratch& scratch,
                               WholeDocument& whole) {
  // The document is read, converted and cut in whole.bytes.
  Bytes& text = whole.bytes;
  Result<bool> read = ReadWhole(files, path, text, whole.file_length);
  if (!read.ok() || !*read) return read;
  if (utf8_to != nullptr && !ConvertWhole(*utf8_to, scratch, text)) {
    read = ReadWhole(files, path, text, whole.file_length);
    if (!read.ok() || !*read) return read;
  }

  // The cut, as PieceReader makes it, over the bytes and one trailing 0x00. Each piece's bytes,
  // line ends converted, are written in place: never after where the piece starts, and never
  // past its end.
  const std::size_t length = text.size();
  whole.cut_bytes = length;
  text.push_back(0);
  whole.pieces.clear();
  std::size_t written = 0;
  for (std::size_t start = 0; start < length;) {
    const std::size_t size =
        PieceSize(text.data(), start, std::min(kMaxPieceBytes - 1, length - start));
    const std::size_t converted =
        ConvertLineEndsTo(std::span(text).subspan(start, size), text.data() + written);
    whole.pieces.push_back({written, converted, size});
    written += converted;
    start += size;
  }
  text.resize(written);
  return true;
}

Result<std::size_t> CountPieces(platform::FileSystem& files, const std::string& path,
                                const platform::CodePage* utf8_to, ConversionWorkspace* workspace) {
  Result<std::unique_ptr<platform::ReadableFile>> file =
      OpenDocument(files, path, utf8_to, workspace);
  if (!file.ok()) return file.status();
  PieceReader reader(**file);
  std::size_t count = 0;
  while (count <= static_cast<std::size_t>(kMaxPieces)) {
    const Result<std::size_t> piece = reader.Next(nullptr);
    if (!piece.ok()) return piece.status();
    if (*piece == 0) break;
    ++count;
  }
  return count;
}

}  // namespace tables
