#pragma once

// Status and Result<T>: how every module reports an ordinary failure (a missing file, a full disk,
// a tool that did not start). Shaped after std::expected so that it can be swapped for it later.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace base {

// The numbers are shown to users ("에러 번호 3"), so a code keeps its number for good; a new code
// takes the next free one.
enum class StatusCode : int {
  kOk = 0,
  kNotFound = 1,      // a file, key or value that is not there
  kInvalidInput = 2,  // input that breaks a rule: a malformed table, a document too large to cut
  kIoError = 3,       // the system refused a read, write, create, delete or rename
  kToolFailed = 4,    // an outside program or library failed (compressor, install command)
  kFailed = 5,        // a build or run that reported its problems to the user and stopped
};

class [[nodiscard]] Status {
 public:
  Status() = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) {
    return {StatusCode::kNotFound, std::move(message)};
  }
  static Status InvalidInput(std::string message) {
    return {StatusCode::kInvalidInput, std::move(message)};
  }
  // "cannot write /x/DOCS.CVD: No space left on device"
  static Status IoError(const std::string& context, const std::string& reason) {
    return {StatusCode::kIoError, context + ": " + reason};
  }
  static Status ToolFailed(std::string message) {
    return {StatusCode::kToolFailed, std::move(message)};
  }
  static Status Failed(std::string message) { return {StatusCode::kFailed, std::move(message)}; }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}

  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// Holds a T or a failed Status.
template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit, like std::expected's, so that a function returns a value or a Status plainly.
  Result(T value) : value_(std::move(value)) {}
  Result(Status status) : value_(std::move(status)) {
    assert(!std::get<Status>(value_).ok() && "a Result holds a value or a failure");
  }

  bool ok() const { return std::holds_alternative<T>(value_); }
  // The failure, or Ok when a value is held.
  Status status() const { return ok() ? Status::Ok() : std::get<Status>(value_); }

  // REQUIRES: ok().
  T& value() & { return std::get<T>(value_); }
  const T& value() const& { return std::get<T>(value_); }
  T&& value() && { return std::get<T>(std::move(value_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Status> value_;
};

}  // namespace base
