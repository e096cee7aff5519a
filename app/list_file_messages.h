#pragma once

// The texts that a list file's problems show, in the batch mode and in the window alike. Header-
// only, standard C++.

#include <cstddef>
#include <string>
#include <string_view>

#include "app/list_file_format.h"
#include "base/escape_text.h"
#include "base/status.h"

namespace app::list_file {

// The title of the box that names a document or list file that is not there.
inline constexpr std::string_view kFileNotFoundTitle = "File Not Found!";
inline constexpr std::string_view kBadDocumentSet = "문서 묶음 정보가 잘못되었습니다.";

// The list file at `path` could not be read for `why`: "목록 파일을 읽을 수 없습니다: <path>
// (<reason>)", with the step that failed in its place ("목록 파일을 열 수 없습니다: ...").
inline std::string Unreadable(const std::string& path, const base::Status& why) {
  if (why.step() != base::IoStep::kNone) {
    return why.Of("목록 파일", why.path(), why.step()).message();
  }
  return "목록 파일을 읽을 수 없습니다: " + base::MessageText(path) + " (" +
         base::MessageText(why.message()) + ")";
}

inline std::string TooManyEntries(std::size_t limit) {
  return "목록 파일에 문서가 너무 많습니다. 한 번에 " + std::to_string(limit) +
         "개까지 만들 수 있습니다.";
}

inline std::string TooManySetPairs(std::size_t limit) {
  return "목록 파일에 문서 묶음 정보가 너무 많습니다. 한 번에 " + std::to_string(limit) +
         "개까지 쓸 수 있습니다.";
}

// `line` (counted from 1) of the list file at `path` is longer than kMaxLineBytes.
inline std::string LineTooLong(std::string_view path, std::size_t line) {
  return "목록 파일 " + base::MessageText(path) + "의 " + std::to_string(line) +
         "번째 줄이 너무 깁니다. 한 줄은 " + std::to_string(kMaxLineBytes) +
         "바이트까지 쓸 수 있습니다.";
}

}  // namespace app::list_file
