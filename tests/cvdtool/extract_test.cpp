#include "cvdtool/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/cvdtool/table_files.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using namespace cvdtool_test;
using platform::testing::ScratchDir;

TEST(ExtractTest, SafeFileNames) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Memo", "Memo"},
      {"../x", "___x"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"", "untitled"},
      {".", "_"},
      {"..", "__"},
      {".hidden", "_hidden"},
      {"tab\there", "tab_here"},
      {"제목.txt", "제목.txt"},
      {"a..b", "a..b"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.title), c.name) << c.title;
  std::string hangul;
  for (int i = 0; i < 100; ++i) hangul += "가";            // 3 bytes each in UTF-8
  EXPECT_EQ(SafeFileName(hangul), hangul.substr(0, 198));  // cut at a character boundary
}

TEST(ExtractTest, HostileTitlesStayInsideTheOutputDirectory) {
  ScratchDir dir;
  ScratchDir outside;
  Build b = GoodBuild();
  b.docset.reset();
  b.docs.pop_back();
  for (Doc& d : b.docs) d.status = 3;
  b.docs[0].name = "../escaped";
  b.docs[1].name = "../escaped";
  // More documents with hostile titles, one piece each.
  const char* titles[] = {"a/b", "", "..", "Memo", "Memo", "victim"};
  for (std::size_t i = 0; i < std::size(titles); ++i) {
    const std::string id = "2000071514300510" + std::to_string(i);
    const Bytes piece = Deflate(fakes::ToBytes("text " + std::to_string(i) + "\r"));
    b.parts.push_back({static_cast<std::int32_t>(10 + i), id, 0, piece});
    b.docs.push_back({id, titles[i], 1, 3, static_cast<std::int32_t>(piece.size())});
  }
  WriteBuild(dir.path(), b);

  const std::string out = outside / "out";
  fs::create_directory(out);
  const std::string target = outside / "target";
  WriteFile(target, fakes::ToBytes("keep me"));
  fs::create_symlink(target, out + "/victim");  // planted: must not be followed

  fakes::Utf8CodePage code_page;
  const ExtractReport report = ExtractDirectory(dir.path(), out, {}, code_page);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("victim: already exists, not replaced"), std::string::npos)
      << report.errors[0];
  EXPECT_EQ(AsString(ReadFile(target)), "keep me");

  Strings names;
  for (const auto& entry : fs::directory_iterator(out))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"Memo", "Memo (2)", "__", "___escaped", "___escaped (2)", "a_b",
                            "untitled", "victim"}));
  Strings beside;
  for (const auto& entry : fs::directory_iterator(outside.path())) {
    beside.push_back(entry.path().filename().string());
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (Strings{"out", "target"}));
  EXPECT_EQ(AsString(ReadFile(out + "/___escaped")), "first\rpiece\rsecond\r");
  EXPECT_EQ(AsString(ReadFile(out + "/___escaped (2)")), "other\r");
}

}  // namespace
}  // namespace cvdtool
