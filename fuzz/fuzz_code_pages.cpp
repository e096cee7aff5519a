// Every code page's conversion, both ways, against one stretch at a time: the input cut at each
// "0" converts as its stretches converted one by one and joined by "0". A "0" is ASCII and no
// trail byte of these code pages, so no character spans it, and a converter that reads past a
// character it cannot convert, or stops short of one, shows up as a lost or an extra byte. Where a
// code page has a document table, the table converts as the code page does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/iconv_code_page.h"

namespace {

// The ANSI code pages of the systems the handheld's PC side runs on, those without combining
// characters that their converters hold back.
const std::vector<std::unique_ptr<platform::posix::IconvCodePage>>& CodePages() {
  static const auto pages = [] {
    std::vector<std::unique_ptr<platform::posix::IconvCodePage>> list;
    for (const char* name : {"CP949", "CP932", "CP936", "CP950", "CP874", "CP1250", "CP1251",
                             "CP1252", "CP1253", "CP1254", "CP1256", "CP1257"}) {
      auto page = std::make_unique<platform::posix::IconvCodePage>(name);
      if (page->Fault() != platform::CodePageFault::kNone) __builtin_trap();
      list.push_back(std::move(page));
    }
    return list;
  }();
  return pages;
}

template <typename ConvertFn>
std::string OneStretchAtATime(std::string_view text, ConvertFn convert) {
  std::string out;
  while (true) {
    const std::size_t zero = text.find('0');
    out += convert(text.substr(0, zero));
    if (zero == std::string_view::npos) return out;
    out += '0';
    text.remove_prefix(zero + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& page : CodePages()) {
    const auto from = [&](std::string_view s) { return page->FromAnsi(s); };
    const auto to = [&](std::string_view s) { return page->ToAnsi(s); };
    if (page->FromAnsi(text) != OneStretchAtATime(text, from)) __builtin_trap();
    const std::string ansi = page->ToAnsi(text);
    if (ansi != OneStretchAtATime(text, to)) __builtin_trap();
    if (const platform::CodePageTable* table = page->DocumentTable()) {
      std::string through_table;
      table->ToAnsi(text, through_table);
      if (through_table != ansi) __builtin_trap();
    }
  }
  return 0;
}
