#pragma once

// The rules of the document list that need no window: titles from file names, the file-open
// dialog's filters and what it remembers in the settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/settings_store.h"
#include "window_model/file_open_dialog.h"

namespace window_model {

// The list never holds more rows than this.
inline constexpr std::size_t kMaxDocuments = 256;

inline constexpr std::string_view kDefaultFilterIndex = "2";  // the text-file filter
// Caption and pattern pairs, separated by "|".
inline constexpr std::string_view kFileFilter =
    "모든 파일 (*.*)|*.*|텍스트 파일 (*.txt)|*.txt|캡쳐 파일 (*.cap)|*.cap";

inline constexpr std::string_view kTooManyDocuments =
    "한 번에 256개까지만 문서를 등록할 수 있습니다.";
inline constexpr std::string_view kTooManyDocumentsTitle = "Ortamo";
inline constexpr std::string_view kRenamePrompt = "문서의 이름을 입력하십시오";
inline constexpr std::string_view kRenameTitle = "문서 이름 입력";
inline constexpr std::string_view kDescribePrompt = "문서의 설명을 입력하십시오";
inline constexpr std::string_view kDescribeTitle = "문서 설명 입력";

// The text a title is marked with when the code page cannot hold it.
std::string TitleLosesCharactersText(const platform::CodePage& code_page);
// True when `text` comes back unchanged from the code page, every character kept.
bool SurvivesCodePage(std::string_view text, const platform::CodePage& code_page);

// The status bar's summary of an idle list: "문서 3개, 2542 Bytes".
std::string ListSummary(std::size_t documents, std::int32_t original_total);

// The one notice of an addition that did not fit: kTooManyDocuments and how many of the files
// were left out.
std::string TooManyDocumentsNotice(std::size_t left_out);

// The part behind the last "/"; the whole text when there is none.
std::string FileNameOfPath(std::string_view path);
// The row title of a file: with `omit_extension`, the name up to its last "." (".profile" gives
// an empty title); otherwise the whole name. A line end or another control character of the name
// becomes a space: a title is one line, in the list and in a list file.
std::string TitleOfFile(std::string_view name, bool omit_extension);
// The folder remembered after a selection: the first path up to and including its last "/"
// (empty when it has none).
std::string FolderOfSelection(const std::vector<std::string>& paths);
// The filter pairs as Qt name filters ("텍스트 파일 (*.txt)"). "*.*" becomes "*": on this platform
// a file name need not hold a ".".
std::vector<std::string> NameFilters(std::string_view filter_list);
// The stored filter number: a 16-bit integer, or nothing when the text is not one.
std::optional<int> ParseFilterIndex(std::string_view text);
// A decimal SourceSize cell as a number; 0 when the text is not one.
std::int64_t ParseSize(std::string_view text);

// The file-open dialog as the settings remember it: the folder "InitDir" (default
// `first_folder`), the filters of kFileFilter, and the filter "FilterIndex" (default "2"). A
// stored filter number that is not one is kInvalidInput.
base::Result<FileOpenRequest> FileOpenRequestFromSettings(platform::SettingsStore& store,
                                                          const std::string& first_folder);
// Remembers a choice of files: "FilterIndex" (the filter the dialog ended with), then "InitDir"
// (FolderOfSelection). Stops at the first failed write.
base::Status RememberFileChoice(platform::SettingsStore& store, const FileOpenAnswer& answer);

}  // namespace window_model
