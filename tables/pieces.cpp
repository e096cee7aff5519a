#include "tables/pieces.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tables {

using platform::Result;
using platform::Status;

namespace {

constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

Status TooLarge(const std::string& path, std::uint64_t length) {
  return Status::InvalidInput(path + " is too large to cut: " + std::to_string(length) +
                              " bytes, at most " + std::to_string(kMaxDocumentBytes));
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

}  // namespace

std::vector<Chunk> CutDocument(const Bytes& buffer, std::int32_t length) {
  const std::size_t size = static_cast<std::size_t>(std::max(length, 0));
  std::vector<Chunk> chunks;
  chunks.reserve(size / kMaxPieceBytes + 2);
  std::size_t start = 0;
  while (start < size) {
    // The window may reach the trailing zero at index `size`, never beyond it.
    const std::size_t cap = std::min(start + kMaxPieceBytes - 1, size);
    std::size_t end = cap;
    // The last LF below the cap, looking no lower than start + 1,024.
    if (buffer[cap] != kLf) end = LastLfBelow(buffer.data(), start + kMinCutOffset, cap);
    chunks.push_back({start, end});
    start = end + 1;
  }
  return chunks;
}

Result<std::unique_ptr<platform::ReadableFile>> OpenDocument(platform::FileSystem& files,
                                                             const std::string& path) {
  Result<std::unique_ptr<platform::ReadableFile>> file = files.OpenForReading(path);
  if (!file.ok()) return file.status();
  if ((*file)->length() > static_cast<std::uint64_t>(kMaxDocumentBytes)) {
    return TooLarge(path, (*file)->length());
  }
  return file;
}

PieceReader::PieceReader(platform::ReadableFile& file, std::string path, std::size_t window)
    : file_(file), path_(std::move(path)), window_(window) {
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
    if (read_ > static_cast<std::uint64_t>(kMaxDocumentBytes)) return TooLarge(path_, read_);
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
  const std::size_t cap = pos_ + ahead;
  std::size_t end = cap;
  if (window_[cap] != kLf) end = LastLfBelow(window_.data(), pos_ + kMinCutOffset, cap);

  const std::size_t size = end - pos_ + 1;
  at = pos_;
  pos_ = end + 1;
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
  if (raw.empty()) return;
  const std::uint8_t* in = raw.data();
  const std::size_t size = raw.size();
  std::uint8_t* to = out.data();
  const std::uint8_t* const stop = in + size;
  if (*in == kLf) ++in;
  while (in < stop) {
    const auto* lf =
        static_cast<const std::uint8_t*>(std::memchr(in, kLf, static_cast<std::size_t>(stop - in)));
    const std::uint8_t* const copy_end = lf != nullptr ? lf : stop;
    const auto run = static_cast<std::size_t>(copy_end - in);
    if (run > 0) std::memcpy(to, in, run);
    to += run;
    if (lf == nullptr) break;
    // The LF is never at the piece start here, so the byte before it is in the piece.
    if (*(lf - 1) != kCr) *to++ = kCr;
    in = lf + 1;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

Result<std::size_t> CountPieces(platform::FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<platform::ReadableFile>> file = OpenDocument(files, path);
  if (!file.ok()) return file.status();
  PieceReader reader(**file, path);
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
