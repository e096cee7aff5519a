#pragma once

// The ANSI code page through glibc's iconv. Table texts are stored in CP949 unless the environment
// variable MARVOK_CODEPAGE names another iconv encoding.

#include <iconv.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/mutex.h"
#include "platform/code_page.h"

namespace platform::posix {

// The environment variable that names the code page.
inline constexpr char kCodePageVariable[] = "MARVOK_CODEPAGE";

// Owns one iconv handle per direction, opened once. The handles are reset before each conversion,
// and a conversion holds its handle alone, so threads may share the object: the window converts a
// title on its thread while a build converts on its own. The table of DocumentTable() is made
// through a handle of its own.
class IconvCodePage final : public CodePage {
 public:
  // The encoding named by MARVOK_CODEPAGE when set and not empty, else CP949.
  IconvCodePage();
  // An encoding that iconv does not know, or one that does not keep printable ASCII as single
  // bytes, has a Fault(); such a code page still converts, ASCII only (every other character
  // becomes "?"), but the program refuses to start with it.
  // `open` stands for iconv_open (tests hand in one that fails): one interrupted by a signal is
  // tried again, and one that fails for another reason than an unknown encoding is kNotLoaded.
  using Opener = iconv_t (*)(const char* to, const char* from);
  explicit IconvCodePage(std::string encoding, Opener open = &iconv_open);
  ~IconvCodePage() override;
  IconvCodePage(const IconvCodePage&) = delete;
  IconvCodePage& operator=(const IconvCodePage&) = delete;

  std::string ToAnsi(std::string_view utf8) const override;
  std::string FromAnsi(std::string_view ansi) const override;
  std::string Name() const override { return encoding_; }
  CodePageFault Fault() const override { return fault_; }
  std::string FaultReason() const override { return fault_reason_; }
  const CodePageTable* DocumentTable() const override;

  const std::string& encoding() const { return encoding_; }

 private:
  void CloseHandles();
  std::unique_ptr<const CodePageTable> MakeTable() const;

  std::string encoding_;
  Opener open_;
  CodePageFault fault_ = CodePageFault::kNone;
  std::string fault_reason_;
  iconv_t to_ansi_;
  iconv_t from_ansi_;
  // Held while a handle converts: an iconv handle keeps its state between calls.
  mutable base::Mutex to_ansi_mutex_;
  mutable base::Mutex from_ansi_mutex_;
  std::string question_ = "?";  // "?" as the code page writes it
  // True when the code page writes the 128 ASCII characters as themselves, so pure ASCII text
  // needs no conversion.
  bool ascii_compatible_ = false;
  mutable std::once_flag table_made_;
  mutable std::unique_ptr<const CodePageTable> table_;  // null until made, or when none fits
};

}  // namespace platform::posix
