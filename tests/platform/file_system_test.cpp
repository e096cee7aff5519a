/*
 * Runs PosixFileSystem against real files, links and folders in a scratch directory, and compares
 * what it leaves on disk and the errors it reports with what is expected. Create() and
 * OpenForUpdate() give a file handle, OpenFolder() a folder handle that adds new files, and each
 * result's status is checked before its value is used. The disk is often read back by other means,
 * such as stat() or ReadTextFile(), so that the class does not vouch for itself. Two tests lower
 * the process-wide file size limit and restore it before they judge the writes made under it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

using test_support::ReadTextFile;
using test_support::ScopedEnv;
using test_support::ScratchDir;
using test_support::WriteTextFile;

// The span only borrows the text. For a literal, as in AsBytes("head"), it points into a temporary
// string that lives until the end of the full expression, so use it within the same call and do
// not keep it in a variable.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// GoogleTest builds a new fixture for each test, so no test sees the files that another left in
// its dir_.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  PosixFileSystem fs_;
};

TEST_F(PosixFileSystemTest, CreateReplacesAnOldFileWritesEverythingAndPatchesInPlace) {
  const std::string path = dir_ / "DOCS.CVD";
  WriteTextFile(path, "an older and longer table file");
  auto file = fs_.Create(path);
  ASSERT_TRUE(file.ok()) << file.status().message();
  // Writes below, at and above the buffer size.
  std::string expected = "head";
  ASSERT_TRUE((*file)->Write(AsBytes("head")).ok());
  // With B as the buffer size, 4 + 1 bytes come first, then B - 3 bring the total to B + 2, just
  // across the buffer's end, and the last chunk is larger than two whole buffers.
  for (std::size_t size : {std::size_t{1}, PosixFileSystem::kWriteBufferSize - 3,
                           PosixFileSystem::kWriteBufferSize * 2 + 7}) {
    // The letter depends on the size, which helps to tell the chunks apart if one is lost or
    // misplaced.
    const std::string chunk(size, static_cast<char>('a' + size % 26));
    ASSERT_TRUE((*file)->Write(AsBytes(chunk)).ok());
    expected += chunk;
  }
  // A count patched in place, with a later write still appended at the end.
  ASSERT_TRUE((*file)->WriteAt(1, AsBytes("EA")).ok());
  expected.replace(1, 2, "EA");
  ASSERT_TRUE((*file)->Write(AsBytes("tail")).ok());
  expected += "tail";
  ASSERT_TRUE((*file)->Close().ok());
  EXPECT_EQ(ReadTextFile(path), expected);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner's read and write bits are compared, as the umask may take away the others.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

TEST_F(PosixFileSystemTest, CreateNeverFollowsAPlantedLink) {
  const std::string victim = dir_ / "victim";
  const std::string path = dir_ / "DOCPARTS.CVD";
  WriteTextFile(victim, "precious");
  // The link stands where the table will go. Opening the path in the plain way would truncate and
  // overwrite the victim through it; Create() has to put a new file in the link's place.
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
  auto file = fs_.Create(path);
  ASSERT_TRUE(file.ok()) << file.status().message();
  ASSERT_TRUE((*file)->Write(AsBytes("table")).ok());
  ASSERT_TRUE((*file)->Close().ok());
  EXPECT_EQ(ReadTextFile(victim), "precious");
  EXPECT_EQ(ReadTextFile(path), "table");
  struct stat st;
  // lstat() looks at the entry itself, where stat() would follow a link and report a regular file
  // either way.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// A message is made of the failed action, the full path and the reason in parentheses, so that a
// user can tell which file is meant. The status code is kIoError whatever the reason.
TEST_F(PosixFileSystemTest, ErrorsNameThePathAndTheReason) {
  // A directory nobody can create in, even root: its parent is a plain file.
  const std::string plain = dir_ / "plain";
  WriteTextFile(plain, "");
  const std::string path = plain + "/DOCS.CVD";
  auto file = fs_.Create(path);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.status().code(), base::StatusCode::kIoError);
  EXPECT_EQ(file.status().message(), "파일을 만들 수 없습니다: " + path + " (Not a directory)");

  // Root passes over permission bits, so a folder with mode 0500 would not stop it and the
  // expected error would not come.
  if (::geteuid() != 0) {
    const std::string locked = dir_ / "locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    auto denied = fs_.Create(locked + "/DOCS.CVD");
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.status().message(),
              "파일을 만들 수 없습니다: " + locked + "/DOCS.CVD (Permission denied)");
  }

  const std::string missing = dir_ / "missing.txt";
  auto read = fs_.ReadAll(missing);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.status().message(),
            "파일을 열 수 없습니다: " + missing + " (No such file or directory)");
  EXPECT_EQ(fs_.Length(missing).status().code(), base::StatusCode::kIoError);
  EXPECT_EQ(fs_.OpenForUpdate(missing).status().code(), base::StatusCode::kIoError);
  // The source is missing, so the rename fails before the target name matters.
  EXPECT_EQ(fs_.Rename(missing, dir_ / "other").code(), base::StatusCode::kIoError);
}

TEST_F(PosixFileSystemTest, AWriteThatDoesNotFitIsReportedNotShortened) {
  // A file size limit makes the kernel refuse the write, as a full disk would.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails with
  // EFBIG instead, which is the error to be reported.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // one again.
  limit.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string path = dir_ / "DOCPARTS.CVD";
  auto file = fs_.Create(path);
  ASSERT_TRUE(file.ok());
  const std::string chunk(600, 'x');
  // Two writes of 600 bytes make 1200, over the limit of 1000. The statuses are kept and checked
  // further down, once the limit and the signal handler are back, so that a failed check cannot
  // leave the limit on for later tests.
  base::Status first = (*file)->Write(AsBytes(chunk));
  base::Status second = (*file)->Write(AsBytes(chunk));
  base::Status closed = (*file)->Close();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(first.ok());  // still in the buffer
  EXPECT_TRUE(second.ok());
  // The buffer reaches the file only here, so a caller that ignores the status of Close() would
  // miss the lost data even though each Write() succeeded.
  EXPECT_EQ(closed.code(), base::StatusCode::kIoError);
  EXPECT_EQ(closed.message(), "파일을 쓸 수 없습니다: " + path + " (File too large)");
}

TEST_F(PosixFileSystemTest, ReadAllReadsTheWholeFileWithRoomForATerminator) {
  const std::string path = dir_ / "doc.txt";
  // An empty file must give an empty result and no error; 100000 bytes stand for a document of
  // some length.
  for (const std::string& content :
       {std::string(), std::string("abc\n"), std::string(100000, 'x')}) {
    SCOPED_TRACE(content.size());
    WriteTextFile(path, content);
    auto bytes = fs_.ReadAll(path);
    ASSERT_TRUE(bytes.ok()) << bytes.status().message();
    EXPECT_EQ(*bytes, Bytes(content.begin(), content.end()));
    EXPECT_EQ(*fs_.Length(path), content.size());
    // The document reader appends its 0x00 without copying the document.
    EXPECT_GT(bytes->capacity(), bytes->size());
  }
}

TEST_F(PosixFileSystemTest, OpenForUpdateReadsAndWritesInPlace) {
  const std::string path = dir_ / "DOCPARTS.CVD";
  WriteTextFile(path, "0123456789");
  auto file = fs_.OpenForUpdate(path);
  ASSERT_TRUE(file.ok()) << file.status().message();
  // Offsets count from 0: "AB" replaces the 4 and the 5, and the three bytes read from offset 3
  // are then "3AB", so a read sees an earlier patch before the file is closed.
  ASSERT_TRUE((*file)->WriteAt(4, AsBytes("AB")).ok());
  std::uint8_t got[3];
  ASSERT_TRUE((*file)->ReadAt(3, got).ok());
  EXPECT_EQ(std::string(got, got + 3), "3AB");
  // Only two of the ten bytes lie at offset 8 and beyond. A read of three is an error that names
  // the file, not a short result.
  base::Status s = (*file)->ReadAt(8, got);
  EXPECT_EQ(s.code(), base::StatusCode::kIoError);
  EXPECT_NE(s.message().find(path), std::string::npos);
  ASSERT_TRUE((*file)->Close().ok());
  EXPECT_EQ(ReadTextFile(path), "0123AB6789");
}

TEST_F(PosixFileSystemTest, LookupsRenameAndDelete) {
  const std::string file = dir_ / "a.txt";
  const std::string link = dir_ / "link.txt";
  WriteTextFile(file, "a");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  EXPECT_TRUE(fs_.IsFile(file));
  // A link to a file counts as a file, since IsFile() asks about what the path reaches.
  EXPECT_TRUE(fs_.IsFile(link));
  EXPECT_FALSE(fs_.IsFile(dir_.path()));
  EXPECT_TRUE(fs_.IsDirectory(dir_.path()));
  EXPECT_FALSE(fs_.IsDirectory(file));
  EXPECT_FALSE(fs_.IsFile(dir_ / "none"));
  // A NUL byte cannot stand in a file name: such a path names nothing, not the text before it.
  const std::string with_nul = file + std::string("\0.bak", 5);
  EXPECT_FALSE(fs_.IsFile(with_nul));
  EXPECT_FALSE(fs_.IsDirectory(dir_.path() + std::string("\0", 1)));
  EXPECT_FALSE(fs_.ReadAll(with_nul).ok());
  EXPECT_FALSE(fs_.Length(with_nul).ok());
  EXPECT_FALSE(fs_.Delete(with_nul).ok());
  EXPECT_FALSE(fs_.Create(with_nul).ok());
  EXPECT_EQ(ReadTextFile(file), "a");

  const std::string target = dir_ / "b.txt";
  WriteTextFile(target, "old");
  // Rename() replaces an existing target, so "old" is gone and the source name with it.
  ASSERT_TRUE(fs_.Rename(file, target).ok());
  EXPECT_EQ(ReadTextFile(target), "a");
  EXPECT_FALSE(fs_.IsFile(file));

  EXPECT_TRUE(fs_.Delete(target).ok());
  EXPECT_FALSE(fs_.IsFile(target));
  EXPECT_TRUE(fs_.Delete(target).ok());  // nothing there: still fine
  // Deleting covers files only: a folder is refused.
  EXPECT_FALSE(fs_.Delete(dir_.path()).ok());
}

// Two names are one file when they reach the same inode: a hard link or a symbolic one, a path
// with "." in it; a copy, a missing name or a NUL byte never is.
TEST_F(PosixFileSystemTest, SameFileComparesWhatThePathsReach) {
  const std::string file = dir_ / "DOCS.CVD";
  WriteTextFile(file, "a table");
  // The copy has the same bytes but an inode of its own, so comparing contents would give the
  // wrong answer.
  WriteTextFile(dir_ / "copy", "a table");
  ASSERT_EQ(::link(file.c_str(), (dir_ / "hard").c_str()), 0);
  ASSERT_EQ(::symlink(file.c_str(), (dir_ / "soft").c_str()), 0);
  const struct {
    std::string other;
    bool same;
  } cases[] = {{file, true},
               {dir_ / "hard", true},
               {dir_ / "soft", true},
               {dir_.path() + "/./DOCS.CVD", true},
               {dir_ / "copy", false},
               {dir_ / "none", false},
               {file + std::string("\0x", 2), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    // Both orders are tried, since the answer must not depend on which path comes first, even when
    // one of them is missing or holds a NUL.
    EXPECT_EQ(fs_.SameFile(file, c.other), c.same);
    EXPECT_EQ(fs_.SameFile(c.other, file), c.same);
  }
}

// A file's bytes and a folder's entries are flushed; a missing folder is an error naming it.
TEST_F(PosixFileSystemTest, SyncFlushesAFileAndAFolder) {
  const std::string path = dir_ / "DOCS.CVD";
  auto file = fs_.Create(path);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->Write(AsBytes("buffered")).ok());
  // The file is still open here, so the text read back on the next line can only have come from
  // this call and not from Close().
  EXPECT_TRUE((*file)->Sync().ok());
  EXPECT_EQ(ReadTextFile(path), "buffered");  // the buffer went to the file first
  EXPECT_TRUE((*file)->Close().ok());
  EXPECT_TRUE(fs_.SyncDirectory(dir_.path()).ok());
  const base::Status missing = fs_.SyncDirectory(dir_ / "none");
  EXPECT_EQ(missing.message(), "폴더의 변경을 디스크에 기록할 수 없습니다: " + (dir_ / "none") +
                                   " (No such file or directory)");
}

TEST_F(PosixFileSystemTest, ExistsCountsLinksAndListsEntriesInByteOrder) {
  const std::string sub = dir_ / "Sub";
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  WriteTextFile(dir_ / "b.txt", "");
  WriteTextFile(dir_ / "B.TXT", "");
  // The target need not exist for symlink() to succeed. Exists() counts the link as an entry,
  // which matters to a caller that wants a free name, while IsFile() follows it and finds nothing.
  ASSERT_EQ(::symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  for (const std::string& path : {sub, dir_ / "b.txt", dir_ / "dangling"}) {
    EXPECT_TRUE(fs_.Exists(path)) << path;
  }
  EXPECT_FALSE(fs_.IsFile(dir_ / "dangling"));
  EXPECT_FALSE(fs_.Exists(dir_ / "none"));
  EXPECT_FALSE(fs_.Exists(dir_ / "b.txt" + std::string("\0", 1)));

  const base::Result<std::vector<std::string>> names = fs_.ListDirectory(dir_.path());
  ASSERT_THAT(names, test_support::IsOk());
  // Upper case sorts before lower case, as B is 0x42, S is 0x53, b is 0x62 and d is 0x64. The
  // folder's own "." and ".." are left out, which is also why the empty folder below gives an
  // empty list.
  EXPECT_EQ(*names, (std::vector<std::string>{"B.TXT", "Sub", "b.txt", "dangling"}));
  const base::Result<std::vector<std::string>> empty = fs_.ListDirectory(sub);
  ASSERT_THAT(empty, test_support::IsOk());
  EXPECT_TRUE(empty->empty());

  const std::string none = dir_ / "none";
  EXPECT_THAT(
      fs_.ListDirectory(none),
      test_support::StatusIs(base::StatusCode::kIoError, "폴더의 내용을 읽을 수 없습니다: " + none +
                                                             " (No such file or directory)"));
  EXPECT_THAT(fs_.ListDirectory(dir_ / "b.txt"),
              test_support::StatusIs(base::StatusCode::kIoError));
}

TEST_F(PosixFileSystemTest, JoinPathUsesOneSlash) {
  // A slash is added only where the folder does not end in one. An empty folder adds none, or
  // "DOCS.CVD" would become a path at the root; an empty name still leaves the slash at the end.
  const struct {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/work/out", "DOCS.CVD", "/work/out/DOCS.CVD"},
      {"/work/out/", "DOCS.CVD", "/work/out/DOCS.CVD"},
      {"/", "DOCS.CVD", "/DOCS.CVD"},
      {"", "DOCS.CVD", "DOCS.CVD"},
      {"out", "", "out/"},
      {"out/", "", "out/"},
  };
  for (const auto& c : cases) EXPECT_EQ(fs_.JoinPath(c.dir, c.name), c.joined) << c.dir;
}

TEST_F(PosixFileSystemTest, AFolderIsMadeWhenMissingAndKeepsItsFiles) {
  const std::string path = dir_ / "out";
  auto folder = fs_.OpenFolder(path);
  ASSERT_TRUE(folder.ok()) << folder.status().message();
  EXPECT_EQ((*folder)->path(), path);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The owner's three bits must be there; what the group and others get is left to the umask.
  EXPECT_EQ(st.st_mode & 0700, 0700u);
  ASSERT_TRUE((*folder)->WriteNewFile("Memo", AsBytes("text\r")).ok());
  // No bytes at all still make a file, of length 0.
  ASSERT_TRUE((*folder)->WriteNewFile("empty", {}).ok());
  EXPECT_EQ(ReadTextFile(path + "/Memo"), "text\r");
  EXPECT_TRUE(fs_.IsFile(path + "/empty"));

  // The folder keeps its files when its path is renamed meanwhile, and an existing one opens.
  ASSERT_EQ(::rename(path.c_str(), (dir_ / "moved").c_str()), 0);
  // The path "out" leads nowhere now, so this works only because the handle stays with the folder
  // it opened and does not look the path up again.
  ASSERT_TRUE((*folder)->WriteNewFile("later", AsBytes("x")).ok());
  EXPECT_EQ(ReadTextFile(dir_ / "moved/later"), "x");
  EXPECT_TRUE(fs_.OpenFolder(dir_ / "moved").ok());
}

TEST_F(PosixFileSystemTest, AFolderNeverReplacesNorFollowsWhatIsThere) {
  const std::string victim = dir_ / "victim";
  WriteTextFile(victim, "precious");
  auto folder = fs_.OpenFolder(dir_.path());
  ASSERT_TRUE(folder.ok());
  ASSERT_EQ(::symlink(victim.c_str(), (dir_ / "link").c_str()), 0);
  // Writing through this link would create "nowhere" outside the name that was asked for, so the
  // check for that file further down matters as much as the status.
  ASSERT_EQ(::symlink((dir_ / "nowhere").c_str(), (dir_ / "dangling").c_str()), 0);
  for (const char* name : {"victim", "link", "dangling"}) {
    // An entry of the same name refuses the write, whether it is a file, a link to one or a link
    // to nothing. Here, unlike with Create(), nothing is replaced.
    EXPECT_THAT((*folder)->WriteNewFile(name, AsBytes("new")),
                test_support::StatusIs(base::StatusCode::kIoError,
                                       "파일을 만들 수 없습니다: " + (dir_ / name) +
                                           " (같은 이름의 파일이 이미 있습니다)"));
  }
  EXPECT_EQ(ReadTextFile(victim), "precious");
  EXPECT_FALSE(fs_.Exists(dir_ / "nowhere"));

  // A link at the folder itself is not followed either, nor is a file taken for a folder.
  ScratchDir elsewhere;
  // The link leads to a real folder that could be opened, so the refusal is due to the link alone.
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (dir_ / "linked").c_str()), 0);
  EXPECT_THAT(fs_.OpenFolder(dir_ / "linked"),
              test_support::StatusIs(base::StatusCode::kIoError,
                                     "폴더를 열 수 없습니다: " + (dir_ / "linked") +
                                         " (링크이므로 따라가지 않습니다)"));
  EXPECT_THAT(fs_.OpenFolder(victim),
              test_support::StatusIs(base::StatusCode::kIoError,
                                     "폴더를 열 수 없습니다: " + victim + " (Not a directory)"));
  // Only the last part of a path is made: "no" is missing, so "no/such" cannot be created.
  EXPECT_THAT(fs_.OpenFolder(dir_ / "no/such"),
              test_support::StatusIs(base::StatusCode::kIoError,
                                     "폴더를 만들 수 없습니다: " + (dir_ / "no/such") +
                                         " (No such file or directory)"));
}

TEST_F(PosixFileSystemTest, AFolderRemovesAFileItCouldNotWriteWhole) {
  auto folder = fs_.OpenFolder(dir_.path());
  ASSERT_TRUE(folder.ok());
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The 1200 bytes pass the limit of 1000, so the file is begun but cannot be finished. As above,
  // the status is looked at after the limit is restored.
  const base::Status written = (*folder)->WriteNewFile("big", AsBytes(std::string(1200, 'x')));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_THAT(written, test_support::StatusIs(
                           base::StatusCode::kIoError,
                           "파일을 쓸 수 없습니다: " + (dir_ / "big") + " (File too large)"));
  // A shortened file must not stay behind, where it could be taken for a whole one and would block
  // a second try under the same name.
  EXPECT_FALSE(fs_.Exists(dir_ / "big"));
}

TEST_F(PosixFileSystemTest, CurrentDirectoryEndsInSlash) {
  auto cwd = fs_.CurrentDirectory();
  ASSERT_TRUE(cwd.ok());
  ASSERT_FALSE(cwd->empty());
  // The slash lets a caller append a file name directly.
  EXPECT_EQ(cwd->back(), '/');
  EXPECT_TRUE(fs_.IsDirectory(*cwd));
}

TEST_F(PosixFileSystemTest, TempDirectoryIsPrivate) {
  {
    // The scope ends the override before the next block sets its own, and XDG_RUNTIME_DIR is the
    // first choice for the folder's place.
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.path().c_str());
    auto temp = fs_.TempDirectory();
    ASSERT_TRUE(temp.ok()) << temp.status().message();
    EXPECT_EQ(*temp, dir_ / "marvok/");
    struct stat st;
    ASSERT_EQ(::lstat(temp->c_str(), &st), 0);
    // All nine permission bits are compared this time: the folder must be open to its owner and
    // closed to everyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs_.TempDirectory().ok());  // an existing private one is taken
  }
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    // Without a runtime directory the folder goes under TMPDIR, where the slash at the end must
    // not be doubled. Its name carries the effective user id, so users who share that directory
    // get folders of their own.
    ScopedEnv tmp("TMPDIR", (dir_.path() + "/").c_str());
    auto temp = fs_.TempDirectory();
    ASSERT_TRUE(temp.ok()) << temp.status().message();
    EXPECT_EQ(*temp, dir_ / ("marvok-" + std::to_string(::geteuid()) + "/"));
  }
}

TEST_F(PosixFileSystemTest, TempDirectoryRefusals) {
  const std::string open_dir = dir_ / "open";
  ASSERT_EQ(::mkdir(open_dir.c_str(), 0700), 0);
  // mkdir() applies the umask to its mode, and a umask of 077 would make 0755 into 0700. chmod()
  // sets the bits exactly, so the folder is really open to others.
  ASSERT_EQ(::chmod(open_dir.c_str(), 0755), 0);
  const std::string elsewhere = dir_ / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  // The link's target is itself a private folder with mode 0700, so only the link can be the cause
  // of the refusal.
  ASSERT_EQ(::symlink(elsewhere.c_str(), (dir_ / "link").c_str()), 0);
  WriteTextFile(dir_ / "file", "");
  ::chmod((dir_ / "file").c_str(), 0600);

  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"open", "(다른 사용자에게 열려 있습니다. 권한은 0700이어야 합니다)"},
      {"link", "(폴더가 아닙니다)"},
      {"file", "(폴더가 아닙니다)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function behind the check is called directly, so each prepared entry can be tried by
    // name without touching the environment. The message must hold both the path and the reason.
    auto temp = PrivateDirectory(dir_.path(), c.name);
    ASSERT_FALSE(temp.ok());
    EXPECT_EQ(temp.status().code(), base::StatusCode::kIoError);
    EXPECT_NE(temp.status().message().find(dir_ / c.name), std::string::npos);
    EXPECT_NE(temp.status().message().find(c.reason), std::string::npos);
  }
  // For root, /proc is a folder of its own and not another user's, so this check makes sense for
  // other users only.
  if (::geteuid() != 0) {
    auto foreign = PrivateDirectory("/", "proc");  // owned by root
    EXPECT_FALSE(foreign.ok());
  }
}

}  // namespace
}  // namespace platform::posix
