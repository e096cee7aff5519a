// Replays inputs through a fuzz target's LLVMFuzzerTestOneInput without libFuzzer, so that every
// build runs the corpora as ordinary tests. Each argument is a file or a folder, whose files are
// taken in name order (sub-folders included). The empty input runs first, as under libFuzzer. A
// broken rule traps or trips a sanitizer; the input's name has been printed just before.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Runs one input from a heap block of exactly its size, so that a sanitizer sees a read past it.
bool Replay(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  std::cerr << "replaying " << path << " (" << bytes.size() << " bytes)" << std::endl;
  const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

// The files named by `arguments`, each folder replaced by its files in name order.
std::vector<fs::path> Inputs(const std::vector<fs::path>& arguments, bool& ok) {
  std::vector<fs::path> inputs;
  for (const fs::path& argument : arguments) {
    std::error_code error;
    if (!fs::is_directory(argument, error)) {
      inputs.push_back(argument);
      continue;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error)) files.push_back(it->path());
    }
    if (error) {
      std::cerr << "cannot list " << argument << ": " << error.message() << "\n";
      ok = false;
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " FILE_OR_FOLDER...\n";
    return 2;
  }
  bool ok = true;
  const std::vector<fs::path> inputs = Inputs(std::vector<fs::path>(argv + 1, argv + argc), ok);
  if (inputs.empty()) {
    std::cerr << "no inputs to replay\n";
    return 1;
  }
  const auto empty = std::make_unique<std::uint8_t[]>(0);
  LLVMFuzzerTestOneInput(empty.get(), 0);
  for (const fs::path& input : inputs) ok = Replay(input) && ok;
  std::cerr << "replayed " << inputs.size() << " inputs\n";
  return ok ? 0 : 1;
}
