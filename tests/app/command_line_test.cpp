#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using pipeline::RunMode;

TEST(PickRunMode, ChoosesByTheFirstThreeCharacters) {
  struct Case {
    std::string text;
    RunMode mode;
    std::string list_path;
  };
  const Case cases[] = {
      {"", RunMode::kInteractive, ""},
      {"-f list.txt", RunMode::kListFile, "list.txt"},
      {"-f  list.txt", RunMode::kListFile, " list.txt"},  // the second blank stays in the path
      {"-f \"a b.txt\"", RunMode::kListFile, "\"a b.txt\""},
      {"-f ", RunMode::kListFile, ""},
      {"-F list.txt", RunMode::kCommandLine, ""},
      {"-f", RunMode::kCommandLine, ""},
      {"-flist.txt", RunMode::kCommandLine, ""},
      {" -f list.txt", RunMode::kCommandLine, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    EXPECT_EQ(PickRunMode(c.text), c.mode);
    if (c.mode == RunMode::kListFile) {
      EXPECT_EQ(ListFilePath(c.text), c.list_path);
    }
  }
}

TEST(ParseTriples, TakesTokensThreeAtATimeUntilTheScanEnds) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<Triple> expected;
  };
  const Case cases[] = {
      {"two triples, extra token ignored",
       "Memo/C:\\doc\\memo.txt//Report/C:\\doc\\r.txt/Monthly figures/extra",
       {{"Memo", "C:\\doc\\memo.txt", ""}, {"Report", "C:\\doc\\r.txt", "Monthly figures"}}},
      {"trailing token ignored", "A/a.txt/d/B", {{"A", "a.txt", "d"}}},
      {"empty token after the last slash ends the scan", "A/a.txt/d/", {{"A", "a.txt", "d"}}},
      {"triple without a description token dropped", "A/a.txt//B/b.txt", {{"A", "a.txt", ""}}},
      {"empty last description kept",
       "A/a.txt//B/b.txt/",
       {{"A", "a.txt", ""}, {"B", "b.txt", ""}}},
      {"nothing trimmed", " A / a.txt / d ", {{" A ", " a.txt ", " d "}}},
      {"empty title ends the scan", "/a.txt/d/B/b.txt/e", {}},
      {"empty path ends the scan", "A//d/B/b.txt/e", {}},
      {"empty title after a triple", "A/a.txt/d//b.txt/e", {{"A", "a.txt", "d"}}},
      {"single word", "memo.txt", {}},
      {"title and path only", "A/a.txt", {}},
      {"empty text", "", {}},
      {"only slashes", "///", {}},
      {"Korean texts", "메모/메모.txt/짧은 글", {{"메모", "메모.txt", "짧은 글"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseTriples(c.text), c.expected);
  }
}

}  // namespace
}  // namespace app
