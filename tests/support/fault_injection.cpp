/*
 * Decides which calls a test's planted faults strike, and with what error.
 * FaultyFileSystem::Before() is asked ahead of a call, runs it past the planted faults under one
 * mutex, and returns either Ok or the failure the caller sees instead. A table maps a call to its
 * error step and to a class, which picks the reason and how far a persistent fault spreads. The
 * compressor's faults need no such bookkeeping: they depend on the bytes of the piece alone.
 */
#include "tests/support/fault_injection.h"

#include <algorithm>
#include <utility>

namespace test_support {

using base::Result;
using base::Status;

namespace {

// The class sets both the reason text and which later calls a persistent fault without a call of
// its own goes on to fail.
enum class CallClass : std::uint8_t { kWrite, kRead, kOpen, kOther };

struct CallTraits {
  base::IoStep step;
  CallClass call_class;
};

CallTraits TraitsOf(FileCall call) {
  switch (call) {
    case FileCall::kListDirectory:
      return {base::IoStep::kList, CallClass::kRead};
    case FileCall::kCanonicalPath:
      return {base::IoStep::kResolve, CallClass::kOther};
    case FileCall::kLength:
      return {base::IoStep::kLength, CallClass::kRead};
    case FileCall::kRead:
      return {base::IoStep::kRead, CallClass::kRead};
    case FileCall::kOpenForReading:
    case FileCall::kOpenForUpdate:
      return {base::IoStep::kOpen, CallClass::kOpen};
    case FileCall::kLockDirectory:
      return {base::IoStep::kLock, CallClass::kOpen};
    case FileCall::kCreate:
      return {base::IoStep::kCreate, CallClass::kOpen};
    case FileCall::kOpenFolder:
      return {base::IoStep::kCreateFolder, CallClass::kOpen};
    case FileCall::kWrite:
    case FileCall::kWriteAt:
      return {base::IoStep::kWrite, CallClass::kWrite};
    // Sync and close share the class of writes, so a persistent fault planted without a call that
    // struck a write fails them too; one planted on kWrite does not, since it matches only that
    // call.
    case FileCall::kSync:
      return {base::IoStep::kSync, CallClass::kWrite};
    case FileCall::kClose:
      return {base::IoStep::kClose, CallClass::kWrite};
    case FileCall::kDelete:
      return {base::IoStep::kDelete, CallClass::kOpen};
    case FileCall::kRename:
      return {base::IoStep::kRename, CallClass::kOther};
    case FileCall::kSyncDirectory:
      return {base::IoStep::kFlushFolder, CallClass::kOther};
    case FileCall::kCurrentDirectory:
      return {base::IoStep::kCurrentFolder, CallClass::kOther};
    case FileCall::kTempDirectory:
      return {base::IoStep::kFindTempFolder, CallClass::kOther};
    case FileCall::kProcessTempDirectory:
      return {base::IoStep::kCreateTempFolder, CallClass::kOther};
  }
  return {base::IoStep::kNone, CallClass::kOther};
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
  // The loop goes on after a strike, so that the counters of the other faults see this call as
  // well.
  for (Planted& planted : planted_) {
    const Fault& fault = planted.fault;
    const bool matches = (fault.call ? *fault.call == site.call : site.call != FileCall::kDelete) &&
                         (fault.path.empty() || fault.path == site.path);
    if (!matches) continue;
    // A fault strikes afresh only once; after that a transient one is spent, and a persistent one
    // fails matching calls of the class it first struck.
    if (planted.struck) {
      fails = fails || (fault.kind == FaultKind::kPersistent &&
                        TraitsOf(*planted.struck).call_class == traits.call_class);
      continue;
    }
    // With after_calls = 2 the first two matching calls see 0 and 1 and pass, and the third sees 2
    // and goes on. Bytes of the calls passed here are not counted.
    if (planted.matched++ < fault.after_calls) continue;
    if (fault.after_bytes) {
      // Cannot wrap: bytes grows by at most the room left, so it never exceeds the limit.
      const std::size_t room = *fault.after_bytes - planted.bytes;
      // A write that fills the room exactly still passes. With a limit of 5 and 3 bytes stored the
      // room is 2, so a 3-byte write fails with written_first = 2.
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
  // A call struck by several faults at once counts as one.
  if (faults_++ == 0) first_reason_ = reason;
  return Status::IoError(traits.step, site.path, reason);
}

Result<std::int32_t> FaultyCompressor::Compress(std::span<const std::uint8_t> input,
                                                std::vector<std::uint8_t>& output) {
  // Looking the piece up by content makes the outcome independent of thread timing. The
  // four-iterator std::equal also compares lengths, so a prefix does not match.
  const auto piece = std::find_if(pieces_.begin(), pieces_.end(), [&](const platform::Bytes& p) {
    return std::equal(p.begin(), p.end(), input.begin(), input.end());
  });
  const auto index = static_cast<std::size_t>(piece - pieces_.begin());
  // An unknown input gets index pieces_.size(), which could exceed fail_at_; the end check keeps
  // it from failing. A fail_at_ past the last piece never strikes.
  const bool fails = piece != pieces_.end() &&
                     (index == fail_at_ || (kind_ == FaultKind::kPersistent && index > fail_at_));
  if (!fails) return inner_.Compress(input, output);
  ++faults_;
  output.clear();
  return Status::ToolFailed("the compressor failed on piece " + std::to_string(index) + " of " +
                            std::to_string(input.size()) + " bytes (planted)");
}

}  // namespace test_support
