#include "cvdtool/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/cvdtool/table_files.h"
#include "tests/support/fakes.h"
#include "tests/support/fault_injection.h"
#include "tests/support/scratch_dir.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using namespace cvdtool_test;
using test_support::kPathSeparator;
using test_support::PathOf;
using test_support::ScratchDir;
using test_support::Utf8Of;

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
      // Windows refuses these characters in a name, and drops the dots and blanks that end one.
      {"a<b>c:d\"e|f?g*h", "a_b_c_d_e_f_g_h"},
      {"what?", "what_"},
      {"Memo.", "Memo"},
      {"Memo. . ", "Memo"},
      {"Memo \t", "Memo _"},
      {" . ", "untitled"},
      {" Memo", " Memo"},
      {"...", "___"},
      {"  ", "untitled"},
      // Windows' device names, in any case, with extensions and with trailing blanks.
      {"CON", "_CON"},
      {"con", "_con"},
      {"con.txt", "_con.txt"},
      {"NUL.tar.gz", "_NUL.tar.gz"},
      {"nul ", "_nul"},
      {"Aux.", "_Aux"},
      {"prn .txt", "_prn .txt"},
      {"com1", "_com1"},
      {"COM9.log", "_COM9.log"},
      {"lpt1", "_lpt1"},
      {"LPT9", "_LPT9"},
      {"com\xC2\xB9", "_com\xC2\xB9"},  // COM and a superscript 1
      {"conin$", "_conin$"},
      // Names that only begin like one are left alone.
      {"cons", "cons"},
      {"com10", "com10"},
      {"lpt", "lpt"},
      {"null.txt", "null.txt"},
      {"my con.txt", "my con.txt"},
      {"a.con", "a.con"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.title), c.name) << c.title;
  std::string hangul;
  for (int i = 0; i < 100; ++i) hangul += "가";            // 3 bytes each in UTF-8
  EXPECT_EQ(SafeFileName(hangul), hangul.substr(0, 198));  // cut at a character boundary
  // A cut that ends in dots or blanks drops them too.
  EXPECT_EQ(SafeFileName(std::string(199, 'x') + " . tail"), std::string(199, 'x'));
  // What the cut and the drop leave is checked again: a device name, or a name over 200 bytes
  // with the "_" in front.
  const struct {
    std::string title;
    std::string name;
  } long_cases[] = {
      {"nul" + std::string(197, ' ') + "x", "_nul"},
      {"CON" + std::string(190, '.') + std::string(7, ' ') + "x", "_CON"},
      {"nul." + std::string(196, 'e'), "_nul." + std::string(195, 'e')},
      {"aux." + std::string(195, 'e') + " x", "_aux." + std::string(195, 'e')},
  };
  for (const auto& c : long_cases) {
    EXPECT_EQ(SafeFileName(c.title), c.name) << c.title;
    EXPECT_LE(SafeFileName(c.title).size(), 200u);
  }
}

TEST(ExtractTest, UniqueNamesGoOnFromTheLastNumberOfEachName) {
  UniqueNames names;
  const struct {
    const char* asked;
    const char* given;
  } steps[] = {
      {"Memo", "Memo"},     {"Memo (2)", "Memo (2)"}, {"Memo", "Memo (3)"},
      {"memo", "memo (4)"}, {"Other", "Other"},       {"Memo (3)", "Memo (3) (2)"},
      {"MEMO", "MEMO (5)"}, {"Other", "Other (2)"},
  };
  for (const auto& step : steps) EXPECT_EQ(names.Take(step.asked), step.given) << step.asked;

  // Many equal titles take two tries each, not one more for each earlier one.
  UniqueNames equal;
  constexpr std::size_t kTitles = 10'000;
  std::string last;
  for (std::size_t i = 0; i < kTitles; ++i) last = equal.Take("Memo");
  EXPECT_EQ(last, "Memo (10000)");
  EXPECT_LE(equal.tries(), 2 * kTitles);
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
  // "MEMO" is the same name as "Memo" where letter case does not count, "con" a device on Windows.
  // "csi\xC2\x9B" ends in U+009B, a control character that the report escapes.
  const char* titles[] = {"a/b", "", "..", "Memo", "Memo", "MEMO", "con", "csi\xC2\x9B", "victim"};
  for (std::size_t i = 0; i < std::size(titles); ++i) {
    const std::string id = "2000071514300510" + std::to_string(i);
    const Bytes piece = Deflate(test_support::ToBytes("text " + std::to_string(i) + "\r"));
    b.parts.push_back({static_cast<std::int32_t>(10 + i), id, 0, piece});
    b.docs.push_back({id, titles[i], 1, 3, static_cast<std::int32_t>(piece.size())});
  }
  WriteBuild(dir.path(), b);

  const std::string out = outside / "out";
  fs::create_directory(PathOf(out));
  const std::string target = outside / "target";
  WriteFile(target, test_support::ToBytes("keep me"));
  // Planted: a link must not be followed. Where the system makes no links for this user (Windows
  // without the right), a file of that name must not be replaced either.
  std::error_code no_link;
  fs::create_symlink(PathOf(target), PathOf(out) / "victim", no_link);
  if (no_link) WriteFile(out + kPathSeparator + "victim", test_support::ToBytes("keep me too"));

  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  const ExtractReport report = ExtractDirectory(*files, dir.path(), out, {}, code_page);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("victim (같은 이름의 파일이 이미 있습니다)"), std::string::npos)
      << report.errors[0];
  EXPECT_EQ(AsString(ReadFile(target)), "keep me");
  if (no_link) {
    EXPECT_EQ(AsString(ReadFile(out + kPathSeparator + "victim")), "keep me too");
  }

  Strings names;
  for (const auto& entry : fs::directory_iterator(PathOf(out))) {
    names.push_back(Utf8Of(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"MEMO (3)", "Memo", "Memo (2)", "__", "___escaped", "___escaped (2)",
                            "_con", "a_b", "csi\xC2\x9B", "untitled", "victim"}));
  const auto csi_line = std::find_if(report.written.begin(), report.written.end(),
                                     [](const std::string& l) { return l.find("csi") != l.npos; });
  ASSERT_NE(csi_line, report.written.end());
  EXPECT_NE(csi_line->find("csi\\u009B: 1 piece"), std::string::npos) << *csi_line;
  Strings beside;
  for (const auto& entry : fs::directory_iterator(PathOf(outside.path()))) {
    beside.push_back(Utf8Of(entry.path().filename()));
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (Strings{"out", "target"}));
  EXPECT_EQ(AsString(ReadFile(out + kPathSeparator + "___escaped")), "first\rpiece\rsecond\r");
  EXPECT_EQ(AsString(ReadFile(out + kPathSeparator + "___escaped (2)")), "other\r");
}

// Through the file system it is given: a file that cannot be made or written whole is reported
// and leaves nothing behind, and the other documents are still written.
TEST(ExtractTest, AFileNotWrittenIsReportedAndLeavesNothing) {
  ScratchDir dir;
  WriteBuild(dir.path(), GoodBuild());
  const struct {
    const char* name;
    std::function<void(test_support::FaultyFileSystem&)> fault;
    Strings errors;
    Strings left;
  } cases[] = {
      {"a create refused",
       [](test_support::FaultyFileSystem& files) {
         files.FailOn(test_support::FileCall::kCreate, "/out/One");
       },
       {"문서 0 \"One\": 파일을 만들 수 없습니다: /out/One (Permission denied)"},
       {"/out/Two"}},
      {"the disk full in the middle of the first file",
       [](test_support::FaultyFileSystem& files) { files.FailWritesAfter(5); },
       {"문서 0 \"One\": 파일을 쓸 수 없습니다: /out/One (No space left on device)",
        "문서 1 \"Two\": 파일을 쓸 수 없습니다: /out/Two (No space left on device)"},
       {}},
      {"the folder refused",
       [](test_support::FaultyFileSystem& files) {
         files.FailOn(test_support::FileCall::kOpenFolder, "/out");
       },
       {"폴더를 만들 수 없습니다: /out (Permission denied)"},
       {}},
  };
  test_support::Utf8CodePage code_page;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::MemFileSystem files;
    files.AddDirectory("/build");
    for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
      files.PutFile(std::string("/build/") + table, ReadFile(dir / table));
    }
    test_support::FaultyFileSystem faulty_files(files);
    c.fault(faulty_files);
    const ExtractReport report = ExtractDirectory(faulty_files, "/build", "/out", {}, code_page);
    EXPECT_EQ(report.errors, c.errors);
    Strings left;
    for (const std::string& path : files.FilePaths()) {
      if (path.starts_with("/out/")) left.push_back(path);
    }
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace cvdtool
