/*
 * Checks how CompressionThreads turns the text of MARVOK_THREADS and a core count into a number of
 * threads or a refusal.
 */
#include "app/compression_threads.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/matchers.h"

namespace app {
namespace {

using test_support::IsOk;
using test_support::StatusIs;

// A null value means unset and gives one thread per core, held between 1 and 16; "0" also takes
// the core count. Any other number wins over the cores, so "4" on 2 cores gives 4, up to 256.
// Signs, blanks and fractions are refused.
TEST(CompressionThreadsTest, FollowsMarvokThreadsElseOnePerCore) {
  const struct {
    const char* value;
    unsigned cores;
    std::optional<std::size_t> threads;  // none: refused
  } cases[] = {
      {nullptr, 15, 15},
      {nullptr, 64, 16},
      {nullptr, 0, 1},
      {"0", 8, 8},
      {"1", 15, 1},
      {"4", 2, 4},
      {"007", 2, 7},
      {"100000", 2, 256},
      {"", 15, std::nullopt},
      {"-1", 15, std::nullopt},
      {"two", 15, std::nullopt},
      {"3 ", 15, std::nullopt},
      {"+3", 15, std::nullopt},
      {"1.5", 15, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    const base::Result<std::size_t> threads = CompressionThreads(c.value, c.cores);
    if (c.threads) {
      ASSERT_THAT(threads, IsOk());
      EXPECT_EQ(*threads, *c.threads);
    } else {
      EXPECT_THAT(threads, StatusIs(base::StatusCode::kInvalidInput,
                                    ::testing::HasSubstr("MARVOK_THREADS")));
    }
  }
}

}  // namespace
}  // namespace app
