/*
 * Pins down the fault-injecting file system from four sides: a planted fault strikes its own call
 * and path with the right message, unfaulted calls reach the disk underneath, a byte limit cuts a
 * write where a full disk would, and faults strike after the agreed number of calls. Calls go
 * through the FaultyFileSystem, while results are read from the MemFileSystem below it, so a test
 * sees what was really stored and not only what was reported.
 */
#include "tests/support/fault_injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace test_support {
namespace {

using base::Status;

// A disk with the file /f ("abc") and the directory /d.
class FaultyFileSystemTest : public ::testing::Test {
 protected:
  FaultyFileSystemTest() {
    disk.PutFile("/f", "abc");
    disk.AddDirectory("/d");
  }

  // Built anew for each test, so what one test writes or deletes is not seen by the next.
  MemFileSystem disk;
};

// Opens `path` with `open` and then makes `call` on the file.
template <typename Open, typename Call>
Status OnFile(const Open& open, const Call& call) {
  // The opened file lives until the function returns, so the call runs on an open file. A failed
  // open comes back as the status, which lets one table row cover faults in either step.
  auto file = open();
  if (!file.ok()) return file.status();
  return call(**file);
}

// Every call that can fail goes through Before(): a fault planted on it strikes that call on its
// path alone, with the call's verb and the reason of its class.
TEST_F(FaultyFileSystemTest, EachCallFailsWhereItsFaultIsPlanted) {
  using Action = std::function<Status(platform::FileSystem&)>;
  // The payload of the rows that write; its content does not matter to them, as they compare
  // messages only.
  const Bytes two = ToBytes("xy");
  // One row per call and way to reach it: the call to plant the fault on, the path it must report,
  // the action that makes it, and the message expected when it strikes. Calls that take no path
  // have an empty one, and their message names none.
  const struct {
    const char* name;
    FileCall call;
    std::string path;
    Action action;
    std::string message;
  } cases[] = {
      {"list", FileCall::kListDirectory, "/d",
       [](auto& fs) { return fs.ListDirectory("/d").status(); },
       "폴더의 내용을 읽을 수 없습니다: /d (Input/output error)"},
      {"resolve", FileCall::kCanonicalPath, "/f",
       [](auto& fs) { return fs.CanonicalPath("/f").status(); },
       "경로를 찾을 수 없습니다: /f (Input/output error)"},
      {"length", FileCall::kLength, "/f", [](auto& fs) { return fs.Length("/f").status(); },
       "파일의 크기를 알 수 없습니다: /f (Input/output error)"},
      {"read whole", FileCall::kRead, "/f", [](auto& fs) { return fs.ReadAll("/f").status(); },
       "파일을 읽을 수 없습니다: /f (Input/output error)"},
      {"read an open file", FileCall::kRead, "/f",
       [](auto& fs) {
         // The fault is on kRead, so the open before it, a kOpenForReading, goes through and the
         // failure comes from the opened file.
         return OnFile([&] { return fs.OpenForReading("/f"); },
                       [](platform::ReadableFile& file) {
                         std::uint8_t byte[1];
                         return file.Read(byte).status();
                       });
       },
       "파일을 읽을 수 없습니다: /f (Input/output error)"},
      {"read a file open for update", FileCall::kRead, "/f",
       [](auto& fs) {
         return OnFile([&] { return fs.OpenForUpdate("/f"); },
                       [](platform::RandomAccessFile& file) {
                         std::uint8_t byte[1];
                         // Offset 1 lies inside the three bytes of /f, so this read succeeds when
                         // the fault is planted elsewhere.
                         return file.ReadAt(1, byte);
                       });
       },
       "파일을 읽을 수 없습니다: /f (Input/output error)"},
      {"open for reading", FileCall::kOpenForReading, "/f",
       [](auto& fs) { return fs.OpenForReading("/f").status(); },
       "파일을 열 수 없습니다: /f (Permission denied)"},
      {"lock", FileCall::kLockDirectory, "/d",
       [](auto& fs) { return fs.LockDirectory("/d").status(); },
       "폴더를 잠글 수 없습니다: /d (Permission denied)"},
      {"create", FileCall::kCreate, "/n", [](auto& fs) { return fs.Create("/n").status(); },
       "파일을 만들 수 없습니다: /n (Permission denied)"},
      {"create in a folder", FileCall::kCreate, "/d/n",
       [&](auto& fs) {
         // The folder is opened on /d, but the fault must be planted on, and the message must
         // name, the joined path of the new file.
         return OnFile([&] { return fs.OpenFolder("/d"); },
                       [&](platform::Folder& folder) { return folder.WriteNewFile("n", two); });
       },
       "파일을 만들 수 없습니다: /d/n (Permission denied)"},
      {"open for update", FileCall::kOpenForUpdate, "/f",
       [](auto& fs) { return fs.OpenForUpdate("/f").status(); },
       "파일을 열 수 없습니다: /f (Permission denied)"},
      {"write", FileCall::kWrite, "/n",
       [&](auto& fs) {
         return OnFile([&] { return fs.Create("/n"); },
                       [&](platform::WritableFile& file) { return file.Write(two); });
       },
       "파일을 쓸 수 없습니다: /n (No space left on device)"},
      {"patch a file being written", FileCall::kWriteAt, "/n",
       [&](auto& fs) {
         // Even an empty patch is put to Before(). Without a byte limit a fault strikes whatever
         // the size, so no bytes are needed to see it fail.
         return OnFile([&] { return fs.Create("/n"); },
                       [&](platform::WritableFile& file) { return file.WriteAt(0, {}); });
       },
       "파일을 쓸 수 없습니다: /n (No space left on device)"},
      {"write a file open for update", FileCall::kWriteAt, "/f",
       [&](auto& fs) {
         return OnFile([&] { return fs.OpenForUpdate("/f"); },
                       [&](platform::RandomAccessFile& file) { return file.WriteAt(1, two); });
       },
       "파일을 쓸 수 없습니다: /f (No space left on device)"},
      {"write in a folder", FileCall::kWrite, "/d/n",
       [&](auto& fs) {
         // The same action as in the create row above: WriteNewFile() makes two checks, and this
         // fault lets the create pass and strikes the write.
         return OnFile([&] { return fs.OpenFolder("/d"); },
                       [&](platform::Folder& folder) { return folder.WriteNewFile("n", two); });
       },
       "파일을 쓸 수 없습니다: /d/n (No space left on device)"},
      {"flush", FileCall::kSync, "/n",
       [](auto& fs) {
         return OnFile([&] { return fs.Create("/n"); },
                       [](platform::WritableFile& file) { return file.Sync(); });
       },
       "파일을 디스크에 기록할 수 없습니다: /n (No space left on device)"},
      {"close", FileCall::kClose, "/n",
       [](auto& fs) {
         // Nothing is written first, so the failure can come only from the close itself.
         return OnFile([&] { return fs.Create("/n"); },
                       [](platform::WritableFile& file) { return file.Close(); });
       },
       "파일을 끝까지 쓸 수 없습니다: /n (No space left on device)"},
      {"close a file open for update", FileCall::kClose, "/f",
       [](auto& fs) {
         return OnFile([&] { return fs.OpenForUpdate("/f"); },
                       [](platform::RandomAccessFile& file) { return file.Close(); });
       },
       "파일을 끝까지 쓸 수 없습니다: /f (No space left on device)"},
      {"delete", FileCall::kDelete, "/f", [](auto& fs) { return fs.Delete("/f"); },
       "파일을 지울 수 없습니다: /f (Permission denied)"},
      {"rename", FileCall::kRename, "/f", [](auto& fs) { return fs.Rename("/f", "/g"); },
       "파일의 이름을 바꿀 수 없습니다: /f (Input/output error)"},
      {"flush a folder", FileCall::kSyncDirectory, "/d",
       [](auto& fs) { return fs.SyncDirectory("/d"); },
       "폴더의 변경을 디스크에 기록할 수 없습니다: /d (Input/output error)"},
      {"current directory", FileCall::kCurrentDirectory, "",
       [](auto& fs) { return fs.CurrentDirectory().status(); },
       "현재 폴더를 알 수 없습니다 (Input/output error)"},
      {"open a folder", FileCall::kOpenFolder, "/d",
       [](auto& fs) { return fs.OpenFolder("/d").status(); },
       "폴더를 만들 수 없습니다: /d (Permission denied)"},
      {"temporary directory", FileCall::kTempDirectory, "",
       [](auto& fs) { return fs.TempDirectory().status(); },
       "임시 폴더를 찾을 수 없습니다 (Input/output error)"},
      {"process's temporary directory", FileCall::kProcessTempDirectory, "",
       [](auto& fs) { return fs.ProcessTempDirectory().status(); },
       "임시 폴더를 만들 수 없습니다 (Input/output error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round plants the fault on a path the action never uses and expects success; the
    // second plants it on the row's path. For rows with an empty path the second fault matches on
    // any path, and the call alone narrows it.
    for (const std::string& path : {std::string("/elsewhere"), c.path}) {
      // A new disk for each round, because actions such as delete and rename change it and would
      // make the next round fail for another reason.
      MemFileSystem fresh;
      fresh.PutFile("/f", "abc");
      fresh.AddDirectory("/d");
      FaultyFileSystem files(fresh);
      files.FailOn(c.call, path);
      const Status s = c.action(files);
      // An Ok status has an empty message, so this one comparison covers both rounds.
      EXPECT_EQ(s.message(), path == c.path ? c.message : "") << path;
      // Exactly one strike shows that the other calls of the action, such as the open before a
      // read, were left alone.
      EXPECT_EQ(files.faults(), path == c.path ? 1u : 0u) << path;
    }
  }
}

// What the calls do reaches the file system underneath, the files' calls included.
TEST_F(FaultyFileSystemTest, PassesEveryCallOn) {
  // No fault is planted, so Before() lets everything through and the wrapper must be invisible.
  FaultyFileSystem files(disk);
  auto created = files.Create("/n");
  ASSERT_TRUE(created.ok());
  EXPECT_TRUE((*created)->Write(Hex("01 02 03")).ok());
  // Overwrites the middle byte in place: 01 02 03 becomes 01 FF 03, which is read from the disk
  // below once the file is closed.
  EXPECT_TRUE((*created)->WriteAt(1, Hex("FF")).ok());
  EXPECT_TRUE((*created)->Sync().ok());
  EXPECT_TRUE((*created)->Close().ok());
  EXPECT_TRUE(files.SyncDirectory("/d").ok());
  // A sync leaves no trace in the contents, so the disk's log is what shows that it arrived.
  EXPECT_NE(std::find(disk.log().begin(), disk.log().end(), "sync /n"), disk.log().end());
  EXPECT_EQ(disk.log().back(), "sync folder /d");
  EXPECT_TRUE(BytesEqual(Hex("01 FF 03"), *disk.GetFile("/n")));

  auto update = files.OpenForUpdate("/n");
  ASSERT_TRUE(update.ok());
  EXPECT_TRUE((*update)->WriteAt(2, Hex("EE")).ok());
  std::uint8_t read[3];
  // Reads through the handle that has just patched offset 2, before any close, so the change must
  // be visible at once.
  EXPECT_TRUE((*update)->ReadAt(0, read).ok());
  EXPECT_TRUE(BytesEqual(Hex("01 FF EE"), read));

  auto folder = files.OpenFolder("/d");
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ((*folder)->path(), "/d");
  EXPECT_TRUE((*folder)->WriteNewFile("new", Hex("0A")).ok());
  EXPECT_TRUE(BytesEqual(Hex("0A"), *disk.GetFile("/d/new")));

  EXPECT_TRUE(files.Rename("/f", "/g").ok());
  EXPECT_TRUE(files.Delete("/n").ok());
  // /f was renamed to /g and /n deleted, which leaves these two and proves that both calls reached
  // the disk.
  EXPECT_EQ(disk.FilePaths(), (std::vector<std::string>{"/d/new", "/g"}));
  EXPECT_EQ(*files.ReadAll("/g"), ToBytes("abc"));
  EXPECT_EQ(*files.Length("/g"), 3u);
  EXPECT_EQ(*files.ListDirectory("/d"), std::vector<std::string>{"new"});
  EXPECT_TRUE(files.IsFile("/g"));
  EXPECT_TRUE(files.IsDirectory("/d"));
  EXPECT_EQ(files.JoinPath("/d", "x"), "/d/x");
  files.RemoveOnSignal("/g", true);
  // Looks at the disk's own set, as the registration has no result that could show it was passed
  // on.
  EXPECT_EQ(disk.signal_removals(), std::set<std::string>{"/g"});
  EXPECT_EQ(*files.TempDirectory(), "/tmp/marvok/");
  EXPECT_EQ(*files.ProcessTempDirectory(), "/tmp/marvok/4242/");
  EXPECT_EQ(*files.CurrentDirectory(), "/cwd/");
  // Checked last, so it covers all the calls above.
  EXPECT_EQ(files.faults(), 0u);
}

// Tests of other units rely on a full disk behaving like a disk: the crossing write stores what
// fits and fails; later writes store nothing.
TEST_F(FaultyFileSystemTest, AFullDiskStoresWhatFits) {
  FaultyFileSystem files(disk);
  // The limit is for the whole disk: the first write takes 3 of the 5 bytes and leaves room for 2,
  // so of 04 05 06 only 04 and 05 are stored.
  files.FailWritesAfter(5);
  auto file = files.Create("/a");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE((*file)->Write(Hex("01 02 03")).ok());
  const Status s = (*file)->Write(Hex("04 05 06"));
  EXPECT_EQ(s.code(), base::StatusCode::kIoError);
  EXPECT_NE(s.message().find("/a"), std::string::npos);
  // The fault has struck and is persistent, so this write fails without a new room being worked
  // out, and 07 is not stored.
  EXPECT_FALSE((*file)->Write(Hex("07")).ok());
  EXPECT_TRUE(BytesEqual(Hex("01 02 03 04 05"), *disk.GetFile("/a")));
  EXPECT_EQ(files.first_reason(), "No space left on device");
}

// A fault strikes after the calls it lets through; a transient one once, a persistent one on
// every later call of its class that it matches (a read here), never on those of another class.
TEST_F(FaultyFileSystemTest, StrikesAfterItsCallsOnceOrForGood) {
  for (FaultKind kind : {FaultKind::kTransient, FaultKind::kPersistent}) {
    SCOPED_TRACE(kind == FaultKind::kTransient ? "transient" : "persistent");
    // The counters start at zero for each kind, but the disk is shared between the rounds; the
    // delete of /n below leaves it as the round found it.
    FaultyFileSystem files(disk);
    Fault fault;  // every call but a delete
    // The read and the length are calls 1 and 2 and pass; the second read is call 3 and is struck.
    fault.after_calls = 2;
    fault.kind = kind;
    files.Plant(fault);
    EXPECT_TRUE(files.ReadAll("/f").ok());
    EXPECT_TRUE(files.Length("/f").ok());
    EXPECT_EQ(files.ReadAll("/f").status().message(),
              "파일을 읽을 수 없습니다: /f (Input/output error)");
    EXPECT_EQ(files.ReadAll("/f").ok(), kind == FaultKind::kTransient);
    // A length is a different call from the struck read but of the same class, so a persistent
    // fault fails it as well.
    EXPECT_EQ(files.Length("/f").ok(), kind == FaultKind::kTransient);
    // An open-class call, which the struck read does not affect.
    EXPECT_TRUE(files.Create("/n").ok());
    // A fault planted without a call does not match deletes, so this goes through whatever the
    // kind.
    EXPECT_TRUE(files.Delete("/n").ok());
    // Persistent: the struck read, then the read and the length after it, makes 3.
    EXPECT_EQ(files.faults(), kind == FaultKind::kTransient ? 1u : 3u);
  }
}

}  // namespace
}  // namespace test_support
