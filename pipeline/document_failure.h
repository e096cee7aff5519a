#pragma once

// What a document that cannot be built does to the build, and what the user is told of it: the
// one place of that policy. A document that cannot be read ends the parts stage at once; one that
// is merely too large for the tables, or whose pieces the compressor refuses, fails alone, and
// the others are still tried.

#include <string>

#include "base/status.h"
#include "platform/messages.h"

namespace pipeline {

enum class DocumentProblem {
  // Cannot be opened or read, or is empty: the stage ends, the user told why.
  kUnreadable,
  // Refused for what it holds (too long to cut, grown beyond the pieces a document may have): the
  // reason is shown, then the document fails.
  kRefused,
  // Needs more pieces than a document may have, or registers a size beyond 32 bits: the reason is
  // shown, then the document fails.
  kTooLarge,
  // The compressor failed on one of its pieces: its failure is shown, then the document fails.
  kCompressorFailed,
};

// A failure to open or read a document: kRefused for a document that was read but cannot be
// cut (kInvalidInput), kUnreadable for anything else.
DocumentProblem ProblemOfReading(const base::Status& status);

// True when the problem ends the parts stage at once.
constexpr bool EndsTheStage(DocumentProblem problem) {
  return problem == DocumentProblem::kUnreadable;
}

// Shows what the user learns of `problem` with the document at `path`, `why` being its status.
void ShowDocumentProblem(platform::Messages& messages, const std::string& path,
                         DocumentProblem problem, const base::Status& why);

// The status a stage ended by an unreadable document returns.
base::Status UnreadableStatus(const std::string& path, const base::Status& why);

// Shows a failed Status in the build's error box.
void ShowError(platform::Messages& messages, const base::Status& status);

}  // namespace pipeline
