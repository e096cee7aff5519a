#include "tables/pieces.h"

#include <algorithm>
#include <limits>

#include "tables/table_writer.h"

namespace tables {

using platform::Result;
using platform::Status;

namespace {

constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::string_view kCompressedSuffix = ".cvz";
constexpr std::string_view kCompressingText = "조각 문서를 압축하고 있습니다..";
constexpr std::string_view kCompressFailedText = "압축 실패";

std::string PiecePath(const std::string& prefix, std::size_t index) {
  return prefix + "-" + std::to_string(index);
}

// Converts the line ends of buffer[start, end]: CR LF and a lone LF become one CR, an LF in the
// piece's first position disappears. Returns the converted bytes, at most end - start + 1.
Bytes ConvertLineEnds(const Bytes& buffer, std::size_t start, std::size_t end) {
  Bytes out(end - start + 1);
  auto in = buffer.begin() + static_cast<std::ptrdiff_t>(start);
  const auto stop = buffer.begin() + static_cast<std::ptrdiff_t>(end) + 1;
  auto to = out.begin();
  if (*in == kLf) ++in;
  while (in != stop) {
    const auto lf = std::find(in, stop, kLf);
    to = std::copy(in, lf, to);
    if (lf == stop) break;
    // The LF is never at the piece start here, so the byte before it is in the piece.
    if (*(lf - 1) != kCr) *to++ = kCr;
    in = lf + 1;
  }
  out.resize(static_cast<std::size_t>(to - out.begin()));
  return out;
}

}  // namespace

Result<std::int32_t> ReadDocument(platform::FileSystem& files, const std::string& path,
                                  Bytes& buffer) {
  if (!files.IsFile(path)) return 0;
  auto length = files.Length(path);
  if (!length.ok()) return length.status();
  if (*length == 0) return 0;
  if (*length > static_cast<std::uint64_t>(kMaxDocumentBytes)) {
    return Status::InvalidInput(path + " is too large to cut: " + std::to_string(*length) +
                                " bytes, at most " + std::to_string(kMaxDocumentBytes));
  }
  // The read buffer ends in one 0x00 after the document's bytes; the last piece may carry it.
  auto bytes = files.ReadAll(path, 1);
  if (!bytes.ok()) return bytes.status();
  const std::size_t read = bytes->size() - 1;
  if (read == 0) return 0;
  if (read > static_cast<std::size_t>(kMaxDocumentBytes)) {
    return Status::InvalidInput(path + " is too large to cut: " + std::to_string(read) +
                                " bytes, at most " + std::to_string(kMaxDocumentBytes));
  }
  buffer = std::move(*bytes);
  return static_cast<std::int32_t>(read);
}

std::vector<Chunk> CutDocument(const Bytes& buffer, std::int32_t length) {
  const std::size_t size = static_cast<std::size_t>(std::max(length, 0));
  std::vector<Chunk> chunks;
  chunks.reserve(size / kMaxPieceBytes + 2);
  std::size_t start = 0;
  while (start < size) {
    // The window may reach the trailing zero at index `size`, never beyond it.
    const std::size_t cap = std::min(start + kMaxPieceBytes - 1, size);
    std::size_t end = cap;
    if (buffer[cap] != kLf) {
      // The last LF below the cap, looking no lower than start + 1,024.
      const std::size_t lowest = start + kMinCutOffset;
      for (std::size_t i = cap; i > lowest;) {
        --i;
        if (buffer[i] == kLf) {
          end = i;
          break;
        }
      }
    }
    chunks.push_back({start, end});
    start = end + 1;
  }
  return chunks;
}

Result<std::int16_t> SplitDocument(const Bytes& buffer, std::int32_t length,
                                   const std::string& prefix, bool compress,
                                   platform::Services& services, std::vector<std::string>& pieces,
                                   std::int32_t& registered_size) {
  const std::vector<Chunk> chunks = CutDocument(buffer, length);
  // The piece count is 16-bit; such a document is refused before any piece is written.
  if (chunks.size() > static_cast<std::size_t>(kMaxPieces)) return kPieceFailed;

  std::int64_t total = 0;
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    const std::string path = PiecePath(prefix, k);
    auto size = WritePieceFile(buffer, chunks[k].start, chunks[k].end, path, compress, services);
    if (!size.ok()) {
      // No half-made document stays behind after an I/O failure.
      for (std::size_t i = 0; i <= k; ++i) (void)services.files.Delete(PiecePath(prefix, i));
      (void)services.files.Delete(path + std::string(kCompressedSuffix));
      return size.status();
    }
    if (*size == -1) return kPieceFailed;
    total += *size;
  }
  if (total > std::numeric_limits<std::int32_t>::max()) return kPieceFailed;

  pieces.clear();
  pieces.reserve(chunks.size());
  for (std::size_t k = 0; k < chunks.size(); ++k) pieces.push_back(PiecePath(prefix, k));
  registered_size = static_cast<std::int32_t>(total);
  return static_cast<std::int16_t>(chunks.size());
}

Result<std::int32_t> WritePieceFile(const Bytes& buffer, std::size_t start, std::size_t end,
                                    const std::string& path, bool compress,
                                    platform::Services& services) {
  const Bytes converted = ConvertLineEnds(buffer, start, end);
  Status s = WriteWholeFile(services.files, path, converted);
  if (!s.ok()) return s;
  // Without compression a piece counts its source bytes, not the converted ones.
  if (!compress) return static_cast<std::int32_t>(end - start + 1);

  services.status.ShowStatus(std::string(kCompressingText));
  const std::string target = path + std::string(kCompressedSuffix);
  s = services.files.Delete(target);
  if (!s.ok()) return s;
  const std::int32_t result = services.compressor.Compress(path, target);
  if (result < 1) {
    services.messages.Show(std::string(kCompressFailedText), platform::kErrorTitle,
                           platform::MessageIcon::kStop);
    return -1;
  }
  s = services.files.Delete(path);
  if (!s.ok()) return s;
  s = services.files.Rename(target, path);
  if (!s.ok()) return s;
  return result;
}

Status DeletePieceFiles(platform::FileSystem& files, const std::vector<std::string>& pieces) {
  Status first;
  for (const std::string& piece : pieces) {
    if (!files.IsFile(piece)) continue;
    Status s = files.Delete(piece);
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

}  // namespace tables
