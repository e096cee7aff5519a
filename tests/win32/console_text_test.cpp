#include "platform/win32/console_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system_services.h"
#include "platform/win32/wide_text.h"
#include "tests/support/scratch_dir.h"

namespace platform::win32 {
namespace {

using test_support::ReadTextFile;
using test_support::ScratchDir;

// Runs `write` with the standard handle `which` sent to a new file, and gives what the file got.
std::string WrittenTo(DWORD which, const std::function<void()>& write) {
  ScratchDir dir;
  const std::string path = dir / "out.txt";
  const HANDLE file = ::CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE saved = ::GetStdHandle(which);
  ::SetStdHandle(which, file);
  write();
  ::SetStdHandle(which, saved);
  ::CloseHandle(file);
  return ReadTextFile(path);
}

// A file or a pipe takes the UTF-8 bytes as they are; a console would take UTF-16.
TEST(ConsoleTextTest, TextToAFileIsItsUtf8Bytes) {
  const std::string text = "제목 😀\n두 번째 줄\r\n";
  EXPECT_EQ(
      WrittenTo(STD_OUTPUT_HANDLE, [&] { EXPECT_TRUE(WriteText(StandardStream::kOutput, text)); }),
      text);
  EXPECT_EQ(
      WrittenTo(STD_ERROR_HANDLE, [&] { EXPECT_TRUE(WriteText(StandardStream::kError, text)); }),
      text);
  EXPECT_EQ(WrittenTo(STD_ERROR_HANDLE,
                      [] {
                        MakeSystemServices().messages->Show("찾을 수 없습니다.", "에러 발생",
                                                            MessageIcon::kStop);
                      }),
            "에러 발생: 찾을 수 없습니다.\n");
}

// Through std::ostream: a text longer than the buffer, with characters across its edges, arrives
// whole and in order.
TEST(ConsoleTextTest, TheStreamBufferPassesLongTextsWhole) {
  std::string text;
  for (int i = 0; text.size() < 10000; ++i) text += "줄 " + std::to_string(i) + " 😀\n";
  EXPECT_EQ(WrittenTo(STD_OUTPUT_HANDLE,
                      [&] {
                        StandardStreamBuffer buffer(StandardStream::kOutput);
                        std::ostream out(&buffer);
                        out << text.substr(0, 4095) << text.substr(4095);
                        out.flush();
                        out << "끝";
                      }),
            text + "끝");
}

TEST(ArgumentWordsTest, TheWordsAfterTheProgramNameInUtf8) {
  const struct {
    std::vector<std::wstring> words;
    std::vector<std::string> utf8;
  } cases[] = {
      {{L"marvok.exe"}, {}},
      {{L"marvok.exe", L"-f", L"list.txt"}, {"-f", "list.txt"}},
      {{L"marvok.exe", L"\uBA54\uBAA8/memo.txt/A note", L""}, {"메모/memo.txt/A note", ""}},
      {{L"marvok.exe", L"\xD83D\xDE00"}, {"😀"}},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> words = c.words;
    std::vector<wchar_t*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(platform::ArgumentWords(static_cast<int>(words.size()), argv.data()), c.utf8);
  }
}

}  // namespace
}  // namespace platform::win32
