#pragma once

// The documents of a batch read ahead of the parts stage: each document short enough is read
// whole, converted and cut on threads of its own (tables::ReadWholeDocument()), several at once,
// while the stage hands in the pieces of an earlier one, so that the stage's thread never waits
// on a read or a conversion.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/status.h"
#include "base/thread_annotations.h"
#include "pipeline/document_batch.h"
#include "pipeline/thread_start.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/pieces.h"

namespace pipeline {

class DocumentPrefetch {
 public:
  // A document read whole, or null when it is to be read in windows. It goes back to the prefetch
  // when the last copy is dropped, its buffers kept for a later document.
  using WholeDocumentResult = base::Result<std::shared_ptr<const tables::WholeDocument>>;
  // std::thread, or in tests a starter that fails (pipeline/thread_start.h).
  using ThreadStarter = pipeline::ThreadStarter;

  // The documents read ahead and not yet taken: at most this many, holding at most about this
  // many bytes.
  static constexpr std::size_t kDocumentsAhead = 6;
  static constexpr std::size_t kBytesAhead = std::size_t{2} << 20;

  // Reads the documents of `batch` as ReadWholeDocument(files, path, utf8_to) does, on up to
  // `threads` threads, started at the first Take(). The file system and the code page must allow
  // calls from several threads; both outlive the prefetch, and so does every document it hands
  // out.
  DocumentPrefetch(const DocumentBatch& batch, platform::FileSystem& files,
                   const platform::CodePage* utf8_to, std::size_t threads,
                   ThreadStarter start_thread = {});
  // Stops the threads once their documents are read; those not taken are dropped.
  ~DocumentPrefetch();
  DocumentPrefetch(const DocumentPrefetch&) = delete;
  DocumentPrefetch& operator=(const DocumentPrefetch&) = delete;

  // Document i as ReadWholeDocument() gives it, waiting for it when a thread reads it still, or
  // reading it on this thread when none has started on it; what the read threw is thrown again
  // here. REQUIRES: called from one thread, once for each document at most, in increasing order.
  WholeDocumentResult Take(std::size_t i);

 private:
  void StartThreads();
  void Work() MARVOK_EXCLUDES(mutex_);
  // Reads document i with `scratch`, catching what the read throws.
  void Read(std::size_t i, tables::WholeDocumentScratch& scratch,
            std::optional<WholeDocumentResult>& result, std::exception_ptr& thrown)
      MARVOK_EXCLUDES(mutex_);
  // A document to read into, with the buffers of one given back, and its return.
  std::unique_ptr<tables::WholeDocument> TakeSpare() MARVOK_EXCLUDES(mutex_);
  void GiveBack(tables::WholeDocument* whole) MARVOK_EXCLUDES(mutex_);

  const DocumentBatch& batch_;
  platform::FileSystem& files_;
  const platform::CodePage* const utf8_to_;
  const std::size_t wanted_;
  ThreadStarter start_thread_;
  std::vector<std::thread> threads_;  // of the caller's thread
  bool started_ = false;
  tables::WholeDocumentScratch scratch_;  // for the documents read by Take()

  // A document's read, from the thread that read it to the caller's.
  struct Ahead {
    std::optional<WholeDocumentResult> result;  // set once it is read
    std::exception_ptr thrown;
  };
  base::Mutex mutex_;
  // Before the documents read ahead, which come back here as they are destroyed.
  std::vector<std::unique_ptr<tables::WholeDocument>> spares_ MARVOK_GUARDED_BY(mutex_);
  std::vector<Ahead> ahead_ MARVOK_GUARDED_BY(mutex_);
  std::size_t next_ MARVOK_GUARDED_BY(mutex_) = 0;   // the first document no one has started on
  std::size_t taken_ MARVOK_GUARDED_BY(mutex_) = 0;  // documents the caller has taken or skipped
  std::size_t bytes_ahead_ MARVOK_GUARDED_BY(mutex_) = 0;  // of those read and not taken
  bool stopping_ MARVOK_GUARDED_BY(mutex_) = false;
  std::size_t waiting_for_room_ MARVOK_GUARDED_BY(mutex_) = 0;  // threads in room_.wait()
  static constexpr std::size_t kNoDocument = static_cast<std::size_t>(-1);
  std::size_t caller_waits_for_ MARVOK_GUARDED_BY(mutex_) = kNoDocument;  // in read_.wait()
  std::condition_variable_any room_;  // a thread may start on the next document
  std::condition_variable_any read_;  // a document has been read
};

}  // namespace pipeline
