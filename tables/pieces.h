#pragma once

// Document pieces: a document read in windows and cut on the fly (or, when short, read whole and
// cut in memory) at line ends into pieces of at most 10,240 bytes, line ends turned into single CR
// bytes. No piece is ever written to a file of its own: the pieces go, compressed or not,
// straight into the parts table.
//
// Two sizes of a document: its source bytes are those of its file (what the list shows and the
// progress counts); its cut bytes are the bytes the cutter reads, before line ends become CR,
// which for a UTF-8 document converted to the code page are the converted bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/coding.h"

namespace tables {

inline constexpr std::size_t kMaxPieceBytes = 10'240;  // cut bytes of one piece at most
inline constexpr std::size_t kMinCutOffset = 1'024;    // no cut at an LF below start + 1,024
inline constexpr std::int32_t kMaxDocumentBytes = 2'147'483'646;  // L + 1 must fit 32 bits
// A document's piece count has always been a 16-bit signed number in this system, so no table
// holds more pieces of one document (PART_ID 0 to 32,766), though PART_ID and NUM_PARTS are
// 32-bit fields; a longer document is refused rather than written past that range.
inline constexpr std::int32_t kMaxPieces = 32'767;
// The read window: far more than a piece's look-ahead, small enough to stay in the CPU cache.
inline constexpr std::size_t kReadWindowBytes = std::size_t{256} * 1024;

// Runs task(0), ..., task(count - 1), on other threads as well as the caller's, and returns when
// all have ended; what a task throws is thrown again here. The tasks of one call touch nothing in
// common. The caller owns the threads (pipeline/task_pool.h).
class ParallelTasks {
 public:
  virtual ~ParallelTasks() = default;
  virtual void Run(std::size_t count, const std::function<void(std::size_t)>& task) = 0;
};

// With threads to run them on, the check and the conversion of a UTF-8 document take this many
// windows of this size at a time: 2 MiB read ahead, and as much converted, in tasks small enough
// that even a short document keeps several threads busy.
inline constexpr std::size_t kWindowsAtATime = 64;
inline constexpr std::size_t kParallelWindowBytes = std::size_t{32} * 1024;

// What the caller lends to the documents it opens one after another: the threads on which UTF-8
// documents are checked and converted, several windows at a time, and the memory of those
// windows, kept from one document to the next (a document holds it while it is read; one opened
// meanwhile makes its own).
class ConversionWorkspace {
 public:
  explicit ConversionWorkspace(ParallelTasks& parallel) : parallel_(parallel) {}

  ParallelTasks& parallel() { return parallel_; }
  // The windows' bytes as read and as converted: all of them, or none while a document holds
  // them.
  std::vector<Bytes> TakeRead() { return std::exchange(read_, {}); }
  std::vector<std::string> TakeConverted() { return std::exchange(converted_, {}); }
  void GiveBack(std::vector<Bytes> read) { read_ = std::move(read); }
  void GiveBack(std::vector<std::string> converted) { converted_ = std::move(converted); }

 private:
  ParallelTasks& parallel_;
  std::vector<Bytes> read_;
  std::vector<std::string> converted_;
};

// Opens the document at `path` for reading. kNotFound when no regular file is there (a FIFO or a
// device is refused without waiting on it); kInvalidInput when it is longer than
// kMaxDocumentBytes; kIoError when it cannot be opened or read.
//
// With `utf8_to`, the document is read once first: when its bytes are valid UTF-8 and hold a
// byte above 0x7F, the file handed back reads it converted to that code page (a leading
// byte-order mark dropped, one "?" per character the code page cannot hold), window by window as
// it is read; its length() stays the file's. Any other document reads as its bytes are.
// With `workspace`, the check runs on its threads, several windows at a time, and so does the
// conversion, ahead of the reads, when the code page has a DocumentTable(); the bytes read are the
// same. The workspace outlives the file handed back.
base::Result<std::unique_ptr<platform::ReadableFile>> OpenDocument(
    platform::FileSystem& files, const std::string& path,
    const platform::CodePage* utf8_to = nullptr, ConversionWorkspace* workspace = nullptr);

// Reads a document front to back in windows of `window` bytes and hands out its pieces in order.
// The cut, over the document's bytes and one trailing 0x00: each piece starts where the last one
// ended and takes at most kMaxPieceBytes bytes; it ends at the last of them when that is an LF,
// else at the last LF at least kMinCutOffset bytes in, else after kMaxPieceBytes bytes (or at the
// 0x00). Owns its window; reads `file`, which the caller owns and keeps open while the reader is
// used.
class PieceReader {
 public:
  // REQUIRES: window >= 2 * kMaxPieceBytes.
  explicit PieceReader(platform::ReadableFile& file, std::size_t window = kReadWindowBytes);

  // The next piece: returns its count of cut bytes (0 when no piece is left) and, when `converted`
  // is given, replaces it with the piece's bytes, CR LF and a lone LF turned into one CR and an LF
  // in its first position dropped. kInvalidInput when the document grows beyond kMaxDocumentBytes
  // while it is read; kIoError when a read fails.
  base::Result<std::size_t> Next(Bytes* converted);
  // The same, with the piece's cut bytes in `raw`, line ends unconverted, for ConvertLineEnds() to
  // convert elsewhere (on a worker thread).
  base::Result<std::size_t> NextRaw(Bytes& raw);

  // The document's bytes read so far: its length L once Next() has returned 0.
  std::uint64_t document_bytes() const { return read_; }

 private:
  // Fills the window until a whole piece's look-ahead is in it or the document has ended.
  base::Status FillAhead();
  // Finds the next piece: its size (0 at the end) and, in `at`, its window index.
  base::Result<std::size_t> Cut(std::size_t& at);

  platform::ReadableFile& file_;
  Bytes window_;
  std::size_t pos_ = 0;      // window index of the next piece's start
  std::size_t fill_ = 0;     // window bytes in use, the trailing 0x00 included once read
  std::uint64_t start_ = 0;  // document offset of the next piece's start
  std::uint64_t read_ = 0;   // document bytes read
  bool ended_ = false;       // the document's end was read and its 0x00 put in the window
};

// Replaces `out` with the piece `raw` converted: CR LF and a lone LF become one CR, an LF in the
// first position disappears.
void ConvertLineEnds(std::span<const std::uint8_t> raw, Bytes& out);

// A document of at most this many bytes is read whole, in one go, and cut in memory.
inline constexpr std::size_t kWholeDocumentBytes = std::size_t{1} << 20;

// A document read whole and cut: its pieces, line ends converted, one after another in `bytes`.
struct WholeDocument {
  struct Piece {
    std::size_t offset = 0;     // in `bytes`
    std::size_t size = 0;       // in `bytes`, line ends converted
    std::size_t cut_bytes = 0;  // as cut
  };
  std::uint64_t file_length = 0;  // its source bytes
  std::uint64_t cut_bytes = 0;    // L
  Bytes bytes;
  std::vector<Piece> pieces;
};

// What ReadWholeDocument() converts a document in through a code page without a table, kept from
// one document to the next.
struct WholeDocumentScratch {
  std::string converted;
};

// Reads the document at `path` whole into `whole`, converted as OpenDocument() converts it and
// cut as PieceReader cuts it: the same pieces, with the same bytes. False when its file is longer
// than kWholeDocumentBytes, or grows beyond that while it is read: it is read in windows instead.
// Errors as for OpenDocument(). `whole`'s buffers keep their capacity.
base::Result<bool> ReadWholeDocument(platform::FileSystem& files, const std::string& path,
                                     const platform::CodePage* utf8_to,
                                     WholeDocumentScratch& scratch, WholeDocument& whole);

// The piece count of the document at `path` (opened as OpenDocument() opens it), read once without
// converting line ends; stops counting beyond kMaxPieces. Errors as for OpenDocument() and
// PieceReader::Next().
base::Result<std::size_t> CountPieces(platform::FileSystem& files, const std::string& path,
                                      const platform::CodePage* utf8_to = nullptr,
                                      ConversionWorkspace* workspace = nullptr);

// True when a document of `length` bytes cannot need more than kMaxPieces pieces: every piece but
// the last holds at least kMinCutOffset + 1 cut bytes.
constexpr bool FitsThePieceCount(std::uint64_t length) {
  return length / (kMinCutOffset + 1) + 1 <= static_cast<std::uint64_t>(kMaxPieces);
}

}  // namespace tables
