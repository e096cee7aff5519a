#include "tests/support/fault_injection.h"

#include <algorithm>
#include <utility>

namespace test_support {

using base::Result;
using base::Status;

namespace {

enum class CallClass : std::uint8_t { kWrite, kRead, kOpen, kOther };

struct CallTraits {
  const char* verb;  // "cannot <verb> <path>"
  CallClass call_class;
};

CallTraits TraitsOf(FileCall call) {
  switch (call) {
    case FileCall::kListDirectory:
      return {"list", CallClass::kRead};
    case FileCall::kCanonicalPath:
      return {"resolve", CallClass::kOther};
    case FileCall::kLength:
      return {"stat", CallClass::kRead};
    case FileCall::kRead:
      return {"read", CallClass::kRead};
    case FileCall::kOpenForReading:
    case FileCall::kOpenForUpdate:
      return {"open", CallClass::kOpen};
    case FileCall::kLockDirectory:
      return {"lock", CallClass::kOpen};
    case FileCall::kCreate:
    case FileCall::kOpenFolder:
      return {"create", CallClass::kOpen};
    case FileCall::kWrite:
    case FileCall::kWriteAt:
      return {"write", CallClass::kWrite};
    case FileCall::kSync:
      return {"flush", CallClass::kWrite};
    case FileCall::kClose:
      return {"close", CallClass::kWrite};
    case FileCall::kDelete:
      return {"delete", CallClass::kOpen};
    case FileCall::kRename:
      return {"rename", CallClass::kOther};
    case FileCall::kSyncDirectory:
      return {"flush the folder", CallClass::kOther};
    case FileCall::kCurrentDirectory:
      return {"get the current directory", CallClass::kOther};
    case FileCall::kTempDirectory:
      return {"get the temporary directory", CallClass::kOther};
    case FileCall::kProcessTempDirectory:
      return {"get the process's temporary directory", CallClass::kOther};
  }
  return {"use", CallClass::kOther};
}

const char* ReasonOf(CallClass call_class) {
  switch (call_class) {
    case CallClass::kWrite:
      return "No space left on device";
    case CallClass::kOpen:
      return "Permission denied";
    case CallClass::kRead:
    case CallClass::kOther:
      break;
  }
  return "Input/output error";
}

}  // namespace

void FaultyFileSystem::Plant(const Fault& fault) {
  const std::lock_guard lock(mutex_);
  planted_.push_back({fault, 0, 0, std::nullopt});
}

std::size_t FaultyFileSystem::faults() const {
  const std::lock_guard lock(mutex_);
  return faults_;
}

std::string FaultyFileSystem::first_reason() const {
  const std::lock_guard lock(mutex_);
  return first_reason_;
}

Status FaultyFileSystem::Before(const FileCallSite& site, std::size_t& written_first) {
  const CallTraits traits = TraitsOf(site.call);

  const std::lock_guard lock(mutex_);
  bool fails = false;
  for (Planted& planted : planted_) {
    const Fault& fault = planted.fault;
    const bool matches = (fault.call ? *fault.call == site.call : site.call != FileCall::kDelete) &&
                         (fault.path.empty() || fault.path == site.path);
    if (!matches) continue;
    if (planted.struck) {
      fails = fails || (fault.kind == FaultKind::kPersistent &&
                        TraitsOf(*planted.struck).call_class == traits.call_class);
      continue;
    }
    if (planted.matched++ < fault.after_calls) continue;
    if (fault.after_bytes) {
      const std::size_t room = *fault.after_bytes - planted.bytes;
      if (site.bytes <= room) {
        planted.bytes += site.bytes;
        continue;
      }
      written_first = room;
      planted.bytes += room;
    }
    planted.struck = site.call;
    fails = true;
  }
  if (!fails) return Status::Ok();
  const char* reason = ReasonOf(traits.call_class);
  if (faults_++ == 0) first_reason_ = reason;
  return Status::IoError(
      std::string("cannot ") + traits.verb + (site.path.empty() ? "" : " ") + site.path, reason);
}

Result<std::int32_t> FaultyCompressor::Compress(std::span<const std::uint8_t> input,
                                                std::vector<std::uint8_t>& output) {
  const auto piece = std::find_if(pieces_.begin(), pieces_.end(), [&](const platform::Bytes& p) {
    return std::equal(p.begin(), p.end(), input.begin(), input.end());
  });
  const auto index = static_cast<std::size_t>(piece - pieces_.begin());
  const bool fails = piece != pieces_.end() &&
                     (index == fail_at_ || (kind_ == FaultKind::kPersistent && index > fail_at_));
  if (!fails) return inner_.Compress(input, output);
  ++faults_;
  output.clear();
  return Status::ToolFailed("the compressor failed on piece " + std::to_string(index) + " of " +
                            std::to_string(input.size()) + " bytes (planted)");
}

}  // namespace test_support
