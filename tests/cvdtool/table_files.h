#pragma once

// What the cvdtool tests build their table directories from: file helpers, a zlib deflater, a
// small hand-made build that a test breaks one fault at a time, and a run of the project's own
// build over sample documents.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "tables/coding.h"

namespace cvdtool_test {

using tables::Bytes;
using Strings = std::vector<std::string>;

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
Bytes ReadFile(const std::string& path);
std::string AsString(const Bytes& bytes);

// A zlib stream (deflate level 6) of `data`, by zlib itself.
Bytes Deflate(std::span<const std::uint8_t> data);

// ---- a hand-made build

struct Part {
  std::int32_t docparts_id;
  std::string doc_id;
  std::int32_t part_id;
  Bytes data;
};
struct Doc {
  std::string id, name;
  std::int32_t num_parts, status, size;
};
struct SetEntry {
  std::string set_id;
  std::int32_t sequence;
  std::string doc_id, name;
};

struct Build {
  std::vector<Part> parts;
  std::vector<Doc> docs;
  std::optional<std::vector<SetEntry>> docset;
  std::optional<std::int32_t> parts_count;  // the stored count, when it differs
};

inline constexpr char kSet[] = "20000715142950999";
inline constexpr char kDoc0[] = "20000715143005000";
inline constexpr char kDoc1[] = "20000715143005001";

// Two compressed documents in a set: the first of two pieces, the second of one.
Build GoodBuild();

// Writes the build's tables into `dir`, texts as they are (ASCII).
void WriteBuild(const std::string& dir, const Build& b);

// ---- the project's build

struct Document {
  std::string title;
  std::string text;  // the document's bytes (ANSI where they are not ASCII)
};

// Runs the project's build over `documents` in list-file mode and copies its tables to `dir`.
void BuildInto(const std::string& dir, const std::vector<Document>& documents, bool compress,
               bool doc_set, platform::CodePage& code_page);

// What the piece writer makes of a document: CR LF and lone LF become CR (no piece of these
// documents starts with an LF).
std::string Converted(const std::string& text);

// Lines of text without empty lines, so that no piece starts with an LF.
std::string Lines(std::size_t bytes, const std::string& end);

}  // namespace cvdtool_test
