#pragma once

// The pieces of a build on their way into the parts table: compressed on a pool of worker threads
// (or on the caller's thread) and handed back in exactly the order they were handed in, with a
// fixed number of pieces in flight, so memory stays bounded whatever the documents' sizes.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/status.h"
#include "base/thread_annotations.h"
#include "pipeline/thread_start.h"
#include "platform/compressor.h"
#include "tables/coding.h"
#include "tables/pieces.h"

namespace pipeline {

// One piece, or the mark that a document's pieces are all handed in.
struct PieceSlot {
  std::size_t document = 0;   // batch index
  std::int32_t part_id = 0;   // PART_ID; unused by an end mark
  std::size_t cut_bytes = 0;  // the piece's bytes as cut (tables/pieces.h)
  bool end_of_document = false;
  // With `convert`, the pool turns `raw` (the piece's cut bytes) into `converted` first.
  bool convert = false;
  tables::Bytes raw;
  tables::Bytes converted;  // the piece's bytes, line ends converted
  // A piece of a document read whole is not copied: its bytes, line ends converted, lie in that
  // document, which `whole` keeps until the sink has had the piece.
  std::shared_ptr<const tables::WholeDocument> whole;
  std::span<const std::uint8_t> in_whole;
  tables::Bytes compressed;  // the compressor's output, with compression on
  base::Result<std::int32_t> compressed_length = 0;
  // What a worker's conversion or compression threw (std::bad_alloc, say): thrown again on the
  // caller's thread when the slot's turn comes, instead of reaching the sink.
  std::exception_ptr thrown;

  // The piece's bytes, line ends converted, to compress or to write.
  std::span<const std::uint8_t> bytes() const {
    return whole != nullptr ? in_whole : std::span<const std::uint8_t>(converted);
  }
};

class CompressionPool {
 public:
  // Receives each slot in order, on the thread that calls NextSlot(), Submit() and Drain(). A
  // failure it returns ends the pool: later calls return it.
  using Sink = std::function<base::Status(PieceSlot&)>;
  // std::thread, or in tests a starter that fails (pipeline/thread_start.h).
  using ThreadStarter = pipeline::ThreadStarter;

  // The most pieces in flight per worker, and at most in all (about 1.3 MiB of cut bytes).
  static constexpr std::size_t kSlotsPerWorker = 16;
  static constexpr std::size_t kMaxSlots = 128;
  // The most pieces a worker takes at once: fewer wake-ups, and the reading thread is never
  // kept waiting by one worker holding many.
  static constexpr std::size_t kMaxBatch = 8;
  // The pieces waiting that wake a waiting worker: in Submit() when every worker waits, in Work()
  // when more pile up than the worker takes.
  static constexpr std::size_t kWakeForPieces = 4;

  // With `compress`, every piece goes through `compressor`: on `workers` threads, or on the
  // caller's thread when `workers` is 0 (or compression is off). The compressor must allow calls
  // from several threads. Slots marked `convert` are converted on the same thread first. Workers
  // that cannot be started are done without: the pool runs on those it has, and with none on the
  // caller's thread. What the compressor throws on a worker is thrown again by NextSlot(),
  // Submit() or Drain() on the caller's thread.
  CompressionPool(platform::Compressor& compressor, bool compress, std::size_t workers, Sink sink,
                  ThreadStarter start_thread = {});
  // Stops the workers; pieces not yet handed to the sink are dropped.
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  // The slot to fill with the next piece or end mark; waits for room, handing finished pieces to
  // the sink meanwhile. The slot's buffers keep their capacity from earlier pieces.
  base::Result<PieceSlot*> NextSlot();
  // Hands in the slot that NextSlot() gave. Without workers, the piece is compressed and handed to
  // the sink before this returns.
  base::Status Submit();
  // Hands every piece handed in to the sink.
  base::Status Drain();

 private:
  // The slot of the n-th piece: the window of slots turns round.
  std::size_t SlotOf(std::uint64_t n) const { return static_cast<std::size_t>(n % slots_.size()); }
  void Compress(PieceSlot& slot);
  // Hands the slot to the sink, keeping a failure in failed_.
  void Hand(PieceSlot& slot);
  // Starts one more worker; when none can be started and none runs, the pieces handed in are
  // compressed on this thread from now on.
  void StartWorker() MARVOK_EXCLUDES(mutex_);
  void Work() MARVOK_EXCLUDES(mutex_);
  // Hands the oldest piece to the sink, waiting for it when `wait`; false when it is not done.
  bool DeliverOldest(bool wait) MARVOK_EXCLUDES(mutex_);

  platform::Compressor& compressor_;
  const bool compress_;
  // Of the caller's thread only.
  Sink sink_;
  ThreadStarter start_thread_;
  base::Status failed_;
  std::vector<std::thread> workers_;  // started by Submit(), as the pieces need them
  std::size_t max_workers_ = 0;       // set by the constructor
  bool no_more_workers_ = false;      // a start failed: the workers running are all there are
  bool on_caller_ = false;            // no worker could start: Submit() compresses
  // A slot belongs to the caller's thread until it is handed in, then to the worker that takes it
  // until it is marked done, then to the caller's thread again: its mark in done_ hands it over.
  std::vector<PieceSlot> slots_;

  // mutex_ guards the marks, the workers' counters and the flags of who waits. The caller's
  // thread alone writes delivered_ and submitted_, always under mutex_ so that the workers read
  // them under it; it reads them itself without.
  base::Mutex mutex_;
  std::vector<bool> done_ MARVOK_GUARDED_BY(mutex_);
  std::uint64_t delivered_ = 0;                        // pieces handed to the sink
  std::uint64_t submitted_ = 0;                        // pieces handed in
  std::uint64_t taken_ MARVOK_GUARDED_BY(mutex_) = 0;  // pieces a worker has started on
  bool stopping_ MARVOK_GUARDED_BY(mutex_) = false;
  std::size_t idle_workers_ MARVOK_GUARDED_BY(mutex_) = 0;  // workers waiting for pieces
  bool reader_waiting_ MARVOK_GUARDED_BY(mutex_) = false;   // the caller waits for the oldest
  std::condition_variable_any work_ready_;
  std::condition_variable_any piece_done_;
};

}  // namespace pipeline
