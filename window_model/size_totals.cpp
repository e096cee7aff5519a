/*
 * Keeps two running byte totals and passes each new value to the labels, if there are any. Adding
 * and subtracting source sizes both end in SetOriginal, which checks the range, stores, shows and
 * then resets the registered total, so that total has to be gathered after the list's last change.
 */
#include "window_model/size_totals.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace window_model {
namespace {

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

base::Status OutOfRange(std::string_view total_name) {
  return base::Status::InvalidInput(
      "the total of the " + std::string(total_name) + " would exceed " +
      std::to_string(std::numeric_limits<std::int32_t>::max()) + " bytes");
}

}  // namespace

std::string BytesLabel(std::int32_t total) { return std::to_string(total) + " Bytes"; }

base::Status SizeTotals::SetOriginal(std::int64_t total) {
  // Checked before anything is stored, so a refused change leaves both totals and both labels as
  // they were.
  if (!FitsInt32(total)) return OutOfRange("source sizes");
  original_ = static_cast<std::int32_t>(total);
  if (labels_ != nullptr) labels_->ShowOriginalTotal(BytesLabel(original_));
  ResetRegistered();
  return base::Status::Ok();
}

base::Status SizeTotals::AddOriginal(std::int32_t size) {
  // Widened before the addition: 2,147,483,647 + 1 in 32 bits would overflow before SetOriginal
  // could refuse it.
  return SetOriginal(std::int64_t{original_} + size);
}

base::Status SizeTotals::SubtractOriginal(std::int32_t size) {
  const std::int64_t total = std::int64_t{original_} - size;
  // Taking 150 from 100 gives 0, not an error.
  return SetOriginal(total < 0 ? 0 : total);
}

void SizeTotals::ResetRegistered() {
  registered_ = 0;
  if (labels_ != nullptr) labels_->ShowRegisteredTotal(std::string(kUnknownBytesLabel));
}

base::Status SizeTotals::AddRegistered(std::int32_t size) {
  const std::int64_t total = std::int64_t{registered_} + size;
  if (!FitsInt32(total)) return OutOfRange("sizes to register");
  registered_ = static_cast<std::int32_t>(total);
  if (labels_ != nullptr) labels_->ShowRegisteredTotal(BytesLabel(registered_));
  return base::Status::Ok();
}

}  // namespace window_model
