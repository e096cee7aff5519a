/*
 * Stores values under a key of its own in HKEY_CURRENT_USER, through the Win32 calls or through
 * reg.exe, and checks what the platform's registry reader makes of them. Read is tested for the
 * type, text and number it returns, and ReadRegistryString for its size limit and default. The
 * fixture names a key per process, its helpers write there in raw registry form, and TearDown
 * deletes the whole tree after each test, so no test meets another's values. The last test stores
 * nothing and reads entries that Windows itself keeps under HKEY_LOCAL_MACHINE.
 */
#include "platform/win32/windows_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry_reader.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_code_page.h"

namespace platform::win32 {
namespace {

// A key of the test's own under HKEY_CURRENT_USER, removed with its values afterwards.
class WindowsRegistryTest : public ::testing::Test {
 protected:
  // Deleting from kBase rather than kKey takes the levels in between along. The result is not
  // checked, because a test that stored nothing has no tree to delete.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(kBase).c_str()); }

  // Stores `bytes` bytes exactly as given, so the caller decides whether a terminator is among
  // them. Missing levels of the key are created and an existing key is opened, so repeated calls
  // add values to the same key. A failed ASSERT here leaves only this helper; the calling test
  // runs on.
  void Set(const std::string& name, DWORD type, const void* data, std::size_t bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(kKey).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  // A text with its NUL, as programs store it, or without, as some do.
  void SetText(const std::string& name, const std::string& text, DWORD type = REG_SZ,
               bool with_nul = true) {
    const std::wstring wide = ToWide(text);
    // The size is in bytes, not characters: "abc" takes 8 with its NUL and 6 without, as wchar_t
    // has two bytes on Windows.
    Set(name, type, wide.c_str(), (wide.size() + (with_nul ? 1 : 0)) * sizeof(wchar_t));
  }

  // reg.exe, the registry's own command, run to its end.
  static DWORD RunReg(const std::wstring& arguments) {
    // CreateProcessW may write into the command line it is given, so it needs a modifiable buffer
    // and not a literal.
    std::wstring line = L"reg.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started) == 0) {
      // An error code is not zero, so a command that never started fails the callers' comparison
      // with 0 just as a failing one does.
      return ::GetLastError();
    }
    ::WaitForSingleObject(started.hProcess, 120'000);
    // If the wait runs out after 120 seconds, the code is still STILL_ACTIVE, which is 259, and
    // the caller sees a failure.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(started.hProcess, &code);
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return code;
  }

  // The process id keeps test programs that run at the same time out of each other's keys. kBase
  // must stay declared before kKey, which is initialized from it.
  const std::string kBase = "Software\\MarvokTest-" + std::to_string(::GetCurrentProcessId());
  const std::string kKey = kBase + "\\PELRIX\\DadeVuz\\Install";
  WindowsRegistry registry;
};

TEST_F(WindowsRegistryTest, ReadsEachTypeOfValue) {
  SetText("InstallDir", "C:\\Program Files\\PELRIX\\DadeVuz");
  SetText("Hangul", "C:\\프로그램\\메모");
  SetText("NoNul", "abc", REG_SZ, false);
  SetText("Empty", "");
  SetText("Expand", "%ProgramFiles%\\PELRIX", REG_EXPAND_SZ);
  // An empty name addresses the key's default value.
  SetText("", "default value");
  const DWORD number = 42;
  Set("Count", REG_DWORD, &number, sizeof number);
  const unsigned char bytes[] = {1, 2, 3};
  Set("Binary", REG_BINARY, bytes, sizeof bytes);
  // The literal adds a NUL of its own, so sizeof covers a, NUL, b, NUL, NUL: the last string's end
  // and then the list's end, as REG_MULTI_SZ requires.
  const wchar_t list[] = L"a\0b\0";
  Set("List", REG_MULTI_SZ, list, sizeof list);

  using Type = RegistryValue::Type;
  // Each row also fixes the member its type does not use: a number comes with empty text, a text
  // with 0, and kOther with both.
  const struct {
    const char* name;
    Type type;
    std::string text;
    std::uint32_t dword;
  } cases[] = {
      {"InstallDir", Type::kText, "C:\\Program Files\\PELRIX\\DadeVuz", 0},
      {"installdir", Type::kText, "C:\\Program Files\\PELRIX\\DadeVuz", 0},
      {"Hangul", Type::kText, "C:\\프로그램\\메모", 0},
      {"NoNul", Type::kText, "abc", 0},
      {"Empty", Type::kText, "", 0},
      {"Expand", Type::kText, "%ProgramFiles%\\PELRIX", 0},  // not expanded
      {"", Type::kText, "default value", 0},
      {"Count", Type::kDword, "", 42},
      {"Binary", Type::kOther, "", 0},
      {"List", Type::kOther, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RegistryValue> value =
        registry.Read(RegistryRoot::kCurrentUser, kKey, c.name);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, c.type);
    EXPECT_EQ(value->text, c.text);
    EXPECT_EQ(value->dword, c.dword);
  }
  // Key paths compare case-insensitively too.
  EXPECT_TRUE(registry.Read(RegistryRoot::kCurrentUser, "software\\" + kKey.substr(9), "Count"));
  // A missing value, a missing key and the same path under another root all give an empty
  // optional.
  EXPECT_FALSE(registry.Read(RegistryRoot::kCurrentUser, kKey, "Missing"));
  EXPECT_FALSE(registry.Read(RegistryRoot::kCurrentUser, kKey + "\\Missing", "InstallDir"));
  EXPECT_FALSE(registry.Read(RegistryRoot::kLocalMachine, kKey, "InstallDir"));
}

TEST_F(WindowsRegistryTest, ReadsWhatTheRegistrysOwnCommandWrote) {
  ASSERT_EQ(
      RunReg(L"add \"HKCU\\" + ToWide(kKey) +
             L"\" /v InstallDir /t REG_SZ /d \"D:\\\uBA54\uBAA8 \uD504\uB85C\uADF8\uB7A8\" /f"),
      0u);
  // With /f, reg.exe overwrites without asking; a question would leave it waiting for an answer
  // until RunReg's time limit.
  ASSERT_EQ(RunReg(L"add \"HKCU\\" + ToWide(kKey) + L"\" /v Count /t REG_DWORD /d 7 /f"), 0u);
  const std::optional<RegistryValue> text =
      registry.Read(RegistryRoot::kCurrentUser, kKey, "InstallDir");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->type, RegistryValue::Type::kText);
  EXPECT_EQ(text->text, "D:\\메모 프로그램");
  const std::optional<RegistryValue> number =
      registry.Read(RegistryRoot::kCurrentUser, kKey, "Count");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->type, RegistryValue::Type::kDword);
  EXPECT_EQ(number->dword, 7u);
}

// The start-up check's rule: a text whose ANSI form with its NUL does not fit 1,024 bytes is
// taken as missing.
TEST_F(WindowsRegistryTest, TheReaderMeasuresTheAnsiFormOfTheText) {
  std::string hangul_400;  // 1,200 bytes of UTF-8, 800 in CP949
  std::string hangul_512;  // 1,024 in CP949
  for (int i = 0; i < 400; ++i) hangul_400 += "가";
  for (int i = 0; i < 512; ++i) hangul_512 += "가";
  // The terminator counts: 1,023 letters and a NUL make exactly 1,024 bytes, one letter more makes
  // 1,025. The Hangul rows tell the measures apart: 400 syllables need 801 bytes in CP949 and are
  // read, though their UTF-8 form is over the limit; 512 need 1,025 and give the default.
  const struct {
    const char* name;
    std::string stored;
    std::string read;
  } cases[] = {
      {"Fits", std::string(1023, 'x'), std::string(1023, 'x')},
      {"TooLong", std::string(1024, 'x'), "dflt"},
      {"Hangul400", hangul_400, hangul_400},
      {"Hangul512", hangul_512, "dflt"},
      {"Huge", std::string(100'000, 'x'), "dflt"},
  };
  for (const auto& c : cases) SetText(c.name, c.stored);
  // Naming the code page makes the byte counts independent of the machine's own ANSI setting.
  const WindowsCodePage cp949(949);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRegistryString(registry, cp949, RegistryRoot::kCurrentUser, kKey, c.name, "dflt"),
              c.read);
  }
}

TEST_F(WindowsRegistryTest, ReadsTheLocalMachine) {
  // The system's environment: one key for 32-bit and 64-bit programs alike.
  const std::string key = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
  const std::optional<RegistryValue> os = registry.Read(RegistryRoot::kLocalMachine, key, "OS");
  ASSERT_TRUE(os.has_value());
  EXPECT_EQ(os->type, RegistryValue::Type::kText);
  EXPECT_EQ(os->text, "Windows_NT");
  // REG_EXPAND_SZ, as stored.
  const std::optional<RegistryValue> shell =
      registry.Read(RegistryRoot::kLocalMachine, key, "ComSpec");
  ASSERT_TRUE(shell.has_value());
  EXPECT_EQ(shell->type, RegistryValue::Type::kText);
  EXPECT_EQ(shell->text, "%SystemRoot%\\system32\\cmd.exe");
}

}  // namespace
}  // namespace platform::win32
