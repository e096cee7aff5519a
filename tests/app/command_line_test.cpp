/*
 * Runs tables of inputs through the command-line parsers and compares the results. ParseWords
 * takes the separate words and yields an Invocation, holding either a list of files or the
 * remaining words joined into argument_text. That joined text has the form the other functions
 * take: PickRunMode tells the mode from its start, ListFilePath cuts out the path of a list file,
 * and ParseTriples splits a slash-separated text into documents.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using pipeline::RunMode;

// The prefix must be exactly a lowercase -f and a blank; without the blank, in upper case or after
// a leading blank, the text is taken as a command line. What follows the third character is the
// path as it stands, quotes and blanks included, so "-f " means list-file mode with an empty path.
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
  // An empty title or path stops the scan, but a description may be empty as long as a slash
  // stands before it. In A/a.txt//B/b.txt no slash follows the second path, so just the first
  // document comes out; one more slash at the end gives the second an empty description and both
  // come out.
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

TEST(ParseWords, ReadsOptionsInFrontAndTheFilesForm) {
  struct Case {
    std::string name;
    std::vector<std::string> words;
    Invocation expected;
  };
  // Fields that a row leaves out keep their defaults, so a row also shows which options stay
  // unset. A file without --title has no title at all (nullopt), while a missing description is
  // the empty text.
  const Case cases[] = {
      {"no words: the window", {}, {}},
      {"an older form's words are joined as before",
       {"-f", "my", "list.lst"},
       {.argument_text = "-f my list.lst"}},
      {"options in front of an older form",
       {"-o", "out", "--no-compress", "--convert-utf8", "A/a.txt/d"},
       {.compress = false,
        .convert_utf8 = true,
        .output_dir = "out",
        .argument_text = "A/a.txt/d"}},
      {"options after an older form's first word are that form's",
       {"A/a.txt/d", "--compress"},
       {.argument_text = "A/a.txt/d --compress"}},
      {"-- ends the options of an older form", {"--", "-o"}, {.argument_text = "-o"}},
      {"files titled by their names",
       {"--files", "docs/a.txt", "b.txt"},
       {.files_form = true,
        .files = {{"docs/a.txt", std::nullopt, ""}, {"b.txt", std::nullopt, ""}}}},
      {"title and description name the next file only",
       {"--files", "--title", "봄", "--description", "짧은 글", "a.txt", "b.txt"},
       {.files_form = true, .files = {{"a.txt", "봄", "짧은 글"}, {"b.txt", std::nullopt, ""}}}},
      {"options anywhere in the files form",
       {"--files", "a.txt", "--output", "out", "--compress", "--set", "묶음", "", "b.txt"},
       {.compress = true,
        .output_dir = "out",
        .files_form = true,
        .files = {{"a.txt", std::nullopt, ""}, {"b.txt", std::nullopt, ""}},
        .doc_set = DocumentSetArgument{"묶음", ""}}},
      {"options in front of --files",
       {"--no-convert-utf8", "--files", "a.txt"},
       {.convert_utf8 = false, .files_form = true, .files = {{"a.txt", std::nullopt, ""}}}},
      {"-- makes the rest files",
       {"--files", "--", "--title", "-"},
       {.files_form = true, .files = {{"--title", std::nullopt, ""}, {"-", std::nullopt, ""}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Result<Invocation> parsed = ParseWords(c.words);
    // The value is dereferenced next, so a row that failed to parse has to end the test here, with
    // its message shown.
    ASSERT_TRUE(parsed.ok()) << parsed.status().message();
    EXPECT_EQ(*parsed, c.expected);
  }
}

TEST(ParseWords, NamesEachUsageError) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // An option can lack its value or the file it describes: --files --title has no value, whereas
  // --files a.txt --title T has one but no later file to apply it to. An empty word does not count
  // as a value for --output, yet --set accepts an empty description.
  const Case cases[] = {
      {{"-o"}, "다음에 값이 와야 하는 옵션입니다: -o"},
      {{"--output", "", "A/a.txt/d"}, "다음에 값이 와야 하는 옵션입니다: --output"},
      {{"--compress"}, "옵션만 있고 만들 문서가 없습니다"},
      {{"--"}, "옵션만 있고 만들 문서가 없습니다"},
      {{"--files"}, "--files 다음에 파일이 없습니다"},
      {{"--files", "a.txt", "--files"}, "두 번 쓸 수 없는 옵션입니다: --files"},
      {{"--files", "a.txt", "--title", "T"}, "다음에 파일이 와야 하는 옵션입니다: --title"},
      {{"--files", "--description", "D"}, "다음에 파일이 와야 하는 옵션입니다: --description"},
      {{"--files", "--title"}, "다음에 값이 와야 하는 옵션입니다: --title"},
      {{"--files", "-x", "a.txt"}, "알 수 없는 옵션입니다: -x"},
      {{"--files", "a.txt", "--set", "N"}, "--set 다음에는 이름과 설명이 와야 합니다"},
      {{"--files", "a.txt", "--set", "N", "", "--set", "M", ""},
       "두 번 쓸 수 없는 옵션입니다: --set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const base::Result<Invocation> parsed = ParseWords(c.words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.status().code(), base::StatusCode::kInvalidInput);
    EXPECT_EQ(parsed.status().message(), c.message);
  }
}

}  // namespace
}  // namespace app
