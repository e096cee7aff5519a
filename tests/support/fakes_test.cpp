#include "tests/support/fakes.h"

#include <gtest/gtest.h>

namespace fakes {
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
  const platform::Status s = (*file)->Write(Hex("04 05 06"));
  EXPECT_EQ(s.code(), platform::StatusCode::kIoError);
  EXPECT_NE(s.message().find("/a"), std::string::npos);
  EXPECT_FALSE((*file)->Write(Hex("07")).ok());
  EXPECT_TRUE(BytesEqual(Hex("01 02 03 04 05"), *files.GetFile("/a")));
}

}  // namespace
}  // namespace fakes
