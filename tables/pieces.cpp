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

std::string PiecePath(const std::string& prefix, std::size_t index) {
  return prefix + "-" + std::to_string(index);
}

std::string CompressedPiecePath(const std::string& piece_path) {
  return piece_path + std::string(kCompressedSuffix);
}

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
  auto bytes = files.ReadAll(path);
  if (!bytes.ok()) return bytes.status();
  const std::size_t read = bytes->size();
  if (read == 0) return 0;
  if (read > static_cast<std::size_t>(kMaxDocumentBytes)) {
    return Status::InvalidInput(path + " is too large to cut: " + std::to_string(read) +
                                " bytes, at most " + std::to_string(kMaxDocumentBytes));
  }
  buffer = std::move(*bytes);
  // The read buffer ends in one 0x00 after the document's bytes; the last piece may carry it.
  buffer.push_back(0);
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
                                   const PieceServices& services, std::vector<std::string>& pieces,
                                   std::int32_t& registered_size) {
  const std::vector<Chunk> chunks = CutDocument(buffer, length);
  // The piece count is 16-bit; such a document is refused before any piece is written.
  if (chunks.size() > static_cast<std::size_t>(kMaxPieces)) {
    return Status::InvalidInput("a document of " + std::to_string(length) + " bytes needs " +
                                std::to_string(chunks.size()) + " pieces, at most " +
                                std::to_string(kMaxPieces));
  }

  std::int64_t total = 0;
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    const std::string path = PiecePath(prefix, k);
    auto size = WritePieceFile(buffer, chunks[k].start, chunks[k].end, path, compress, services);
    if (!size.ok()) {
      // A piece that did not compress stays, with the pieces before it, for the caller to remove.
      if (size.status().code() == platform::StatusCode::kToolFailed) return size.status();
      // No half-made document stays behind after an I/O failure.
      for (std::size_t i = 0; i <= k; ++i) (void)services.files.Delete(PiecePath(prefix, i));
      (void)services.files.Delete(CompressedPiecePath(path));
      return size.status();
    }
    total += *size;
  }
  if (total > std::numeric_limits<std::int32_t>::max()) {
    return Status::InvalidInput("the pieces of a document of " + std::to_string(length) +
                                " bytes register " + std::to_string(total) +
                                " bytes, more than 32 bits hold");
  }

  pieces.clear();
  pieces.reserve(chunks.size());
  for (std::size_t k = 0; k < chunks.size(); ++k) pieces.push_back(PiecePath(prefix, k));
  registered_size = static_cast<std::int32_t>(total);
  return static_cast<std::int16_t>(chunks.size());
}

Result<std::int32_t> WritePieceFile(const Bytes& buffer, std::size_t start, std::size_t end,
                                    const std::string& path, bool compress,
                                    const PieceServices& services) {
  const Bytes converted = ConvertLineEnds(buffer, start, end);
  Status s = WriteWholeFile(services.files, path, converted);
  if (!s.ok()) return s;
  // Without compression a piece counts its source bytes, not the converted ones.
  if (!compress) return static_cast<std::int32_t>(end - start + 1);

  if (services.on_compress) services.on_compress();
  const std::string target = CompressedPiecePath(path);
  s = services.files.Delete(target);
  if (!s.ok()) return s;
  const Result<std::int32_t> compressed = services.compressor.Compress(path, target);
  if (!compressed.ok()) return Status::ToolFailed(compressed.status().message());
  s = services.files.Delete(path);
  if (!s.ok()) return s;
  s = services.files.Rename(target, path);
  if (!s.ok()) return s;
  return *compressed;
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
