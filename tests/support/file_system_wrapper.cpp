/*
 * Puts a hook in front of a file system: a call is described to the virtual Before(), and reaches
 * the inner file system only if that returns Ok. Files and folders opened through it are handed
 * out inside wrappers that refer back to the same FileSystemWrapper, so their later calls pass the
 * same hook in the order they are made. Writes go through CheckWrite(), which can store part of
 * the data before failing; most other calls use Check() or the Forward helpers. A subclass changes
 * the behaviour by overriding Before() alone.
 */
#include "tests/support/file_system_wrapper.h"

#include <algorithm>
#include <utility>

namespace test_support {
namespace {

using base::Result;
using base::Status;

// The wrapped file of `files` at `path`.
template <typename File>
class FileWrapper : public File {
 public:
  // Takes ownership of the inner file but only refers to `files`, which must therefore outlive
  // each file opened through it.
  FileWrapper(FileSystemWrapper& files, std::unique_ptr<File> inner, std::string path)
      : files_(files), inner_(std::move(inner)), path_(std::move(path)) {}

 protected:
  FileSystemWrapper& files_;
  std::unique_ptr<File> inner_;
  // The path as given at the open; it is what a fault's path is compared with and what the error
  // names.
  std::string path_;
};

// A wrapped file that can be written in place and closed.
template <typename File>
class WritableWrapper : public FileWrapper<File> {
 public:
  using FileWrapper<File>::FileWrapper;

  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    return this->files_.CheckWrite(FileCall::kWriteAt, this->path_, bytes, [&](auto passed) {
      return this->inner_->WriteAt(offset, passed);
    });
  }
  Status Close() override {
    // The hook is asked first, but the inner file is closed whatever it says, so a planted failure
    // does not leave the file open underneath. The planted failure wins over the inner result.
    Status fault = this->files_.Check(FileCall::kClose, this->path_);
    Status closed = this->inner_->Close();
    return fault.ok() ? closed : fault;
  }
};

class WritableFileWrapper : public WritableWrapper<platform::WritableFile> {
 public:
  using WritableWrapper::WritableWrapper;

  Status Sync() override {
    // Unlike a close, a failed sync does not reach the inner file at all.
    Status fault = files_.Check(FileCall::kSync, path_);
    if (!fault.ok()) return fault;
    return inner_->Sync();
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    return files_.CheckWrite(FileCall::kWrite, path_, bytes,
                             [&](auto passed) { return inner_->Write(passed); });
  }
};

class RandomAccessFileWrapper : public WritableWrapper<platform::RandomAccessFile> {
 public:
  using WritableWrapper::WritableWrapper;

  Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    // On a planted failure the caller's buffer is left untouched.
    Status fault = files_.Check(FileCall::kRead, path_);
    if (!fault.ok()) return fault;
    return inner_->ReadAt(offset, bytes);
  }
};

class ReadableFileWrapper : public FileWrapper<platform::ReadableFile> {
 public:
  using FileWrapper::FileWrapper;

  // Goes straight through: it returns a plain number and has no way to report a failure.
  std::uint64_t length() const override { return inner_->length(); }
  Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    Status fault = files_.Check(FileCall::kRead, path_);
    if (!fault.ok()) return fault;
    return inner_->Read(bytes);
  }
};

// A new file is a create and then a write; a write that fails passes nothing on.
class FolderWrapper : public platform::Folder {
 public:
  FolderWrapper(FileSystemWrapper& files, std::unique_ptr<platform::Folder> inner)
      : files_(files), inner_(std::move(inner)) {}

  const std::string& path() const override { return inner_->path(); }
  Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    // The joined path is the one reported, so a fault on "/d/n" strikes the file "n" written in
    // the folder "/d".
    const std::string path = files_.JoinPath(inner_->path(), name);
    // The order matters to faults that count calls: the create is seen first, and a create that
    // fails is never followed by a write.
    Status fault = files_.Check(FileCall::kCreate, path);
    if (!fault.ok()) return fault;
    // The room left is dropped: the inner folder writes a file whole or not at all, so no partial
    // file is stored here. The size is still passed on, so the bytes count towards a limit.
    std::size_t ignored = 0;
    fault = files_.Before({FileCall::kWrite, path, bytes.size()}, ignored);
    if (!fault.ok()) return fault;
    // Reached only when both checks pass. The inner folder may still refuse the name, after the
    // bytes have been counted.
    return inner_->WriteNewFile(name, bytes);
  }

 private:
  FileSystemWrapper& files_;
  std::unique_ptr<platform::Folder> inner_;
};

// The inner call's result, or the failure that Before() returned instead of it.
template <typename T, typename Call>
Result<T> Forward(FileSystemWrapper& files, FileCall call, const std::string& path,
                  const Call& pass_on) {
  // The failure converts to a Result<T>, so callers cannot tell a planted error from one of the
  // inner file system.
  Status fault = files.Check(call, path);
  if (!fault.ok()) return fault;
  return pass_on();
}

// The same for a call that opens a file, which is handed out inside a `Wrapper`.
template <typename Wrapper, typename File, typename Open>
Result<std::unique_ptr<File>> ForwardOpen(FileSystemWrapper& files, FileCall call,
                                          const std::string& path, const Open& open) {
  Status fault = files.Check(call, path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<File>> opened = open();
  // The inner file system's own error is returned as it is; only an opened file gets a wrapper.
  if (!opened.ok()) return opened;
  return std::unique_ptr<File>(std::make_unique<Wrapper>(files, std::move(*opened), path));
}

// Stands in for the path of calls that take none. Only a fault planted with an empty path can
// match them.
const std::string kNoPath;

}  // namespace

// Lets everything through and leaves written_first alone, so without an override the wrapper
// changes nothing.
Status FileSystemWrapper::Before(const FileCallSite& /*site*/, std::size_t& /*written_first*/) {
  return Status::Ok();
}

// For calls that carry no data: no byte count is given, and the partial length is of no use.
Status FileSystemWrapper::Check(FileCall call, const std::string& path) {
  std::size_t ignored = 0;
  return Before({call, path}, ignored);
}

Status FileSystemWrapper::CheckWrite(
    FileCall call, const std::string& path, std::span<const std::uint8_t> bytes,
    const std::function<Status(std::span<const std::uint8_t>)>& write) {
  // Stays 0 unless Before() sets it, so a failure that sets no length stores nothing.
  std::size_t written_first = 0;
  Status fault = Before({call, path, bytes.size()}, written_first);
  if (fault.ok()) return write(bytes);
  // Stores the part that fits and still reports the failure: with written_first = 2, a write of 04
  // 05 06 stores 04 05. The result of this partial write is dropped in favour of the fault. The
  // minimum keeps first() within the span, as a larger count would be undefined behaviour.
  if (written_first > 0) (void)write(bytes.first(std::min(written_first, bytes.size())));
  return fault;
}

Result<std::vector<std::string>> FileSystemWrapper::ListDirectory(const std::string& path) {
  return Forward<std::vector<std::string>>(*this, FileCall::kListDirectory, path,
                                           [&] { return inner_.ListDirectory(path); });
}

Result<std::string> FileSystemWrapper::CanonicalPath(const std::string& path) {
  return Forward<std::string>(*this, FileCall::kCanonicalPath, path,
                              [&] { return inner_.CanonicalPath(path); });
}

Result<std::uint64_t> FileSystemWrapper::Length(const std::string& path) {
  return Forward<std::uint64_t>(*this, FileCall::kLength, path,
                                [&] { return inner_.Length(path); });
}

Result<platform::Bytes> FileSystemWrapper::ReadAll(const std::string& path) {
  // A whole-file read counts as a single kRead, like one Read() on an open file.
  return Forward<platform::Bytes>(*this, FileCall::kRead, path,
                                  [&] { return inner_.ReadAll(path); });
}

Result<std::unique_ptr<platform::ReadableFile>> FileSystemWrapper::OpenForReading(
    const std::string& path) {
  return ForwardOpen<ReadableFileWrapper, platform::ReadableFile>(
      *this, FileCall::kOpenForReading, path, [&] { return inner_.OpenForReading(path); });
}

Result<std::unique_ptr<platform::DirectoryLock>> FileSystemWrapper::LockDirectory(
    const std::string& path) {
  // The lock is handed out as the inner file system made it, without a wrapper, so only taking it
  // passes the hook.
  return Forward<std::unique_ptr<platform::DirectoryLock>>(
      *this, FileCall::kLockDirectory, path, [&] { return inner_.LockDirectory(path); });
}

Result<std::unique_ptr<platform::WritableFile>> FileSystemWrapper::Create(const std::string& path) {
  return ForwardOpen<WritableFileWrapper, platform::WritableFile>(
      *this, FileCall::kCreate, path, [&] { return inner_.Create(path); });
}

Result<std::unique_ptr<platform::RandomAccessFile>> FileSystemWrapper::OpenForUpdate(
    const std::string& path) {
  return ForwardOpen<RandomAccessFileWrapper, platform::RandomAccessFile>(
      *this, FileCall::kOpenForUpdate, path, [&] { return inner_.OpenForUpdate(path); });
}

Status FileSystemWrapper::Delete(const std::string& path) {
  Status fault = Check(FileCall::kDelete, path);
  if (!fault.ok()) return fault;
  return inner_.Delete(path);
}

Status FileSystemWrapper::Rename(const std::string& from, const std::string& to) {
  // Only the source is reported, so a fault planted on the target path does not strike a rename.
  Status fault = Check(FileCall::kRename, from);
  if (!fault.ok()) return fault;
  return inner_.Rename(from, to);
}

Status FileSystemWrapper::SyncDirectory(const std::string& path) {
  Status fault = Check(FileCall::kSyncDirectory, path);
  if (!fault.ok()) return fault;
  return inner_.SyncDirectory(path);
}

Result<std::string> FileSystemWrapper::CurrentDirectory() {
  return Forward<std::string>(*this, FileCall::kCurrentDirectory, kNoPath,
                              [&] { return inner_.CurrentDirectory(); });
}

Result<std::unique_ptr<platform::Folder>> FileSystemWrapper::OpenFolder(const std::string& path) {
  // Written out instead of using ForwardOpen(), because a FolderWrapper takes no path: it asks the
  // inner folder for it.
  Status fault = Check(FileCall::kOpenFolder, path);
  if (!fault.ok()) return fault;
  Result<std::unique_ptr<platform::Folder>> opened = inner_.OpenFolder(path);
  if (!opened.ok()) return opened;
  return std::unique_ptr<platform::Folder>(
      std::make_unique<FolderWrapper>(*this, std::move(*opened)));
}

Result<std::string> FileSystemWrapper::TempDirectory() {
  return Forward<std::string>(*this, FileCall::kTempDirectory, kNoPath,
                              [&] { return inner_.TempDirectory(); });
}

Result<std::string> FileSystemWrapper::ProcessTempDirectory() {
  return Forward<std::string>(*this, FileCall::kProcessTempDirectory, kNoPath,
                              [&] { return inner_.ProcessTempDirectory(); });
}

}  // namespace test_support
