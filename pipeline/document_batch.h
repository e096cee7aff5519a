#pragma once

// What a build is asked to make: the documents of one batch, in the order of their tables.

#include <string>
#include <vector>

namespace pipeline {

// One document of a batch, as the user gave it.
struct BatchDocument {
  std::string path;
  std::string title{};
  std::string description{};  // empty when none was given
};

// A batch of n documents, indexed 0 to n - 1. The index is a document's identity for the whole
// build.
using DocumentBatch = std::vector<BatchDocument>;

}  // namespace pipeline
