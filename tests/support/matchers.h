/*
 * Turns a Status or a Result<T> into text, and matches either kind against success, an expected
 * code, or a code and message. Each matcher first takes a Status from its argument through
 * StatusOf(), so one matcher body serves both kinds.
 */
#pragma once

// GoogleTest matchers for Status and Result<T>, so that a failed check prints the status itself:
//   EXPECT_THAT(BuildDatabase(...), IsOk());
//   EXPECT_THAT(ParseTable(bytes), StatusIs(StatusCode::kInvalidInput, HasSubstr("offset 24")));

#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "base/status.h"

namespace platform {

inline void PrintTo(base::StatusCode code, std::ostream* os) {
  *os << "code " << static_cast<int>(code);
}

inline void PrintTo(const base::Status& status, std::ostream* os) {
  if (status.ok()) {
    *os << "Ok";
  } else {
    *os << "code " << static_cast<int>(status.code()) << ": \"" << status.message() << "\"";
  }
}

template <typename T>
void PrintTo(const base::Result<T>& result, std::ostream* os) {
  // The value itself is not printed, so T needs no printer of its own.
  if (result.ok()) {
    *os << "a value";
  } else {
    PrintTo(result.status(), os);
  }
}

}  // namespace platform

namespace test_support {

inline const base::Status& StatusOf(const base::Status& status) { return status; }
// Returned by value, so the status the matchers hold does not depend on the life of the result.
template <typename T>
base::Status StatusOf(const base::Result<T>& result) {
  return result.status();
}

MATCHER(IsOk, "is Ok") {
  const base::Status status = StatusOf(arg);
  if (!status.ok()) *result_listener << "failed with " << ::testing::PrintToString(status);
  return status.ok();
}

MATCHER_P(StatusIs, code, "fails with " + ::testing::PrintToString(code)) {
  const base::Status status = StatusOf(arg);
  *result_listener << "status is " << ::testing::PrintToString(status);
  return status.code() == code;
}

// Told apart from the matcher above by its number of arguments. A plain string as
// `message_matcher` must equal the whole message; HasSubstr() accepts a part.
MATCHER_P2(StatusIs, code, message_matcher,
           "fails with " + ::testing::PrintToString(code) + " and a message that " +
               ::testing::DescribeMatcher<std::string>(message_matcher)) {
  const base::Status status = StatusOf(arg);
  *result_listener << "status is " << ::testing::PrintToString(status);
  // The message is looked at only once the code agrees, so a wrong code is reported without a
  // remark on the text.
  return status.code() == code &&
         ::testing::ExplainMatchResult(message_matcher, status.message(), result_listener);
}

}  // namespace test_support
