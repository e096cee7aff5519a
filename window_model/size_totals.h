#pragma once

// The two size totals that the main window shows under its list: of the listed documents' source
// sizes, and of the sizes that the last build registered. The window owns them; each change is
// shown on its labels.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace window_model {

// Where the totals show: the window's two labels.
class TotalsLabels {
 public:
  virtual ~TotalsLabels() = default;
  virtual void ShowOriginalTotal(const std::string& text) = 0;    // the source sizes
  virtual void ShowRegisteredTotal(const std::string& text) = 0;  // the sizes to register
};

// "1234 Bytes".
std::string BytesLabel(std::int32_t total);
inline constexpr std::string_view kUnknownBytesLabel = "? Bytes";

// Both totals stay in the 32-bit signed range: a change that would leave it is kInvalidInput and
// leaves the total as it was.
class SizeTotals {
 public:
  // `labels` null: the totals are kept, not shown. Not owned.
  explicit SizeTotals(TotalsLabels* labels = nullptr) : labels_(labels) {}

  // original += size; shows it; then ResetRegistered(): any change of the list makes the size to
  // register unknown.
  base::Status AddOriginal(std::int32_t size);
  // original -= size, never below 0; shows it; then ResetRegistered().
  base::Status SubtractOriginal(std::int32_t size);
  // registered = 0; shows "? Bytes".
  void ResetRegistered();
  // registered += size; shows it.
  base::Status AddRegistered(std::int32_t size);

  std::int32_t original() const { return original_; }
  std::int32_t registered() const { return registered_; }

 private:
  base::Status SetOriginal(std::int64_t total);

  TotalsLabels* labels_;
  std::int32_t original_ = 0;
  std::int32_t registered_ = 0;
};

}  // namespace window_model
