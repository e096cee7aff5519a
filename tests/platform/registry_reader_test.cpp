// Registry values read as text: the start-up check's 1,024-byte text rule and the about box's text
// of every value type.

#include "platform/registry_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/fakes.h"

namespace platform {
namespace {

// These tests fill an in-memory registry with values and read them back through two functions.
// ReadRegistryString takes a code page and a default, and gives the default for a value that is
// missing, not text, or too long once converted. ReadRegistryText takes neither: it returns the
// value's type with its text, or an empty optional when there is no such value. The code page
// passed in decides how many bytes a text counts for, so the length tests differ mainly in which
// one they use.
constexpr char kInstallKey[] = "Software\\PELRIX\\DadeVuz\\Install";

TEST(RegistryReaderTest, ReturnsTheTextOrTheDefault) {
  test_support::FakeRegistry registry;
  test_support::Utf8CodePage code_page;
  // The terminator is appended as a separate char because a string literal converted to
  // std::string stops at its first NUL. The expected result below has no NUL, so the reader must
  // drop a stored one.
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir",
                   std::string("C:\\Program Files\\PELRIX\\DadeVuz") + '\0');
  RegistryValue dword;
  dword.type = RegistryValue::Type::kDword;
  dword.dword = 42;
  registry.Set(RegistryRoot::kCurrentUser, kInstallKey, "Count", dword);
  // The two lengths sit on either side of the limit: 1,023 bytes and a terminator fill 1,024
  // exactly, while 1,024 bytes leave no room for it.
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Fits", std::string(1023, 'x'));
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "TooLong", std::string(1024, 'x'));
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Empty", "");
  auto read = [&](RegistryRoot root, const std::string& key, const std::string& name) {
    return ReadRegistryString(registry, code_page, root, key, name, "dflt");
  };
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir"),
            "C:\\Program Files\\PELRIX\\DadeVuz");
  // Key and value name are both in lower case here, so the lookup must ignore case in each.
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, "software\\pelrix\\dadevuz\\install", "installdir"),
            "C:\\Program Files\\PELRIX\\DadeVuz");
  EXPECT_EQ(read(RegistryRoot::kLocalMachine, kInstallKey, "InstallDir"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Missing"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, "Software\\Other", "InstallDir"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Count"), "dflt");
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Fits"), std::string(1023, 'x'));
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "TooLong"), "dflt");
  // A value that is present but empty yields its own empty text; the default does not replace it.
  EXPECT_EQ(read(RegistryRoot::kCurrentUser, kInstallKey, "Empty"), "");
}

TEST(RegistryReaderTest, MeasuresTheAnsiForm) {
  test_support::FakeRegistry registry;
  const std::unique_ptr<CodePage> cp949 = test_support::MakeAnsiCodePage();
  // 400 Hangul syllables: 1,200 bytes of UTF-8, 800 bytes in CP949.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "가";
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", text);
  // Measured as UTF-8, the 1,200 bytes would exceed the limit and give the empty default. The 800
  // converted bytes fit, and the text comes back in UTF-8, not in its converted form.
  EXPECT_EQ(ReadRegistryString(registry, *cp949, RegistryRoot::kCurrentUser, kInstallKey,
                               "InstallDir", ""),
            text);
}

// Counts the bytes it is asked to convert.
class CountingCodePage : public test_support::Utf8CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override {
    converted_ += utf8.size();
    return std::string(utf8);
  }
  std::size_t converted() const { return converted_; }

 private:
  // Mutable because ToAnsi is const in the interface it overrides, yet has to add to the count.
  mutable std::size_t converted_ = 0;
};

TEST(RegistryReaderTest, AValueTooLongForTheBufferIsNeverConverted) {
  test_support::FakeRegistry registry;
  CountingCodePage code_page;
  // Characters of four UTF-8 bytes: 1,023 of them fit (4,092 bytes), 1,024 cannot.
  std::string fits;
  for (int i = 0; i < 1023; ++i) fits += "😀";
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Fits", fits);
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Huge", std::string(10'000'000, 'x'));
  // One more character makes 1,024 of them, 4,096 bytes: the shortest text here that must be
  // refused on its UTF-8 size alone.
  registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "Just", fits + "😀");
  auto read = [&](const std::string& name) {
    return ReadRegistryString(registry, code_page, RegistryRoot::kCurrentUser, kInstallKey, name,
                              "dflt");
  };
  EXPECT_EQ(read("Huge"), "dflt");
  EXPECT_EQ(read("Just"), "dflt");
  // Checked before "Fits" is read, since that read does convert and would hide an earlier
  // conversion.
  EXPECT_EQ(code_page.converted(), 0u);
  EXPECT_EQ(read("Fits"), "dflt");  // 4,092 bytes in this code page, which keeps UTF-8
  // The total equals one pass over the 4,092 bytes, so the text was converted exactly once and
  // then refused for its converted length.
  EXPECT_EQ(code_page.converted(), fits.size());
}

TEST(RegistryReaderTest, ReadsEveryTypeAsText) {
  test_support::FakeRegistry registry;
  const std::string key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
  registry.SetText(RegistryRoot::kLocalMachine, key, "Path", "C:\\도구\\msinfo32.exe");
  registry.SetText(RegistryRoot::kLocalMachine, key, "Long", std::string(5000, 'x'));
  registry.SetText(RegistryRoot::kLocalMachine, key, "WithNul", std::string("C:\\x") + '\0');
  RegistryValue dword;
  dword.type = RegistryValue::Type::kDword;
  // The largest 32-bit unsigned value; formatting it as signed would give -1 instead of
  // 4294967295.
  dword.dword = 4294967295u;
  registry.Set(RegistryRoot::kLocalMachine, key, "Number", dword);
  RegistryValue other;
  other.type = RegistryValue::Type::kOther;
  // Text is set on purpose so that the empty result expected for this type shows the reader
  // ignores the field.
  other.text = "not shown";
  registry.Set(RegistryRoot::kLocalMachine, key, "Binary", other);
  const struct {
    const char* name;
    std::optional<RegistryValue::Type> type;  // nothing: the value is missing
    std::string text;
  } cases[] = {
      {"path", RegistryValue::Type::kText, "C:\\도구\\msinfo32.exe"},
      {"Long", RegistryValue::Type::kText, std::string(5000, 'x')},          // no length rule here
      {"WithNul", RegistryValue::Type::kText, std::string("C:\\x") + '\0'},  // as stored
      {"Number", RegistryValue::Type::kDword, "4294967295"},
      {"Binary", RegistryValue::Type::kOther, ""},
      {"Missing", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RegistryText> read =
        ReadRegistryText(registry, RegistryRoot::kLocalMachine, key, c.name);
    // Stops the test on a mismatch, so past the next line both optionals hold a value and may be
    // dereferenced.
    ASSERT_EQ(read.has_value(), c.type.has_value());
    if (!read) continue;
    EXPECT_EQ(read->type, *c.type);
    EXPECT_EQ(read->text, c.text);
  }
  EXPECT_FALSE(ReadRegistryText(registry, RegistryRoot::kCurrentUser, key, "Path").has_value());
}

}  // namespace
}  // namespace platform
