/*
 * Sorts the command line's words into an Invocation and cuts the older forms' text into parts.
 * ParseWords walks the words with one index: options fill fields, then the remaining words are
 * joined into argument_text or, once --files is seen, each plain word becomes a FileArgument.
 * PickRunMode, ListFilePath and ParseTriples work on such a joined text, and PickRunMode has to
 * come before ListFilePath.
 */
#include "app/command_line.h"

#include <cstddef>
#include <utility>

namespace app {

pipeline::RunMode PickRunMode(std::string_view argument_text) {
  if (argument_text.empty()) return pipeline::RunMode::kInteractive;
  if (argument_text.starts_with(kListFilePrefix)) return pipeline::RunMode::kListFile;
  return pipeline::RunMode::kCommandLine;
}

// A text shorter than the prefix would make substr throw, hence the precondition. "-f a.lst" gives
// "a.lst".
std::string ListFilePath(std::string_view argument_text) {
  return std::string(argument_text.substr(kListFilePrefix.size()));
}

std::vector<Triple> ParseTriples(std::string_view argument_text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = argument_text.find('/', start);
    if (slash == std::string_view::npos) {
      // The rest is pushed even when empty, so "T/p/" has three tokens and gives a triple with an
      // empty description, while "T/p" has two and gives none.
      tokens.push_back(argument_text.substr(start));
      break;
    }
    tokens.push_back(argument_text.substr(start, slash - start));
    start = slash + 1;
  }

  std::vector<Triple> triples;
  // Written as t + 2 because size() - 2 would wrap around for a single token. Five tokens give one
  // triple: at t = 3, 5 < 5 fails.
  for (std::size_t t = 0; t + 2 < tokens.size(); t += 3) {
    if (tokens[t].empty() || tokens[t + 1].empty()) break;
    triples.push_back(
        {std::string(tokens[t]), std::string(tokens[t + 1]), std::string(tokens[t + 2])});
  }
  return triples;
}

namespace {

// The options that take no value, and what each sets.
struct Switch {
  std::string_view word;
  std::optional<bool> Invocation::*field;
  bool value;
};
// A repeated or opposite switch overwrites the earlier one, so "--compress --no-compress" ends as
// false; with neither, the field stays nullopt.
constexpr Switch kSwitches[] = {
    {"--compress", &Invocation::compress, true},
    {"--no-compress", &Invocation::compress, false},
    {"--convert-utf8", &Invocation::convert_utf8, true},
    {"--no-convert-utf8", &Invocation::convert_utf8, false},
};

// The usage error of an option given twice.
base::Status GivenTwice(std::string_view option) {
  return base::Status::InvalidInput("두 번 쓸 수 없는 옵션입니다: " + std::string(option));
}

}  // namespace

base::Result<Invocation> ParseWords(const std::vector<std::string>& words) {
  Invocation invocation;
  std::optional<std::string> title;
  std::optional<std::string> description;
  bool options_ended = false;
  std::size_t i = 0;
  // The word after option `words[i]`, which must be there and not be empty.
  auto value = [&words, &i]() -> base::Result<std::string> {
    const std::string& option = words[i];
    if (i + 1 >= words.size() || words[i + 1].empty()) {
      return base::Status::InvalidInput("다음에 값이 와야 하는 옵션입니다: " + option);
    }
    // Moves the shared index onto the value, so the loop's own ++i then steps past it. A value may
    // begin with a dash: "-o --files" names a folder "--files".
    return words[++i];
  };
  for (; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!options_ended) {
      bool known = true;
      if (word == "--") {
        // After --files the loop goes on and takes even "-x" as a FILE. Without it, "--" itself is
        // skipped and the rest becomes argument text, so "-- --files" gives the text "--files".
        options_ended = true;
        if (!invocation.files_form) {
          ++i;
          break;
        }
      } else if (word == "-o" || word == "--output") {
        base::Result<std::string> dir = value();
        if (!dir.ok()) return dir.status();
        invocation.output_dir = *std::move(dir);
      } else if (word == "--files") {
        if (invocation.files_form) return GivenTwice(word);
        invocation.files_form = true;
      } else if (invocation.files_form && (word == "--title" || word == "--description")) {
        // value() advances i, but `word` still refers to the option, which the assignment below
        // needs to choose its target.
        base::Result<std::string> text = value();
        if (!text.ok()) return text.status();
        (word == "--title" ? title : description) = *std::move(text);
      } else if (invocation.files_form && word == "--set") {
        if (invocation.doc_set) return GivenTwice(word);
        base::Result<std::string> name = value();
        if (!name.ok()) return name.status();
        // Only presence is tested here: unlike the name, the set's description may be empty.
        if (i + 1 >= words.size()) {
          return base::Status::InvalidInput("--set 다음에는 이름과 설명이 와야 합니다");
        }
        invocation.doc_set = DocumentSetArgument{*std::move(name), words[++i]};
      } else {
        known = false;
        for (const Switch& option : kSwitches) {
          if (word == option.word) {
            invocation.*option.field = option.value;
            known = true;
          }
        }
      }
      if (known) continue;
      // The first word of an older form: it and every word after it are that form's.
      if (!invocation.files_form) break;
      if (word.size() > 1 && word.starts_with('-')) {
        return base::Status::InvalidInput("알 수 없는 옵션입니다: " + word);
      }
    }
    // The exchange clears the pending title and description, so they apply to this FILE and not to
    // the next.
    invocation.files.push_back({word, std::exchange(title, std::nullopt),
                                std::exchange(description, std::nullopt).value_or("")});
  }

  if (!invocation.files_form) {
    for (std::size_t w = i; w < words.size(); ++w) {
      if (w > i) invocation.argument_text += ' ';
      invocation.argument_text += words[w];
    }
    // Options alone would open the window, which they do not apply to.
    if (invocation.argument_text.empty() && i > 0) {
      // No words at all leave i at 0 and pass as an empty invocation; "--" alone ends here with i
      // at 1.
      return base::Status::InvalidInput("옵션만 있고 만들 문서가 없습니다");
    }
    return invocation;
  }
  if (title || description) {
    return base::Status::InvalidInput("다음에 파일이 와야 하는 옵션입니다: " +
                                      std::string(title ? "--title" : "--description"));
  }
  if (invocation.files.empty()) return base::Status::InvalidInput("--files 다음에 파일이 없습니다");
  return invocation;
}

}  // namespace app
