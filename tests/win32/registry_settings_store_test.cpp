/*
 * Exercises the settings store against the real registry under HKEY_CURRENT_USER, checking its
 * results both through the store and through direct registry calls. Each test gets a new fixture
 * whose base key carries the process id, so test processes running side by side do not share
 * settings. What a test writes lives until TearDown deletes the tree.
 */
#include "platform/win32/registry_settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// The store under a key of the test's own, removed afterwards.
class RegistrySettingsStoreTest : public ::testing::Test {
 protected:
  // Removes the subkeys along with the base key. The result goes unchecked, so a test that created
  // no key still passes.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(kBase).c_str()); }

  bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(path).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    ::RegCloseKey(key);
    return true;
  }

  // Must stay declared before `store`: members are initialised in declaration order, and `store`
  // is built from this string.
  const std::string kBase = "Software\\MarvokTest-" + std::to_string(::GetCurrentProcessId());
  RegistrySettingsStore store{kBase};
};

TEST_F(RegistrySettingsStoreTest, ReadsWithoutWritingAndWritesTexts) {
  EXPECT_EQ(store.Read("Option", "Compress", "True"), "True");
  EXPECT_FALSE(KeyExists(kBase));

  const struct {
    const char* section;
    const char* key;
    const char* value;
  } writes[] = {
      {"Option", "Compress", "False"},
      {"frmMain.lvDocList", "ColumnWidth-1", "1440"},
      {"Option", "InitDir", "C:\\사용자\\문서, 메모"},
      {"Option", "Empty", ""},
  };
  for (const auto& w : writes) ASSERT_TRUE(store.Write(w.section, w.key, w.value).ok());
  // The default "dflt" differs from every value written, so the empty text has to come back as
  // stored, not as missing.
  for (const auto& w : writes) {
    SCOPED_TRACE(w.key);
    EXPECT_EQ(store.Read(w.section, w.key, "dflt"), w.value);
  }
  EXPECT_EQ(store.Read("Option", "ShowSplash", "True"), "True");
  EXPECT_EQ(store.Read("Missing", "Compress", "True"), "True");
  EXPECT_FALSE(KeyExists(kBase + "\\Missing"));
  // Each section is a key, each setting a text value in it.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(kBase + "\\Option").c_str(), 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  DWORD type = REG_NONE;
  wchar_t text[16] = {};
  // Counted in bytes, not characters: 32 here, while "False" with its terminator needs 12.
  DWORD size = sizeof text;
  EXPECT_EQ(
      ::RegQueryValueExW(key, L"Compress", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"False");
  // A number set by hand reads as its text.
  const DWORD number = 1200;
  ASSERT_EQ(::RegSetValueExW(key, L"Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  EXPECT_EQ(store.Read("Option", "Width", ""), "1200");
}

TEST_F(RegistrySettingsStoreTest, AFailedWriteIsReported) {
  // No key name may be longer than 255 characters.
  const std::string section(300, 'x');
  const base::Status s = store.Write(section, "Compress", "False");
  EXPECT_EQ(s.code(), base::StatusCode::kIoError);
  EXPECT_NE(s.message().find(section + "/Compress"), std::string::npos) << s.message();
  // The default comes back, not the "False" of the failed write.
  EXPECT_EQ(store.Read(section, "Compress", "True"), "True");
}

}  // namespace
}  // namespace platform::win32
