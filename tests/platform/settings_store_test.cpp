#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <string>

#include "platform/qt/qt_settings_store.h"
#include "tests/support/scratch_dir.h"

namespace platform::qt {
namespace {

using test_support::ReadTextFile;
using test_support::ScopedEnv;
using test_support::ScratchDir;

TEST(QtSettingsStoreTest, ReadsWithoutWritingAndWritesTheUsersIniFile) {
  ScratchDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  // QSettings keeps the first configuration path it sees for the whole process.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromStdString(config.path()));
  const std::string file = config / "Marvok/Marvok.ini";
  QtSettingsStore store;

  EXPECT_EQ(store.Read("Option", "Compress", "True"), "True");
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(store.Write("Option", "Compress", "False").ok());
  ASSERT_TRUE(store.Write("frmMain.lvDocList", "ColumnWidth-1", "1440").ok());
  ASSERT_TRUE(store.Write("Option", "InitDir", "/home/사용자/문서, 메모").ok());
  EXPECT_EQ(store.Read("Option", "Compress", "True"), "False");
  EXPECT_EQ(store.Read("frmMain.lvDocList", "ColumnWidth-1", ""), "1440");
  EXPECT_EQ(store.Read("Option", "InitDir", ""), "/home/사용자/문서, 메모");
  EXPECT_EQ(store.Read("Option", "ShowSplash", "True"), "True");
  const std::string ini = ReadTextFile(file);
  EXPECT_NE(ini.find("[frmMain.lvDocList]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ColumnWidth-1=1440"), std::string::npos) << ini;
  EXPECT_EQ(UserSettingsPath(), file);

  // A store of defaults only: the file is there, but it is neither read nor written.
  QtSettingsStore defaults{QtSettingsStore::DefaultsOnly{}};
  EXPECT_EQ(defaults.Read("Option", "Compress", "True"), "True");
  EXPECT_EQ(defaults.Write("Option", "Compress", "True").code(), base::StatusCode::kIoError);
  EXPECT_EQ(ReadTextFile(file), ini);
}

TEST(QtSettingsStoreTest, AFailedWriteIsReported) {
  ScratchDir dir;
  // The file's place is taken by a directory, so the store cannot be written.
  std::filesystem::create_directories(dir / "Marvok.ini");
  QtSettingsStore store(dir / "Marvok.ini");
  const base::Status s = store.Write("Option", "Compress", "False");
  EXPECT_EQ(s.code(), base::StatusCode::kIoError);
  EXPECT_EQ(s.message(), "설정 Option/Compress를 저장할 수 없습니다: " + (dir / "Marvok.ini") +
                             " (접근이 거부되었습니다)");
  EXPECT_EQ(store.Read("Option", "Compress", "True"), "True");
}

}  // namespace
}  // namespace platform::qt
