/*
 * Checks the verifier on whole directories of tables. Each test starts from GoodBuild, which must
 * pass as it is, and writes it to a scratch directory with WriteBuild. Faults come in two kinds:
 * changes to the Build before it is written, and cuts in the bytes of a written file. The tests
 * look at the wording of the problems as well as the verdict, so the offsets, ids and counts in
 * the expected texts depend on GoodBuild's exact contents.
 */
#include "cvdtool/verify.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "cvdtool/extract.h"
#include "tests/cvdtool/table_files.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using namespace cvdtool_test;
using test_support::ScratchDir;

// ---- a small hand-made build, then one fault at a time

struct VerifyCase {
  const char* name;
  // Changes a fresh GoodBuild in place; a lambda without captures converts to this plain pointer.
  void (*fault)(Build&);
  const char* problem;  // a part of the expected problem line
};

// One fault may break several rules: erasing the second piece also leaves DOCPARTS_ID 7 followed
// by 9. Each entry therefore names only a text that must turn up somewhere in the report. In
// DOCPARTS.CVD the stored count sits at offset 117 and takes four bytes, which puts record 0 at
// 121.
const VerifyCase kVerifyCases[] = {
    {"a missing piece", [](Build& b) { b.parts.erase(b.parts.begin() + 1); },
     "NUM_PARTS 2, but 1 parts records carry DOC_ID \"20000715143005000\""},
    {"pieces out of order", [](Build& b) { std::swap(b.parts[0].part_id, b.parts[1].part_id); },
     "DOCPARTS.CVD record 0 (offset 121): PART_ID 1, expected 0"},
    {"a piece without a document", [](Build& b) { b.parts[2].doc_id = "20000715143005002"; },
     "DOC_ID \"20000715143005002\" names no document"},
    {"DOCPARTS_ID with a gap", [](Build& b) { b.parts[2].docparts_id = 11; },
     "DOCPARTS_ID 11, expected 9 (consecutive in file order)"},
    {"two documents with one DOC_ID", [](Build& b) { b.docs[1].id = b.docs[0].id; },
     "DOC_ID \"20000715143005000\" appears twice"},
    {"a DOCPARTS_ID twice", [](Build& b) { b.parts[2].docparts_id = 8; },
     "DOCPARTS_ID 8 appears 2 times, first in record 1"},
    {"a document with the set record's DOC_ID",
     [](Build& b) {
       // The piece and the set entry follow the document to its new id, so that the references
       // still match and the duplicate is what remains wrong.
       b.docs[1].id = b.docs[2].id;
       b.parts[2].doc_id = b.docs[2].id;
       (*b.docset)[1].doc_id = b.docs[2].id;
     },
     "DOCS.CVD record 2 (offset 452): the document-set record's DOC_ID \"20000715142950999\" "
     "appears "
     "twice, also in DOCS.CVD record 1 (offset 344)"},
    {"DOCPARTS_ID counted on from below zero", [](Build& b) { b.parts[0].docparts_id = -2; },
     "DOCPARTS_ID 8, expected -1 (consecutive in file order)"},
    {"an impossible status", [](Build& b) { b.docs[1].status = 7; },
     "DOC_STATUS 7, expected 1, 3, 9 or 11"},
    {"mixed statuses", [](Build& b) { b.docs[1].status = 9; },
     "DOC_STATUS 9 differs from the first document's 11"},
    {"set record not last", [](Build& b) { std::swap(b.docs[1], b.docs[2]); },
     "the document-set record is not the last one"},
    {"two set records", [](Build& b) { b.docs.push_back(b.docs[2]); },
     "a second document-set record"},
    {"set record without DOCSET.CVD", [](Build& b) { b.docset.reset(); },
     "a document-set record, but no DOCSET.CVD"},
    {"DOCSET.CVD without a set record",
     [](Build& b) {
       b.docs.pop_back();
       // 11 - 8 = 3 takes away the bit that marks a member of a set, so the statuses agree with
       // the absent set record.
       for (Doc& d : b.docs) d.status = 3;
     },
     "DOCSET.CVD is present, but DOCS.CVD has no document-set record"},
    {"set bit without a set",
     [](Build& b) {
       b.docs.pop_back();
       // Both traces of the set are gone here while the statuses stay at 11, so the bit 8 is left
       // over.
       b.docset.reset();
     },
     "DOC_STATUS 11 marks the documents as members of a set, but there is none"},
    {"compressed size that does not add up", [](Build& b) { b.docs[0].size += 1; },
     "but the compressed pieces hold"},
    {"plain size below the stored bytes",
     [](Build& b) {
       // Each piece now holds 6 plain bytes: the first document's two pieces fill its size of 12
       // exactly, and the second's single piece exceeds 5.
       for (Part& p : b.parts) p.data = test_support::ToBytes("plain\r");
       // Status 9 is 11 without the 2 that marks compression; the set record keeps its 5.
       for (Doc& d : b.docs) d.status = d.status == 5 ? 5 : 9;
       b.docs[0].size = 12;
       b.docs[1].size = 5;
     },
     "DOC_SIZE 5, less than the 6 bytes its pieces hold"},
    {"a piece that does not inflate", [](Build& b) { b.parts[2].data[3] ^= 0xFF; },
     "PART_DATA does not inflate"},
    {"DOCSET_ID of another set", [](Build& b) { (*b.docset)[1].set_id = "20000715142950998"; },
     "DOCSET_ID \"20000715142950998\", expected the set record's DOC_ID"},
    {"SEQUENCE out of step", [](Build& b) { (*b.docset)[1].sequence = 2; },
     "SEQUENCE 2, expected 1"},
    {"DOC_NAME that differs", [](Build& b) { (*b.docset)[0].name = "Uno"; },
     "DOC_NAME \"Uno\", expected \"One\""},
    {"DOC_ID that differs",
     [](Build& b) { std::swap((*b.docset)[0].doc_id, (*b.docset)[1].doc_id); },
     "DOC_ID \"20000715143005001\", expected \"20000715143005000\""},
    {"a set member missing", [](Build& b) { b.docset->pop_back(); },
     "DOCSET.CVD: 1 records, but DOCS.CVD has 2 documents"},
    {"a parts count never patched", [](Build& b) { b.parts_count = 0; },
     "DOCPARTS.CVD: offset 117: record count 0, but 3 records follow"},
    // Older writers' record of a document whose pieces failed has an empty id and no parts.
    {"an empty DOC_ID that counts parts", [](Build& b) { b.docs[1].id.clear(); },
     "DOCS.CVD record 1 (offset 344): an empty DOC_ID with NUM_PARTS 1 and DOC_SIZE 15, expected 0 "
     "and 0"},
};

TEST(VerifyTest, AGoodBuildHasNoProblems) {
  ScratchDir dir;
  WriteBuild(dir.path(), GoodBuild());
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  const VerifyReport report = VerifyDirectory(*files, dir.path(), code_page);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(report.ok()) << report.problems.front();
  EXPECT_EQ(report.summary, "ok: 2 documents, 3 pieces, a document set");
}

TEST(VerifyTest, CatchesEachKindOfProblem) {
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  for (const VerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.name);
    // A directory of its own for each case: a DOCSET.CVD left by the case before would hide a
    // fault that leaves this file out.
    ScratchDir dir;
    Build b = GoodBuild();
    c.fault(b);
    WriteBuild(dir.path(), b);
    const VerifyReport report = VerifyDirectory(*files, dir.path(), code_page);
    // An ASSERT ends the whole test, so a fault that goes unnoticed also keeps the later cases
    // from running.
    ASSERT_FALSE(report.ok());
    std::string all;
    for (const std::string& p : report.problems) all += p + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << all;
  }
}

TEST(VerifyTest, OnlyTheFirstProblemsAreKeptAndTheRestCounted) {
  ScratchDir dir;
  Build b = GoodBuild();
  // 1,000 pieces of no document: each breaks DOCPARTS_ID and names no document, and their one
  // DOCPARTS_ID repeats.
  for (std::int32_t i = 0; i < 1000; ++i) b.parts.push_back({0, "orphan", 0, Bytes{}});
  WriteBuild(dir.path(), b);
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  const VerifyReport report = VerifyDirectory(*files, dir.path(), code_page);
  EXPECT_EQ(report.problems.size(), kMaxProblemsShown);
  // 1,000 wrong DOCPARTS_IDs, 1,000 unknown DOC_IDs and one report for the repeated 0 make 2,001;
  // counting goes on after the list is full.
  EXPECT_EQ(report.problem_count, 2001u);
  EXPECT_EQ(report.summary, "2001 problems in " + dir.path());
  // GoodBuild's own pieces are records 0 to 2, so the first orphan is record 3.
  EXPECT_NE(report.problems[0].find("DOCPARTS.CVD record 3"), std::string::npos)
      << report.problems[0];
}

TEST(VerifyTest, BrokenFilesAreProblemsNotCrashes) {
  ScratchDir good;
  WriteBuild(good.path(), GoodBuild());
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    const Bytes whole = ReadFile(good / table);
    // Starts with an empty file and stays below the full size, so each cut loses at least one
    // byte.
    for (std::size_t n = 0; n < whole.size(); n += 7) {
      SCOPED_TRACE(std::string(table) + " cut at " + std::to_string(n));
      ScratchDir dir;
      WriteBuild(dir.path(), GoodBuild());
      WriteFile(dir / table, std::span(whole).first(n));
      const VerifyReport report = VerifyDirectory(*files, dir.path(), code_page);
      ASSERT_FALSE(report.ok());
      // rfind from position 0 matches only at the start. The first problem must be the broken
      // file's own, not a mismatch that follows from it in another table.
      EXPECT_EQ(report.problems[0].rfind(std::string(table) + ": offset ", 0), 0u)
          << report.problems[0];
      if (std::string(table) == "DOCSET.CVD") continue;  // extract does not read it
      ScratchDir out;
      EXPECT_FALSE(ExtractDirectory(*files, dir.path(), out.path(), {}, code_page).ok());
    }
  }
}

}  // namespace
}  // namespace cvdtool
