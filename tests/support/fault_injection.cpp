#include "tests/support/fault_injection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace test_support {
namespace {

using base::Result;
using base::Status;

int ErrorOf(CallClass call_class) {
  switch (call_class) {
    case CallClass::kWrite:
      return ENOSPC;
    case CallClass::kOpen:
      return EACCES;
    case CallClass::kRead:
    case CallClass::kOther:
      break;
  }
  return EIO;
}

class FaultyWritableFile : public platform::WritableFile {
 public:
  FaultyWritableFile(FaultyFileSystem& files, std::unique_ptr<platform::WritableFile> inner,
                     std::string path)
      : files_(files), inner_(std::move(inner)), path_(std::move(path)) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    Status fault = files_.NextCall(CallClass::kWrite, "write", path_);
    if (!fault.ok()) return fault;
    return inner_->Write(bytes);
  }
  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    Status fault = files_.NextCall(CallClass::kWrite, "write", path_);
    if (!fault.ok()) return fault;
    return inner_->WriteAt(offset, bytes);
  }
  // A close that fails has closed the file all the same.
  Status Close() override {
    Status fault = files_.NextCall(CallClass::kWrite, "close", path_);
    Status closed = inner_->Close();
    return fault.ok() ? closed : fault;
  }

 private:
  FaultyFileSystem& files_;
  std::unique_ptr<platform::WritableFile> inner_;
  std::string path_;
};

class FaultyRandomAccessFile : public platform::RandomAccessFile {
 public:
  FaultyRandomAccessFile(FaultyFileSystem& files, std::unique_ptr<platform::RandomAccessFile> inner,
                         std::string path)
      : files_(files), inner_(std::move(inner)), path_(std::move(path)) {}

  Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    Status fault = files_.NextCall(CallClass::kRead, "read", path_);
    if (!fault.ok()) return fault;
    return inner_->ReadAt(offset, bytes);
  }
  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    Status fault = files_.NextCall(CallClass::kWrite, "write", path_);
    if (!fault.ok()) return fault;
    return inner_->WriteAt(offset, bytes);
  }
  Status Close() override {
    Status fault = files_.NextCall(CallClass::kWrite, "close", path_);
    Status closed = inner_->Close();
    return fault.ok() ? closed : fault;
  }

 private:
  FaultyFileSystem& files_;
  std::unique_ptr<platform::RandomAccessFile> inner_;
  std::string path_;
};

class FaultyReadableFile : public platform::ReadableFile {
 public:
  FaultyReadableFile(FaultyFileSystem& files, std::unique_ptr<platform::ReadableFile> inner,
                     std::string path)
      : files_(files), inner_(std::move(inner)), path_(std::move(path)) {}

  std::uint64_t length() const override { return inner_->length(); }
  Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    Status fault = files_.NextCall(CallClass::kRead, "read", path_);
    if (!fault.ok()) return fault;
    return inner_->Read(bytes);
  }

 private:
  FaultyFileSystem& files_;
  std::unique_ptr<platform::ReadableFile> inner_;
  std::string path_;
};

class FaultyFolder : public platform::Folder {
 public:
  FaultyFolder(FaultyFileSystem& files, std::unique_ptr<platform::Folder> inner)
      : files_(files), inner_(std::move(inner)) {}

  const std::string& path() const override { return inner_->path(); }
  Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    const std::string path = files_.JoinPath(inner_->path(), name);
    Status fault = files_.NextCall(CallClass::kOpen, "create", path);
    if (!fault.ok()) return fault;
    fault = files_.NextCall(CallClass::kWrite, "write", path);
    if (!fault.ok()) return fault;
    return inner_->WriteNewFile(name, bytes);
  }

 private:
  FaultyFileSystem& files_;
  std::unique_ptr<platform::Folder> inner_;
};

}  // namespace

Status FaultyFileSystem::NextCall(CallClass call_class, const std::string& verb,
                                  const std::string& path) {
  const std::size_t call = calls_++;
  bool fails = call == fail_at_;
  if (fails && kind_ == FaultKind::kPersistent) {
    failing_ = true;
    failing_class_ = call_class;
  }
  if (failing_ && call_class == failing_class_) fails = true;
  if (!fails) return Status::Ok();
  const std::string reason = std::strerror(ErrorOf(call_class));
  if (faults_++ == 0) first_reason_ = reason;
  return Status::IoError("cannot " + verb + " " + path, reason);
}

Result<std::vector<std::string>> FaultyFileSystem::ListDirectory(const std::string& path) {
  Status fault = NextCall(CallClass::kRead, "list", path);
  if (!fault.ok()) return fault;
  return inner_.ListDirectory(path);
}

Result<std::string> FaultyFileSystem::CanonicalPath(const std::string& path) {
  Status fault = NextCall(CallClass::kOther, "resolve", path);
  if (!fault.ok()) return fault;
  return inner_.CanonicalPath(path);
}

Result<std::uint64_t> FaultyFileSystem::Length(const std::string& path) {
  Status fault = NextCall(CallClass::kRead, "get the length of", path);
  if (!fault.ok()) return fault;
  return inner_.Length(path);
}

Result<platform::Bytes> FaultyFileSystem::ReadAll(const std::string& path) {
  Status fault = NextCall(CallClass::kRead, "read", path);
  if (!fault.ok()) return fault;
  return inner_.ReadAll(path);
}

Result<std::unique_ptr<platform::ReadableFile>> FaultyFileSystem::OpenForReading(
    const std::string& path) {
  Status fault = NextCall(CallClass::kOpen, "open", path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<platform::ReadableFile>> opened = inner_.OpenForReading(path);
  if (!opened.ok()) return opened;
  return std::unique_ptr<platform::ReadableFile>(
      std::make_unique<FaultyReadableFile>(*this, std::move(*opened), path));
}

Result<std::unique_ptr<platform::DirectoryLock>> FaultyFileSystem::LockDirectory(
    const std::string& path) {
  Status fault = NextCall(CallClass::kOpen, "lock", path);
  if (!fault.ok()) return fault;
  return inner_.LockDirectory(path);
}

Result<std::unique_ptr<platform::WritableFile>> FaultyFileSystem::Create(const std::string& path) {
  Status fault = NextCall(CallClass::kOpen, "create", path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<platform::WritableFile>> created = inner_.Create(path);
  if (!created.ok()) return created;
  return std::unique_ptr<platform::WritableFile>(
      std::make_unique<FaultyWritableFile>(*this, std::move(*created), path));
}

Result<std::unique_ptr<platform::RandomAccessFile>> FaultyFileSystem::OpenForUpdate(
    const std::string& path) {
  Status fault = NextCall(CallClass::kOpen, "open", path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<platform::RandomAccessFile>> opened = inner_.OpenForUpdate(path);
  if (!opened.ok()) return opened;
  return std::unique_ptr<platform::RandomAccessFile>(
      std::make_unique<FaultyRandomAccessFile>(*this, std::move(*opened), path));
}

Status FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  Status fault = NextCall(CallClass::kOther, "rename", from);
  if (!fault.ok()) return fault;
  return inner_.Rename(from, to);
}

Result<std::string> FaultyFileSystem::CurrentDirectory() {
  Status fault = NextCall(CallClass::kOther, "get", "the current directory");
  if (!fault.ok()) return fault;
  return inner_.CurrentDirectory();
}

Result<std::unique_ptr<platform::Folder>> FaultyFileSystem::OpenFolder(const std::string& path) {
  Status fault = NextCall(CallClass::kOpen, "open the directory", path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<platform::Folder>> opened = inner_.OpenFolder(path);
  if (!opened.ok()) return opened;
  return std::unique_ptr<platform::Folder>(
      std::make_unique<FaultyFolder>(*this, std::move(*opened)));
}

Result<std::string> FaultyFileSystem::TempDirectory() {
  Status fault = NextCall(CallClass::kOther, "get", "the temporary directory");
  if (!fault.ok()) return fault;
  return inner_.TempDirectory();
}

Result<std::string> FaultyFileSystem::ProcessTempDirectory() {
  Status fault = NextCall(CallClass::kOther, "get", "the process's temporary directory");
  if (!fault.ok()) return fault;
  return inner_.ProcessTempDirectory();
}

Result<std::int32_t> FaultyCompressor::Compress(std::span<const std::uint8_t> input,
                                                std::vector<std::uint8_t>& output) {
  const auto piece = std::find_if(pieces_.begin(), pieces_.end(), [&](const platform::Bytes& p) {
    return std::equal(p.begin(), p.end(), input.begin(), input.end());
  });
  const auto index = static_cast<std::size_t>(piece - pieces_.begin());
  const bool fails = piece != pieces_.end() &&
                     (index == fail_at_ || (kind_ == FaultKind::kPersistent && index > fail_at_));
  if (!fails) return inner_.Compress(input, output);
  ++faults_;
  output.clear();
  return Status::ToolFailed("the compressor failed on piece " + std::to_string(index) + " of " +
                            std::to_string(input.size()) + " bytes (planted)");
}

}  // namespace test_support
