#pragma once

// What the tests of start-up share: a resolver of Windows paths without a prefix, readers of the
// tables a run wrote, and a whole start on fakes (the PC manager installed, documents in the
// current directory).

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/start.h"
#include "pipeline/app_state.h"
#include "tables/table_reader.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"

namespace app_test {

inline constexpr char kInstallKey[] = "Software\\PELRIX\\DadeVuz\\Install";

// "C:\..." maps below /prefix/drive_c, with "\" turned into "/".
inline std::optional<std::string> FakeResolve(const std::string& windows_path) {
  std::string rest = windows_path.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return "/prefix/drive_c" + rest;
}

inline tables::Table ParseFile(const test_support::MemFileSystem& files, const std::string& path) {
  const std::optional<platform::Bytes> bytes = files.GetFile(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  if (!bytes) return {};
  base::Result<tables::Table> table = tables::ParseTable(*bytes);
  EXPECT_THAT(table, test_support::IsOk()) << path;
  return table.ok() ? *table : tables::Table{};
}

inline std::string TextField(const tables::Table& table, std::size_t record,
                             std::string_view field) {
  const tables::FieldValue* value =
      record < table.records.size() ? table.Field(table.records[record], field) : nullptr;
  return value != nullptr ? tables::FieldText(*value) : "<no such field>";
}

// A whole start on fakes: the PC manager is installed, documents lie in the current directory,
// compression is off. Run() stands in for the window with a counter.
class StartFixture : public ::testing::Test {
 protected:
  StartFixture() {
    fake_.registry.SetText(platform::RegistryRoot::kCurrentUser, kInstallKey, "InstallDir",
                           "/opt/dadevuz");
    fake_.files.AddDirectory("/opt/dadevuz");
    fake_.settings.Put("Option", "Compress", "False");
  }
  // The argument text as one word: the older forms read the words joined with blanks.
  int Run(const std::string& argument_text) { return RunWords({argument_text}); }
  int RunWords(const std::vector<std::string>& words) {
    return app::StartProgram(
        words, state_, fake_.services(), FakeResolve,
        [this](pipeline::AppState&, platform::Services& services,
               const pipeline::StartCheck& check) {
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

  test_support::FakeServices fake_;
  pipeline::AppState state_;
  std::ostringstream err_;
  int windows_ = 0;
};

}  // namespace app_test
