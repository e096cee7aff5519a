// The real marvok program as a user and a distribution meet it: --help and --version answered
// before anything else, and SOURCE_DATE_EPOCH making two builds of the same documents give the
// same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadTextFile;

using RunResult = test_support::ProgramRun;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  // Runs marvok in `dir` with `args`, standard input from /dev/null, and `extra` environment
  // variables on top of a small fixed set.
  RunResult Run(const fs::path& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& extra) {
    std::vector<std::string> env = user_.Environment();
    env.insert(env.end(), extra.begin(), extra.end());
    return test_support::RunProgram({.program = MARVOK_BINARY,
                                     .args = args,
                                     .environment = env,
                                     .dir = dir.string(),
                                     .output_dir = root_.string(),
                                     .output_with_errors = false});
  }

  test_support::ScratchUser user_;
  fs::path root_ = user_.root();
};

TEST_F(ProgramRun, HelpAndVersionAnswerBeforeThePcManagerCheck) {
  // An empty prefix: any check of the PC manager would fail with exit status 1.
  const std::vector<std::string> no_pc_manager = {"WINEPREFIX=" + (root_ / "empty").string()};
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const RunResult run = Run(root_, {option}, no_pc_manager);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* text :
         {"usage: marvok", "--files", "-o, --output DIR", "-f LISTFILE", "WINEPREFIX",
          "MARVOK_THREADS", "SOURCE_DATE_EPOCH", "Marvok.ini", "DOCPARTS.CVD"}) {
      EXPECT_NE(run.out.find(text), std::string::npos) << text << " in:\n" << run.out;
    }
  }
  const RunResult run = Run(root_, {"--version"}, no_pc_manager);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("marvok (Marvok) ") + MARVOK_VERSION + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(root_ / "config"));  // no settings were read or written
}

TEST_F(ProgramRun, SourceDateEpochGivesByteIdenticalTables) {
  const fs::path examples(MARVOK_EXAMPLES);
  // Builds the examples (a document set included) in a fresh folder; the tables' bytes.
  auto build = [&](const std::string& name, const std::string& epoch) {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    fs::copy(examples / "docs", dir / "docs", fs::copy_options::recursive);
    const RunResult run = Run(dir, {"-f", (examples / "documents.lst").string()},
                              {"WINEPREFIX=" + (examples / "wineprefix").string(), "TZ=MVK-13",
                               "SOURCE_DATE_EPOCH=" + epoch});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> tables;
    for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
      tables.push_back(ReadTextFile(dir / table));
      EXPECT_FALSE(tables.back().empty()) << table;
    }
    return tables;
  };
  const std::vector<std::string> first = build("first", "946684800");
  const std::vector<std::string> second = build("second", "946684800");
  EXPECT_TRUE(first == second) << "two builds of the same documents differ";
  // The stamp is the epoch's local time (UTC+13 here), not the clock's.
  EXPECT_NE(first[2].find("20000101130000"), std::string::npos);
  const std::vector<std::string> later = build("later", "946684801");
  EXPECT_NE(later[2].find("20000101130001"), std::string::npos);
  EXPECT_EQ(first[2].find("20000101130001"), std::string::npos);
}

// A SOURCE_DATE_EPOCH that names no moment of a four-digit year stops marvok at start, naming it.
TEST_F(ProgramRun, ASourceDateEpochThatNamesNoMomentStopsAtStart) {
  const fs::path examples(MARVOK_EXAMPLES);
  const struct {
    const char* value;
    const char* tz;
    int exit_status;
  } cases[] = {
      {"abc", "TZ=UTC", 1},
      {"-1", "TZ=UTC", 1},
      {"5 ", "TZ=UTC", 1},
      {"253402300800", "TZ=UTC", 1},
      {"67768036191676799", "TZ=UTC", 1},
      {"9223372036854775807", "TZ=UTC", 1},
      {"253402300799", "TZ=MVK-13", 1},  // 10000-01-01 in local time
      {"253402300799", "TZ=UTC", 0},
      {"0", "TZ=UTC", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.tz);
    const fs::path dir = root_ / "epoch";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(examples / "docs", dir / "docs", fs::copy_options::recursive);
    const RunResult run = Run(dir, {"-f", (examples / "documents.lst").string()},
                              {"WINEPREFIX=" + (examples / "wineprefix").string(), c.tz,
                               std::string("SOURCE_DATE_EPOCH=") + c.value});
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    EXPECT_EQ(fs::exists(dir / "DOCS.CVD"), c.exit_status == 0);
    if (c.exit_status != 0) {
      EXPECT_NE(run.err.find(std::string("SOURCE_DATE_EPOCH 값이 올바르지 않습니다: ") + c.value),
                std::string::npos)
          << run.err;
    }
  }
}

TEST_F(ProgramRun, EveryFormWritesTheSameTablesForTheSameDocuments) {
  const fs::path examples(MARVOK_EXAMPLES);
  // Builds memo.txt ("A short note") and 봄.txt (no description), both titled after their file
  // names, by one form in a fresh folder; the tables' bytes, read from `out` below that folder.
  auto build = [&](const std::string& name, const std::vector<std::string>& args,
                   const std::string& out = ".") {
    const fs::path dir = root_ / name;
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / out);
    for (const fs::path& folder : {dir, dir / "docs"}) {
      fs::copy_file(examples / "docs" / "memo.txt", folder / "memo.txt");
      fs::copy_file(examples / "docs" / "spring.txt", folder / "봄.txt");
    }
    test_support::WriteTextFile(
        dir / "docs.lst", "memo\r\ndocs/memo.txt\r\nA short note\r\n봄\r\ndocs/봄.txt\r\n\r\n");
    const RunResult run = Run(dir, args,
                              {"WINEPREFIX=" + (examples / "wineprefix").string(), "TZ=UTC",
                               "SOURCE_DATE_EPOCH=946684800"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> tables;
    for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD"}) {
      tables.push_back(ReadTextFile(dir / out / table));
      EXPECT_FALSE(tables.back().empty()) << table;
    }
    EXPECT_FALSE(fs::exists(dir / out / "DOCSET.CVD"));
    return tables;
  };
  const std::vector<std::string> list = build("list", {"-f", "docs.lst"});
  EXPECT_TRUE(build("triples", {"memo/memo.txt/A short note/봄/봄.txt/"}) == list);
  EXPECT_TRUE(build("files",
                    {"--files", "--description", "A short note", "docs/memo.txt", "docs/봄.txt",
                     "-o", "out"},
                    "out") == list);
  EXPECT_TRUE(build("list into a folder", {"--output", "out", "-f", "docs.lst"}, "out") == list);
}

}  // namespace
