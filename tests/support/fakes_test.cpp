/*
 * Checks the test helpers that other tests lean on: the byte comparison, whose failure message
 * must locate a mismatch, and the folders of the in-memory file system. The folder test writes
 * through a FaultyFileSystem while it prepares and inspects the disk directly, so only the writes
 * made through the folder use up the planted limit.
 */
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

#include "tests/support/fault_injection.h"

namespace test_support {
namespace {

TEST(BytesEqualTest, NamesTheFirstDifference) {
  EXPECT_TRUE(BytesEqual(Hex("01 02 03"), Hex("01,02;03")));
  const auto differ = BytesEqual(Hex("01 02 03 04"), Hex("01 02 FF 04"));
  ASSERT_FALSE(differ);
  EXPECT_NE(std::string(differ.message()).find("offset 2"), std::string::npos);
  EXPECT_NE(std::string(differ.message()).find("[FF]"), std::string::npos);
  // A length mismatch counts as a difference at the first byte that only one side has, here offset
  // 1.
  const auto shorter = BytesEqual(Hex("01 02"), Hex("01"));
  ASSERT_FALSE(shorter);
  EXPECT_NE(std::string(shorter.message()).find("offset 1"), std::string::npos);
}

// The fake's folders keep the real ones' promises: made when missing, nothing replaced, and a
// file that could not be written whole removed.
TEST(MemFileSystemTest, AFolderNeverReplacesAndLeavesNoPartialFile) {
  MemFileSystem files;
  FaultyFileSystem faulty_files(files);
  faulty_files.FailWritesAfter(4);
  files.PutFile("/out/old", "kept");
  auto folder = faulty_files.OpenFolder("/out");
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(files.IsDirectory("/out"));
  EXPECT_EQ(files.JoinPath("/out", "a"), "/out/a");
  EXPECT_EQ(files.JoinPath("/out/", "a"), "/out/a");
  EXPECT_EQ(files.JoinPath("", "a"), "a");
  EXPECT_TRUE((*folder)->WriteNewFile("a", Hex("01 02")).ok());
  EXPECT_EQ((*folder)->WriteNewFile("old", Hex("03")).message(),
            "파일을 만들 수 없습니다: /out/old (같은 이름의 파일이 이미 있습니다)");
  // Of the 4 bytes allowed, "a" took 2 and the refused "old" still counted 1, so 3 bytes meet a
  // room of 1.
  EXPECT_EQ((*folder)->WriteNewFile("b", Hex("03 04 05")).message(),
            "파일을 쓸 수 없습니다: /out/b (No space left on device)");
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{"/out/a", "/out/old"}));
  EXPECT_FALSE(files.OpenFolder("/out/a").ok());  // a file is no folder
}

}  // namespace
}  // namespace test_support
