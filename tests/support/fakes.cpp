/*
 * Stands in for the platform services in tests with objects kept in memory, and compares byte
 * strings with a readable dump on failure. The file system holds the paths, the directories and
 * one recursive mutex; the handles it gives out keep a reference to it and a path, so it must
 * outlive them. Writers look the path up again at each call, while a reader works on a copy taken
 * at the open. The scripted fakes record a call before deciding its result, so refused calls can
 * be checked too. The factories at the end pick the real code page and file system of the
 * platform.
 */
#include "tests/support/fakes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#if defined(_WIN32)
#include "platform/win32/windows_code_page.h"
#include "platform/win32/windows_file_system.h"
#else
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#endif

namespace test_support {

using base::Result;
using base::Status;

// ---- byte helpers

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Joins digits in pairs: the first of a pair waits in `high`, where -1 means none is waiting, and
// the second completes the byte. "0D" gives 0 and 13, so 0 * 16 + 13 = 13.
Bytes Hex(std::string_view hex) {
  Bytes out;
  int high = -1;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      // Skips whatever is not a hex digit, even between the two digits of one byte. A "0x" prefix
      // is therefore not neutral: in "0x48" the 0 pairs with the 4, giving the byte 04, and the 8
      // is left over.
      continue;
    }
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  // A leftover digit fails the test without stopping it; the bytes completed so far are still
  // returned.
  EXPECT_EQ(high, -1) << "odd number of hex digits in \"" << hex << "\"";
  return out;
}

namespace {

// "  0x0070: 41 42 [43] 44" around `at`, marking the byte at `at`.
std::string DumpAround(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Starts one row before the row of `at`, rounded down to 16, and shows three rows at most. For
  // `at` 0x72 (114), 114 - 16 = 98 rounds down to 96, so the rows are 0x60, 0x70 and 0x80, with
  // the marked byte in the middle one. Below 16 the subtraction would wrap around, hence the start
  // at 0.
  const std::size_t from = at >= 16 ? (at - 16) & ~std::size_t{15} : 0;
  const std::size_t to = std::min(bytes.size(), from + 48);
  std::string out;
  char text[32];
  for (std::size_t row = from; row < to; row += 16) {
    std::snprintf(text, sizeof text, "  %06zx:", row);
    out += text;
    // The second bound ends the last row early when the bytes run out, so no index goes past the
    // span.
    for (std::size_t i = row; i < std::min(to, row + 16); ++i) {
      std::snprintf(text, sizeof text, i == at ? " [%02X]" : " %02X", bytes[i]);
      out += text;
    }
    out += "\n";
  }
  // Reached when this side is the shorter one and equal up to its end: no byte can be marked then,
  // so the dump says why.
  if (at >= bytes.size()) out += "  (ends before the offset)\n";
  return out;
}

}  // namespace

::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual) {
  // Only the common length can be compared byte by byte. When one side is a prefix of the other,
  // `at` stops at the shorter length: 3 bytes against 5 with the same start differ at offset 3.
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t at = 0;
  while (at < common && expected[at] == actual[at]) ++at;
  if (at == common && expected.size() == actual.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "bytes differ at offset " << at << " (expected " << expected.size() << " bytes, got "
         << actual.size() << ")\nexpected:\n"
         << DumpAround(expected, at) << "actual:\n"
         << DumpAround(actual, at);
}

// ---- file system

class MemWritableFile : public platform::WritableFile {
 public:
  // The file system's Create() makes the entry before it builds this handle, so the constructor
  // only remembers where to write.
  MemWritableFile(MemFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    const std::lock_guard lock(files_.mutex_);
    if (closed_) return Status::IoError(base::IoStep::kWrite, path_, "file closed");
    // Looks the path up at each write rather than keeping an iterator, since Delete() and Rename()
    // erase the entry. After either of them, an append here fails with "file is gone".
    auto it = files_.files_.find(path_);
    if (it == files_.files_.end())
      return Status::IoError(base::IoStep::kWrite, path_, "file is gone");
    // Appends by writing at the current size. No position is kept, so a WriteAt() that made the
    // file longer moves the place of the next Write() as well.
    return files_.WriteInto(path_, it->second.size(), bytes);
  }

  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    const std::lock_guard lock(files_.mutex_);
    if (closed_) return Status::IoError(base::IoStep::kWrite, path_, "file closed");
    return files_.WriteInto(path_, offset, bytes);
  }

  Status Sync() override {
    const std::lock_guard lock(files_.mutex_);
    if (closed_) return Status::IoError(base::IoStep::kSync, path_, "file closed");
    // The bytes are in the map already, so a sync has nothing to flush. The log entry lets a test
    // check that it came before a rename, for example.
    files_.log_.push_back("sync " + path_);
    return Status::Ok();
  }

  Status Close() override {
    closed_ = true;
    return Status::Ok();
  }

 private:
  MemFileSystem& files_;
  std::string path_;
  bool closed_ = false;
};

// Reads and overwrites a file in place. Unlike the sequential reader it holds no copy, so it sees
// what other handles have written to the same path in the meantime.
class MemRandomAccessFile : public platform::RandomAccessFile {
 public:
  MemRandomAccessFile(MemFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}

  Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    const std::lock_guard lock(files_.mutex_);
    auto it = files_.files_.find(path_);
    if (it == files_.files_.end())
      return Status::IoError(base::IoStep::kRead, path_, "file is gone");
    const Bytes& data = it->second;
    // Gives the whole range or fails, with no partial read. The offset is tested first because the
    // unsigned subtraction would wrap around otherwise. In a file of 10 bytes, 4 bytes at offset 8
    // fail, as only 2 are left; an empty span at offset 10 succeeds.
    if (offset > data.size() || data.size() - offset < bytes.size()) {
      return Status::IoError(base::IoStep::kRead, path_, base::IoProblem::kTooShort);
    }
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
    return Status::Ok();
  }

  Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    const std::lock_guard lock(files_.mutex_);
    return files_.WriteInto(path_, offset, bytes);
  }

  Status Close() override { return Status::Ok(); }

 private:
  MemFileSystem& files_;
  std::string path_;
};

// Reads a copy of the file taken at the open, as a descriptor keeps reading the file it opened.
class MemReadableFile : public platform::ReadableFile {
 public:
  // `length` is passed apart from `bytes` because a test may have set it through ReportLength();
  // the two then differ, and Read() goes by the bytes alone.
  MemReadableFile(MemFileSystem& files, std::string path, Bytes bytes, std::uint64_t length)
      : files_(files), path_(std::move(path)), bytes_(std::move(bytes)), length_(length) {}

  std::uint64_t length() const override { return length_; }

  Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    // Holds the hook found under the lock so that it can run after the lock is released. The
    // pointer stays good while other hooks are added, as a std::map does not move its entries.
    std::function<void()>* hook = nullptr;
    std::size_t read_size = 0;
    {
      const std::lock_guard lock(files_.mutex_);
      if (auto found = files_.read_hooks_.find(path_); found != files_.read_hooks_.end()) {
        hook = &found->second;
      }
      read_size = files_.read_size_;
    }
    // Runs without the mutex: a hook may block until another thread has done something, and
    // holding the lock here would stop that thread at its first file system call.
    if (hook != nullptr) (*hook)();
    // The smallest of the buffer, the bytes left and the read size set by the test. With 10 bytes,
    // a buffer of 8 and a read size of 3, the calls return 3, 3, 3, 1 and then 0, which marks the
    // end.
    const std::size_t n = std::min({bytes.size(), bytes_.size() - at_, read_size});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, bytes.begin());
    at_ += n;
    return n;
  }

 private:
  MemFileSystem& files_;
  std::string path_;
  Bytes bytes_;
  std::uint64_t length_;
  std::size_t at_ = 0;
};

// Holds the entry that LockDirectory() put into `locked_`; destroying the object is what releases
// the lock.
class MemDirectoryLock : public platform::DirectoryLock {
 public:
  MemDirectoryLock(MemFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  ~MemDirectoryLock() override {
    const std::lock_guard lock(files_.mutex_);
    files_.locked_.erase(path_);
  }
  // A copy would release the same entry a second time, possibly after another holder had taken it.
  MemDirectoryLock(const MemDirectoryLock&) = delete;
  MemDirectoryLock& operator=(const MemDirectoryLock&) = delete;

 private:
  MemFileSystem& files_;
  std::string path_;
};

// Creates files in one directory under names that must be new; an existing file is refused and
// keeps its bytes.
class MemFolder : public platform::Folder {
 public:
  MemFolder(MemFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  const std::string& path() const override { return path_; }

  Status WriteNewFile(const std::string& name, std::span<const std::uint8_t> bytes) override {
    const std::lock_guard lock(files_.mutex_);
    const std::string path = files_.JoinPath(path_, name);
    // Logged before the check, so an attempt refused because the name is taken also shows up in
    // the log.
    files_.log_.push_back("create " + path);
    // The check and the insertion happen under one lock, so of two threads creating the same name
    // only one succeeds. Exists() locks again, which the recursive mutex allows.
    if (files_.Exists(path))
      return Status::IoError(base::IoStep::kCreate, path, base::IoProblem::kExists);
    files_.files_[path] = Bytes(bytes.begin(), bytes.end());
    return Status::Ok();
  }

 private:
  MemFileSystem& files_;
  std::string path_;
};

// Directories are stored without a trailing slash, the form that IsDirectory() looks up. These two
// match the default current and temporary directories, "/cwd/" and "/tmp/marvok/", so both exist
// from the start.
MemFileSystem::MemFileSystem() {
  directories_.insert("/cwd");
  directories_.insert("/tmp/marvok");
}

// Replaces the bytes of an existing file and writes nothing to the log, so the test's own
// preparations do not mix with the calls of the code under test.
void MemFileSystem::PutFile(const std::string& path, Bytes bytes) {
  const std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
}

void MemFileSystem::PutFile(const std::string& path, std::string_view text) {
  const std::lock_guard lock(mutex_);
  files_[path] = ToBytes(text);
}

std::optional<Bytes> MemFileSystem::GetFile(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  // Returns a copy made under the lock, which later writes do not change.
  return it->second;
}

bool MemFileSystem::HasFile(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return files_.contains(path);
}

std::map<std::string, Bytes> MemFileSystem::Outputs() const {
  const std::lock_guard lock(mutex_);
  std::map<std::string, Bytes> outputs;
  for (const auto& [path, bytes] : files_) {
    if (!path.starts_with("/docs/")) outputs.emplace(path, bytes);
  }
  return outputs;
}

std::vector<std::string> MemFileSystem::OutputPaths() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  // Outputs() takes the same mutex again. The map it returns by value lives until the loop ends,
  // and its order makes the paths sorted.
  for (const auto& [path, bytes] : Outputs()) paths.push_back(path);
  return paths;
}

// Strips trailing slashes, so "/a" and "/a/" name one entry, while "/" alone is kept. Parents are
// not added: after "/a/b", "/a" still does not exist unless it is added itself.
void MemFileSystem::AddDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  directories_.insert(p);
}

std::vector<std::string> MemFileSystem::FilePaths() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

Status MemFileSystem::WriteInto(const std::string& path, std::uint64_t offset,
                                std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(mutex_);
  // Creates an empty entry when the path has none, so callers that need the file to exist check
  // that first.
  Bytes& data = files_[path];
  const auto at = static_cast<std::size_t>(offset);
  // Grows the file when the write ends past it, never shrinks it, and fills a gap with zeros.
  // Writing 2 bytes at offset 6 of a 4-byte file makes it 8 bytes long, with bytes 4 and 5 zero.
  if (data.size() < at + bytes.size()) data.resize(at + bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
  return Status::Ok();
}

bool MemFileSystem::IsFile(const std::string& path) {
  const std::lock_guard lock(mutex_);
  return files_.contains(path);
}

bool MemFileSystem::IsDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return directories_.contains(p);
}

bool MemFileSystem::Exists(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // IsDirectory() ignores trailing slashes but the file lookup does not: "/a/" finds the directory
  // "/a", never a file "/a".
  return files_.contains(path) || IsDirectory(path);
}

Result<std::vector<std::string>> MemFileSystem::ListDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!IsDirectory(path))
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kList, path,
                      base::IoProblem::kSystem, "No such file or directory");
  // The slash at the end keeps "/docs2/x" from matching a listing of "/docs".
  std::string parent = path;
  if (parent.empty() || parent.back() != '/') parent += '/';
  // A set, so the names come out sorted and a name held both as a file and as a directory appears
  // once.
  std::set<std::string> names;
  const auto add = [&](const std::string& entry) {
    // Keeps direct children only. With the parent "/docs/", "/docs/a" gives "a"; "/docs/sub/b" is
    // dropped for the slash after the prefix, and "sub" is listed only if it was added as a
    // directory.
    if (entry.size() > parent.size() && entry.starts_with(parent) &&
        entry.find('/', parent.size()) == std::string::npos) {
      names.insert(entry.substr(parent.size()));
    }
  };
  for (const auto& [file, bytes] : files_) add(file);
  for (const std::string& directory : directories_) add(directory);
  return std::vector<std::string>(names.begin(), names.end());
}

Result<std::string> MemFileSystem::CanonicalPath(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!Exists(path))
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kResolve, path,
                      base::IoProblem::kSystem, "No such file or directory");
  return path;
}

Result<std::uint64_t> MemFileSystem::Length(const std::string& path) {
  const std::lock_guard lock(mutex_);
  auto it = files_.find(path);
  if (it == files_.end())
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kLength, path,
                      base::IoProblem::kSystem, "No such file or directory");
  // Consulted only after the file was found, so a reported length does not make a missing file
  // exist.
  if (auto reported = reported_lengths_.find(path); reported != reported_lengths_.end()) {
    return reported->second;
  }
  return static_cast<std::uint64_t>(it->second.size());
}

Result<Bytes> MemFileSystem::ReadAll(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // Logged before the lookup, so reads of missing files are recorded as well. The result is the
  // stored bytes in full: reported lengths, read hooks and the read size play no part here.
  log_.push_back("read " + path);
  auto it = files_.find(path);
  if (it == files_.end())
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kRead, path,
                      base::IoProblem::kSystem, "No such file or directory");
  return it->second;
}

Result<std::unique_ptr<platform::ReadableFile>> MemFileSystem::OpenForReading(
    const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("open for reading " + path);
  auto it = files_.find(path);
  if (it == files_.end())
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, path,
                      base::IoProblem::kSystem, "No such file or directory");
  std::uint64_t length = it->second.size();
  // The handle must give the same length as Length() does, so a reported one replaces the size
  // here too.
  if (auto reported = reported_lengths_.find(path); reported != reported_lengths_.end()) {
    length = reported->second;
  }
  // The bytes are copied into the handle under the lock; a later write, rename or delete does not
  // change what it reads.
  return std::unique_ptr<platform::ReadableFile>(
      new MemReadableFile(*this, path, it->second, length));
}

Result<std::unique_ptr<platform::DirectoryLock>> MemFileSystem::LockDirectory(
    const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!IsDirectory(path)) return Status::IoError(base::IoStep::kLock, path, "No such directory");
  // The insertion is both the test and the taking of the lock: it reports false when the path is
  // in the set already, which means that another holder has it.
  if (!locked_.insert(path).second) {
    return Status::Io(base::StatusCode::kFailed, base::IoStep::kLock, path,
                      base::IoProblem::kLockHeld, {});
  }
  return std::unique_ptr<platform::DirectoryLock>(new MemDirectoryLock(*this, path));
}

// Only keeps the set of marked paths for tests to inspect. Delete() and Rename() leave a mark in
// place, so the caller has to clear it with `remove` false.
void MemFileSystem::RemoveOnSignal(const std::string& path, bool remove) {
  const std::lock_guard lock(mutex_);
  if (remove) {
    signal_removals_.insert(path);
  } else {
    signal_removals_.erase(path);
  }
}

Result<std::unique_ptr<platform::WritableFile>> MemFileSystem::Create(const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("create " + path);
  // Empties a file that exists already. The parent directory is not checked, so a file can be
  // created where no directory was added.
  files_[path] = Bytes{};
  return std::unique_ptr<platform::WritableFile>(new MemWritableFile(*this, path));
}

Result<std::unique_ptr<platform::RandomAccessFile>> MemFileSystem::OpenForUpdate(
    const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("open " + path);
  // Unlike Create(), needs the file to exist and keeps its bytes.
  if (!files_.contains(path))
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, path,
                      base::IoProblem::kSystem, "No such file or directory");
  return std::unique_ptr<platform::RandomAccessFile>(new MemRandomAccessFile(*this, path));
}

Status MemFileSystem::Delete(const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("delete " + path);
  // Deleting a path that holds no file succeeds too; the log is how a test sees that the call was
  // made.
  files_.erase(path);
  return Status::Ok();
}

Status MemFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::lock_guard lock(mutex_);
  log_.push_back("rename " + from + " -> " + to);
  auto it = files_.find(from);
  if (it == files_.end()) {
    return Status::IoError(base::IoStep::kRename, to, "No such file or directory");
  }
  // Takes the bytes out and erases the old entry before storing the new one, so renaming a path to
  // itself keeps the content. A file already at `to` is replaced. Hooks and reported lengths
  // belong to the path and do not move along.
  Bytes bytes = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(bytes);
  return Status::Ok();
}

Status MemFileSystem::SyncDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("sync folder " + path);
  if (!IsDirectory(path))
    return Status::IoError(base::IoStep::kFlushFolder, path, "No such directory");
  return Status::Ok();
}

bool MemFileSystem::SameFile(const std::string& a, const std::string& b) {
  const std::lock_guard lock(mutex_);
  // Two paths marked as the same file still compare as different while either of them is missing.
  if (!Exists(a) || !Exists(b)) return false;
  // MarkSameFile() stores the pair in one order only, so both orders are looked up.
  return a == b || same_files_.contains({a, b}) || same_files_.contains({b, a});
}

Result<std::string> MemFileSystem::CurrentDirectory() { return current_directory_; }

Result<std::unique_ptr<platform::Folder>> MemFileSystem::OpenFolder(const std::string& path) {
  const std::lock_guard lock(mutex_);
  log_.push_back("open folder " + path);
  if (files_.contains(path))
    return Status::IoError(base::IoStep::kCreateFolder, path, "File exists");
  // Stores the path without its trailing slash, while the folder object keeps it as given;
  // JoinPath() copes with both forms.
  AddDirectory(path);
  return std::unique_ptr<platform::Folder>(new MemFolder(*this, path));
}

// Adds a slash only where one is needed: "/d" and "/d/" both give "/d/f" for the name "f", and an
// empty directory gives "f" alone.
std::string MemFileSystem::JoinPath(const std::string& dir, const std::string& name) const {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

Result<std::string> MemFileSystem::TempDirectory() {
  if (fail_temp_directory_) {
    return Status::IoError(base::IoStep::kUseTempFolder, temp_directory_,
                           base::IoProblem::kOtherOwner);
  }
  return temp_directory_;
}

Result<std::string> MemFileSystem::ProcessTempDirectory() {
  Result<std::string> temp = TempDirectory();
  if (!temp.ok()) return temp.status();
  // Appended directly, so the temporary directory must end with a slash: "/tmp/marvok/" gives
  // "/tmp/marvok/4242/". A path set through set_temp_directory() has to keep to this.
  const std::string own = *temp + "4242/";
  // Registers the directory so that it exists for the caller, as the files created in it do not
  // add it.
  AddDirectory(own);
  return own;
}

// ---- compressor

Result<std::int32_t> FakeCompressor::Compress(std::span<const std::uint8_t> input, Bytes& output) {
  // Built up front because two paths return it; the text carries the size of the input, so a test
  // can tell which piece failed.
  const Status failed = Status::ToolFailed("압축기가 " + std::to_string(input.size()) +
                                           "바이트 조각에서 실패했습니다");
  std::optional<Reply> scripted;
  {
    const std::lock_guard lock(mutex_);
    // Recording the call and taking its reply share one lock, so with several threads no reply is
    // handed out twice. The reply is used up even when the call then fails for the bytes in its
    // input.
    calls_.push_back({Bytes(input.begin(), input.end())});
    if (!replies_.empty()) {
      scripted = std::move(replies_.front());
      replies_.pop_front();
    }
  }
  // The check for empty matters: std::search finds an empty pattern at the very start, so without
  // it each call with a non-empty input would fail.
  if (!failing_.empty() &&
      std::search(input.begin(), input.end(), failing_.begin(), failing_.end()) != input.end()) {
    return failed;
  }
  // From here on the output starts empty, so a scripted reply that sets no output leaves none of
  // the caller's earlier bytes behind.
  output.clear();
  if (!scripted) {
    // The default reply can be undone by eye: an input of 3 bytes gives 5, the two of "Z:" and
    // then the input itself.
    output = ToBytes("Z:");
    output.insert(output.end(), input.begin(), input.end());
    return static_cast<std::int32_t>(output.size());
  }
  if (!scripted->length) return failed;
  if (scripted->output) output = std::move(*scripted->output);
  // The scripted length is returned as it is, even when it disagrees with the output's size, so a
  // test can play a compressor that reports a wrong length.
  return *scripted->length;
}

// ---- messages

std::string RecordingMessages::InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& proposed) {
  prompts_.push_back({prompt, title, proposed});
  // The prompt is recorded before this, so it counts whether or not an answer was scripted.
  if (answers_.empty()) return proposed;
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// ---- launcher

Status FakeLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const platform::EnvironmentVariables& environment) {
  // Recorded before the outcome is decided, so `starts()` includes the starts that fail.
  starts_.push_back({program, arguments, environment});
  if (missing_.contains(program)) {
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kStart, program,
                      base::IoProblem::kSystem, "No such file or directory");
  }
  // The check for empty comes first because back() needs at least one argument. A program marked
  // as missing has returned kNotFound by now, so that marking wins over this failure.
  if (fail_all_ || (!arguments.empty() && failing_.contains(arguments.back()))) {
    return Status::Io(base::StatusCode::kToolFailed, base::IoStep::kStart, program,
                      base::IoProblem::kSystem, "No such file or directory");
  }
  return Status::Ok();
}

Status FakeLauncher::StartWatched(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const platform::EnvironmentVariables& environment,
                                  const platform::ProgramEnded& ended) {
  // Goes through Start(), so watched starts are recorded and fail by the same rules as plain ones.
  Status started = Start(program, arguments, environment);
  // A start that failed is reported by its status alone; `ended` is not called for it.
  if (!started.ok() || !ended) return started;
  const auto end = arguments.empty() ? ends_.end() : ends_.find(arguments.back());
  // Runs on the caller's thread before StartWatched() returns, so the caller must have whatever
  // its callback uses ready before the call.
  ended(end != ends_.end() ? end->second : platform::ProgramEnd{});
  return started;
}

// ---- registry

namespace {
std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of non-ASCII text can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

void FakeRegistry::Set(platform::RegistryRoot root, const std::string& key, const std::string& name,
                       platform::RegistryValue value) {
  // Both names are lowered here and again in Read(), which is what makes the lookup ignore case.
  // The value's own text keeps its case.
  values_[{root, Lower(key), Lower(name)}] = std::move(value);
}

void FakeRegistry::SetText(platform::RegistryRoot root, const std::string& key,
                           const std::string& name, const std::string& text) {
  platform::RegistryValue value;
  value.type = platform::RegistryValue::Type::kText;
  value.text = text;
  Set(root, key, name, std::move(value));
}

std::optional<platform::RegistryValue> FakeRegistry::Read(platform::RegistryRoot root,
                                                          const std::string& key,
                                                          const std::string& name) {
  auto it = values_.find({root, Lower(key), Lower(name)});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// ---- settings

std::optional<std::string> MemSettingsStore::Get(const std::string& section,
                                                 const std::string& key) const {
  // Tells a missing key from one stored with an empty value, which Read() cannot do when its
  // default is empty as well.
  auto it = values_.find({section, key});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string MemSettingsStore::Read(const std::string& section, const std::string& key,
                                   const std::string& default_value) {
  auto it = values_.find({section, key});
  return it == values_.end() ? default_value : it->second;
}

Status MemSettingsStore::Write(const std::string& section, const std::string& key,
                               const std::string& value) {
  // Recorded even when the write is then refused. A refused write leaves the stored value as it
  // was, so a later Read() still gives the old one. Values placed with Put() are not recorded.
  writes_.push_back({section, key, value});
  if (fail_writes_) return Status::IoError(base::IoStep::kWriteSetting, key, "read-only store");
  values_[{section, key}] = value;
  return Status::Ok();
}

// ---- services

// The tests' texts are Korean: on Windows code page 949 by number, so that they do not depend on
// the ANSI code page of the machine that runs them.
std::unique_ptr<platform::CodePage> MakeAnsiCodePage() {
#if defined(_WIN32)
  return std::make_unique<platform::win32::WindowsCodePage>(949);
#else
  // No name is passed, which leaves the choice of the code page to the class; MakeCp949CodePage()
  // names it instead.
  return std::make_unique<platform::posix::IconvCodePage>();
#endif
}

std::unique_ptr<platform::CodePage> MakeCp949CodePage() {
#if defined(_WIN32)
  return std::make_unique<platform::win32::WindowsCodePage>(949);
#else
  return std::make_unique<platform::posix::IconvCodePage>("CP949");
#endif
}

std::unique_ptr<platform::FileSystem> MakeSystemFileSystem() {
#if defined(_WIN32)
  return std::make_unique<platform::win32::WindowsFileSystem>();
#else
  return std::make_unique<platform::posix::PosixFileSystem>();
#endif
}

// Members are initialized in the order the class declares them, whatever the order here.
// `services_` has to stay declared last, as its initializer dereferences `own_code_page_` and
// `install_command_` and names the other fakes.
FakeServices::FakeServices()
    : own_code_page_(MakeAnsiCodePage()),
      install_command_(std::make_unique<FakeInstallCommand>()),
      services_{faulty_files, *own_code_page_, compressor, messages, status,
                clock,        launcher,        registry,   settings, *install_command_} {}

// The code page remains the caller's: `own_code_page_` stays null here and is not used.
FakeServices::FakeServices(platform::CodePage& code_page)
    : install_command_(std::make_unique<FakeInstallCommand>()),
      services_{faulty_files, code_page, compressor, messages, status,
                clock,        launcher,  registry,   settings, *install_command_} {}

// ---- install command

platform::InstallCommand FakeInstallCommand::OnSearchPath(const std::string& table) {
  // The table is passed on unchanged as the single argument.
  return {std::string(platform::kInstallCommand), {table}, {}};
}

base::Result<platform::InstallCommand> FakeInstallCommand::OfPcManager(const std::string&,
                                                                       const std::string&) {
  // Both arguments are ignored, so a test sees the same answer whichever directory it asks about.
  return base::Status::NotFound("no PC manager");
}

}  // namespace test_support
