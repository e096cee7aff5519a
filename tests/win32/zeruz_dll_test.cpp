// zeruz.dll as its callers use it: loaded by path, its entry points looked up by name, the file
// entry given paths in the ANSI code page. The streams are read back with zlib, a decoder
// independent of the one that wrote them.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/zeruz/zeruz.h"
#include "tests/support/zlib_stream.h"

namespace platform::zeruz {
namespace {

using test_support::Inflate;

namespace fs = std::filesystem;

// The header's own declarations give the types, so that a wrong calling convention there shows
// up here as a crash or a wrong result.
using CompressEntry = decltype(&::Compress);
using CompressBufferEntry = decltype(&::CompressBuffer);
using CompressBufferBoundEntry = decltype(&::CompressBufferBound);

// Where the build put zeruz.dll. Under Wine a cross build names it by its Linux path, which Wine
// maps to its own form.
std::wstring DllPath() {
  const std::wstring path = win32::ToWide(MARVOK_ZERUZ_DLL);
  if (path.empty() || path[0] != L'/') return path;
  using DosName = wchar_t*(CDECL*)(const char*);
  const auto to_dos = reinterpret_cast<DosName>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (to_dos == nullptr) return path;
  wchar_t* dos = to_dos(MARVOK_ZERUZ_DLL);
  if (dos == nullptr) return path;
  std::wstring result = dos;
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return result;
}

template <typename Entry>
Entry Lookup(HMODULE dll, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(::GetProcAddress(dll, name)));
}

// A path in the ANSI code page, as the old callers pass it; empty when the code page cannot hold
// it.
std::string AnsiPath(const fs::path& path) {
  const std::wstring& wide = path.native();
  BOOL lossy = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                         nullptr, &lossy);
  if (size <= 0 || lossy) return {};
  std::string ansi(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), size, nullptr,
                        &lossy);
  ansi.resize(static_cast<std::size_t>(size) - 1);
  return lossy ? std::string() : ansi;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SomeText() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " \xC1\xA6\xB8\xF1\r";
  return text;
}

class ZeruzDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = ::LoadLibraryW(DllPath().c_str());
    ASSERT_NE(dll_, nullptr) << MARVOK_ZERUZ_DLL << ": error " << ::GetLastError();
    compress_ = Lookup<CompressEntry>(dll_, "Compress");
    ASSERT_NE(compress_, nullptr);

    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    dir_ = fs::path(temp) / (L"zeruz-test-" + std::to_wstring(::GetCurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    if (dll_ != nullptr) ::FreeLibrary(dll_);
  }

  // Compresses `source` into `target`, both named in the ANSI code page.
  std::int32_t Compress(const fs::path& source, const fs::path& target) {
    const std::string ansi_source = AnsiPath(source);
    const std::string ansi_target = AnsiPath(target);
    EXPECT_FALSE(ansi_source.empty() || ansi_target.empty()) << "not in the ANSI code page";
    return compress_(ansi_source.c_str(), ansi_target.c_str());
  }

  HMODULE dll_ = nullptr;
  CompressEntry compress_ = nullptr;
  fs::path dir_;
};

TEST_F(ZeruzDllTest, CompressWritesAZlibStreamAndReplacesAnOldTarget) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"empty", ""}, {"one byte", "x"}, {"text", SomeText()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir_ / L"DOCPARTS.CVD-1";
    const fs::path target = dir_ / L"DOCPARTS.CVD-1.cvz";
    WriteFile(source, c.content);
    WriteFile(target, std::string(100000, 'o'));
    const std::int32_t size = Compress(source, target);
    const std::string stream = ReadFile(target);
    ASSERT_GT(size, 0);
    EXPECT_EQ(static_cast<std::size_t>(size), stream.size());
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);  // zlib header, deflate 32K window
    EXPECT_EQ(Inflate(stream, c.content.size() + 1), c.content);
    EXPECT_EQ(ReadFile(source), c.content);
  }
}

// The old callers pass Hangul paths in CP949; the DLL must open the very files they name.
TEST_F(ZeruzDllTest, HangulPathsInTheAnsiCodePageAreTheFilesTheyName) {
  if (::GetACP() != 949) GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 949";
  const fs::path folder = dir_ / L"\uBB38\uC11C \uBAA8\uC74C";  // 문서 모음
  fs::create_directories(folder);
  const fs::path source = folder / L"\uC81C\uBAA9.txt";  // 제목.txt
  const fs::path target = folder / L"\uC81C\uBAA9.txt.cvz";
  ASSERT_EQ(AnsiPath(source).size(), AnsiPath(dir_).size() + 19);  // 2 bytes per syllable
  const std::string content = SomeText();
  WriteFile(source, content);
  const std::int32_t size = Compress(source, target);
  ASSERT_GT(size, 0);
  const std::string stream = ReadFile(target);
  EXPECT_EQ(static_cast<std::size_t>(size), stream.size());
  EXPECT_EQ(Inflate(stream, content.size() + 1), content);
}

TEST_F(ZeruzDllTest, FailuresGiveZeroAndLeaveNoTarget) {
  const fs::path source = dir_ / L"piece";
  const fs::path target = dir_ / L"out";
  WriteFile(source, "some text");
  EXPECT_EQ(Compress(dir_ / L"missing", target), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Compress(dir_, target), 0);  // a folder, not a file
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Compress(source, dir_ / L"no-such-folder" / L"out"), 0);
  EXPECT_EQ(Compress(source, dir_), 0);  // a folder where the target goes
  EXPECT_TRUE(fs::is_directory(dir_));
  const std::string ansi_source = AnsiPath(source);
  const std::string ansi_target = AnsiPath(target);
  EXPECT_EQ(compress_(nullptr, ansi_target.c_str()), 0);
  EXPECT_EQ(compress_(ansi_source.c_str(), nullptr), 0);
  EXPECT_EQ(compress_("", ansi_target.c_str()), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(ReadFile(source), "some text");
}

TEST_F(ZeruzDllTest, ALinkAtTheTargetIsReplacedNeverFollowed) {
  const fs::path source = dir_ / L"piece";
  const fs::path victim = dir_ / L"victim";
  const fs::path linked = dir_ / L"linked";
  WriteFile(source, "some text");
  WriteFile(victim, "precious");
  // Wine 8 answers TRUE and makes nothing; only a link that is there tests anything.
  const bool made = ::CreateSymbolicLinkW(linked.c_str(), victim.c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = ::GetFileAttributesW(linked.c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system makes no symbolic links here";
  }
  EXPECT_GT(Compress(source, linked), 0);
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(Inflate(ReadFile(linked), 100), "some text");
}

// The buffer entry points stay exported, and make the very stream that Compress() writes.
TEST_F(ZeruzDllTest, TheBufferEntryPointsAreExportedAndMakeTheFilesStream) {
  const auto bound = Lookup<CompressBufferBoundEntry>(dll_, "CompressBufferBound");
  const auto buffer = Lookup<CompressBufferEntry>(dll_, "CompressBuffer");
  ASSERT_NE(bound, nullptr);
  ASSERT_NE(buffer, nullptr);
  const std::string content = SomeText();
  WriteFile(dir_ / L"in", content);
  ASSERT_GT(Compress(dir_ / L"in", dir_ / L"out"), 0);
  std::vector<unsigned char> target(bound(content.size()));
  const std::int32_t size = buffer(content.data(), content.size(), target.data(), target.size());
  ASSERT_GT(size, 0);
  EXPECT_EQ(std::string(target.begin(), target.begin() + size), ReadFile(dir_ / L"out"));
}

#if !defined(_WIN64)
// 32-bit callers find the stdcall entry by its plain name as well as by its decorated one; both
// are the same function.
TEST_F(ZeruzDllTest, TheStdcallEntryIsExportedUnderBothNames) {
  EXPECT_EQ(Lookup<CompressEntry>(dll_, "Compress@8"), compress_);
}
#endif

}  // namespace
}  // namespace platform::zeruz
