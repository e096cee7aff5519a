#include "pipeline/document_ids.h"

namespace pipeline {
namespace {

constexpr std::string_view kDocumentSetIdSuffix = "999";

}  // namespace

std::string DocumentIndexText(std::size_t index) {
  std::string text = std::to_string(index);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

std::string DocumentId(std::string_view stamp, std::size_t index) {
  std::string id(stamp);
  id += DocumentIndexText(index);
  return id;
}

std::string DocumentSetId(const platform::LocalTime& now) {
  std::string id = platform::FormatTimestamp(now);
  id += kDocumentSetIdSuffix;
  return id;
}

}  // namespace pipeline
