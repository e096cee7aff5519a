#include "pipeline/compression_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "tables/pieces.h"

namespace pipeline {

using base::Result;
using base::Status;

CompressionPool::CompressionPool(platform::Compressor& compressor, bool compress,
                                 std::size_t workers, Sink sink, ThreadStarter start_thread)
    : compressor_(compressor),
      compress_(compress),
      sink_(std::move(sink)),
      start_thread_(OrSystemThreads(std::move(start_thread))) {
  if (!compress_) workers = 0;
  const std::size_t slots = workers == 0 ? 1 : std::min(kMaxSlots, workers * kSlotsPerWorker);
  slots_.resize(slots);
  done_.assign(slots, false);
  max_workers_ = workers;
  // The workers start as the pieces come: a small document needs few of them.
  workers_.reserve(workers);
}

CompressionPool::~CompressionPool() {
  {
    const base::MutexLock lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void CompressionPool::Compress(PieceSlot& slot) {
  if (slot.end_of_document) return;
  if (slot.convert) tables::ConvertLineEnds(slot.raw, slot.converted);
  if (compress_) slot.compressed_length = compressor_.Compress(slot.bytes(), slot.compressed);
}

void CompressionPool::Work() {
  while (true) {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool wake_another = false;
    {
      base::MutexLock lock(mutex_);
      ++idle_workers_;
      while (!stopping_ && taken_ >= submitted_) work_ready_.wait(lock);
      --idle_workers_;
      if (stopping_) return;
      // A fair share of what waits, so that the other workers get some too.
      const std::uint64_t waiting = submitted_ - taken_;
      count = std::clamp<std::uint64_t>(waiting / max_workers_, 1, kMaxBatch);
      first = taken_;
      taken_ += count;
      // What is left wakes one more worker, which does the same: the reading thread, whose time
      // sets the pace, wakes a worker only when none is awake (Submit()).
      wake_another = idle_workers_ > 0 && submitted_ - taken_ >= kWakeForPieces;
    }
    if (wake_another) work_ready_.notify_one();
    // The slots are this worker's alone until they are marked done. What the compressor throws
    // is the caller's to see: a thread that lets it out ends the process.
    for (std::uint64_t i = first; i < first + count; ++i) {
      PieceSlot& slot = slots_[SlotOf(i)];
      try {
        Compress(slot);
      } catch (...) {
        slot.thrown = std::current_exception();
      }
    }
    bool wake_reader = false;
    {
      const base::MutexLock lock(mutex_);
      for (std::uint64_t i = first; i < first + count; ++i) done_[SlotOf(i)] = true;
      wake_reader = reader_waiting_ && done_[SlotOf(delivered_)];
    }
    if (wake_reader) piece_done_.notify_one();
  }
}

bool CompressionPool::DeliverOldest(bool wait) {
  const std::size_t at = SlotOf(delivered_);
  {
    base::MutexLock lock(mutex_);
    if (delivered_ == submitted_) return false;
    if (wait) {
      reader_waiting_ = true;
      // Pieces that no worker has taken may wait for a wake-up (Submit()): now is the time.
      if (taken_ < submitted_ && idle_workers_ > 0) work_ready_.notify_one();
      while (!done_[at]) piece_done_.wait(lock);
      reader_waiting_ = false;
    } else if (!done_[at]) {
      return false;
    }
    done_[at] = false;
  }
  if (slots_[at].thrown) std::rethrow_exception(std::exchange(slots_[at].thrown, nullptr));
  Hand(slots_[at]);
  {
    const base::MutexLock lock(mutex_);
    ++delivered_;
  }
  return true;
}

void CompressionPool::Hand(PieceSlot& slot) {
  const Status s = sink_(slot);
  if (!s.ok()) failed_ = s;
  slot.whole.reset();  // the last piece of a whole document lets it go
}

Result<PieceSlot*> CompressionPool::NextSlot() {
  if (!failed_.ok()) return failed_;
  if (max_workers_ > 0) {
    // Finished pieces leave at once; a full window waits for its oldest.
    while (failed_.ok() && DeliverOldest(false)) {
    }
    while (failed_.ok() && submitted_ - delivered_ == slots_.size()) DeliverOldest(true);
    if (!failed_.ok()) return failed_;
  }
  PieceSlot& slot = slots_[SlotOf(submitted_)];
  slot.end_of_document = false;
  slot.convert = false;
  slot.whole.reset();
  return &slot;
}

Status CompressionPool::Submit() {
  if (!failed_.ok()) return failed_;
  PieceSlot& slot = slots_[SlotOf(submitted_)];
  if (max_workers_ == 0 || on_caller_) {
    Compress(slot);
    Hand(slot);
    return failed_;
  }
  bool idle = false;
  bool wake_worker = false;
  {
    const base::MutexLock lock(mutex_);
    ++submitted_;
    // A waiting worker is woken for a few pieces at once, not for each, and only when no worker
    // is awake: a wake-up costs this thread a call to the system, more than a piece's
    // compression on many cores. An awake worker takes the pieces when it is done, and wakes
    // others when they pile up (Work()).
    idle = idle_workers_ > 0;
    wake_worker = idle_workers_ == workers_.size() && submitted_ - taken_ >= kWakeForPieces;
  }
  if (wake_worker) {
    work_ready_.notify_one();
  } else if (!idle && workers_.size() < max_workers_ && !no_more_workers_) {
    StartWorker();
  }
  return failed_;
}

void CompressionPool::StartWorker() {
  try {
    workers_.push_back(start_thread_([this] { Work(); }));
    return;
  } catch (const std::system_error&) {
    no_more_workers_ = true;  // out of threads (EAGAIN): the ones running do the work
  }
  if (!workers_.empty()) return;
  // No worker at all: what was handed in is compressed and delivered here, and so is every piece
  // after it, as without workers.
  for (std::uint64_t n = delivered_; n < submitted_; ++n) {
    PieceSlot& slot = slots_[SlotOf(n)];
    Compress(slot);
    const base::MutexLock lock(mutex_);
    done_[SlotOf(n)] = true;
  }
  while (failed_.ok() && DeliverOldest(false)) {
  }
  on_caller_ = true;
}

Status CompressionPool::Drain() {
  while (failed_.ok() && DeliverOldest(true)) {
  }
  return failed_;
}

}  // namespace pipeline
