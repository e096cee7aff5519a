#pragma once

// Fault injection: a file system that fails the calls a test plants faults on (which calls, on
// which path, after how many calls or bytes), and a compressor that fails on the k-th piece. A
// test of whole builds runs the same build with a fault at call k = 0, 1, 2, ... until a run sees
// no fault.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/compressor.h"
#include "platform/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace test_support {

enum class FaultKind {
  kTransient,   // the call it strikes fails, the others go through
  kPersistent,  // the call it strikes fails, and so does every later call of its class that it
                // matches, like a full disk
};

// Where a fault strikes. The classes of calls are writes (and closes), reads (and lengths and
// listings), opens (and creates, locks and deletes) and the rest; each fails with the reason
// that fits it: writes "No space left on device", opens "Permission denied", the rest
// "Input/output error".
struct Fault {
  std::optional<FileCall> call;  // none: every call but Delete(), which a build makes only to
                                 // clean up, with nothing left to do when it fails
  std::string path;              // empty: on every path; for a rename its source
  std::size_t after_calls = 0;   // the calls it matches that go through before it strikes
  // Writes it matches go through until they would pass this many bytes in total, over all files;
  // the write that crosses the limit stores the bytes up to it, as a full disk does.
  std::optional<std::size_t> after_bytes;
  FaultKind kind = FaultKind::kPersistent;
};

// Wraps a file system and fails the calls that the faults planted in it strike; the calls of the
// files it opened count too, in the order they are made. A failure is the call's step on its path,
// with a reason as the system words it. Safe from several threads.
class FaultyFileSystem : public FileSystemWrapper {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner) : FileSystemWrapper(inner) {}

  void Plant(const Fault& fault);
  // Every `call` on `path` fails.
  void FailOn(FileCall call, const std::string& path) {
    Plant({call, path, 0, std::nullopt, FaultKind::kPersistent});
  }
  // Writes fail once `bytes` bytes have been written in total; the crossing one stores what fits.
  void FailWritesAfter(std::size_t bytes) {
    Plant({FileCall::kWrite, "", 0, bytes, FaultKind::kPersistent});
  }

  std::size_t faults() const;  // calls made to fail
  // The reason of the first call made to fail ("No space left on device"); empty before.
  std::string first_reason() const;

  base::Status Before(const FileCallSite& site, std::size_t& written_first) override;

 private:
  struct Planted {
    Fault fault;
    std::size_t matched = 0;         // calls it matched before it struck
    std::size_t bytes = 0;           // bytes that went through
    std::optional<FileCall> struck;  // the call it struck
  };

  mutable std::mutex mutex_;
  std::vector<Planted> planted_;
  std::size_t faults_ = 0;
  std::string first_reason_;
};

// Wraps a compressor and fails on the k-th piece in piece order (persistent: on every piece from
// the k-th on), whatever order the workers take them in. The pieces are known by their bytes, so
// the pieces of the build, in order, are handed in and must all differ. Safe from several threads.
class FaultyCompressor : public platform::Compressor {
 public:
  FaultyCompressor(platform::Compressor& inner, std::vector<platform::Bytes> pieces,
                   std::size_t fail_at, FaultKind kind)
      : inner_(inner), pieces_(std::move(pieces)), fail_at_(fail_at), kind_(kind) {}

  std::size_t faults() const { return faults_; }

  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override;

 private:
  platform::Compressor& inner_;
  const std::vector<platform::Bytes> pieces_;
  const std::size_t fail_at_;
  const FaultKind kind_;
  std::atomic<std::size_t> faults_ = 0;
};

// Passes every call through and keeps the inputs in call order: with one thread, the pieces of a
// build in piece order.
class RecordingCompressor : public platform::Compressor {
 public:
  explicit RecordingCompressor(platform::Compressor& inner) : inner_(inner) {}
  const std::vector<platform::Bytes>& inputs() const { return inputs_; }

  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override {
    inputs_.emplace_back(input.begin(), input.end());
    return inner_.Compress(input, output);
  }

 private:
  platform::Compressor& inner_;
  std::vector<platform::Bytes> inputs_;
};

}  // namespace test_support
