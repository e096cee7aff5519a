#include "app/command_line.h"

#include <cstddef>

namespace app {

pipeline::RunMode PickRunMode(std::string_view argument_text) {
  if (argument_text.empty()) return pipeline::RunMode::kInteractive;
  if (argument_text.starts_with(kListFilePrefix)) return pipeline::RunMode::kListFile;
  return pipeline::RunMode::kCommandLine;
}

std::string ListFilePath(std::string_view argument_text) {
  return std::string(argument_text.substr(kListFilePrefix.size()));
}

std::vector<Triple> ParseTriples(std::string_view argument_text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = argument_text.find('/', start);
    if (slash == std::string_view::npos) {
      tokens.push_back(argument_text.substr(start));
      break;
    }
    tokens.push_back(argument_text.substr(start, slash - start));
    start = slash + 1;
  }

  std::vector<Triple> triples;
  for (std::size_t t = 0; t + 2 < tokens.size(); t += 3) {
    if (tokens[t].empty() || tokens[t + 1].empty()) break;
    triples.push_back(
        {std::string(tokens[t]), std::string(tokens[t + 1]), std::string(tokens[t + 2])});
  }
  return triples;
}

}  // namespace app
