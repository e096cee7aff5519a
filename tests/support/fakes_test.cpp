#include "tests/support/fakes.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

TEST(BytesEqualTest, NamesTheFirstDifference) {
  EXPECT_TRUE(BytesEqual(Hex("01 02 03"), Hex("01,02;03")));
  const auto differ = BytesEqual(Hex("01 02 03 04"), Hex("01 02 FF 04"));
  ASSERT_FALSE(differ);
  EXPECT_NE(std::string(differ.message()).find("offset 2"), std::string::npos);
  EXPECT_NE(std::string(differ.message()).find("[FF]"), std::string::npos);
  const auto shorter = BytesEqual(Hex("01 02"), Hex("01"));
  ASSERT_FALSE(shorter);
  EXPECT_NE(std::string(shorter.message()).find("offset 1"), std::string::npos);
}

// Tests of other units rely on the disk-full fake behaving like a disk: the crossing write stores
// what fits and fails; later writes store nothing.
TEST(MemFileSystemTest, FullDiskStoresWhatFits) {
  FailingFileSystem files(5);
  auto file = files.Create("/a");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE((*file)->Write(Hex("01 02 03")).ok());
  const base::Status s = (*file)->Write(Hex("04 05 06"));
  EXPECT_EQ(s.code(), base::StatusCode::kIoError);
  EXPECT_NE(s.message().find("/a"), std::string::npos);
  EXPECT_FALSE((*file)->Write(Hex("07")).ok());
  EXPECT_TRUE(BytesEqual(Hex("01 02 03 04 05"), *files.GetFile("/a")));
}

// The fake's folders keep the real ones' promises: made when missing, nothing replaced, and a
// file that could not be written whole removed.
TEST(MemFileSystemTest, AFolderNeverReplacesAndLeavesNoPartialFile) {
  FailingFileSystem files(4);
  files.PutFile("/out/old", "kept");
  auto folder = files.OpenFolder("/out");
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(files.IsDirectory("/out"));
  EXPECT_EQ(files.JoinPath("/out", "a"), "/out/a");
  EXPECT_EQ(files.JoinPath("/out/", "a"), "/out/a");
  EXPECT_EQ(files.JoinPath("", "a"), "a");
  EXPECT_TRUE((*folder)->WriteNewFile("a", Hex("01 02")).ok());
  EXPECT_EQ((*folder)->WriteNewFile("old", Hex("03")).message(),
            "cannot create /out/old: already exists, not replaced");
  EXPECT_EQ((*folder)->WriteNewFile("b", Hex("03 04 05")).message(),
            "cannot write /out/b: No space left on device");
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{"/out/a", "/out/old"}));
  EXPECT_FALSE(files.OpenFolder("/out/a").ok());  // a file is no folder
}

}  // namespace
}  // namespace test_support
