// End-to-end runs of the real marvok program in a temporary directory: no display, a fixture Wine
// prefix, a private settings folder. Checks the exit status, the texts on standard error and the
// written tables (through the table reader).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tables/table_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_checks.h"
#include "tests/support/zlib_stream.h"

namespace {

namespace fs = std::filesystem;

using RunResult = test_support::ProgramRun;

using test_support::Int;
using test_support::ReadTextFile;
using test_support::Text;
using test_support::WriteTextFile;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    work_ = root_ / "work";
    fs::create_directories(work_);
    prefix_ = fs::path(MARVOK_EXAMPLES) / "wineprefix";
  }

  // Runs marvok (or `binary`) with `args` in the work directory, standard input from /dev/null.
  RunResult Run(const std::vector<std::string>& args, const char* binary = MARVOK_BINARY) {
    std::vector<std::string> env = user_.Environment();
    env.push_back("WINEPREFIX=" + prefix_.string());
    env.insert(env.end(), extra_env_.begin(), extra_env_.end());
    return test_support::RunProgram({.program = binary,
                                     .args = args,
                                     .environment = env,
                                     .dir = work_.string(),
                                     .output_dir = root_.string(),
                                     .prepare_child = prepare_child_});
  }

  tables::Table Table(const std::string& name) { return test_support::ReadBackFile(work_ / name); }

  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
      if (fs::exists(work_ / name)) names.push_back(name);
    }
    return names;
  }

  // Runs in the child right before the program starts (limits, a closed standard error).
  std::function<void()> prepare_child_ = [] {};
  std::vector<std::string> extra_env_;  // NAME=value pairs added to the program's environment

  test_support::ScratchUser user_;
  fs::path root_ = user_.root();
  fs::path work_;
  fs::path prefix_;
};

TEST_F(EndToEnd, CommandLineRunWritesCompressedTablesIntoTheCurrentDirectory) {
  WriteTextFile(work_ / "memo.txt", "Call the printer.\nBring the cable.\n");
  WriteTextFile(work_ / "보고서.txt", "월간 보고\n");
  // Two words: joined with one blank into the argument text.
  const RunResult run = Run({"Memo/memo.txt/A", "note/보고서/보고서.txt/"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Tables(), (std::vector<std::string>{"DOCPARTS.CVD", "DOCS.CVD"}));

  const tables::Table docs = Table("DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(Text(docs, 0, "DOC_DESC"), "A note");
  EXPECT_EQ(Text(docs, 1, "DOC_NAME"), "\xBA\xB8\xB0\xED\xBC\xAD");  // "보고서" in CP949
  EXPECT_EQ(Text(docs, 1, "DOC_DESC"), "<\xBE\xF8\xC0\xBD>");        // "<없음>"
  EXPECT_EQ(Int(docs, 0, "DOC_STATUS"), 3);                          // compressed
  EXPECT_EQ(Text(docs, 0, "DOC_ID").size(), 17u);

  const tables::Table parts = Table("DOCPARTS.CVD");
  ASSERT_EQ(parts.records.size(), 2u);
  EXPECT_EQ(parts.record_count, 2);
  EXPECT_EQ(Text(parts, 0, "DOC_ID"), Text(docs, 0, "DOC_ID"));
  EXPECT_EQ(test_support::Inflate(Text(parts, 0, "PART_DATA"), 1 << 16),
            std::string("Call the printer.\rBring the cable.\r") + '\0');
  // Reading the options wrote nothing.
  EXPECT_FALSE(fs::exists(root_ / "config"));
}

// A list file or a document that is one of the tables is refused, exit status 1, and stays as it
// was: a build would replace or remove it.
TEST_F(EndToEnd, AnInputThatIsATableIsRefusedAndKept) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;  // the file named as a table
    std::string text;
  };
  const Case cases[] = {
      {"list file", {"-f", "DOCSET.CVD"}, "DOCSET.CVD", "Memo\r\nmemo.txt\r\nd\r\n"},
      {"document", {"Memo/memo.txt/d/Table/DOCS.CVD/e"}, "DOCS.CVD", "not a table\n"},
      {"document by a second name", {"Memo/memo.txt/d/Link/link.txt/e"}, "DOCS.CVD", "linked\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work_);
    WriteTextFile(work_ / "memo.txt", "memo\n");
    WriteTextFile(work_ / c.input, c.text);
    if (c.name == "document by a second name")
      fs::create_hard_link(work_ / c.input, work_ / "link.txt");
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_NE(run.err.find("이 빌드가 쓸 " + c.input + "과(와) 같은 파일이므로 빌드하지 않습니다."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadTextFile(work_ / c.input), c.text);
    EXPECT_EQ(Tables(), std::vector<std::string>{c.input});
  }
}

TEST_F(EndToEnd, ListFileRunOnTheExamples) {
  fs::copy(fs::path(MARVOK_EXAMPLES) / "docs", work_ / "docs");
  const std::string ini = "[Option]\nCompress=False\n";
  WriteTextFile(root_ / "config" / "Marvok" / "Marvok.ini", ini);
  const RunResult run = Run({"-f", (fs::path(MARVOK_EXAMPLES) / "documents.lst").string()});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Tables(), (std::vector<std::string>{"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}));

  const tables::Table docs = Table("DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 5u);        // four documents and the set
  EXPECT_EQ(Int(docs, 0, "DOC_STATUS"), 9);  // plain, in a set
  EXPECT_EQ(Int(docs, 4, "DOC_STATUS"), 5);  // the set
  EXPECT_GE(Int(docs, 3, "NUM_PARTS"), 3);   // the timetable needs several pieces
  EXPECT_EQ(Int(docs, 3, "DOC_SIZE"),
            static_cast<std::int32_t>(fs::file_size(work_ / "docs" / "timetable.txt")));
  std::int32_t parts_total = 0;
  for (std::size_t r = 0; r < 4; ++r) parts_total += Int(docs, r, "NUM_PARTS");
  EXPECT_EQ(Table("DOCPARTS.CVD").record_count, parts_total);

  const tables::Table set = Table("DOCSET.CVD");
  ASSERT_EQ(set.records.size(), 4u);
  EXPECT_EQ(Text(set, 0, "DOCSET_ID"), Text(docs, 4, "DOC_ID"));
  EXPECT_EQ(Text(set, 2, "DOC_ID"), Text(docs, 2, "DOC_ID"));
  EXPECT_EQ(ReadTextFile(root_ / "config" / "Marvok" / "Marvok.ini"), ini);
}

// Both batch modes register a UTF-8 document in the code page unless ConvertUtf8 is False; cvdtool
// extract --utf8 gives its text back, "?" where the code page lacked a character.
TEST_F(EndToEnd, Utf8DocumentsAreRegisteredInTheCodePage) {
  const std::string text = "\xEF\xBB\xBF월간 보고\n😀 끝\n";
  const std::string cp949 = "\xBF\xF9\xB0\xA3 \xBA\xB8\xB0\xED\n? \xB3\xA1\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* option;  // the stored ConvertUtf8, or none
  } cases[] = {
      {"command line", {"보고/report.txt/"}, nullptr},
      {"list file", {"-f", "report.lst"}, "true"},
      {"command line, option off", {"보고/report.txt/"}, "False"},
      {"list file, option off", {"-f", "report.lst"}, "FALSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : Tables()) fs::remove(work_ / name);
    fs::remove_all(root_ / "extracted");
    WriteTextFile(work_ / "report.txt", text);
    WriteTextFile(work_ / "report.lst", "#보고 묶음\r\n#월간\r\n보고\r\nreport.txt\r\n설명\r\n");
    std::string ini = "[Option]\nCompress=False\n";
    if (c.option != nullptr) ini += std::string("ConvertUtf8=") + c.option + "\n";
    WriteTextFile(root_ / "config" / "Marvok" / "Marvok.ini", ini);
    const RunResult run = Run(c.args);
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const bool converted = c.option == nullptr || std::string_view(c.option) == "true";
    std::string registered = converted ? cp949 : text;
    const tables::Table docs = Table("DOCS.CVD");
    ASSERT_GE(docs.records.size(), 1u);
    // The size counts the converted bytes and the closing zero that the last piece carries.
    EXPECT_EQ(Int(docs, 0, "DOC_SIZE"), static_cast<std::int32_t>(registered.size() + 1));
    std::replace(registered.begin(), registered.end(), '\n', '\r');
    EXPECT_EQ(Text(Table("DOCPARTS.CVD"), 0, "PART_DATA"), registered + '\0');
    if (!converted) continue;

    for (const bool lf : {false, true}) {
      std::vector<std::string> args = {"extract", "--utf8", work_.string(),
                                       (root_ / "extracted").string()};
      if (lf) args.insert(args.begin() + 1, "--lf");
      fs::remove_all(root_ / "extracted");
      const RunResult extract = Run(args, CVDTOOL_BINARY);
      ASSERT_EQ(extract.exit_status, 0) << extract.err;
      EXPECT_EQ(ReadTextFile(root_ / "extracted" / "보고"),
                lf ? "월간 보고\n? 끝\n" : "월간 보고\r? 끝\r");
    }
  }
}

TEST_F(EndToEnd, StoppedRunsTouchNoTableAndReportOnStandardError) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exit_status;
    std::vector<std::string> texts;  // each must appear on standard error
    bool build_started = false;      // a started build has made temporary tables
    bool no_pc_manager = false;
  };
  const Case cases[] = {
      {"missing document", {"A/memo.txt/d/B/missing.txt/e"}, 1, {"File not found!: missing.txt"}},
      {"empty document",
       {"A/memo.txt/d/B/empty.txt/e"},
       1,
       {"Marvok: empty.txt을(를) 읽지 못했습니다."},
       true},
      {"no complete triple",
       {"memo.txt"},
       2,
       {"marvok: 제목/경로/설명을 모두 갖춘 문서가 없습니다 (자세한 내용은 marvok --help)\n"}},
      {"list file without an entry",
       {"-f", "sets.lst"},
       2,
       {"marvok: 목록 파일에 제목/경로/설명을 모두 갖춘 문서가 없습니다: sets.lst (자세한 내용은 "
        "marvok --help)\n"}},
      {"missing file", {"--files", "memo.txt", "missing.txt"}, 1, {"File not found!: missing.txt"}},
      {"missing output folder",
       {"-o", "nowhere", "--files", "memo.txt"},
       2,
       {"marvok: 출력 폴더가 없습니다: nowhere (자세한 내용은 marvok --help)\n"}},
      {"unknown option",
       {"--files", "--frobnicate", "memo.txt"},
       2,
       {"marvok: 알 수 없는 옵션입니다: --frobnicate (자세한 내용은 marvok --help)\n"},
       false,
       true},
      {"missing list file", {"-f", "nothing.lst"}, 1, {"File Not Found!: nothing.lst"}},
      {"bad document set", {"-f", "bad.lst"}, 1, {"에러 발생: 문서 묶음 정보가 잘못되었습니다."}},
      {"document path holding a NUL byte", {"-f", "nul.lst"}, 1, {"File Not Found!: memo.txt\\0x"}},
      {"missing PC manager",
       {"A/memo.txt/d"},
       1,
       {"에러 발생: zu 개인 정보 관리자가 설치된 디렉터리를 찾을 수 없습니다.",
        "프로그램을 종료합니다."},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work_);
    WriteTextFile(work_ / "memo.txt", "memo\n");
    WriteTextFile(work_ / "empty.txt", "");
    WriteTextFile(work_ / "sets.lst", "#Set\r\n#Description\r\n");
    WriteTextFile(work_ / "bad.lst", "A\r\nmemo.txt\r\nd\r\n#Set\r\n");
    WriteTextFile(work_ / "nul.lst", "A\r\nmemo.txt" + std::string("\0x", 2) + "\r\nd\r\n");
    WriteTextFile(work_ / "DOCS.CVD", "older");
    prefix_ = c.no_pc_manager ? root_ / "empty-prefix" : fs::path(MARVOK_EXAMPLES) / "wineprefix";

    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    for (const std::string& text : c.texts) {
      EXPECT_NE(run.err.find(text), std::string::npos) << "[" << text << "] in:\n" << run.err;
    }
    EXPECT_EQ(run.err.find("marvok-tmp"), std::string::npos) << run.err;  // the user's files only
    // The older table stays whole, also when a build started: it is replaced only at the end.
    EXPECT_EQ(Tables(), std::vector<std::string>{"DOCS.CVD"});
    EXPECT_EQ(ReadTextFile(work_ / "DOCS.CVD"), "older");
    if (c.build_started) {
      EXPECT_FALSE(fs::exists(work_ / ".DOCPARTS.CVD.marvok-tmp"));  // the partial one is gone
    }
  }
}

// The system's reason speaks the user's language: a run in a Korean locale tells why a table
// could not be written in Korean, naming the table and never the temporary name that failed.
// Skipped where the Korean locale is not built (LOCPATH may point at one).
TEST_F(EndToEnd, TheSystemsReasonIsInTheUsersLanguage) {
  const locale_t korean = ::newlocale(LC_ALL_MASK, "ko_KR.UTF-8", nullptr);
  if (korean == nullptr) GTEST_SKIP() << "the ko_KR.UTF-8 locale is not available";
  const std::string reason = ::strerror_l(EISDIR, korean);
  ::freelocale(korean);
  // A leftover under the temporary name that cannot be removed: a folder.
  WriteTextFile(work_ / "memo.txt", "memo\n");
  fs::create_directories(work_ / ".DOCPARTS.CVD.marvok-tmp");
  extra_env_ = {"LC_ALL=ko_KR.UTF-8"};
  if (const char* locales = std::getenv("LOCPATH")) {
    extra_env_.push_back(std::string("LOCPATH=") + locales);
  }
  const RunResult run = Run({"A/memo.txt/d"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, "에러 발생: DOCPARTS.CVD를 쓸 수 없습니다: " +
                         (work_ / "DOCPARTS.CVD").string() + " (" + reason + ")\n");
  EXPECT_NE(reason, std::strerror(EISDIR));  // Korean, not the C locale's English
}

// The build pipeline as a user meets it: the same bytes with any number of workers, one build per
// folder, leftovers of a killed build removed and nothing else of the folder touched.
class PipelineEndToEnd : public EndToEnd {
 protected:
  // Documents of a few hundred kilobytes: many pieces, several read windows each.
  void WriteCorpus() {
    for (int d = 0; d < 6; ++d) {
      std::string text;
      while (text.size() < 150'000u * static_cast<unsigned>(d + 1)) {
        text += "문서 " + std::to_string(d) + " 줄 " + std::to_string(text.size() * 7 % 9973) +
                (d % 2 ? "\r\n" : "\n");
      }
      WriteTextFile(work_ / ("d" + std::to_string(d) + ".txt"), text);
    }
  }
  std::vector<std::string> CorpusArguments() const {
    std::string triples;
    for (int d = 0; d < 6; ++d)
      triples += "T" + std::to_string(d) + "/d" + std::to_string(d) + ".txt/x/";
    triples.pop_back();
    return {triples};
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PipelineEndToEnd, OneOrManyWorkersWriteTheSameTables) {
  WriteCorpus();
  for (const char* compress : {"True", "False"}) {
    SCOPED_TRACE(compress);
    WriteTextFile(root_ / "config" / "Marvok" / "Marvok.ini",
                  std::string("[Option]\nCompress=") + compress + "\n");
    std::vector<std::string> first;
    for (const char* threads : {"1", "0", "2", "15"}) {
      SCOPED_TRACE(threads);
      extra_env_ = {"SOURCE_DATE_EPOCH=962000000", std::string("MARVOK_THREADS=") + threads};
      const RunResult run = Run(CorpusArguments());
      ASSERT_EQ(run.exit_status, 0) << run.err;
      std::vector<std::string> tables{ReadTextFile(work_ / "DOCPARTS.CVD"),
                                      ReadTextFile(work_ / "DOCS.CVD")};
      EXPECT_GT(Table("DOCPARTS.CVD").record_count, 100);
      if (first.empty()) {
        first = tables;
      } else {
        EXPECT_TRUE(tables == first) << "the tables differ from those of one thread";
      }
    }
  }
}

TEST_F(PipelineEndToEnd, AThreadCountThatIsNoNumberStopsAtStart) {
  WriteTextFile(work_ / "memo.txt", "memo\n");
  WriteTextFile(work_ / "DOCS.CVD", "older");
  for (const char* threads : {"many", "-2", "", "3x"}) {
    SCOPED_TRACE(threads);
    extra_env_ = {std::string("MARVOK_THREADS=") + threads};
    const RunResult run = Run({"A/memo.txt/d"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("MARVOK_THREADS"), std::string::npos) << run.err;
    EXPECT_EQ(ReadTextFile(work_ / "DOCS.CVD"), "older");
  }
}

// A build or another program holding the folder (here: the test, through the same lock) makes a
// build stop at once, naming the folder and both who may hold it, with every file as it was.
TEST_F(PipelineEndToEnd, ASecondBuildInTheFolderIsRefused) {
  WriteTextFile(work_ / "memo.txt", "memo\n");
  WriteTextFile(work_ / "DOCS.CVD", "older");
  WriteTextFile(work_ / ".DOCPARTS.CVD.marvok-tmp", "the running build's");
  const int held = open(work_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const RunResult run = Run({"A/memo.txt/d"});
  close(held);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(
      run.err.find(work_.string() + " 폴더를 다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다."),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadTextFile(work_ / "DOCS.CVD"), "older");
  EXPECT_EQ(ReadTextFile(work_ / ".DOCPARTS.CVD.marvok-tmp"), "the running build's");
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{".DOCPARTS.CVD.marvok-tmp", "DOCS.CVD", "memo.txt"}));
}

TEST_F(PipelineEndToEnd, LeftoversOfAKilledBuildGoAndTheUsersFilesStay) {
  WriteTextFile(work_ / "memo.txt", "memo\n");
  for (const char* name :
       {".DOCPARTS.CVD.marvok-tmp", ".DOCS.CVD.marvok-tmp", ".DOCSET.CVD.marvok-tmp"}) {
    WriteTextFile(work_ / name, "left by a killed build");
  }
  for (const char* name : {"DOCPARTS.CVD-2", "DOCPARTS.CVD-0.cvz", "DOCPARTS.CVD-0"}) {
    WriteTextFile(work_ / name, "the user's");
  }
  const RunResult run = Run({"A/memo.txt/d"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"DOCPARTS.CVD", "DOCPARTS.CVD-0", "DOCPARTS.CVD-0.cvz",
                                      "DOCPARTS.CVD-2", "DOCS.CVD", "memo.txt"}));
  EXPECT_EQ(ReadTextFile(work_ / "DOCPARTS.CVD-2"), "the user's");
  EXPECT_EQ(Table("DOCPARTS.CVD").record_count, 1);
}

// A closed standard error (`marvok ... 2>&1 | head -1`) and a file-size limit (`ulimit -f`) are
// ordinary failures with an exit status of their own, never a signal; a failed build leaves the
// older tables as they were and no temporary file.
TEST_F(PipelineEndToEnd, AClosedPipeOrAFileSizeLimitIsAnOrdinaryFailure) {
  WriteTextFile(work_ / "memo.txt", "memo\n");
  prepare_child_ = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    close(ends[0]);
    dup2(ends[1], 1);
    dup2(ends[1], 2);
  };
  EXPECT_EQ(Run({"A/memo.txt/d/B/missing.txt/e"}).exit_status, 1);
  EXPECT_EQ(Run({"A/memo.txt/d"}).exit_status, 0);
  const std::string older_parts = ReadTextFile(work_ / "DOCPARTS.CVD");

  WriteTextFile(work_ / "big.txt", std::string(300'000, 'b') + "\n");
  prepare_child_ = [] {
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  WriteTextFile(root_ / "config" / "Marvok" / "Marvok.ini", "[Option]\nCompress=False\n");
  const RunResult run = Run({"B/big.txt/d"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"DOCPARTS.CVD", "DOCS.CVD", "big.txt", "memo.txt"}));
  EXPECT_EQ(ReadTextFile(work_ / "DOCPARTS.CVD"), older_parts);
}

// The batch modes start without a window-system library: the window is a module of its own.
TEST_F(PipelineEndToEnd, TheBatchModesLoadNoWindowLibrary) {
  WriteTextFile(work_ / "memo.txt", "memo\n");
  extra_env_ = {"LD_DEBUG=libs"};  // the dynamic loader names every library it loads
  const RunResult run = Run({"A/memo.txt/d"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.err.find("libQt6Core.so"), std::string::npos);  // the settings store
  for (const char* library : {"libQt6Widgets", "libQt6Gui", "marvok-window.so"}) {
    EXPECT_EQ(run.err.find(library), std::string::npos) << library;
  }
}

}  // namespace
