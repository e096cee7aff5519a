#include "pipeline/document_prefetch.h"

#include <utility>

namespace pipeline {

DocumentPrefetch::DocumentPrefetch(const DocumentBatch& batch, platform::FileSystem& files,
                                   const platform::CodePage* utf8_to, std::size_t threads,
                                   ThreadStarter start_thread)
    : batch_(batch),
      files_(files),
      utf8_to_(utf8_to),
      wanted_(threads),
      start_thread_(OrSystemThreads(std::move(start_thread))),
      ahead_(batch.size()) {}

DocumentPrefetch::~DocumentPrefetch() {
  {
    const base::MutexLock lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DocumentPrefetch::StartThreads() {
  started_ = true;
  // Without threads, Take() reads every document itself.
  pipeline::StartThreads(
      start_thread_, wanted_, [this] { Work(); }, threads_);
}

std::unique_ptr<tables::WholeDocument> DocumentPrefetch::TakeSpare() {
  {
    const base::MutexLock lock(mutex_);
    if (!spares_.empty()) {
      std::unique_ptr<tables::WholeDocument> spare = std::move(spares_.back());
      spares_.pop_back();
      return spare;
    }
  }
  return std::make_unique<tables::WholeDocument>();
}

void DocumentPrefetch::GiveBack(tables::WholeDocument* whole) {
  std::unique_ptr<tables::WholeDocument> given(whole);
  const base::MutexLock lock(mutex_);
  // As many as are ever in use at once: those read ahead, those the threads read into and a few
  // in the parts stage's hands. A document freed here would be made again, its memory new to
  // the process and zeroed, a little later.
  if (spares_.size() < kDocumentsAhead + wanted_ + 4) spares_.push_back(std::move(given));
}

void DocumentPrefetch::Read(std::size_t i, tables::WholeDocumentScratch& scratch,
                            std::optional<WholeDocumentResult>& result,
                            std::exception_ptr& thrown) {
  try {
    std::unique_ptr<tables::WholeDocument> whole = TakeSpare();
    const base::Result<bool> read =
        tables::ReadWholeDocument(files_, batch_[i].path, utf8_to_, scratch, *whole);
    if (!read.ok()) {
      GiveBack(whole.release());
      result.emplace(read.status());
    } else if (!*read) {
      GiveBack(whole.release());
      result.emplace(std::shared_ptr<const tables::WholeDocument>());
    } else {
      result.emplace(std::shared_ptr<tables::WholeDocument>(
          whole.release(), [this](tables::WholeDocument* done) { GiveBack(done); }));
    }
  } catch (...) {
    thrown = std::current_exception();
  }
}

void DocumentPrefetch::Work() {
  tables::WholeDocumentScratch scratch;
  while (true) {
    std::size_t i = 0;
    bool wake_caller = false;
    {
      base::MutexLock lock(mutex_);
      // The next document waits while those read ahead fill their room; the one the caller
      // waits for never does.
      ++waiting_for_room_;
      while (!stopping_ &&
             (next_ == ahead_.size() || (next_ > taken_ && (bytes_ahead_ >= kBytesAhead ||
                                                            next_ - taken_ >= kDocumentsAhead)))) {
        room_.wait(lock);
      }
      --waiting_for_room_;
      if (stopping_) return;
      i = next_++;
    }
    std::optional<WholeDocumentResult> result;
    std::exception_ptr thrown;
    Read(i, scratch, result, thrown);
    {
      const base::MutexLock lock(mutex_);
      if (result.has_value() && result->ok() && **result != nullptr) {
        bytes_ahead_ += (**result)->bytes.size();
      }
      ahead_[i].result = std::move(result);
      ahead_[i].thrown = thrown;
      wake_caller = caller_waits_for_ == i;
    }
    // A wake-up costs a call to the system: only the caller waiting for this document gets one.
    if (wake_caller) read_.notify_one();
  }
}

DocumentPrefetch::WholeDocumentResult DocumentPrefetch::Take(std::size_t i) {
  if (!started_ && wanted_ > 0) StartThreads();
  Ahead taken;
  bool mine = false;
  bool wake_reader = false;
  {
    base::MutexLock lock(mutex_);
    if (next_ <= i) {
      // No thread has started on it: this thread reads it, and the threads go on after it.
      mine = true;
      next_ = i + 1;
    } else {
      caller_waits_for_ = i;
      while (!ahead_[i].result.has_value() && !ahead_[i].thrown) read_.wait(lock);
      caller_waits_for_ = kNoDocument;
      taken = std::move(ahead_[i]);
      if (taken.result.has_value() && taken.result->ok() && **taken.result != nullptr) {
        bytes_ahead_ -= (**taken.result)->bytes.size();
      }
    }
    taken_ = i + 1;
    // Room for one more document ahead: one thread that waits for room may start on it.
    wake_reader = waiting_for_room_ > 0 && next_ < ahead_.size();
  }
  if (wake_reader) room_.notify_one();
  if (mine) Read(i, scratch_, taken.result, taken.thrown);
  if (taken.thrown) std::rethrow_exception(taken.thrown);
  return std::move(*taken.result);
}

}  // namespace pipeline
