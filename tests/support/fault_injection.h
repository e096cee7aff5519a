#pragma once

// Fault injection for whole builds: a file system that makes its k-th call fail and a compressor
// that fails on the k-th piece, each once (a transient fault) or from then on (a persistent one,
// like a full disk). A test runs the same build for k = 0, 1, 2, ... until a run sees no fault.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/compressor.h"
#include "platform/file_system.h"

namespace test_support {

enum class FaultKind {
  kTransient,   // the k-th call fails, the others go through
  kPersistent,  // the k-th call fails, and so does every later call of its class
};

// The classes of calls, each with the reason that fits it: writes fail with ENOSPC, reads with
// EIO, opens and creates with EACCES, the rest (renames, the directories asked for) with EIO.
enum class CallClass { kWrite, kRead, kOpen, kOther };

// Wraps a file system; every call that can fail counts, those of the files it opened included,
// in the order they are made. Deletes pass through uncounted: a build that cannot remove its own
// files has nothing left to do about it. Checks (IsFile, Exists, ...) cannot fail and pass too.
// Not safe from several threads, like the build's own use of its file system.
class FaultyFileSystem : public platform::FileSystem {
 public:
  FaultyFileSystem(platform::FileSystem& inner, std::size_t fail_at, FaultKind kind)
      : inner_(inner), fail_at_(fail_at), kind_(kind) {}

  std::size_t calls() const { return calls_; }    // calls counted so far
  std::size_t faults() const { return faults_; }  // calls made to fail
  // The reason of the first call made to fail ("No space left on device"); empty before.
  const std::string& first_reason() const { return first_reason_; }

  // The failure of the next counted call of `call_class`, or Ok; "cannot <verb> <path>: reason".
  base::Status NextCall(CallClass call_class, const std::string& verb, const std::string& path);

  bool IsFile(const std::string& path) override { return inner_.IsFile(path); }
  bool IsDirectory(const std::string& path) override { return inner_.IsDirectory(path); }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  base::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  base::Result<std::string> CanonicalPath(const std::string& path) override;
  base::Result<std::uint64_t> Length(const std::string& path) override;
  base::Result<platform::Bytes> ReadAll(const std::string& path) override;
  base::Result<std::unique_ptr<platform::ReadableFile>> OpenForReading(
      const std::string& path) override;
  base::Result<std::unique_ptr<platform::DirectoryLock>> LockDirectory(
      const std::string& path) override;
  void RemoveOnSignal(const std::string& path, bool remove) override {
    inner_.RemoveOnSignal(path, remove);
  }
  base::Result<std::unique_ptr<platform::WritableFile>> Create(const std::string& path) override;
  base::Result<std::unique_ptr<platform::RandomAccessFile>> OpenForUpdate(
      const std::string& path) override;
  base::Status Delete(const std::string& path) override { return inner_.Delete(path); }
  base::Status Rename(const std::string& from, const std::string& to) override;
  base::Result<std::string> CurrentDirectory() override;
  // The open counts (kOpen); so does each WriteNewFile() of the folder, and then its write
  // (kWrite).
  base::Result<std::unique_ptr<platform::Folder>> OpenFolder(const std::string& path) override;
  std::string JoinPath(const std::string& dir, const std::string& name) const override {
    return inner_.JoinPath(dir, name);
  }
  base::Result<std::string> TempDirectory() override;
  base::Result<std::string> ProcessTempDirectory() override;

 private:
  platform::FileSystem& inner_;
  const std::size_t fail_at_;
  const FaultKind kind_;
  std::size_t calls_ = 0;
  std::size_t faults_ = 0;
  bool failing_ = false;  // a persistent fault has struck
  CallClass failing_class_ = CallClass::kOther;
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
