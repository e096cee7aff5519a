// End-to-end runs of the real programs on hostile input: code pages that cannot write the tables,
// list files that never end or hold huge lines, configuration files that are FIFOs or devices,
// texts that convert badly, no display. Each run checks the message, the exit status and that
// nothing was left behind; a run that hangs is ended by an alarm and fails its check.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tables/table_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_checks.h"

namespace {

namespace fs = std::filesystem;

// A run that takes longer than this is taken for a hang (SIGALRM ends it).
constexpr unsigned kHangSeconds = 120;

using RunResult = test_support::ProgramRun;

using test_support::ReadTextFile;
using test_support::WriteTextFile;

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    root_ = test_support::PathOf(scratch_.path());
    work_ = root_ / "work";
    prefix_ = root_ / "prefix";
    fs::create_directories(work_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "config");
    fs::create_directories(prefix_ / "drive_c/Program Files/PELRIX/DadeVuz");
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices/c:");
    WriteUserReg("\"InstallDir\"=\"C:\\\\Program Files\\\\PELRIX\\\\DadeVuz\"\n");
    WriteTextFile(work_ / "memo.txt", "A short memo.\r\n");
    WriteTextFile(work_ / "memo.lst", "Memo\r\nmemo.txt\r\nd\r\n");
  }

  void WriteUserReg(const std::string& values) {
    WriteTextFile(
        prefix_ / "user.reg",
        "WINE REGISTRY Version 2\n\n[Software\\\\PELRIX\\\\DadeVuz\\\\Install] 1\n" + values);
  }

  // Runs `program` with `args` in the work directory, standard input from /dev/null, in an
  // environment of its own: no display unless `extra` gives one.
  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> vars = {
        {"HOME", (root_ / "home").string()},
        {"WINEPREFIX", prefix_.string()},
        {"XDG_CONFIG_HOME", (root_ / "config").string()},
        {"MARVOK_CODEPAGE", "CP949"},
    };
    for (const std::string& passed : test_support::PassedEnvironment()) {
      const std::size_t eq = passed.find('=');
      vars[passed.substr(0, eq)] = passed.substr(eq + 1);
    }
    for (const auto& [name, value] : extra) vars[name] = value;
    std::vector<std::string> env;
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return test_support::RunProgram({.program = program,
                                     .args = args,
                                     .environment = env,
                                     .dir = work_.string(),
                                     .output_dir = root_.string(),
                                     .hang_seconds = kHangSeconds});
  }
  RunResult Marvok(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {}) {
    return Run(MARVOK_BINARY, args, extra);
  }

  // Every table file (and temporary table) left in the work directory.
  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".CVD") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  tables::Table Table(const std::string& name) { return test_support::ReadBackFile(work_ / name); }

  test_support::ScratchDir scratch_;
  fs::path root_;
  fs::path work_;
  fs::path prefix_;
};

TEST_F(BadInput, ACodePageThatCannotWriteTheTablesStopsEveryMode) {
  for (const char* code_page :
       {"UTF-16", "UTF-32", "UCS-2", "UTF-7", "EBCDIC-US", "ISO-2022-KR", "garbage"}) {
    SCOPED_TRACE(code_page);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-f", "memo.lst"}, {"Memo/memo.txt/d"}, {}}) {
      const RunResult r = Marvok(args, {{"MARVOK_CODEPAGE", code_page}});
      EXPECT_EQ(r.exit_status, 1) << r.err;
      EXPECT_NE(r.err.find("MARVOK_CODEPAGE"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(std::string("\"") + code_page + "\""), std::string::npos) << r.err;
      EXPECT_TRUE(Tables().empty());
    }
    const RunResult help = Marvok({"--help"}, {{"MARVOK_CODEPAGE", code_page}});
    EXPECT_EQ(help.exit_status, 0) << help.err;
    const RunResult verify = Run(CVDTOOL_BINARY, {"verify", "."}, {{"MARVOK_CODEPAGE", code_page}});
    EXPECT_EQ(verify.exit_status, 1);
    EXPECT_NE(verify.err.find("MARVOK_CODEPAGE"), std::string::npos) << verify.err;
  }
  // A code page that keeps ASCII builds tables whose names and ids are plain ASCII.
  const RunResult r = Marvok({"-f", "memo.lst"}, {{"MARVOK_CODEPAGE", "CP1252"}});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(Table("DOCS.CVD").name, "ORTM_DOCS");
  EXPECT_EQ(ReadTextFile(work_ / "DOCS.CVD").substr(0, 9), "ORTM_DOCS");
}

TEST_F(BadInput, AListThatNeverEndsIsReadOnlyToItsEnd) {
  // A megabyte of CR bytes: the first line is empty, so the list holds nothing.
  WriteTextFile(work_ / "cr.lst", std::string(1 << 20, '\r'));
  RunResult r = Marvok({"-f", "cr.lst"});
  EXPECT_EQ(r.exit_status, 2) << r.err;
  EXPECT_NE(r.err.find("목록 파일에 제목/경로/설명을 모두 갖춘 문서가 없습니다"), std::string::npos)
      << r.err;
  EXPECT_TRUE(Tables().empty());

  // A sparse file of 2 GiB zeros: one line, far too long.
  { std::ofstream(work_ / "sparse.lst"); }
  fs::resize_file(work_ / "sparse.lst", std::uintmax_t{2} << 30);
  r = Marvok({"-f", "sparse.lst"});
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_NE(r.err.find("에러 발생: 목록 파일 sparse.lst의 1번째 줄이 너무 깁니다."),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(Tables().empty());

  // After the list's end, nothing matters.
  {
    std::ofstream out(work_ / "tail.lst", std::ios::binary);
    out << "Memo\nmemo.txt\nd\n\n";
  }
  fs::resize_file(work_ / "tail.lst", std::uintmax_t{1} << 30);
  r = Marvok({"-f", "tail.lst"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(Table("DOCS.CVD").records.size(), 1u);
}

TEST_F(BadInput, ConfigurationFilesThatAreNotRegularFilesAreNeverWaitedFor) {
  // user.reg as a FIFO, then as a link to /dev/zero: it counts as missing, so the proposed
  // directory is taken (standard input is no terminal), which exists in this prefix.
  fs::remove(prefix_ / "user.reg");
  ASSERT_EQ(mkfifo((prefix_ / "user.reg").c_str(), 0600), 0);
  RunResult r = Marvok({"-f", "memo.lst"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  fs::remove(prefix_ / "user.reg");
  fs::create_symlink("/dev/zero", prefix_ / "user.reg");
  r = Marvok({"-f", "memo.lst"});
  EXPECT_EQ(r.exit_status, 0) << r.err;

  // Marvok.ini as a FIFO: a message, the defaults, and the FIFO left as it was.
  fs::create_directories(root_ / "config/Marvok");
  const fs::path ini = root_ / "config/Marvok/Marvok.ini";
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  r = Marvok({"-f", "memo.lst"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("에러 발생: 설정 파일 " + ini.string() +
                       "을(를) 읽지 않습니다: 일반 파일이 "
                       "아닙니다."),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_fifo(ini));

  // A list file that is a FIFO is no file.
  ASSERT_EQ(mkfifo((work_ / "fifo.lst").c_str(), 0600), 0);
  fs::remove(ini);
  r = Marvok({"-f", "fifo.lst"});
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_NE(r.err.find("File Not Found!: fifo.lst"), std::string::npos) << r.err;
}

TEST_F(BadInput, TextsThatConvertBadlyCostNoMoreThanReadingThem) {
  // A registry value of 2,000,000 lone surrogates: far over the 1,024-byte limit, so it counts
  // as missing and the proposed directory is taken.
  std::string value = "\"InstallDir\"=\"";
  for (int i = 0; i < 2'000'000; ++i) value += "\\xd800";
  WriteUserReg(value + "\"\n");
  RunResult r = Marvok({"-f", "memo.lst"});
  EXPECT_EQ(r.exit_status, 0) << r.err;

  // A title of 16,000 emoji, none of which CP949 holds: one "?" each.
  std::string title;
  for (int i = 0; i < 16'000; ++i) title += "\xF0\x9F\x98\x80";
  WriteTextFile(work_ / "emoji.lst", title + "\r\nmemo.txt\r\nd\r\n");
  r = Marvok({"-f", "emoji.lst"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const tables::Table docs = Table("DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 1u);
  const tables::FieldValue* name = docs.Field(docs.records[0], "DOC_NAME");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(tables::FieldText(*name), std::string(16'000, '?'));
}

// Without a display (or, in a build without the window, always) marvok without arguments names the
// batch forms.
TEST_F(BadInput, WithoutADisplayTheWindowIsRefusedWithTheBatchForms) {
  const RunResult r = Marvok({});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1) << r.err;
#if MARVOK_WINDOW
  EXPECT_EQ(r.err.rfind("에러 발생: 창을 열 수 없습니다", 0), 0u) << r.err;
#else
  EXPECT_EQ(r.err.rfind("에러 발생: 이 판에는 창이 없습니다", 0), 0u) << r.err;
#endif
  EXPECT_NE(r.err.find("marvok -f 목록파일"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Reinstalling"), std::string::npos) << r.err;
}

TEST_F(BadInput, OutsideTextsReachTheTerminalEscapedAndExplained) {
  // A file name with an escape sequence, from a list file and from the command line.
  WriteTextFile(work_ / "esc.lst", "T\r\n\x1B]0;owned\x07.txt\r\nd\r\n");
  RunResult r = Marvok({"-f", "esc.lst"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("File Not Found!: \\x1B]0;owned\\x07.txt"), std::string::npos) << r.err;
  r = Marvok({"T/\x1B[2J.txt/d"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;

  // Newlines, CRs, escapes and bells in a path or an environment value, in each message that
  // quotes one: no raw control byte reaches the terminal, and no forged line begins there.
  const std::string forged = "\nMarvok: 완료.. 4 documents written\r\x1B[2J\x07";
  WriteTextFile(work_ / ("empty" + forged + ".txt"), "");
  WriteTextFile(work_ / ("none" + forged + ".lst"), "\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int exit_status;
  } runs[] = {
      {"an unreadable document", {"T/empty" + forged + ".txt/d"}, {}, 1},
      {"a document that is not there", {"T/gone" + forged + ".txt/d"}, {}, 1},
      {"a list that is not there", {"-f", "gone" + forged + ".lst"}, {}, 1},
      {"a list without an entry", {"-f", "none" + forged + ".lst"}, {}, 2},
      {"a thread count", {"-f", "memo.lst"}, {{"MARVOK_THREADS", forged}}, 1},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    r = Marvok(run.args, run.env);
    EXPECT_EQ(r.exit_status, run.exit_status) << r.err;
    EXPECT_FALSE(r.err.empty());
    for (const char c : r.err) {
      EXPECT_FALSE((c >= 0 && c < 0x20 && c != '\n') || c == 0x7F) << static_cast<int>(c) << r.err;
    }
    EXPECT_EQ(("\n" + r.err).find("\nMarvok: 완료"), std::string::npos) << r.err;
  }

  // A UTF-8 list with one stray byte in a description: read in CP949, and the message says so.
  WriteTextFile(work_ / "메모.txt", "memo\r\n");
  WriteTextFile(work_ / "utf8.lst", "Memo\r\n메모.txt\r\nA stray \xFF byte\r\n");
  r = Marvok({"-f", "utf8.lst"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("(목록 파일이 UTF-8이 아니어서 CP949 코드 페이지로 읽었습니다: 3번째 줄의 "
                       "9번째 바이트가 UTF-8이 아닙니다.)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(Tables().empty());
}

// A parts table of many tiny records that tie to nothing: every record is two problems.
std::string HostileParts(std::size_t records) {
  const auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  std::string out = std::string("ORTM_DOCPARTS") + std::string(7, '\0') + u32(4);
  const std::pair<int, std::string> fields[] = {
      {0, "DOCPARTS_ID"}, {1, "DOC_ID"}, {2, "PART_ID"}, {30, "PART_DATA"}};
  const char types[] = {1, 2, 1, 3};
  for (std::size_t i = 0; i < 4; ++i) {
    out += static_cast<char>(fields[i].first);
    out += fields[i].second + std::string(21 - fields[i].second.size(), '\0');
    out += types[i];
  }
  out += '\xFF';
  out += u32(static_cast<std::uint32_t>(records));
  const std::string record = std::string("\x04\x00\x01", 3) + u32(4) + u32(0) + "\x01\x02" +
                             u32(1) + '\0' + "\x02\x01" + u32(4) + u32(0) + "\x1E\x03" + u32(1) +
                             '\0';
  for (std::size_t i = 0; i < records; ++i) out += record;
  return out;
}

TEST_F(BadInput, CvdtoolShowsAHostileTableWithoutHoldingIt) {
  WriteTextFile(work_ / "hostile/DOCPARTS.CVD", HostileParts(50'000));
  fs::copy_file(fs::path(MARVOK_TEST_DATA) / "docs_one_document/expected/DOCS.CVD",
                work_ / "hostile/DOCS.CVD");
  RunResult r = Run(CVDTOOL_BINARY, {"verify", "hostile"});
  EXPECT_EQ(r.exit_status, 1);
  std::size_t lines = 0;
  for (char c : r.err) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 102u);  // 100 problems, the count of the rest, the summary
  EXPECT_NE(r.err.find("\n... and "), std::string::npos) << r.err.substr(0, 2000);
  EXPECT_NE(r.err.find(" more problems\n"), std::string::npos);

  r = Run(CVDTOOL_BINARY, {"dump", "hostile/DOCPARTS.CVD"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.err.find("\n49999  "), std::string::npos);
  r = Run(CVDTOOL_BINARY, {"dump", "--json", "hostile/DOCPARTS.CVD"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err.substr(r.err.size() - 7), "\n  ]\n}\n");
}

}  // namespace
