#pragma once

// Every text a build shows, as the product shows them: the status line's texts in the order a
// build shows them, and the sentences of its message boxes. Nothing else in pipeline/ writes a
// text for people.

#include <string>
#include <string_view>
#include <vector>

namespace pipeline::build_messages {

// The status line.
inline constexpr std::string_view kMakingDocParts = "DOCPARTS.CVD를 만듭니다..";
inline constexpr std::string_view kWritingHeader = "CVD 파일 헤더를 작성합니다..";
inline constexpr std::string_view kProcessingSuffix = " 파일을 처리 중입니다..";  // after a path
inline constexpr std::string_view kSplitting = "조각 문서로 나누고 있습니다..";
inline constexpr std::string_view kCompressing = "조각 문서를 압축하고 있습니다..";
inline constexpr std::string_view kWritingPieces = "조각 문서를 CVD 파일에 기록하고 있습니다..";
inline constexpr std::string_view kPatchingCount = "전체 레코드의 수를 기록합니다..";
inline constexpr std::string_view kMakingDocs = "DOCS.CVD를 만듭니다..";
inline constexpr std::string_view kMakingDocSet = "DOCSET.CVD를 만듭니다..";
inline constexpr std::string_view kPreparingAutoSync = "오토싱크를 준비합니다..";
inline constexpr std::string_view kDone = "완료..";
inline constexpr std::string_view kFailed = "실패..";

// "<path> 파일을 처리 중입니다..".
std::string Processing(std::string_view path);

// The message boxes. `reason` is the system's text, shown as it is.
// "압축 실패: 압축기가 조각 문서를 압축하지 못했습니다 (<reason>).".
std::string CompressorFailed(std::string_view reason);
// "<path>을(를) 읽지 못했습니다.", and the reason on a line of its own.
std::string Unreadable(std::string_view path, std::string_view reason);
// "<path> 문서는 표에 담기에 너무 큽니다 (<reason>).".
std::string TooLarge(std::string_view path, std::string_view reason);
// "<path> 문서 생성 실패".
std::string DocumentFailed(std::string_view path);
// "<folder> 폴더를 다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다.": its lock is held, by
// whom is not known.
std::string FolderInUse(std::string_view folder);
// The tables did not all take their names: which ones are this build's and which the last
// build's, then the reason. "표 파일을 모두 바꾸지 못했습니다.", "새로 만든 표: <names>",
// "이전 빌드의 표: <names>" (or "없음"), each on a line of its own, and the reason.
std::string TablesNotReplaced(const std::vector<std::string>& new_tables,
                              const std::vector<std::string>& old_tables, std::string_view reason);
// "<path>은(는) 이 빌드가 쓸 <table>과(와) 같은 파일이므로 빌드하지 않습니다.": an input of the
// build (a document or the list file) is one of its outputs.
std::string InputIsAnOutput(std::string_view path, std::string_view table);
// "빌드를 끝내지 못했습니다 (<reason>).": the build ran out of memory or threads.
std::string BuildAborted(std::string_view reason);
// "cvxinst <table>을(를) 실행하지 못했습니다. (<reason>)": the install command did not start for
// `table`.
std::string InstallCommandNotStarted(std::string_view table, std::string_view reason);

}  // namespace pipeline::build_messages
