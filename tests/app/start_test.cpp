// Start-up: options, the registry text, the device manager directory check, the CommandLine and
// ListFile runs and their exit statuses, all on fakes.

#include "app/start.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line_run.h"
#include "app/device_manager_check.h"
#include "app/list_file_run.h"
#include "app/options.h"
#include "app/registry_reader.h"
#include "tables/parts_table.h"
#include "tables/table_reader.h"
#include "tests/support/fakes.h"

namespace app {
namespace {

using fakes::RecordingMessages;
using pipeline::AppState;
using pipeline::RunMode;
using platform::MessageIcon;
using platform::RegistryRoot;
using platform::StatusCode;
using Box = RecordingMessages::Box;

constexpr char kInstallKey[] = "Software\\PELRIX\\DadeVuz\\Install";
const std::string kMissingDirText =
    "zu 개인 정보 관리자가 설치된 디렉터리를 찾을 수 없습니다.\r\n프로그램을 종료합니다.";

// "C:\..." maps below /prefix/drive_c, with "\" turned into "/".
std::optional<std::string> FakeResolve(const std::string& windows_path) {
  std::string rest = windows_path.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return "/prefix/drive_c" + rest;
}

tables::Table ParseFile(const fakes::MemFileSystem& files, const std::string& path) {
  const std::optional<platform::Bytes> bytes = files.GetFile(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  if (!bytes) return {};
  platform::Result<tables::Table> table = tables::ParseTable(*bytes);
  EXPECT_TRUE(table.ok()) << path << ": " << table.status().message();
  return table.ok() ? *table : tables::Table{};
}

std::string TextField(const tables::Table& table, std::size_t record, std::string_view field) {
  const int index = table.FieldIndex(field);
  if (index < 0 || record >= table.records.size()) return "<no such field>";
  const platform::Bytes& data = table.records[record].fields[static_cast<std::size_t>(index)].data;
  return std::string(data.begin(), data.end());
}

TEST(Options, OnlyFalseInAnyCaseIsFalse) {
  for (const char* text : {"false", "False", "FALSE", "fAlSe"})
    EXPECT_FALSE(OptionIsTrue(text)) << text;
  for (const char* text : {"True", "0", "no", "", " false", "false ", "FALSE\r"}) {
    EXPECT_TRUE(OptionIsTrue(text)) << "[" << text << "]";
  }
}

TEST(Options, LoadOptionsReadsTheThreeKeysAndWritesNothing) {
  fakes::MemSettingsStore settings;
  settings.Put("Option", "Compress", "false");
  settings.Put("Option", "ShowSplash", "");
  AppState state;
  state.DocSetActive = true;
  state.Compress = true;
  state.ShowSplash = false;
  state.OmitExtension = false;
  LoadOptions(state, settings);
  EXPECT_FALSE(state.DocSetActive);
  EXPECT_FALSE(state.Compress);
  EXPECT_TRUE(state.ShowSplash);     // an empty text is true
  EXPECT_TRUE(state.OmitExtension);  // a missing key is true
  EXPECT_TRUE(settings.writes().empty());
  EXPECT_FALSE(settings.Get("Option", "OmitExtension").has_value());
}

TEST(RegistryString, ReturnsTheTextOrTheDefault) {
  fakes::FakeRegistry registry;
  fakes::Utf8CodePage code_page;
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir",
                   std::string("C:\\Program Files\\PELRIX\\DadeVuz") + '\0');
  platform::RegistryValue dword;
  dword.type = platform::RegistryValue::Type::kDword;
  dword.dword = 42;
  registry.Set(RegistryRoot::kCurrentUser, kInstallKey, "Count", dword);
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Fits", std::string(1023, 'x'));
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "TooLong", std::string(1024, 'x'));
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Empty", "");
  auto read = [&](RegistryRoot root, const std::string& key, const std::string& name) {
    return ReadRegistryString(registry, code_page, root, key, name, "dflt");
  };
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir"),
            "C:\\Program Files\\PELRIX\\DadeVuz");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, "software\\pelrix\\dadevuz\\install", "installdir"),
            "C:\\Program Files\\PELRIX\\DadeVuz");
  EXPECT_EQ(read(RegistryRoot::kLocalMachine, kInstallKey, "InstallDir"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Missing"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, "Software\\Other", "InstallDir"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Count"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Fits"), std::string(1023, 'x'));
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "TooLong"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Empty"), "");
}

TEST(RegistryString, MeasuresTheAnsiForm) {
  fakes::FakeRegistry registry;
  const std::unique_ptr<platform::CodePage> cp949 = fakes::MakeAnsiCodePage();
  // 400 Hangul syllables: 1,200 bytes of UTF-8, 800 bytes in CP949.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "가";
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", text);
  EXPECT_EQ(ReadRegistryString(registry, *cp949, RegistryRoot::kCurrentUser, kInstallKey,
                               "InstallDir", ""),
            text);
}

class DeviceManagerCheck : public ::testing::Test {
 protected:
  platform::Status Check() { return CheckDeviceManagerDirectory(fake_.services(), FakeResolve); }
  fakes::FakeServices fake_;
};

TEST_F(DeviceManagerCheck, ResolvesTheRegistryDirectoryThroughThePrefix) {
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir",
                         "C:\\Program Files\\PELRIX\\DadeVuz");
  fake_.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  EXPECT_TRUE(Check().ok());
  EXPECT_TRUE(fake_.messages.prompts().empty());
  EXPECT_TRUE(fake_.messages.boxes().empty());
}

TEST_F(DeviceManagerCheck, TakesAnyOtherTextAsALocalPath) {
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", "/opt/dadevuz");
  fake_.files.AddDirectory("/opt/dadevuz");
  EXPECT_TRUE(Check().ok());
}

TEST_F(DeviceManagerCheck, AsksWhenTheValueIsMissing) {
  fake_.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  EXPECT_TRUE(Check().ok());  // the proposed answer, as if OK was pressed
  ASSERT_EQ(fake_.messages.prompts().size(), 1u);
  EXPECT_EQ(fake_.messages.prompts()[0].prompt,
            "zu 개인 정보 관리자가 설치된 디렉터리를 입력하십시오.");
  EXPECT_EQ(fake_.messages.prompts()[0].title, "디렉터리 정보 읽기");
  EXPECT_EQ(fake_.messages.prompts()[0].proposed, "C:\\Program Files\\PELRIX\\DadeVuz");
}

TEST_F(DeviceManagerCheck, AMissingDirectoryOrAnEmptyAnswerStopsTheRun) {
  for (const char* answer : {"C:\\Nowhere", "", "/not/there"}) {
    SCOPED_TRACE(std::string("[") + answer + "]");
    fakes::FakeServices fake;
    fake.files.AddDirectory("/cwd");  // an empty answer must not pass as the current directory
    fake.files.AddDirectory("");
    fake.messages.ScriptAnswer(answer);
    const platform::Status status = CheckDeviceManagerDirectory(fake.services(), FakeResolve);
    EXPECT_EQ(status.code(), StatusCode::kFailed);
    EXPECT_EQ(fake.messages.boxes(),
              (std::vector<Box>{{kMissingDirText, "에러 발생", MessageIcon::kStop}}));
  }
}

TEST_F(DeviceManagerCheck, AFileIsNotADirectory) {
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", "/opt/dadevuz");
  fake_.files.PutFile("/opt/dadevuz", "not a directory");
  EXPECT_EQ(Check().code(), StatusCode::kFailed);
}

// A whole start on fakes: the PC manager is installed, documents lie in the current directory.
class Start : public ::testing::Test {
 protected:
  Start() {
    tables::PartsIdCounter() = 0;
    fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", "/opt/dadevuz");
    fake_.files.AddDirectory("/opt/dadevuz");
    fake_.settings.Put("Option", "Compress", "False");
  }
  int Run(const std::string& argument_text) {
    return StartProgram(
        argument_text, state_, fake_.services(), FakeResolve,
        [this](AppState&, platform::Services& services, const pipeline::StartCheck& check) {
          if (!check(services)) return 1;
          ++windows_;
          return 0;
        },
        err_);
  }
  // Every file other than the documents the test put there.
  std::vector<std::string> Outputs() const {
    std::vector<std::string> outputs;
    for (const std::string& path : fake_.files.FilePaths()) {
      if (path.starts_with("/cwd/")) outputs.push_back(path);
    }
    return outputs;
  }

  fakes::FakeServices fake_;
  AppState state_;
  std::ostringstream err_;
  int windows_ = 0;
};

TEST_F(Start, CommandLineBuildsIntoTheCurrentDirectory) {
  fake_.files.PutFile("a.txt", "Hello\n");
  fake_.files.PutFile("b.txt", "World\n");
  EXPECT_EQ(Run("Memo/a.txt//Report/b.txt/Monthly figures/extra"), 0);
  EXPECT_EQ(state_.Mode, RunMode::CommandLine);
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(TextField(docs, 0, "DOC_NAME"), "Memo");
  EXPECT_EQ(TextField(docs, 0, "DOC_DESC"), fake_.services().code_page.ToAnsi("<없음>"));
  EXPECT_EQ(TextField(docs, 1, "DOC_DESC"), "Monthly figures");
  EXPECT_TRUE(fake_.launcher.starts().empty());
  EXPECT_TRUE(fake_.status.texts().empty());
  EXPECT_TRUE(fake_.messages.boxes().empty());
  EXPECT_EQ(windows_, 0);
}

TEST_F(Start, AMissingDocumentBuildsNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  fake_.files.PutFile("/cwd/DOCS.CVD", "an older table");
  EXPECT_EQ(Run("A/a.txt/d/B/missing.txt/e/C/a.txt/f"), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"missing.txt", "File not found!", MessageIcon::kNone}}));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"/cwd/DOCS.CVD"});
  EXPECT_EQ(fake_.files.GetFile("/cwd/DOCS.CVD"), fakes::ToBytes("an older table"));
}

TEST_F(Start, NoCompleteDocumentIsAUsageError) {
  for (const char* text : {"memo.txt", "-f", "A/a.txt", "-f empty.lst"}) {
    SCOPED_TRACE(text);
    fake_.files.PutFile("a.txt", "Hello\n");
    fake_.files.PutFile("empty.lst", "\r\nA\r\na.txt\r\nd\r\n");
    err_.str("");
    EXPECT_EQ(Run(text), 2);
    EXPECT_NE(err_.str().find("-f LISTFILE"), std::string::npos);
    EXPECT_NE(err_.str().find("TITLE/PATH/DESCRIPTION"), std::string::npos);
    EXPECT_TRUE(Outputs().empty());
    EXPECT_TRUE(fake_.messages.boxes().empty());
  }
}

TEST_F(Start, AMissingPcManagerEndsEveryMode) {
  for (const char* text : {"", "A/a.txt/d", "-f list.lst"}) {
    SCOPED_TRACE(text);
    fakes::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    fake.messages.ScriptAnswer("C:\\Nowhere");
    AppState state;
    int windows = 0;
    const int exit_status = StartProgram(
        text, state, fake.services(), FakeResolve,
        [&](AppState&, platform::Services& services, const pipeline::StartCheck& check) {
          if (!check(services)) return 1;
          return ++windows, 0;
        },
        err_);
    EXPECT_EQ(exit_status, 1);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_FALSE(fake.files.HasFile("/cwd/DOCPARTS.CVD"));
  }
}

TEST_F(Start, AnEmptyArgumentTextOpensTheWindow) {
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(state_.Mode, RunMode::Interactive);
  EXPECT_FALSE(state_.Compress);
}

TEST_F(Start, TheWindowModeAsksThroughTheWindowsOwnDialogs) {
  fakes::FakeServices fake;  // no InstallDir value: the check asks for the directory
  fake.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  RecordingMessages window_messages;
  AppState state;
  const int exit_status = StartProgram(
      "", state, fake.services(), FakeResolve,
      [&](AppState&, platform::Services& services, const pipeline::StartCheck& check) {
        platform::Services window{services.files,    services.code_page, services.compressor,
                                  window_messages,   services.status,    services.clock,
                                  services.launcher, services.registry,  services.settings};
        return check(window) ? 0 : 1;
      },
      err_);
  EXPECT_EQ(exit_status, 0);
  EXPECT_TRUE(fake.messages.prompts().empty());
  ASSERT_EQ(window_messages.prompts().size(), 1u);
  EXPECT_EQ(window_messages.prompts()[0].title, "디렉터리 정보 읽기");
}

TEST(ExitStatus, MapsEachOutcome) {
  EXPECT_EQ(ExitStatus(platform::Status::Ok()), 0);
  EXPECT_EQ(ExitStatus(platform::Status::Failed("x")), 1);
  EXPECT_EQ(ExitStatus(platform::Status::IoError("x", "y")), 1);
  EXPECT_EQ(ExitStatus(platform::Status::InvalidInput("x")), 2);
}

// ---- the ListFile run

TEST_F(Start, ListFileBuildsItsEntriesAndItsDocumentSet) {
  fake_.files.PutFile("start.txt", "Getting started\n");
  fake_.files.PutFile("ref.txt", "Reference\n");
  fake_.files.PutFile("list.lst",
                      "#Manuals\r\n#Two manuals\r\nGetting started\r\nstart.txt\r\nFirst steps\r\n"
                      "Reference\r\nref.txt\r\n\r\n\r\nAppendix\r\nmissing.txt\r\n");
  fake_.clock.set_now({2000, 7, 15, 13, 5, 9});
  EXPECT_EQ(Run("-f list.lst"), 0);
  EXPECT_TRUE(state_.DocSetActive);
  EXPECT_EQ(state_.DocSetName, "Manuals");
  EXPECT_EQ(state_.DocSetDesc, "Two manuals");
  EXPECT_EQ(state_.DocSetId, "20000715130509999");
  EXPECT_EQ(Outputs(),
            (std::vector<std::string>{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 3u);  // two documents and the set
  EXPECT_EQ(TextField(docs, 1, "DOC_DESC"), fake_.services().code_page.ToAnsi("<없음>"));
  EXPECT_EQ(ParseFile(fake_.files, "/cwd/DOCSET.CVD").records.size(), 2u);
}

TEST_F(Start, ListFileDocumentSetComesFromTheLastPairOnly) {
  struct Case {
    std::string name;
    std::string list;
    bool active;
    std::string set_name;
    std::string set_desc;
  };
  const Case cases[] = {
      {"no set lines", "A\r\na.txt\r\nd\r\n", false, "", ""},
      {"a pair before and one after the entries",
       "#First\r\n#One\r\nA\r\na.txt\r\nd\r\n#Second\r\nxTwo\r\n", true, "Second", "Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    fake.files.PutFile("list.lst", c.list);
    AppState state;
    state.Mode = RunMode::ListFile;
    ASSERT_TRUE(ReadListFile("list.lst", state, fake.services()).ok());
    EXPECT_EQ(state.DocSetActive, c.active);
    EXPECT_EQ(state.DocSetName, c.set_name);
    EXPECT_EQ(state.DocSetDesc, c.set_desc);
    EXPECT_TRUE(fake.files.HasFile("/cwd/DOCS.CVD"));
    EXPECT_EQ(fake.files.HasFile("/cwd/DOCSET.CVD"), c.active);
  }
}

TEST_F(Start, ListFileProblemsStopTheRunBeforeAnythingIsTouched) {
  struct Case {
    std::string name;
    std::string list;
    Box box;
  };
  const Box bad_set{"문서 묶음 정보가 잘못되었습니다.", "에러 발생", MessageIcon::kWarning};
  const Case cases[] = {
      {"missing document",
       "A\r\na.txt\r\nd\r\nB\r\nmissing.txt\r\ne\r\n",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
      {"missing document in a cut-short last entry",
       "A\r\na.txt\r\nd\r\nB\r\nmissing.txt",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
      {"set line is the last line", "A\r\na.txt\r\nd\r\n#Name", bad_set},
      {"set name of spaces", "#   \r\n#Desc\r\nA\r\na.txt\r\nd\r\n", bad_set},
      {"set description of one character", "#Name\r\n#\r\nA\r\na.txt\r\nd\r\n", bad_set},
      {"bad set after a missing document",
       "A\r\nmissing.txt\r\nd\r\n#\r\n",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    fake.files.PutFile("list.lst", c.list);
    fake.files.PutFile("/cwd/DOCPARTS.CVD", "an older table");
    AppState state;
    state.Mode = RunMode::ListFile;
    EXPECT_EQ(ReadListFile("list.lst", state, fake.services()).code(), StatusCode::kFailed);
    EXPECT_EQ(fake.messages.boxes(), std::vector<Box>{c.box});
    EXPECT_EQ(fake.files.GetFile("/cwd/DOCPARTS.CVD"), fakes::ToBytes("an older table"));
    EXPECT_FALSE(fake.files.HasFile("/cwd/DOCS.CVD"));
  }
}

TEST_F(Start, AMissingListFileIsReportedVerbatim) {
  EXPECT_EQ(Run("-f  \"list.lst\""), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{" \"list.lst\"", "File Not Found!", MessageIcon::kWarning}}));
}

TEST_F(Start, ListFileInTheAnsiCodePage) {
  fake_.files.PutFile("문서.txt", "Hello\n");
  // "#묶음", "#설명", "제목", "문서.txt", "" in CP949.
  fake_.files.PutFile("list.lst",
                      fakes::Hex("23 B9 AD C0 BD 0D 0A 23 BC B3 B8 ED 0D 0A"
                                 "C1 A6 B8 F1 0D 0A B9 AE BC AD 2E 74 78 74 0D 0A 0D 0A"));
  EXPECT_EQ(Run("-f list.lst"), 0) << fake_.messages.boxes().size();
  EXPECT_EQ(state_.DocSetName, "묶음");
  EXPECT_EQ(state_.DocSetDesc, "설명");
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(TextField(docs, 0, "DOC_NAME"), fake_.services().code_page.ToAnsi("제목"));
}

TEST_F(Start, ListFileWithTooManyEntriesBuildsNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  std::string list;
  for (std::size_t i = 0; i <= kMaxEntries; ++i) list += "T\r\na.txt\r\nd\r\n";
  fake_.files.PutFile("list.lst", list);
  EXPECT_EQ(Run("-f list.lst"), 1);
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_NE(fake_.messages.boxes()[0].text.find("32767"), std::string::npos);
  EXPECT_TRUE(Outputs().empty());
}

}  // namespace
}  // namespace app
