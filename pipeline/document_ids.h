#pragma once

// The ids a build gives its documents and that a document set carries.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace pipeline {

// "000", "001", ..., "999", "1000": the batch index with at least three digits.
std::string DocumentIndexText(std::size_t index);

// A document's DOC_ID: the build's timestamp and the document's batch index.
std::string DocumentId(std::string_view stamp, std::size_t index);

// The id of a document set made at `now`: its timestamp and "999".
std::string DocumentSetId(const platform::LocalTime& now);

}  // namespace pipeline
