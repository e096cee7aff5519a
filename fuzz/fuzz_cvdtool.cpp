// cvdtool dump and extract: any table set (fuzz/table_set_input.h) gives a dump or an error and
// an extract report, never a crash; no output holds a raw control character, the JSON dump parses
// with as many fields per record as the schema has, and extract writes inside its folder alone.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cvdtool/dump.h"
#include "cvdtool/extract.h"
#include "cvdtool/table_set.h"
#include "fuzz/table_set_input.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"

namespace {

// C0 but LF, DEL, and the C1 controls in UTF-8.
bool HasRawControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::posix::IconvCodePage code_page("CP949");
  static platform::posix::PosixFileSystem files;
  namespace fs = std::filesystem;
  fuzz::WriteTableSet(data, size);
  const std::string& dir = fuzz::TableDirectory();

  for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    const std::string path = dir + "/" + name;
    if (!fs::exists(path)) continue;
    const auto bytes = cvdtool::ReadFileBytes(files, path);
    if (!bytes.ok()) __builtin_trap();
    const auto text = cvdtool::DumpTable(*bytes, path, cvdtool::DumpFormat::kText, code_page);
    const auto json = cvdtool::DumpTable(*bytes, path, cvdtool::DumpFormat::kJson, code_page);
    if (text.ok() != json.ok()) __builtin_trap();
    if (!text.ok()) {
      if (HasRawControl(text.status().message() + json.status().message())) __builtin_trap();
      continue;
    }
    if (HasRawControl(*text) || HasRawControl(*json)) __builtin_trap();
    const auto doc = nlohmann::json::parse(*json, nullptr, false);
    if (doc.is_discarded()) __builtin_trap();
    for (const auto& record : doc["records"]) {
      if (record["fields"].size() != doc["schema"].size()) __builtin_trap();
    }
  }

  const fs::path out = fs::path(dir) / "out";
  fs::remove_all(out);
  const cvdtool::ExtractReport report =
      cvdtool::ExtractDirectory(files, dir, out.string(), {.utf8 = true}, code_page);
  for (const auto* lines : {&report.written, &report.notes, &report.errors}) {
    for (const std::string& line : *lines) {
      if (HasRawControl(line) || line.find('\n') != std::string::npos) __builtin_trap();
    }
  }
  std::size_t files_written = 0;
  if (fs::exists(out)) {
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (!entry.is_regular_file() || entry.path().parent_path() != out) __builtin_trap();
      ++files_written;
    }
  }
  if (files_written != report.written.size()) __builtin_trap();
  return 0;
}
