#pragma once

// The ids a build gives its documents and that a document set carries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace pipeline {

// "000", "001", ..., "999", "1000": the batch index with at least three digits.
std::string DocumentIndexText(std::size_t index);

// A document's DOC_ID: the build's timestamp and the document's batch index.
std::string DocumentId(std::string_view stamp, std::size_t index);

// The id of a document set made at `now`: its timestamp and "999".
std::string DocumentSetId(const platform::LocalTime& now);

// The set's id in a build whose documents have `document_ids`: `set_id` when none of them has it
// (every build without a collision keeps its ids), else the "999" id of the next second that none
// has. A set made in the build's own second shares its id with document 999; its record in
// DOCS.CVD must not. Past 9999-12-31 23:59:59 the earlier seconds are taken instead, so the id
// keeps its 17 digits. An id that is no set id of ours is kept as it is.
std::string FreeDocumentSetId(const std::string& set_id,
                              const std::vector<std::string_view>& document_ids);

}  // namespace pipeline
