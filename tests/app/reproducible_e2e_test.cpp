// The real marvok program as a user and a distribution meet it: --help and --version answered
// before anything else, and SOURCE_DATE_EPOCH making two builds of the same documents give the
// same bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/marvok-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs marvok in `dir` with `args`, standard input from /dev/null, and `extra` environment
  // variables on top of a small fixed set.
  RunResult Run(const fs::path& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& extra) {
    std::vector<std::string> env = {
        "HOME=" + (root_ / "home").string(),
        "XDG_CONFIG_HOME=" + (root_ / "config").string(),
        "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
    };
    env.insert(env.end(), extra.begin(), extra.end());
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> argv{const_cast<char*>(MARVOK_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out_path = (root_ / "stdout.txt").string();
    const std::string err_path = (root_ / "stderr.txt").string();

    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.exit_status = WEXITSTATUS(status);
    }
    result.out = ReadText(out_path);
    result.err = ReadText(err_path);
    return result;
  }

  fs::path root_;
};

TEST_F(ProgramRun, HelpAndVersionAnswerBeforeTheDeviceManagerCheck) {
  // An empty prefix: any check of the PC manager would fail with exit status 1.
  const std::vector<std::string> no_pc_manager = {"WINEPREFIX=" + (root_ / "empty").string()};
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const RunResult run = Run(root_, {option}, no_pc_manager);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* text : {"usage: marvok", "-f LISTFILE", "WINEPREFIX", "SOURCE_DATE_EPOCH",
                             "Marvok.ini", "DOCPARTS.CVD"}) {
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
      tables.push_back(ReadText(dir / table));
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

}  // namespace
