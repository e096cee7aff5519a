#pragma once

// The outputs of one build as a transaction: the three tables are written under temporary names
// (".DOCPARTS.CVD.marvok-tmp", ...) in a folder whose lock the build holds, and take their names
// only when all are complete; a failed or interrupted build leaves no table and no temporary
// file behind.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/file_system.h"

namespace pipeline {

// The tables in the order they are written.
enum class OutputTable : std::size_t { kParts = 0, kDocuments = 1, kDocumentSet = 2 };
inline constexpr std::size_t kOutputTableCount = 3;

// Owned by the build for its whole run. Every file it touches is one of the tables, under its
// name or its temporary one; a signal that ends the process meanwhile removes the temporary
// files, and, during Commit(), the renamed ones. Commit() is the one place where the tables take
// their names.
class BuildOutputs {
 public:
  // Takes the lock of `dir` (ending in the system's separator) without waiting: a lock that
  // another build holds is kFailed. Touches no file.
  static base::Result<std::unique_ptr<BuildOutputs>> Lock(const std::string& dir,
                                                          platform::FileSystem& files);
  // Abandons the build unless Commit() succeeded; then gives the lock back.
  ~BuildOutputs();
  BuildOutputs(const BuildOutputs&) = delete;
  BuildOutputs& operator=(const BuildOutputs&) = delete;

  // Removes what an earlier build that was killed left under the temporary names (files of
  // exactly these names only) and the last build's tables, and marks the temporary names for
  // removal on a signal. On failure, nothing more is removed.
  base::Status Start();
  // Gives the first `tables` of the tables their names, replacing any file there, and hands the
  // lock back. A rename that fails is returned; Abandon() then takes back those already renamed.
  // REQUIRES: Start() succeeded; each of those tables is complete at its temporary path.
  base::Status Commit(std::size_t tables);
  // Removes every table of this build, under either name, and unmarks them. Done by the
  // destructor of a build that did not commit; safe to call more than once.
  void Abandon();

  const std::string& final_path(OutputTable table) const { return finals_[Index(table)]; }
  const std::string& temporary_path(OutputTable table) const { return temps_[Index(table)]; }
  // The tables under their names, once Commit() succeeded.
  const std::vector<std::string>& committed() const { return committed_; }

 private:
  BuildOutputs(const std::string& dir, platform::FileSystem& files,
               std::unique_ptr<platform::DirectoryLock> lock);
  static constexpr std::size_t Index(OutputTable table) { return static_cast<std::size_t>(table); }
  // Deletes each existing file of `paths` (`regular_only`: only regular files); the first failure
  // is returned.
  base::Status DeleteExisting(const std::array<std::string, kOutputTableCount>& paths,
                              bool regular_only);
  void Unmark();

  platform::FileSystem& files_;
  std::unique_ptr<platform::DirectoryLock> lock_;
  std::array<std::string, kOutputTableCount> finals_;
  std::array<std::string, kOutputTableCount> temps_;
  bool started_ = false;  // the temporary names are marked; a failure now cleans up
  std::vector<std::string> committed_;
};

}  // namespace pipeline
