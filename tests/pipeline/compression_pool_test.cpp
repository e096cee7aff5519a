#include "pipeline/compression_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/matchers.h"

namespace pipeline {
namespace {

using base::Status;
using test_support::IsOk;
using test_support::StatusIs;

// Reverses each piece; pieces whose first byte is odd take far longer, so that workers finish out
// of order. Counts the calls that run at the same time.
class ReversingCompressor : public platform::Compressor {
 public:
  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override {
    const int now = ++running_;
    int seen = most_;
    while (now > seen && !most_.compare_exchange_weak(seen, now)) {
    }
    for (int spin = (input[0] % 2) * 40; spin > 0; --spin) std::this_thread::yield();
    output.assign(input.rbegin(), input.rend());
    --running_;
    if (throw_0xff && input[0] == 0xFF) throw std::bad_alloc();
    if (fail_0xff && input[0] == 0xFF) return Status::ToolFailed("cannot compress");
    return static_cast<std::int32_t>(output.size());
  }
  bool fail_0xff = false;   // pieces that start with 0xFF fail
  bool throw_0xff = false;  // pieces that start with 0xFF throw std::bad_alloc
  std::atomic<int> running_{0};
  std::atomic<int> most_{0};
};

// Hands in `count` pieces of document 0, piece k holding the bytes k, k+1, k+2 (mod 256).
Status Feed(CompressionPool& pool, int count) {
  for (int k = 0; k < count; ++k) {
    base::Result<PieceSlot*> slot = pool.NextSlot();
    if (!slot.ok()) return slot.status();
    (*slot)->document = 0;
    (*slot)->part_id = k;
    (*slot)->cut_bytes = 3;
    (*slot)->converted = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k + 1),
                          static_cast<std::uint8_t>(k + 2)};
    const Status s = pool.Submit();
    if (!s.ok()) return s;
  }
  return pool.Drain();
}

TEST(CompressionPoolTest, PiecesLeaveInTheOrderTheyCameWithTheirOwnOutput) {
  for (const std::size_t workers : {0u, 1u, 4u, 16u}) {
    SCOPED_TRACE(workers);
    ReversingCompressor compressor;
    std::vector<std::int32_t> order;
    bool outputs_match = true;
    CompressionPool pool(compressor, true, workers, [&](PieceSlot& slot) {
      order.push_back(slot.part_id);
      const auto k = static_cast<std::uint8_t>(slot.part_id);
      const std::vector<std::uint8_t> expected{static_cast<std::uint8_t>(k + 2),
                                               static_cast<std::uint8_t>(k + 1), k};
      outputs_match = outputs_match && slot.compressed == expected && slot.compressed_length.ok() &&
                      *slot.compressed_length == 3;
      return Status::Ok();
    });
    ASSERT_THAT(Feed(pool, 600), IsOk());
    std::vector<std::int32_t> expected(600);
    for (std::int32_t k = 0; k < 600; ++k) expected[static_cast<std::size_t>(k)] = k;
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(outputs_match);
    // No more workers run at once than there are, and without workers none at all.
    EXPECT_LE(compressor.most_.load(), static_cast<int>(std::max<std::size_t>(workers, 1)));
  }
}

// A failure of the sink (the parts table cannot be written) ends the pool: nothing more is
// delivered and every later call returns that failure.
TEST(CompressionPoolTest, ASinkFailureStopsEverything) {
  for (const std::size_t workers : {0u, 4u}) {
    SCOPED_TRACE(workers);
    ReversingCompressor compressor;
    int delivered = 0;
    CompressionPool pool(compressor, true, workers, [&](PieceSlot&) {
      return ++delivered == 10
                 ? Status::IoError(base::IoStep::kWrite, "/out", "No space left on device")
                 : Status::Ok();
    });
    EXPECT_THAT(Feed(pool, 500), StatusIs(base::StatusCode::kIoError));
    EXPECT_EQ(delivered, 10);
    EXPECT_THAT(pool.Drain(), StatusIs(base::StatusCode::kIoError));
  }
}

// A compression failure is the piece's own: it reaches the sink with its slot, in order.
TEST(CompressionPoolTest, ACompressionFailureTravelsWithItsPiece) {
  ReversingCompressor compressor;
  compressor.fail_0xff = true;
  std::vector<bool> failed;
  CompressionPool pool(compressor, true, 3, [&](PieceSlot& slot) {
    failed.push_back(!slot.compressed_length.ok());
    return Status::Ok();
  });
  ASSERT_THAT(Feed(pool, 300), IsOk());
  ASSERT_EQ(failed.size(), 300u);
  for (std::size_t k = 0; k < 300; ++k) EXPECT_EQ(failed[k], k == 255) << k;
}

// Out of threads: the pool runs with the workers it could start, and with none on the caller's
// thread; every piece still leaves in order with its own output.
TEST(CompressionPoolTest, WorkersThatCannotStartAreDoneWithout) {
  for (const std::size_t started : {0u, 1u, 2u}) {
    SCOPED_TRACE(std::to_string(started) + " of 4 workers started");
    ReversingCompressor compressor;
    std::size_t starts = 0;
    std::vector<std::thread::id> threads;
    std::vector<std::int32_t> order;
    bool outputs_match = true;
    CompressionPool pool(
        compressor, true, 4,
        [&](PieceSlot& slot) {
          order.push_back(slot.part_id);
          const auto k = static_cast<std::uint8_t>(slot.part_id);
          outputs_match = outputs_match && slot.compressed.size() == 3 && slot.compressed[2] == k;
          return Status::Ok();
        },
        [&](std::function<void()> run) {
          if (starts++ >= started) {
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
          }
          return std::thread(std::move(run));
        });
    ASSERT_THAT(Feed(pool, 400), IsOk());
    ASSERT_EQ(order.size(), 400u);
    for (std::size_t k = 0; k < order.size(); ++k) ASSERT_EQ(order[k], static_cast<int>(k));
    EXPECT_TRUE(outputs_match);
    // One failed start at most, and no more tries after it.
    EXPECT_LE(starts, started + 1);
    if (started == 0) {
      EXPECT_EQ(starts, 1u);
    }
    EXPECT_LE(compressor.most_.load(), static_cast<int>(std::max<std::size_t>(started, 1)));
  }
}

// What the compressor throws on a worker (out of memory) comes out on the caller's thread, in the
// piece's turn, instead of ending the process; without workers it simply passes through.
TEST(CompressionPoolTest, AnExceptionOfTheCompressorReachesTheCaller) {
  for (const std::size_t workers : {0u, 3u}) {
    SCOPED_TRACE(workers);
    ReversingCompressor compressor;
    compressor.throw_0xff = true;
    std::size_t delivered = 0;
    CompressionPool pool(compressor, true, workers, [&](PieceSlot&) {
      ++delivered;
      return Status::Ok();
    });
    EXPECT_THROW((void)Feed(pool, 300), std::bad_alloc);
    EXPECT_LE(delivered, 255u);  // the pieces before it, never the one that threw
  }
}

}  // namespace
}  // namespace pipeline
