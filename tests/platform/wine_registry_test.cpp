// The Wine prefix: the registry adapter over its files, the parser of their text, and the
// Windows paths that lead into its drives.

#include "platform/posix/wine_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/wine_prefix.h"
#include "platform/wine_registry_text.h"
#include "tests/support/fakes.h"
#include "tests/support/fault_injection.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

using test_support::ScopedEnv;
using test_support::ScratchDir;
using Type = RegistryValue::Type;
using namespace std::string_literals;

// This prefix is shared test data that is only read. Tests that need missing, odd or oversized
// registry files build a prefix of their own in a ScratchDir.
const std::string kPrefix = std::string(MARVOK_TEST_DATA) + "/registry/prefix";
// The path leaves out the root, which Read takes as a separate argument. In memory a single
// backslash separates the parts, while the registry files write each one doubled.
constexpr char kInstall[] = "Software\\PELRIX\\DadeVuz\\Install";

// Folds a missing value, a value of another type and a text into one string, so that a table row
// can expect any of the three with a single comparison.
std::string Text(const std::optional<RegistryValue>& value) {
  if (!value) return "<missing>";
  if (value->type != Type::kText) return "<not text>";
  return value->text;
}

TEST(WineRegistryTest, ReadsTextValuesOfTheUserFile) {
  WineRegistry registry(kPrefix);
  // Key and value names match in any letter case, and the empty name asks for the key's default
  // value. Escapes needs the s suffix: its text holds a NUL, at which a plain literal would be
  // cut. Expand counts as text and keeps %ProgramFiles% unexpanded. The row for Software\PELRIX
  // shows that a value of the Install subkey is not found through its parent.
  const struct {
    const char* key;
    const char* name;
    std::string text;
  } cases[] = {
      {kInstall, "InstallDir", "C:\\Program Files\\PELRIX\\DadeVuz"},
      {"SOFTWARE\\pelrix\\DADEVUZ\\install", "INSTALLDIR", "C:\\Program Files\\PELRIX\\DadeVuz"},
      {"Software\\Other", "InstallDir", "not this one"},
      {kInstall, "", "the default"},
      {kInstall, "Escapes", "q\"t\tn\nr\r0\0xA한énd"s},
      {kInstall, "Surrogates", "😀 \uFFFD!"},
      {kInstall, "Expand", "%ProgramFiles%\\PELRIX"},
      {kInstall, "Long", "first half second half"},
      {kInstall, "Binary", "<not text>"},
      {kInstall, "Multi", "<not text>"},
      {kInstall, "Version", "<not text>"},
      {kInstall, "Missing", "<missing>"},
      {"Software\\PELRIX", "InstallDir", "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    EXPECT_EQ(Text(registry.Read(RegistryRoot::kCurrentUser, c.key, c.name)), c.text);
  }
  // The table saw only "<not text>" for this value, so its type and number are checked here. The
  // assertion must come before the value is dereferenced.
  auto version = registry.Read(RegistryRoot::kCurrentUser, kInstall, "version");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->type, Type::kDword);
  EXPECT_EQ(version->dword, 42u);
  EXPECT_EQ(registry.Read(RegistryRoot::kCurrentUser, kInstall, "Binary")->type, Type::kOther);

  // The local machine root is answered from system.reg, the current user root from user.reg, so
  // this read covers the second file.
  EXPECT_EQ(Text(registry.Read(RegistryRoot::kLocalMachine,
                               "software\\microsoft\\shared tools\\msinfo", "path")),
            "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe");
}

TEST(WineRegistryTest, MissingFilesAndForeignTextsGiveNothing) {
  ScratchDir empty;
  WineRegistry registry(empty.path());
  EXPECT_FALSE(registry.Read(RegistryRoot::kCurrentUser, kInstall, "InstallDir").has_value());
  EXPECT_FALSE(registry.Read(RegistryRoot::kLocalMachine, kInstall, "InstallDir").has_value());

  // In the text itself the key line reads [A\\B] 1, which stands for the key A\B.
  const std::string body = "[A\\\\B] 1\n\"X\"=\"y\"\n";
  EXPECT_TRUE(ParseWineRegistry(body).empty());  // no header line
  EXPECT_TRUE(ParseWineRegistry("REGEDIT4\n" + body).empty());
  EXPECT_TRUE(ParseWineRegistry("").empty());
  // The same body now gives its value, so the rejections above depend on the first line alone. The
  // lookup also asks in lower case for names the text has in upper case.
  EXPECT_EQ(Text(FindWineRegistryValue("WINE REGISTRY Version 2\n" + body, "a\\b", "x")), "y");
}

// A registry file that is not a regular file within its limit counts as missing, and reading it
// never waits (a FIFO without a writer) or runs out of memory (a link to /dev/zero).
TEST(WineRegistryTest, OnlyRegularFilesWithinTheLimitAreRead) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
  // that way would hang this test instead of failing it.
  ScratchDir prefix;
  ASSERT_EQ(::mkfifo((prefix / "user.reg").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", prefix / "system.reg");
  WineRegistry registry(prefix.path());
  EXPECT_FALSE(registry.Read(RegistryRoot::kCurrentUser, kInstall, "InstallDir").has_value());
  EXPECT_FALSE(registry.Read(RegistryRoot::kLocalMachine, kInstall, "InstallDir").has_value());

  // Both names must be free again: a directory takes the first one, a regular file the second.
  std::filesystem::remove(prefix / "user.reg");
  std::filesystem::remove(prefix / "system.reg");
  std::filesystem::create_directory(prefix / "user.reg");
  EXPECT_FALSE(registry.Read(RegistryRoot::kCurrentUser, kInstall, "InstallDir").has_value());

  // A valid file, then made one byte too large (sparse, so nothing is written).
  const std::string text =
      "WINE REGISTRY Version 2\n[Software\\\\PELRIX\\\\DadeVuz\\\\Install] 1\n"
      "\"InstallDir\"=\"C:\\\\x\"\n";
  { std::ofstream(prefix / "system.reg", std::ios::binary) << text; }
  // This read proves the text valid, so the miss after the resize can come only from the size. The
  // stream above sits in its own block so that it is closed, and the text on disk, before this
  // line.
  EXPECT_EQ(Text(registry.Read(RegistryRoot::kLocalMachine, kInstall, "InstallDir")), "C:\\x");
  // Growing the file leaves the valid text at its start, so a reader that merely stopped at the
  // limit would still find the value. The same registry object is asked again, so an answer kept
  // from the first read would fail here too.
  std::filesystem::resize_file(prefix / "system.reg", kMaxRegistryFileBytes + 1);
  EXPECT_FALSE(registry.Read(RegistryRoot::kLocalMachine, kInstall, "InstallDir").has_value());
}

// A line that cannot be parsed costs only itself, except a broken key line, which also ends the
// current key. Otherwise "Lost" would land in the key above it.
TEST(WineRegistryTest, ParsesEveryKeyAndSkipsBrokenLines) {
  const WineRegistryTree tree = ParseWineRegistry(
      "WINE REGISTRY Version 2\n"
      "\"Orphan\"=\"before any key\"\n"
      "[Key\\\\With \\[Brackets\\]] 1700000000\n"
      "\"Unterminated\"=\"no closing quote\n"
      "\"NoEquals\" \"x\"\n"
      "\"Odd\"=unknown:12\n"
      "\"Good\"=\"kept\"\n"
      "\"good\"=\"later line wins\"\n"
      "[Broken\\Key\n"
      "\"Lost\"=\"under a broken key line\"\n"
      "[Second]\n"
      "@=\"\"\n"
      "\"Trailing\"=\"ends in a backslash \\\\\"\n");
  // Only the bracketed key and Second remain. Orphan has no key to belong to, and the key line
  // without its closing bracket makes none.
  ASSERT_EQ(tree.size(), 2u);
  // Key names are stored in lower case and without escapes: Key\\With \[Brackets\] becomes
  // key\with [brackets]. An escaped bracket does not end the name.
  const WineRegistryKey& first = tree.at("key\\with [brackets]");
  // "Good" and "good" fold into one entry, and the unterminated, equals-less and unknown-type
  // lines add nothing.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.at("good").text, "later line wins");
  // This key line has no number after the bracket and is accepted all the same. Its @ line is
  // stored under the empty name.
  const WineRegistryKey& second = tree.at("second");
  EXPECT_EQ(second.at("").type, Type::kText);
  EXPECT_EQ(second.at("").text, "");
  EXPECT_EQ(second.at("trailing").text, "ends in a backslash \\");
}

TEST(WineRegistryTest, PrefixComesFromTheEnvironment) {
  {
    // The trailing slash is dropped.
    ScopedEnv prefix("WINEPREFIX", "/srv/wine/");
    EXPECT_EQ(WinePrefix(), "/srv/wine");
  }
  // The block above has put the old environment back. An empty WINEPREFIX counts as unset, which
  // leads to .wine under HOME.
  ScopedEnv prefix("WINEPREFIX", "");
  ScopedEnv home("HOME", "/home/user");
  EXPECT_EQ(WinePrefix(), "/home/user/.wine");
}

TEST(WineRegistryTest, ResolvesWindowsDirectoriesThroughDosdevices) {
  ScratchDir prefix;
  std::filesystem::create_directories(prefix / "drive_c/Program Files/PELRIX/DadeVuz");
  // Two directories that differ only in case, so that the rows for C:\data and C:\Data show an
  // exact name winning over a case-blind match.
  std::filesystem::create_directories(prefix / "drive_c/data");
  std::filesystem::create_directories(prefix / "drive_c/Data");
  std::filesystem::create_directories(prefix / "dosdevices");
  // The target is relative to dosdevices, the directory that holds the link.
  ASSERT_EQ(::symlink("../drive_c", (prefix / "dosdevices/c:").c_str()), 0);
  // Expected paths go through the link's own name: the drive is not replaced by drive_c.
  const std::string c = prefix / "dosdevices/c:";
  // A doubled backslash counts as one separator. Once a part matches nothing, as Missing does, it
  // and the parts below it stay as written. C: alone is the drive's root, but C:relative has no
  // separator after the colon and comes back unchanged, as does text without a drive, backslashes
  // included.
  const struct {
    std::string text;
    std::string path;
  } cases[] = {
      {"C:\\Program Files\\PELRIX\\DadeVuz", c + "/Program Files/PELRIX/DadeVuz"},
      {"c:/program files/pelrix/dadevuz/", c + "/Program Files/PELRIX/DadeVuz"},
      {"C:\\PROGRAM FILES\\\\Pelrix\\Missing\\Deeper", c + "/Program Files/PELRIX/Missing/Deeper"},
      {"C:\\data", c + "/data"},
      {"C:\\Data", c + "/Data"},
      {"C:", c},
      {"/opt/dadevuz", "/opt/dadevuz"},
      {"relative\\dir", "relative\\dir"},
      {"C:relative", "C:relative"},
      {"", ""},
  };
  PosixFileSystem files;
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(ResolveWindowsPath(files, prefix.path(), t.text), t.path);
  }
  struct stat st;
  // Comparing strings does not show that the path works, so the system itself must reach the
  // directory through the link.
  EXPECT_EQ(
      ::stat(ResolveWindowsPath(files, prefix.path(), "c:\\PROGRAM FILES\\pelrix\\DADEVUZ").c_str(),
             &st),
      0);
}

// The same lookup through the file-system interface alone: names as written win, other names
// match the first entry of the listing that differs only in case, a name that matches nothing or a
// directory that cannot be listed keeps the name as written.
TEST(WineRegistryTest, ResolvesThroughAnyFileSystem) {
  test_support::MemFileSystem files;
  const std::string c = "/wine/dosdevices/c:";
  // The empty entry adds the root of the drive itself.
  for (const char* dir : {"", "/Program Files", "/Program Files/PELRIX",
                          "/Program Files/PELRIX/DadeVuz", "/ABC", "/abc", "/Locked"}) {
    files.AddDirectory(c + dir);
  }
  files.PutFile(c + "/Program Files/PELRIX/DadeVuz/CVXINST.EXE", "MZ");
  files.PutFile(c + "/Locked/Inner", "");
  test_support::FaultyFileSystem faulty_files(files);
  // Only the listing of Locked fails, so other directories can still be searched without regard to
  // case.
  faulty_files.FailOn(test_support::FileCall::kListDirectory, c + "/Locked");
  // Locked does hold Inner, yet a request for inner keeps its lower case, because the listing that
  // would correct it fails.
  const struct {
    std::string text;
    std::string path;
  } cases[] = {
      {"C:\\Program Files\\PELRIX\\DadeVuz", c + "/Program Files/PELRIX/DadeVuz"},
      {"c:\\PROGRAM FILES\\pelrix\\dadevuz\\cvxinst.exe",
       c + "/Program Files/PELRIX/DadeVuz/CVXINST.EXE"},
      {"C:\\abc", c + "/abc"},
      {"C:\\ABC", c + "/ABC"},
      {"C:\\Abc", c + "/ABC"},  // byte order: "ABC" lists before "abc"
      {"C:\\Program Files\\Nowhere\\pelrix", c + "/Program Files/Nowhere/pelrix"},
      {"C:\\Locked\\inner", c + "/Locked/inner"},
      {"C:\\Locked\\Inner", c + "/Locked/Inner"},
      {"/opt/dadevuz", "/opt/dadevuz"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.text);
    // The prefix is given with a trailing slash, which must not show up as a double slash in the
    // result.
    EXPECT_EQ(ResolveWindowsPath(faulty_files, "/wine/", t.text), t.path);
  }
}

}  // namespace
}  // namespace platform::posix
