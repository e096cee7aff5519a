#pragma once

// Fakes of the platform services for the core tests, and byte helpers for byte-exact checks.
// Every fake records what it was asked and can be told to fail (the file system through the
// FaultyFileSystem of tests/support/fault_injection.h); none touches the real system.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "tests/support/fault_injection.h"

namespace test_support {

using platform::Bytes;

// ---- byte helpers

// The bytes of a text, unchanged.
Bytes ToBytes(std::string_view text);
// "48 69 0D 00" (blanks, commas and semicolons between bytes are ignored).
Bytes Hex(std::string_view hex);
// Succeeds when both are equal; otherwise names the lengths, the first differing offset and shows
// the bytes around it. Use as EXPECT_TRUE(test_support::BytesEqual(expected, actual)).
::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> expected,
                                      std::span<const std::uint8_t> actual);

// ---- file system

// An in-memory file system: a map from path to bytes, and a set of directories. Files written
// through Create() are visible at once. A directory lists the files and directories directly in
// it; only directories added with AddDirectory() exist. Faults are planted in a FaultyFileSystem
// over it (tests/support/fault_injection.h). Its calls may come from several threads, as a build
// reads documents ahead on threads of its own; the helpers that return references are for the
// test's thread while no build runs.
class MemFileSystem : public platform::FileSystem {
 public:
  MemFileSystem();

  // Test helpers.
  void PutFile(const std::string& path, Bytes bytes);
  void PutFile(const std::string& path, std::string_view text);
  // The file's bytes; an empty optional when there is none.
  std::optional<Bytes> GetFile(const std::string& path) const;
  bool HasFile(const std::string& path) const;
  void AddDirectory(const std::string& path);
  // Every file path, sorted.
  std::vector<std::string> FilePaths() const;
  // The files not under /docs/, where tests keep the documents: what a build wrote or left.
  std::map<std::string, Bytes> Outputs() const;
  std::vector<std::string> OutputPaths() const;
  const std::map<std::string, Bytes>& files() const { return files_; }

  void set_current_directory(std::string path) { current_directory_ = std::move(path); }
  void set_temp_directory(std::string path) { temp_directory_ = std::move(path); }
  void fail_temp_directory(bool fail) { fail_temp_directory_ = fail; }

  // Makes Length() of the file at `path` report `length` instead of its size, so that a test can
  // stand for a huge file without holding it.
  void ReportLength(const std::string& path, std::uint64_t length) {
    reported_lengths_[path] = length;
  }

  // Runs `hook` at each read of the file at `path` through OpenForReading(), before the read:
  // a test stands for a document that blocks, grows or is interrupted there.
  void OnRead(const std::string& path, std::function<void()> hook) {
    read_hooks_[path] = std::move(hook);
  }
  // Reads through OpenForReading() give at most this many bytes at a time.
  void set_read_size(std::size_t bytes) { read_size_ = bytes; }
  // The directories whose lock is held (by this or another build).
  const std::set<std::string>& locked_directories() const { return locked_; }
  // The paths marked for removal on a signal.
  const std::set<std::string>& signal_removals() const { return signal_removals_; }

  // Makes SameFile() of `a` and `b` true, as two names of one file (a hard link) are.
  void MarkSameFile(const std::string& a, const std::string& b) { same_files_.insert({a, b}); }

  // "create /x", "sync /x", "delete /x", "rename /a -> /b", "sync folder /d/", in call order.
  const std::vector<std::string>& log() const { return log_; }

  bool IsFile(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  base::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  // There are no links: the path itself, when something is there.
  base::Result<std::string> CanonicalPath(const std::string& path) override;
  base::Result<std::uint64_t> Length(const std::string& path) override;
  base::Result<Bytes> ReadAll(const std::string& path) override;
  base::Result<std::unique_ptr<platform::ReadableFile>> OpenForReading(
      const std::string& path) override;
  base::Result<std::unique_ptr<platform::DirectoryLock>> LockDirectory(
      const std::string& path) override;
  void RemoveOnSignal(const std::string& path, bool remove) override;
  base::Result<std::unique_ptr<platform::WritableFile>> Create(const std::string& path) override;
  base::Result<std::unique_ptr<platform::RandomAccessFile>> OpenForUpdate(
      const std::string& path) override;
  base::Status Delete(const std::string& path) override;
  base::Status Rename(const std::string& from, const std::string& to) override;
  base::Status SyncDirectory(const std::string& path) override;
  // The same existing path, or two that MarkSameFile() named.
  bool SameFile(const std::string& a, const std::string& b) override;
  base::Result<std::string> CurrentDirectory() override;
  // Adds the directory when missing. Its WriteNewFile() logs "create <path>".
  base::Result<std::unique_ptr<platform::Folder>> OpenFolder(const std::string& path) override;
  // Joined with "/", on every system, like the fake's own paths.
  std::string JoinPath(const std::string& dir, const std::string& name) const override;
  base::Result<std::string> TempDirectory() override;
  // TempDirectory() + "4242/".
  base::Result<std::string> ProcessTempDirectory() override;

 private:
  friend class MemWritableFile;
  friend class MemReadableFile;
  friend class MemDirectoryLock;
  friend class MemRandomAccessFile;
  friend class MemFolder;
  // Writes at `offset` of the file.
  base::Status WriteInto(const std::string& path, std::uint64_t offset,
                         std::span<const std::uint8_t> bytes);

  // Guards what the file system holds; recursive, as some calls make others.
  mutable std::recursive_mutex mutex_;

  std::map<std::string, Bytes> files_;
  std::set<std::string> directories_;
  std::map<std::string, std::uint64_t> reported_lengths_;
  std::string current_directory_ = "/cwd/";
  std::string temp_directory_ = "/tmp/marvok/";
  bool fail_temp_directory_ = false;
  std::vector<std::string> log_;
  std::map<std::string, std::function<void()>> read_hooks_;
  std::size_t read_size_ = std::size_t{1} << 20;
  std::set<std::string> locked_;
  std::set<std::string> signal_removals_;
  std::set<std::pair<std::string, std::string>> same_files_;
};

// ---- compressor

// Scripted compressor. Each call takes the next scripted reply; without one its output is "Z:" and
// the input's bytes, and it returns that length. Records every call. Safe from several threads;
// with more than one, the calls take the replies in no fixed order.
class FakeCompressor : public platform::Compressor {
 public:
  struct Call {
    Bytes input;
  };
  struct Reply {
    std::optional<std::int32_t> length;  // the reported length; none: the call fails
    std::optional<Bytes> output;         // the output when set; else none
  };

  // The next call reports `length` (whatever the output holds) with `output` as its output.
  void Script(std::int32_t length, std::optional<Bytes> output = std::nullopt) {
    const std::lock_guard lock(mutex_);
    replies_.push_back({length, std::move(output)});
  }
  // The next call fails with kToolFailed.
  void ScriptFailure() {
    const std::lock_guard lock(mutex_);
    replies_.push_back({std::nullopt, std::nullopt});
  }
  // Every call whose input holds these bytes fails, whatever the script says.
  void FailInputsHolding(Bytes bytes) { failing_ = std::move(bytes); }
  // REQUIRES: no call in progress.
  const std::vector<Call>& calls() const { return calls_; }

  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input, Bytes& output) override;

 private:
  std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<Call> calls_;
  Bytes failing_;
};

// ---- messages and status line

class RecordingMessages : public platform::Messages {
 public:
  struct Box {
    std::string text;
    std::string title;
    platform::MessageIcon icon = platform::MessageIcon::kNone;
    bool operator==(const Box&) const = default;
  };
  struct Prompt {
    std::string prompt;
    std::string title;
    std::string proposed;
  };

  // InputBox answers in order; when none is left it answers the proposed text (like OK).
  void ScriptAnswer(std::string answer) { answers_.push_back(std::move(answer)); }
  const std::vector<Box>& boxes() const { return boxes_; }
  const std::vector<Prompt>& prompts() const { return prompts_; }

  void Show(const std::string& text, const std::string& title,
            platform::MessageIcon icon) override {
    boxes_.push_back({text, title, icon});
  }
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;

 private:
  std::vector<Box> boxes_;
  std::vector<Prompt> prompts_;
  std::deque<std::string> answers_;
};

// Failed checks show a box as its text, title and icon.
inline void PrintTo(const RecordingMessages::Box& box, std::ostream* out) {
  *out << "{\"" << box.text << "\", \"" << box.title << "\", " << static_cast<int>(box.icon) << "}";
}

class RecordingStatus : public platform::StatusLine {
 public:
  const std::vector<std::string>& texts() const { return texts_; }
  void ShowStatus(const std::string& text) override { texts_.push_back(text); }

 private:
  std::vector<std::string> texts_;
};

// ---- clock, launcher, registry, settings

// A fixed local time (default 2000-07-15 14:30:05); sleeps are recorded and return at once.
class FakeClock : public platform::Clock {
 public:
  void set_now(const platform::LocalTime& now) { now_ = now; }
  const std::vector<std::chrono::milliseconds>& sleeps() const { return sleeps_; }

  platform::LocalTime Now() override { return now_; }
  void Sleep(std::chrono::milliseconds duration) override { sleeps_.push_back(duration); }

 private:
  platform::LocalTime now_{2000, 7, 15, 14, 30, 5};
  std::vector<std::chrono::milliseconds> sleeps_;
};

class FakeLauncher : public platform::ProgramLauncher {
 public:
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
    platform::EnvironmentVariables environment;
    bool operator==(const Started&) const = default;
  };

  // Starts of `program` fail with kNotFound, as when it is nowhere on the search path.
  void MissingProgram(const std::string& program) { missing_.insert(program); }
  // Starts whose last argument is this one fail (they are still recorded).
  void FailStartOf(const std::string& argument) { failing_.insert(argument); }
  void FailAllStarts(bool fail) { fail_all_ = fail; }
  // A watched start whose last argument is `argument` is told at once that its program ended
  // so; the others, that they exited with 0.
  void EndOf(const std::string& argument, platform::ProgramEnd end) { ends_[argument] = end; }
  const std::vector<Started>& starts() const { return starts_; }

  base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                     const platform::EnvironmentVariables& environment) override;
  base::Status StartWatched(const std::string& program, const std::vector<std::string>& arguments,
                            const platform::EnvironmentVariables& environment,
                            const platform::ProgramEnded& ended) override;

 private:
  std::vector<Started> starts_;
  std::map<std::string, platform::ProgramEnd> ends_;
  std::set<std::string> failing_;
  std::set<std::string> missing_;
  bool fail_all_ = false;
};

// Keys and value names compare case-insensitively, as in the real registry.
class FakeRegistry : public platform::Registry {
 public:
  void Set(platform::RegistryRoot root, const std::string& key, const std::string& name,
           platform::RegistryValue value);
  void SetText(platform::RegistryRoot root, const std::string& key, const std::string& name,
               const std::string& text);

  std::optional<platform::RegistryValue> Read(platform::RegistryRoot root, const std::string& key,
                                              const std::string& name) override;

 private:
  std::map<std::tuple<platform::RegistryRoot, std::string, std::string>, platform::RegistryValue>
      values_;
};

class MemSettingsStore : public platform::SettingsStore {
 public:
  struct Written {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const Written&) const = default;
  };

  void Put(const std::string& section, const std::string& key, const std::string& value) {
    values_[{section, key}] = value;
  }
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  const std::vector<Written>& writes() const { return writes_; }
  void FailWrites(bool fail) { fail_writes_ = fail; }

  std::string Read(const std::string& section, const std::string& key,
                   const std::string& default_value) override;
  base::Status Write(const std::string& section, const std::string& key,
                     const std::string& value) override;

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
  std::vector<Written> writes_;
  bool fail_writes_ = false;
};

// ---- code page

// Identity: the ANSI form of a text is its UTF-8 bytes. For tests that need no CP949.
class Utf8CodePage : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override { return std::string(ansi); }
};

// ---- all services

class FakeInstallCommand;  // below

// Owns one fake of each service and hands them out as platform::Services. Their file system is
// `faulty_files` over `files`, so that the faults planted there strike the code under test. The
// code page is the one passed in, or the real CP949 conversion.
class FakeServices {
 public:
  FakeServices();
  explicit FakeServices(platform::CodePage& code_page);
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  platform::Services& services() { return services_; }
  FakeInstallCommand& install_command() { return *install_command_; }

  MemFileSystem files;
  FaultyFileSystem faulty_files{files};
  FakeCompressor compressor;
  RecordingMessages messages;
  RecordingStatus status;
  FakeClock clock;
  FakeLauncher launcher;
  FakeRegistry registry;
  MemSettingsStore settings;

 private:
  std::unique_ptr<platform::CodePage> own_code_page_;
  std::unique_ptr<FakeInstallCommand> install_command_;
  platform::Services services_;
};

// The real code page conversion: on Linux iconv's, CP949 unless MARVOK_CODEPAGE says otherwise; on
// Windows the system's conversion of code page 949, whatever the system's own ANSI code page is.
std::unique_ptr<platform::CodePage> MakeAnsiCodePage();
// The real conversion of CP949 alone, on every system.
std::unique_ptr<platform::CodePage> MakeCp949CodePage();

// The real file system of the system the tests run on, for tests that work in a ScratchDir.
std::unique_ptr<platform::FileSystem> MakeSystemFileSystem();

// ---- install command

// A system without a PC manager: cvxinst on the search path, the table its one argument.
class FakeInstallCommand final : public platform::InstallCommandLocator {
 public:
  platform::InstallCommand OnSearchPath(const std::string& table) override;
  base::Result<platform::InstallCommand> OfPcManager(const std::string& table,
                                                     const std::string& pc_manager_dir) override;
};

}  // namespace test_support
