#pragma once

// Document pieces: a document read whole, cut at line ends into pieces of at most 10,240 bytes,
// line ends turned into single CR bytes, each piece written to a piece file and, with compression
// on, replaced by the compressor's output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/compressor.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "tables/coding.h"

namespace tables {

inline constexpr std::size_t kMaxPieceBytes = 10'240;  // source bytes of one piece at most
inline constexpr std::size_t kMinCutOffset = 1'024;    // no cut at an LF below start + 1,024
inline constexpr std::int32_t kMaxDocumentBytes = 2'147'483'646;  // L + 1 must fit 32 bits
inline constexpr std::int32_t kMaxPieces = 32'767;  // the piece count is 16-bit signed

// Inclusive index range [start, end] of the read buffer.
struct Chunk {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Chunk&) const = default;
};

// What the piece writer works with; the caller owns the services.
struct PieceServices {
  platform::FileSystem& files;
  platform::Compressor& compressor;
  // Called before each piece is compressed, so the caller can tell the user; may be empty.
  std::function<void()> on_compress;
};

// The file of piece `index` of the document whose pieces are named after `prefix`: prefix + "-" +
// the index in decimal, from 0.
std::string PiecePath(const std::string& prefix, std::size_t index);
// Where the compressor writes a piece before it replaces the piece file: the path + ".cvz".
std::string CompressedPiecePath(const std::string& piece_path);

// Reads the document at `path` into `buffer`: its L bytes and one 0x00. Returns L, or 0 (buffer
// untouched) when no regular file exists there or the file is empty. A document longer than
// kMaxDocumentBytes is kInvalidInput; a file that exists but cannot be read is kIoError.
platform::Result<std::int32_t> ReadDocument(platform::FileSystem& files, const std::string& path,
                                            Bytes& buffer);

// Where the pieces of a document of `length` bytes end, without writing anything.
// REQUIRES: buffer.size() == length + 1.
std::vector<Chunk> CutDocument(const Bytes& buffer, std::int32_t length);

// Cuts, writes and (with `compress`) compresses the pieces; fills `pieces` with the piece paths
// and `registered_size` with the document's size to register, and returns the piece count. On
// failure both outputs are untouched:
// - kInvalidInput: the document needs more than kMaxPieces pieces (refused before any piece is
//   written) or its size to register exceeds 32 bits;
// - kToolFailed: a piece did not compress; the pieces made so far stay on disk;
// - kIoError: a piece file could not be written, naming its path; the document's piece files have
//   been removed.
platform::Result<std::int16_t> SplitDocument(const Bytes& buffer, std::int32_t length,
                                             const std::string& prefix, bool compress,
                                             const PieceServices& services,
                                             std::vector<std::string>& pieces,
                                             std::int32_t& registered_size);

// Converts the chunk [start, end] and writes it to `path`; returns the piece's size to register.
// A compression failure is kToolFailed, with the uncompressed piece left at `path`.
platform::Result<std::int32_t> WritePieceFile(const Bytes& buffer, std::size_t start,
                                              std::size_t end, const std::string& path,
                                              bool compress, const PieceServices& services);

// Deletes every piece file of the list that exists.
platform::Status DeletePieceFiles(platform::FileSystem& files,
                                  const std::vector<std::string>& pieces);

}  // namespace tables
