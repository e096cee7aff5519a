#pragma once

// Status and Result<T>: how every module reports an ordinary failure (a missing file, a full disk,
// a tool that did not start). Shaped after std::expected so that it can be swapped for it later.

#include <cassert>
#include <cstdint>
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

// What the program was doing with a file, folder or program when the system refused. Shown to
// people through the sentences of base/status_text.h.
enum class IoStep : std::uint8_t {
  kNone,
  kOpen,
  kRead,
  kWrite,
  kCreate,
  kDelete,
  kRename,  // the path is the name the file was to take
  kClose,
  kSync,
  kList,
  kResolve,
  kLength,
  kLock,
  kOpenFolder,
  kCreateFolder,
  kFlushFolder,
  kCreateTempFolder,
  kUseTempFolder,  // a private temporary folder that is there but refused
  kFindTempFolder,
  kCurrentFolder,
  kStart,
  kWriteSetting,
};

// Why a step failed when the reason is the program's own and not the system's.
enum class IoProblem : std::uint8_t {
  kSystem,  // the system's reason, as its text
  kTooShort,
  kNotRegularFile,
  kExists,
  kNotFolder,
  kOtherOwner,
  kOpenToOthers,
  kLink,
  kTooLarge,
  kNotPlainName,
  kLockHeld,
  kSettingsNotUsed,
  kSettingsRefused,
  kSettingsMalformed,
  kNoSuchFile,
  kProgramNotFound,  // neither on the search path nor in the PC manager's folder
  kNoWineDrive,      // no drive of the Wine prefix reaches the file
};

class Status;
// The sentence for people of a failed step: base/status_text.cpp.
std::string StatusText(const Status& status);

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
  // A step on `path` that the system refused, with its reason (errno's text, FormatMessageW's).
  static Status IoError(IoStep step, std::string path, std::string reason) {
    return Io(StatusCode::kIoError, step, std::move(path), IoProblem::kSystem, std::move(reason));
  }
  static Status IoError(IoStep step, std::string path, IoProblem problem) {
    return Io(StatusCode::kIoError, step, std::move(path), problem, {});
  }
  // The same with another code: a missing file is kNotFound, a start failure kToolFailed.
  static Status Io(StatusCode code, IoStep step, std::string path, IoProblem problem,
                   std::string reason) {
    Status s(code, {});
    s.step_ = step;
    s.path_ = std::move(path);
    s.problem_ = problem;
    s.reason_ = std::move(reason);
    return s;
  }
  static Status ToolFailed(std::string message) {
    return {StatusCode::kToolFailed, std::move(message)};
  }
  static Status Failed(std::string message) { return {StatusCode::kFailed, std::move(message)}; }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // The text for people: the sentence of a failed step, or the text the status was made with.
  std::string message() const { return step_ == IoStep::kNone ? message_ : StatusText(*this); }

  // A failed step's parts; kNone and empty texts for any other status.
  IoStep step() const { return step_; }
  const std::string& path() const { return path_; }
  IoProblem problem() const { return problem_; }
  // The system's reason, as its text; empty when the problem is the program's own.
  const std::string& reason() const { return reason_; }
  // What the sentence names in place of its plain noun ("파일"), such as a table's name.
  const std::string& subject() const { return subject_; }

  // This failed step, said of `subject` at `path`: a file's failure told under the name the user
  // knows it by.
  Status Of(std::string subject, std::string path, IoStep step) const {
    Status s = *this;
    s.subject_ = std::move(subject);
    s.path_ = std::move(path);
    s.step_ = step;
    return s;
  }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}

  StatusCode code_ = StatusCode::kOk;
  std::string message_;
  IoStep step_ = IoStep::kNone;
  IoProblem problem_ = IoProblem::kSystem;
  std::string path_;
  std::string reason_;
  std::string subject_;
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
