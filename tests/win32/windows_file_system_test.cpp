/*
 * Drives the Windows file system object against real files, folders, links, locks, pipes and
 * temporary directories, checking both what lands on the disk and the exact status and Korean
 * message of failures. Paths are UTF-8 strings in the tests and turn wide just before a system
 * call, so a name can be checked from both sides. The fixture gives each test a folder of its own.
 * The Ctrl+C test starts this same program again with an environment variable set. A static
 * initializer sees that variable and plays the interrupted build before main runs, and the parent
 * then judges the exit code and the files left.
 */
#include "platform/win32/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/console_interrupts.h"
#include "platform/win32/wide_text.h"
#include "tests/support/matchers.h"

namespace platform::win32 {
namespace {

using test_support::IsOk;
using test_support::StatusIs;
using ::testing::HasSubstr;

// The span borrows the characters of `text`. In `Write(AsBytes("head"))` the temporary string
// lives until the call returns, but a span kept in a variable would outlast it.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Converts explicitly because a path built from a narrow string would read the UTF-8 bytes in the
// system's code page and name another file.
std::filesystem::path Wide(const std::string& utf8) { return ToWide(utf8); }

// Binary mode keeps "\n" from becoming "\r\n", so byte comparisons and lengths hold. A failed
// ASSERT_TRUE leaves just this helper; the calling test runs on with a failure recorded.
void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(Wide(path), std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// The stream is not checked after opening, so a missing file reads as empty text and shows up as a
// mismatch in the caller's comparison.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(Wide(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's path ends in a backslash, so callers append a name to it directly.
std::string TempPath() {
  wchar_t buffer[MAX_PATH + 1];
  // The returned length leaves out the terminating NUL, which is why the view is built from buffer
  // and length.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  return FromWide(std::wstring_view(buffer, length));
}

// A fresh folder under the temporary directory for one test, removed with everything in it
// afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // Shared by all folders of this process and raised on every attempt, so no number is tried
    // twice. The process id keeps programs running side by side apart.
    static int made = 0;
    const std::string base =
        TempPath() + "marvok-test-" + std::to_string(::GetCurrentProcessId()) + "-";
    // A folder left by an earlier process with the same id makes creation fail with
    // ERROR_ALREADY_EXISTS, and the next number is tried. Taking over the old folder instead would
    // let stale files into listings.
    while (true) {
      path_ = base + std::to_string(made++);
      if (::CreateDirectoryW(ToWide(path_).c_str(), nullptr)) break;
      // Other errors would repeat for each number, so the loop stops. ADD_FAILURE is used because
      // the fatal assertions return from the function, which a constructor does not allow.
      if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot create " << path_;
        break;
      }
    }
  }
  // The overload with an error code keeps a file that is still held open from throwing out of a
  // destructor.
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Wide(path_), ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // `/` binds tighter than `+`, so `dir_ / "Sub\\..\\" + kMemo` joins the folder and "Sub\..\"
  // first and then appends the name as plain text.
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Sets an environment variable for a scope, as GetTempPathW reads it.
class ScopedVariable {
 public:
  // Variables of the same name can nest: destructors run in reverse order, so each one puts back
  // the value it found.
  ScopedVariable(const wchar_t* name, const std::string& value) : name_(name) {
    wchar_t old[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, old, 32768);
    // Zero comes back for an unset and for an empty variable alike, so the destructor deletes
    // either. A result of 32768 or more would be a needed size, with nothing usable in the buffer.
    if (length > 0 && length < 32768) old_ = std::wstring(old, length);
    ::SetEnvironmentVariableW(name, ToWide(value).c_str());
  }
  // A null value deletes the variable, which restores the state of one that was not set before.
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass literals and
  // kChildVariable.
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

// The child process of the Ctrl+C test: started with kChildVariable naming a folder, on a console
// of its own, it leaves files there as an interrupted build does and interrupts itself, so it
// never reaches the tests. Its exit code says how far it came when the handler did not end it.
constexpr const wchar_t* kChildVariable = L"MARVOK_INTERRUPT_CHILD";
// The parent treats this as a broken test and fails, unlike kChildCannotInterrupt, for which it
// skips.
constexpr UINT kChildSetupFailed = 4;
constexpr UINT kChildCannotInterrupt = 3;
// Reached when the event was sent but the process was still alive after the sleep; the parent sees
// 2 where it expects 130.
constexpr UINT kChildNotEnded = 2;

// Prepares three files: one still open and marked, one closed and marked in the process's
// temporary directory, and one marked and then unmarked. After the interruption the first two and
// that directory should be gone and the third should remain. Each way out of this function ends
// the process.
void RunInterruptedChild(const std::string& folder) {
  // Must come before the event is sent: the system's default handling would end the process
  // without removing anything.
  InstallConsoleInterruptHandler();
  WindowsFileSystem fs;
  const base::Result<std::string> own = fs.ProcessTempDirectory();  // TMP names `folder`
  if (!own.ok()) ::ExitProcess(kChildSetupFailed);
  // Still being written when the interruption comes.
  const std::string open = folder + "\\open.tmp";
  // `writing` stays in scope until the process ends, so the handle is still open when the handler
  // removes the file.
  auto writing = fs.Create(open);
  if (!writing.ok() || !(*writing)->Write(AsBytes("part")).ok()) ::ExitProcess(kChildSetupFailed);
  fs.RemoveOnSignal(open, true);
  // ProcessTempDirectory() returns a path ending in a backslash, so "closed.tmp" is appended
  // directly. It is the one file made there, so removing it leaves the directory empty and
  // removable.
  for (const std::string& path : {*own + "closed.tmp", folder + "\\kept.tmp"}) {
    auto file = fs.Create(path);
    if (!file.ok() || !(*file)->Close().ok()) ::ExitProcess(kChildSetupFailed);
    fs.RemoveOnSignal(path, true);
  }
  // Marking and then unmarking checks that a finished file can be taken off the list again.
  fs.RemoveOnSignal(folder + "\\kept.tmp", false);
  // Group 0 addresses all processes on this console. That is why the parent starts the child on a
  // new console; on a shared one the event would hit the test run as well.
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) ::ExitProcess(kChildCannotInterrupt);
  ::Sleep(60 * 1000);  // the handler ends the process long before
  ::ExitProcess(kChildNotEnded);
}

// Nobody reads the value; the initializer does the work. It runs before main, so a child never
// starts the test framework's run. It also runs before the std::string constants further down are
// built, so the child's code must not use them.
[[maybe_unused]] const bool kIsChild = [] {
  wchar_t folder[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(kChildVariable, folder, MAX_PATH);
  // Zero means an ordinary test run. A length of MAX_PATH or more means the value did not fit and
  // the buffer cannot be used.
  if (length == 0 || length >= MAX_PATH) return false;
  RunInterruptedChild(FromWide(std::wstring_view(folder, length)));
  return true;
}();

// Members are destroyed in reverse order, so fs_ goes before dir_ deletes the folder, and a
// temporary directory that fs_ made inside it can still be removed by fs_ first.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  ScratchFolder dir_;
  WindowsFileSystem fs_;
};

// The bytes are escaped so that the names do not depend on how the compiler reads the source. Each
// Hangul syllable takes three UTF-8 bytes.
const std::string kMemo = "\xEB\xA9\x94\xEB\xAA\xA8.txt";  // 메모.txt
const std::string kList = "\xEB\xAA\xA9\xEB\xA1\x9D.txt";  // 목록.txt
const std::string kFirst = "\xEC\xB2\xAB\xEC\xA7\xB8";     // 첫째

// Takes one Hangul name through creating, reading, listing, canonicalizing, renaming and deleting.
// A conversion that slipped into the code page would break at least one side of a comparison.
TEST_F(WindowsFileSystemTest, HangulNamesRoundTrip) {
  const std::string memo = dir_ / kMemo;
  const std::string list = dir_ / kList;
  auto file = fs_.Create(memo);
  ASSERT_THAT(file, IsOk());
  ASSERT_THAT((*file)->Write(AsBytes(kFirst)), IsOk());
  ASSERT_THAT((*file)->Close(), IsOk());
  // The name is the Hangul one for the system too, not its UTF-8 bytes read in the code page.
  EXPECT_TRUE(std::filesystem::is_regular_file(Wide(dir_.path()) / L"\uBA54\uBAA8.txt"));
  auto read = fs_.ReadAll(memo);
  ASSERT_THAT(read, IsOk());
  EXPECT_EQ(std::string(read->begin(), read->end()), kFirst);
  EXPECT_TRUE(fs_.IsFile(memo));
  // The length counts bytes, not characters: two syllables of three bytes make 6.
  EXPECT_EQ(*fs_.Length(memo), std::string(kFirst).size());

  // The list file exists beforehand with other content, so the rename further down has to replace
  // it.
  WriteTextFile(list, "old list");
  WriteTextFile(dir_ / "a.txt", "");
  WriteTextFile(dir_ / "B.txt", "");
  ASSERT_TRUE(::CreateDirectoryW(Wide(dir_ / "Sub").c_str(), nullptr));
  auto names = fs_.ListDirectory(dir_.path());
  ASSERT_THAT(names, IsOk());
  // The order is by UTF-8 bytes, not the case-blind order a folder window shows: 'B' is 0x42, 'S'
  // 0x53, 'a' 0x61, and both Hangul names start with 0xEB. The second byte, 0xA9 against 0xAA,
  // puts kMemo before kList. "." and ".." are left out.
  EXPECT_EQ(*names, (std::vector<std::string>{"B.txt", "Sub", "a.txt", kMemo, kList}));
  auto with_separator = fs_.ListDirectory(dir_.path() + "\\");
  ASSERT_THAT(with_separator, IsOk());
  EXPECT_EQ(*with_separator, *names);
  // A folder without entries is a success with an empty list, which callers can tell from a folder
  // that cannot be read.
  auto empty = fs_.ListDirectory(dir_ / "Sub");
  ASSERT_THAT(empty, IsOk());
  EXPECT_TRUE(empty->empty());

  auto canonical = fs_.CanonicalPath(dir_ / "Sub\\..\\" + kMemo);
  ASSERT_THAT(canonical, IsOk());
  // The expected text is built from the canonical folder because the temporary path itself may be
  // spelled differently, for example with short names.
  auto canonical_dir = fs_.CanonicalPath(dir_.path());
  ASSERT_THAT(canonical_dir, IsOk());
  EXPECT_EQ(*canonical, *canonical_dir + "\\" + kMemo);
  // The system can hand out final paths with a "\\?\" prefix; callers get the plain form.
  EXPECT_NE(canonical->substr(0, 4), "\\\\?\\");

  ASSERT_THAT(fs_.Rename(memo, list), IsOk());
  EXPECT_EQ(ReadTextFile(list), kFirst);
  EXPECT_FALSE(fs_.Exists(memo));
  ASSERT_THAT(fs_.Delete(list), IsOk());
  EXPECT_FALSE(fs_.Exists(list));
  EXPECT_THAT(fs_.Delete(list), IsOk());  // nothing there: still fine
}

// The writer buffers, so the sizes are chosen around kWriteBufferSize, and a patch is put between
// two appends to check that it does not move the place where appending goes on.
TEST_F(WindowsFileSystemTest, CreateReplacesAnOldFileWritesEverythingAndPatchesInPlace) {
  const std::string path = dir_ / "DOCS.CVD";
  WriteTextFile(path, "an older and longer table file");
  auto file = fs_.Create(path);
  ASSERT_THAT(file, IsOk());
  // Writes below, at and above the buffer size.
  std::string expected = "head";
  ASSERT_THAT((*file)->Write(AsBytes("head")), IsOk());
  // 4 + 1 bytes come first, so kWriteBufferSize - 3 more make 2 bytes over one buffer and force a
  // split or a flush. The last chunk is larger than two whole buffers.
  for (std::size_t size : {std::size_t{1}, WindowsFileSystem::kWriteBufferSize - 3,
                           WindowsFileSystem::kWriteBufferSize * 2 + 7}) {
    // The fill letter depends on the size, so lost or swapped chunks change the content; size 1
    // gives 'b'.
    const std::string chunk(size, static_cast<char>('a' + size % 26));
    ASSERT_THAT((*file)->Write(AsBytes(chunk)), IsOk());
    expected += chunk;
  }
  // A count patched in place, with a later write still appended at the end.
  ASSERT_THAT((*file)->WriteAt(1, AsBytes("EA")), IsOk());
  // Offset 1 in "head" gives "hEAd". By then that part lies far behind the latest writes.
  expected.replace(1, 2, "EA");
  ASSERT_THAT((*file)->Write(AsBytes("tail")), IsOk());
  expected += "tail";
  ASSERT_THAT((*file)->Close(), IsOk());
  // Compared as a bool so that a failure does not print strings several buffers long.
  EXPECT_TRUE(ReadTextFile(path) == expected);
}

// Offsets are absolute and independent of each other: a write at 4 is followed by a read at 3,
// with no position carried over.
TEST_F(WindowsFileSystemTest, OpenForUpdateReadsAndWritesInPlace) {
  const std::string path = dir_ / "DOCPARTS.CVD";
  WriteTextFile(path, "0123456789");
  auto file = fs_.OpenForUpdate(path);
  ASSERT_THAT(file, IsOk());
  ASSERT_THAT((*file)->WriteAt(4, AsBytes("AB")), IsOk());
  std::uint8_t got[3];
  ASSERT_THAT((*file)->ReadAt(3, got), IsOk());
  // Writing "AB" at 4 turns "0123456789" into "0123AB6789", and the three bytes from 3 are "3AB".
  EXPECT_EQ(std::string(got, got + 3), "3AB");
  // Bytes 8 to 10 are asked for but the file ends after byte 9. A read that cannot fill the buffer
  // is an error, not a short result.
  EXPECT_THAT((*file)->ReadAt(8, got), StatusIs(base::StatusCode::kIoError, HasSubstr(path)));
  ASSERT_THAT((*file)->Close(), IsOk());
  EXPECT_EQ(ReadTextFile(path), "0123AB6789");
}

// Messages have the form "what failed: path (reason)". Where the system's reason may differ
// between systems, the test stops comparing at the opening bracket.
TEST_F(WindowsFileSystemTest, LookupsAndErrorsNameThePathAndTheReason) {
  const std::string file = dir_ / "a.txt";
  WriteTextFile(file, "a");
  EXPECT_TRUE(fs_.IsFile(file));
  EXPECT_FALSE(fs_.IsFile(dir_.path()));
  EXPECT_TRUE(fs_.IsDirectory(dir_.path()));
  EXPECT_FALSE(fs_.IsDirectory(file));
  EXPECT_TRUE(fs_.Exists(dir_.path()));
  EXPECT_FALSE(fs_.Exists(dir_ / "none"));

  // A NUL byte cannot stand in a file name: such a path names nothing, not the text before it.
  const std::string with_nul = file + std::string("\0.bak", 5);
  // The explicit length 5 keeps the bytes after the NUL in the string. Passed on as a C string,
  // the path would end at "a.txt", and Delete or Create would hit that file.
  EXPECT_FALSE(fs_.IsFile(with_nul));
  EXPECT_FALSE(fs_.Exists(with_nul));
  EXPECT_FALSE(fs_.ReadAll(with_nul).ok());
  EXPECT_FALSE(fs_.Delete(with_nul).ok());
  EXPECT_FALSE(fs_.Create(with_nul).ok());
  // Delete and Create both ran on the path with the NUL; the untouched content shows that neither
  // reached a.txt.
  EXPECT_EQ(ReadTextFile(file), "a");

  const std::string missing = dir_ / "missing.txt";
  EXPECT_THAT(fs_.ReadAll(missing), StatusIs(base::StatusCode::kIoError,
                                             "파일을 열 수 없습니다: " + missing + " (" +
                                                 SystemErrorText(ERROR_FILE_NOT_FOUND) + ")"));
  // The parent is a file, so nothing can be created below it.
  const std::string below_file = file + "\\DOCS.CVD";
  EXPECT_THAT(fs_.Create(below_file),
              StatusIs(base::StatusCode::kIoError,
                       HasSubstr("파일을 만들 수 없습니다: " + below_file + " (")));
  EXPECT_THAT(fs_.Length(missing), StatusIs(base::StatusCode::kIoError, HasSubstr(missing)));
  EXPECT_THAT(fs_.OpenForUpdate(missing), StatusIs(base::StatusCode::kIoError, HasSubstr(missing)));
  // A failed rename is reported under the new name, not under the missing source.
  EXPECT_THAT(fs_.Rename(missing, dir_ / "other"),
              StatusIs(base::StatusCode::kIoError,
                       HasSubstr("파일의 이름을 바꿀 수 없습니다: " + dir_ / "other" + " (")));
  EXPECT_THAT(fs_.ListDirectory(dir_ / "none"),
              StatusIs(base::StatusCode::kIoError,
                       HasSubstr("폴더의 내용을 읽을 수 없습니다: " + dir_ / "none" + " (")));
  EXPECT_THAT(fs_.ListDirectory(file), StatusIs(base::StatusCode::kIoError));
  // Delete is for files; a folder is refused and stays.
  EXPECT_THAT(fs_.Delete(dir_.path()), StatusIs(base::StatusCode::kIoError));
}

// MakeLink returns one of these, and the link test chooses its expectations by it: Windows can
// delete its own link, while a Unix link seen through Wine is refused.
enum class LinkKind { kNone, kReparsePoint, kUnix };

// Under Wine, the host's path of a Windows path; empty elsewhere.
std::string UnixPath(const std::string& path) {
  using UnixFileName = char* (*)(const wchar_t*);
  // Wine's kernel32 exports this function and Windows' does not, so a null address is the sign of
  // running on Windows.
  const auto unix_file_name = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  char* name = unix_file_name != nullptr ? unix_file_name(Wide(path).c_str()) : nullptr;
  if (name == nullptr) return "";
  // The name was allocated on the process heap, so it is copied first and then given back with
  // HeapFree.
  std::string unix_path = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return unix_path;
}

// Under Wine, runs a shell command of the host and waits until it is done. Wine does not wait for
// a program of the host, so the command leaves a mark file at its end, which is waited for.
bool RunOnHost(const std::string& shell_command) {
  // Named by process id, so parallel test programs do not take each other's mark.
  const std::string mark = TempPath() + "marvok-host-" + std::to_string(::GetCurrentProcessId());
  const std::string unix_mark = UnixPath(mark);
  if (unix_mark.empty()) return false;
  // The ";" makes the mark appear even when the command fails, so true means that the shell got to
  // its end, not that the command worked. The command stands between double quotes and must not
  // contain one. It is kept in a wstring because CreateProcessW may write to its command line.
  std::wstring command = ToWide("sh -c \"" + shell_command + "; touch '" + unix_mark + "'\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Wine maps the host's root directory to drive Z:.
  if (!::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  // A guard against a command that never ends, not a measure of anything.
  for (int tries = 0; tries < 60000; ++tries) {
    // One call both tests for the mark and removes it, so the next command starts without an old
    // one.
    if (::DeleteFileW(Wide(mark).c_str())) return true;
    ::Sleep(1);
  }
  return false;
}

// Makes `link` a symbolic link to `target`: Windows' own when the system makes one, else, under
// Wine, a Unix one made by the host's ln, which Wine shows as the file it points to. `why` says
// why neither could be made.
LinkKind MakeLink(const std::string& link, const std::string& target, bool directory,
                  std::string* why) {
  // The first flag lets an account without administrator rights make links where the system is set
  // up for it. Windows needs the second one for a link to a folder.
  const DWORD flags =
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  if (::CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(), flags)) {
    // A reported success is not enough; the new name must carry the reparse point attribute to
    // count as a link.
    const DWORD attributes = ::GetFileAttributesW(Wide(link).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return LinkKind::kReparsePoint;
    }
    *why = "CreateSymbolicLinkW reported a link that is not there (Wine's makes none)";
  } else {
    *why = "CreateSymbolicLinkW failed: " + SystemErrorText(::GetLastError());
  }
  // Both failures above arrive here. On Windows the two paths come back empty, and `why` keeps the
  // reason already stored.
  const std::string unix_link = UnixPath(link);
  const std::string unix_target = UnixPath(target);
  if (unix_link.empty() || unix_target.empty()) return LinkKind::kNone;
  if (!RunOnHost("ln -s '" + unix_target + "' '" + unix_link + "'")) {
    *why += "; the host's ln did not run";
    return LinkKind::kNone;
  }
  return LinkKind::kUnix;
}

// The links of a test, removed at its end through the host's rm when they are Unix ones.
struct UnixLinks {
  UnixLinks(bool remove, std::vector<std::string> link_paths)
      : remove_at_end(remove), paths(std::move(link_paths)) {}
  ~UnixLinks() {
    // Windows' own links need no help: remove_all in ScratchFolder deletes a link without entering
    // its target.
    if (!remove_at_end) return;
    std::string command = "rm -f";
    // A single rm takes all the names, and -f passes over those that are already gone or were
    // never made.
    for (const std::string& path : paths) command += " '" + UnixPath(path) + "'";
    RunOnHost(command);
  }
  UnixLinks(const UnixLinks&) = delete;
  UnixLinks& operator=(const UnixLinks&) = delete;

  bool remove_at_end;
  std::vector<std::string> paths;
};

// Points links at a file, a folder, nothing, and the place of a lock file, then tries the calls
// that could write or delete through them. Whatever each call returns, the last three checks must
// hold: the targets are unchanged and nothing was created at the dangling end.
TEST_F(WindowsFileSystemTest, LinksAreNeverFollowed) {
  const std::string victim = dir_ / "victim";
  const std::string victim_dir = dir_ / "victim_dir";
  const std::string link = dir_ / "DOCPARTS.CVD";
  const std::string dangling = dir_ / "DOCS.CVD";
  const std::string locked = dir_ / "locked";
  const std::string dir_link = dir_ / "out";
  WriteTextFile(victim, "precious");
  ASSERT_TRUE(::CreateDirectoryW(Wide(victim_dir).c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(Wide(locked).c_str(), nullptr));
  std::string why;
  // The first link settles which kind this system makes; the later ones must be of the same kind,
  // or the expectations below would not fit them.
  const LinkKind kind = MakeLink(link, victim, false, &why);
  if (kind == LinkKind::kNone) GTEST_SKIP() << why;
  // Wine cannot delete a Unix link itself (nor see one that dangles): the host's rm does.
  const UnixLinks links(
      kind == LinkKind::kUnix,
      {link, dangling, dir_link, locked + "\\" + WindowsFileSystem::kLockFileName});
  // By now `links` exists, so if one of these assertions ends the test early, the links already
  // made are still removed.
  ASSERT_EQ(MakeLink(dangling, dir_ / "nowhere", false, &why), kind) << why;
  ASSERT_EQ(MakeLink(dir_link, victim_dir, true, &why), kind) << why;
  // paths[3] is the lock file's name inside `locked`, so locking that folder would open the victim
  // if links were followed.
  ASSERT_EQ(MakeLink(links.paths[3], victim, false, &why), kind) << why;

  EXPECT_THAT(fs_.OpenForUpdate(link),
              StatusIs(base::StatusCode::kIoError,
                       "파일을 열 수 없습니다: " + link + " (링크이므로 따라가지 않습니다)"));
  EXPECT_THAT(fs_.OpenFolder(dir_link),
              StatusIs(base::StatusCode::kIoError,
                       "폴더를 열 수 없습니다: " + dir_link + " (링크이므로 따라가지 않습니다)"));
  EXPECT_THAT(fs_.LockDirectory(locked), StatusIs(base::StatusCode::kIoError, HasSubstr(locked)));
  auto folder = fs_.OpenFolder(dir_.path());
  ASSERT_THAT(folder, IsOk());
  // A link counts as a taken name even when it points to nothing, so a new file is not written
  // through it.
  EXPECT_THAT(
      (*folder)->WriteNewFile("DOCS.CVD", AsBytes("table")),
      StatusIs(base::StatusCode::kIoError, HasSubstr("(같은 이름의 파일이 이미 있습니다)")));
  // Either result is accepted here, since a dangling Unix link may not be visible through Wine.
  // What counts is checked at the end: "nowhere" must not have come into being.
  auto through_dangling = fs_.Create(dangling);
  if (through_dangling.ok()) {
    EXPECT_THAT((*through_dangling)->Close(), IsOk());
  }

  const base::Status deleted = fs_.Delete(links.paths[3]);
  auto file = fs_.Create(link);
  if (kind == LinkKind::kReparsePoint) {
    // Windows deletes a link itself, and Create() makes a new file in its place.
    EXPECT_THAT(deleted, IsOk());
    ASSERT_THAT(file, IsOk());
    ASSERT_THAT((*file)->Write(AsBytes("table")), IsOk());
    ASSERT_THAT((*file)->Close(), IsOk());
    EXPECT_EQ(ReadTextFile(link), "table");
    // The name now holds an ordinary file, so the table went into a new file and not through the
    // link.
    EXPECT_EQ(::GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  } else {
    // Deleting a Unix link through Windows' calls would delete its target: it is refused.
    EXPECT_THAT(deleted,
                StatusIs(base::StatusCode::kIoError, "파일을 지울 수 없습니다: " + links.paths[3] +
                                                         " (링크이므로 따라가지 않습니다)"));
    EXPECT_THAT(file, StatusIs(base::StatusCode::kIoError, "파일을 만들 수 없습니다: " + link +
                                                               " (링크이므로 따라가지 않습니다)"));
  }
  EXPECT_EQ(ReadTextFile(victim), "precious");
  EXPECT_FALSE(fs_.Exists(dir_ / "nowhere"));
  EXPECT_TRUE(fs_.ListDirectory(victim_dir)->empty());
}

// Two names are one file when they reach the same file id on the same volume: a hard link, a path
// with "." in it; a copy or a missing name never is. A flushed file holds what was buffered, and
// the folder needs no flush of its own (each rename is written through).
TEST_F(WindowsFileSystemTest, SameFileComparesFileIdsAndSyncFlushes) {
  const std::string file = dir_ / "DOCS.CVD";
  WriteTextFile(file, "a table");
  // Same content under another file id: comparing bytes would wrongly call this the same file.
  WriteTextFile(dir_ / "copy", "a table");
  ASSERT_TRUE(::CreateHardLinkW(Wide(dir_ / "hard").c_str(), Wide(file).c_str(), nullptr));
  EXPECT_TRUE(fs_.SameFile(file, file));
  EXPECT_TRUE(fs_.SameFile(file, dir_ / "hard"));
  EXPECT_TRUE(fs_.SameFile(dir_ / ".\\DOCS.CVD", file));
  EXPECT_FALSE(fs_.SameFile(file, dir_ / "copy"));
  EXPECT_FALSE(fs_.SameFile(file, dir_ / "none"));

  const std::string path = dir_ / "DOCPARTS.CVD";
  auto created = fs_.Create(path);
  ASSERT_THAT(created, IsOk());
  ASSERT_THAT((*created)->Write(AsBytes("buffered")), IsOk());
  EXPECT_THAT((*created)->Sync(), IsOk());
  // Read through a second handle while the writer is still open, so the bytes must have left the
  // writer's buffer with Sync(), not with Close().
  EXPECT_EQ(ReadTextFile(path), "buffered");
  EXPECT_THAT((*created)->Close(), IsOk());
  EXPECT_THAT(fs_.SyncDirectory(dir_.path()), IsOk());
}

// The lock lives as long as the object returned by LockDirectory. The inner block ends that life,
// and the lock file must vanish with it.
TEST_F(WindowsFileSystemTest, TheLockHoldsOffASecondHolderAndGoesWithIt) {
  const std::string lock_file = dir_ / WindowsFileSystem::kLockFileName;
  {
    auto first = fs_.LockDirectory(dir_.path());
    ASSERT_THAT(first, IsOk());
    EXPECT_TRUE(fs_.Exists(lock_file));
    // A second object in the same process is refused too, so the lock does not rest on the process
    // id. A held lock gives kFailed, while a folder that cannot be locked at all gives kIoError.
    WindowsFileSystem other;
    EXPECT_THAT(other.LockDirectory(dir_.path()),
                StatusIs(base::StatusCode::kFailed,
                         "폴더를 잠글 수 없습니다: " + dir_.path() +
                             " (다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다)"));
  }
  EXPECT_FALSE(fs_.Exists(lock_file));
  // The returned lock is a temporary that dies at the end of this statement, so the file is gone
  // again on the next line.
  EXPECT_THAT(fs_.LockDirectory(dir_.path()), IsOk());
  EXPECT_FALSE(fs_.Exists(lock_file));
  EXPECT_THAT(fs_.LockDirectory(dir_ / "none"),
              StatusIs(base::StatusCode::kIoError,
                       HasSubstr("폴더를 잠글 수 없습니다: " + dir_ / "none" + " (")));
}

TEST_F(WindowsFileSystemTest, OpenForReadingTakesOnlyFilesOnADisk) {
  const std::string pipe_name =
      "\\\\.\\pipe\\marvok-test-" + std::to_string(::GetCurrentProcessId());
  // A pipe that nobody writes: reading it would wait for ever.
  const HANDLE pipe = ::CreateNamedPipeW(Wide(pipe_name).c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << SystemErrorText(::GetLastError());
  WriteTextFile(dir_ / "plain", "");
  // Devices, a folder, a pipe, a missing name and a name below a file all count as not found.
  // Opening must decide this before reading, because a read from the console or the silent pipe
  // would hang the test.
  for (const std::string& path : {std::string("NUL"), std::string("CON"), dir_ / "CON", dir_.path(),
                                  pipe_name, dir_ / "missing", dir_ / "plain\\x"}) {
    SCOPED_TRACE(path);
    EXPECT_THAT(fs_.OpenForReading(path), StatusIs(base::StatusCode::kNotFound, HasSubstr(path)));
    EXPECT_FALSE(fs_.IsFile(path));
    EXPECT_FALSE(fs_.ReadAll(path).ok());
  }
  ::CloseHandle(pipe);

  WriteTextFile(dir_ / "doc.txt", "abc\n");
  auto file = fs_.OpenForReading(dir_ / "doc.txt");
  ASSERT_THAT(file, IsOk());
  EXPECT_EQ((*file)->length(), 4u);
  std::uint8_t buffer[8];
  auto n = (*file)->Read(buffer);
  ASSERT_THAT(n, IsOk());
  // The buffer holds 8 bytes but the file has 4, so a short count is normal for Read, unlike for
  // ReadAt.
  EXPECT_EQ(std::string(buffer, buffer + *n), "abc\n");
  auto end = (*file)->Read(buffer);
  ASSERT_THAT(end, IsOk());
  // The end of the file is a success with zero bytes, not an error.
  EXPECT_EQ(*end, 0u);
}

// An open folder object creates files under plain names and never replaces one. It also pins the
// folder while it lives.
TEST_F(WindowsFileSystemTest, FolderWritesNewFilesOnly) {
  const std::string out = dir_ / "out";
  auto folder = fs_.OpenFolder(out);  // created
  ASSERT_THAT(folder, IsOk());
  EXPECT_EQ((*folder)->path(), out);
  ASSERT_THAT((*folder)->WriteNewFile(kMemo, AsBytes("first")), IsOk());
  EXPECT_EQ(ReadTextFile(out + "\\" + kMemo), "first");
  EXPECT_THAT(
      (*folder)->WriteNewFile(kMemo, AsBytes("second")),
      StatusIs(base::StatusCode::kIoError, "파일을 만들 수 없습니다: " + out + "\\" + kMemo +
                                               " (같은 이름의 파일이 이미 있습니다)"));
  EXPECT_EQ(ReadTextFile(out + "\\" + kMemo), "first");
  // Separators and ".." would lead out of the folder, and a colon would name a hidden stream of
  // another file.
  for (const char* name : {"a\\b", "a/b", "DOCS.CVD:hidden", "..", ""}) {
    EXPECT_THAT((*folder)->WriteNewFile(name, AsBytes("x")), StatusIs(base::StatusCode::kIoError))
        << name;
  }
  // The refused names left nothing behind, not even an empty file.
  EXPECT_EQ(*fs_.ListDirectory(out), std::vector<std::string>{kMemo});
  // Held open, the folder stays where it is.
  EXPECT_FALSE(::MoveFileExW(Wide(out).c_str(), Wide(dir_ / "moved").c_str(), 0));
  // Destroying the folder object releases its handle. The same move then succeeds, which shows
  // that the handle was what blocked it.
  folder->reset();
  EXPECT_TRUE(::MoveFileExW(Wide(out).c_str(), Wide(dir_ / "moved").c_str(), 0));

  auto reopened = fs_.OpenFolder(dir_ / "moved");  // an existing one is taken
  ASSERT_THAT(reopened, IsOk());
  WriteTextFile(dir_ / "file", "");
  EXPECT_THAT(fs_.OpenFolder(dir_ / "file"),
              StatusIs(base::StatusCode::kIoError,
                       "폴더를 열 수 없습니다: " + dir_ / "file" + " (폴더가 아닙니다)"));
  // Here the folder does not exist and cannot be made below a file, so the message speaks of
  // making, not of opening.
  EXPECT_THAT(fs_.OpenFolder(dir_ / "file\\sub"),
              StatusIs(base::StatusCode::kIoError,
                       HasSubstr("폴더를 만들 수 없습니다: " + dir_ / "file\\sub")));
}

TEST(WindowsJoinPathTest, JoinsWithOneBackslash) {
  // A backslash is added when the folder does not already end in a separator. "C:/out/" ends in
  // one, so its slashes stay as they are.
  const struct {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"C:\\out", "DOCS.CVD", "C:\\out\\DOCS.CVD"},
      {"C:\\out\\", "DOCS.CVD", "C:\\out\\DOCS.CVD"},
      {"C:/out/", "DOCS.CVD", "C:/out/DOCS.CVD"},
      {"C:\\", "DOCS.CVD", "C:\\DOCS.CVD"},
      {"out", "\xEB\xA9\x94\xEB\xAA\xA8.txt", "out\\\xEB\xA9\x94\xEB\xAA\xA8.txt"},
      {"", "DOCS.CVD", "DOCS.CVD"},
  };
  const WindowsFileSystem fs;
  for (const auto& c : cases) {
    EXPECT_EQ(fs.JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }
}

// The trailing backslash lets callers append a file name without looking at the path.
TEST_F(WindowsFileSystemTest, CurrentDirectoryEndsInBackslash) {
  auto cwd = fs_.CurrentDirectory();
  ASSERT_THAT(cwd, IsOk());
  ASSERT_FALSE(cwd->empty());
  EXPECT_EQ(cwd->back(), '\\');
  EXPECT_TRUE(fs_.IsDirectory(*cwd));
}

TEST_F(WindowsFileSystemTest, TemporaryDirectoriesComeFromGetTempPath) {
  // GetTempPathW looks at TMP before the other variables, so setting it moves the temporary
  // directory into the test's folder.
  const ScopedVariable tmp(L"TMP", dir_.path());
  auto temp = fs_.TempDirectory();
  ASSERT_THAT(temp, IsOk());
  // TMP was set without a backslash at its end; the result has one.
  EXPECT_EQ(*temp, dir_.path() + "\\");
  const std::string own = dir_ / "marvok-" + std::to_string(::GetCurrentProcessId()) + "\\";
  {
    // The directory belongs to the object that made it, so a separate one is used whose destructor
    // can be watched.
    WindowsFileSystem fs;
    EXPECT_EQ(*fs.ProcessTempDirectory(), own);
    EXPECT_TRUE(fs.IsDirectory(own));
  }
  EXPECT_FALSE(fs_.Exists(own));  // removed with its file system, being empty
  {
    WindowsFileSystem fs;
    ASSERT_THAT(fs.ProcessTempDirectory(), IsOk());
    WriteTextFile(own + "DOCS.CVD", "");
  }
  EXPECT_TRUE(fs_.IsFile(own + "DOCS.CVD"));  // a table left at exit keeps it
  // Frees the name, which the next step needs for a file standing in the directory's place.
  std::filesystem::remove_all(Wide(own));

  WriteTextFile(dir_ / ("marvok-" + std::to_string(::GetCurrentProcessId())), "");
  EXPECT_THAT(fs_.ProcessTempDirectory(),
              StatusIs(base::StatusCode::kIoError, HasSubstr("(폴더가 아닙니다)")));

  // Hides the first TMP until the end of the test. The folder does not exist yet, and
  // TempDirectory() has to make it.
  const ScopedVariable missing(L"TMP", dir_ / "made\\");
  auto made = fs_.TempDirectory();
  ASSERT_THAT(made, IsOk());
  EXPECT_EQ(*made, dir_ / "made\\");
  EXPECT_TRUE(fs_.IsDirectory(*made));
}

// Calls the removal directly, without an interruption, so the process lives on to look at the
// result. The marks are shared by the whole process: those set through fs_ are taken by the free
// function RemoveMarkedPaths().
TEST_F(WindowsFileSystemTest, InterruptRemovalTakesMarkedFilesThenEmptyDirectories) {
  const std::string open = dir_ / "open.tmp";
  auto writing = fs_.Create(open);
  ASSERT_THAT(writing, IsOk());
  const std::string closed = dir_ / "closed.tmp";
  const std::string unmarked = dir_ / "unmarked.tmp";
  WriteTextFile(closed, "");
  WriteTextFile(unmarked, "");
  const std::string empty = dir_ / "empty";
  const std::string full = dir_ / "full";
  for (const std::string& sub : {empty, full}) {
    ASSERT_TRUE(::CreateDirectoryW(Wide(sub).c_str(), nullptr));
    MarkDirectoryForInterruptRemoval(sub, true);
  }
  // This file carries no mark, so the marked folder around it is not empty and must survive with
  // it.
  WriteTextFile(full + "\\kept", "");
  for (const std::string& path : {open, closed, unmarked}) fs_.RemoveOnSignal(path, true);
  fs_.RemoveOnSignal(unmarked, false);

  RemoveMarkedPaths();
  // The writer goes on without noticing; the file goes at the latest with its handle.
  EXPECT_THAT((*writing)->Write(AsBytes("more")), IsOk());
  // An open file may keep its name until the last handle closes, so the checks on it come after
  // Close().
  EXPECT_THAT((*writing)->Close(), IsOk());
  EXPECT_FALSE(fs_.Exists(open));
  EXPECT_FALSE(fs_.Exists(closed));
  EXPECT_FALSE(fs_.Exists(empty));
  EXPECT_TRUE(fs_.IsFile(unmarked));
  EXPECT_TRUE(fs_.IsFile(full + "\\kept"));
}

// Starts this program as the child described at kChildVariable and checks what it left. The two
// variables are inherited, so the child works inside this test's folder.
TEST_F(WindowsFileSystemTest, CtrlCRemovesMarkedPathsAndEndsWith130) {
  const ScopedVariable tmp(L"TMP", dir_.path());
  const ScopedVariable child(kChildVariable, dir_.path());
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A path that does not fit is cut and reported as MAX_PATH characters long, so that length must
  // be refused as well.
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self, length) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without these two settings the new console would flash up as a window.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // A console of its own, so that its Ctrl+C reaches no other process.
  ASSERT_TRUE(::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                               nullptr, nullptr, &startup, &process))
      << SystemErrorText(::GetLastError());
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // The wait has no limit of its own, because the child ends itself after its 60 second sleep if
  // the handler does not.
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  if (code == kChildCannotInterrupt) GTEST_SKIP() << "no console event can be sent here";
  ASSERT_NE(code, kChildSetupFailed);
  // 130 is the usual exit code of a program ended by Ctrl+C: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(code, 130u);
  EXPECT_FALSE(fs_.Exists(dir_ / "open.tmp"));
  // "closed.tmp" lay in this directory, so its absence proves both that the file was removed and
  // that the directory followed.
  EXPECT_FALSE(fs_.Exists(dir_ / ("marvok-" + std::to_string(process.dwProcessId))));
  EXPECT_TRUE(fs_.IsFile(dir_ / "kept.tmp"));
}

}  // namespace
}  // namespace platform::win32
