// The compression baseline of bench/e2e.sh: cuts the documents named on the command line into the
// build's pieces (line ends converted), holds them all in memory, then compresses them with
// libdeflate at level 6 on ONE thread. Prints the best of 3 compression times in seconds, the piece
// count and the compressed bytes; the reading, converting and cutting are not timed. With
// --convert-utf8 the UTF-8 documents are converted to CP949 first, as the build converts them, so
// that libdeflate compresses the bytes the build compresses.
// Usage: deflate_pieces [--convert-utf8] DOCUMENT...

#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#include "tables/pieces.h"

int main(int argc, char** argv) {
  platform::posix::PosixFileSystem files;
  const platform::posix::IconvCodePage cp949("CP949");
  int first = 1;
  const platform::CodePage* utf8_to = nullptr;
  if (argc > 1 && std::strcmp(argv[1], "--convert-utf8") == 0) {
    utf8_to = &cp949;
    first = 2;
  }
  std::vector<tables::Bytes> pieces;
  for (int i = first; i < argc; ++i) {
    auto file = tables::OpenDocument(files, argv[i], utf8_to);
    if (!file.ok()) {
      std::fprintf(stderr, "%s\n", file.status().message().c_str());
      return 1;
    }
    tables::PieceReader reader(**file);
    tables::Bytes piece;
    while (true) {
      auto size = reader.Next(&piece);
      if (!size.ok()) {
        std::fprintf(stderr, "%s\n", size.status().message().c_str());
        return 1;
      }
      if (*size == 0) break;
      pieces.push_back(piece);
    }
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  tables::Bytes out(libdeflate_zlib_compress_bound(compressor, tables::kMaxPieceBytes + 1));
  double best = 1e9;
  std::size_t total = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    total = 0;
    for (const tables::Bytes& piece : pieces) {
      total +=
          libdeflate_zlib_compress(compressor, piece.data(), piece.size(), out.data(), out.size());
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  libdeflate_free_compressor(compressor);
  std::printf("%.4f %zu %zu\n", best, pieces.size(), total);
  return 0;
}
