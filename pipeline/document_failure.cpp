#include "pipeline/document_failure.h"

#include "base/escape_text.h"
#include "base/status_text.h"
#include "pipeline/build_messages.h"

namespace pipeline {

using platform::MessageIcon;

DocumentProblem ProblemOfReading(const base::Status& status) {
  return status.code() == base::StatusCode::kInvalidInput ? DocumentProblem::kRefused
                                                          : DocumentProblem::kUnreadable;
}

void ShowError(platform::Messages& messages, const base::Status& status) {
  // A status names paths and reasons from outside in one line: none of its bytes may break it.
  messages.Show(base::MessageText(status.message()), platform::kErrorTitle, MessageIcon::kStop);
}

void ShowDocumentProblem(platform::Messages& messages, const std::string& path,
                         DocumentProblem problem, const base::Status& why) {
  switch (problem) {
    case DocumentProblem::kUnreadable:
      messages.Show(build_messages::Unreadable(path, base::StatusReason(why)),
                    platform::kApplicationTitle, MessageIcon::kStop);
      return;                        // the stage ends: no document fails alone
    case DocumentProblem::kRefused:  // too long to cut, or grown beyond its pieces while read
    case DocumentProblem::kTooLarge:
      messages.Show(build_messages::TooLarge(path, base::StatusReason(why)), platform::kErrorTitle,
                    MessageIcon::kStop);
      break;
    case DocumentProblem::kCompressorFailed:
      // The pieces are in memory: the failure is the compressor's own, never the disk's.
      messages.Show(build_messages::CompressorFailed(base::StatusReason(why)),
                    platform::kErrorTitle, MessageIcon::kStop);
      break;
  }
  messages.Show(build_messages::DocumentFailed(path), platform::kErrorTitle, MessageIcon::kStop);
}

base::Status UnreadableStatus(const std::string& path, const base::Status& why) {
  return base::Status::Failed(path + ": cannot be read: " + why.message());
}

}  // namespace pipeline
