#pragma once

// Reading back what zeruz writes with zlib, a decoder independent of the one that wrote it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <string>

namespace test_support {

// The `size` bytes (at most) that the zlib stream holds; a stream that zlib cannot read fails the
// test.
inline std::string Inflate(const std::string& stream, std::size_t size) {
  std::string out(size, '\0');
  auto out_size = static_cast<uLongf>(size);
  const int result =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK);
  out.resize(out_size);
  return out;
}

}  // namespace test_support
