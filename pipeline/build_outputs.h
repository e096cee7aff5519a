#pragma once

// The outputs of one build as a transaction: the three tables are written under temporary names
// (".DOCPARTS.CVD.marvok-tmp", ...) in a folder whose lock the build holds, flushed to the disk,
// and take their names only when all are complete, each renamed over the older table of its name,
// so that until then the last build's tables stay whole, and a power cut after the folder's flush
// keeps the new ones. A failed or interrupted build leaves no temporary file behind.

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
// files. Commit() is the one place where the tables take their names.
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
  // exactly these names only) and marks those names for removal on a signal. The last build's
  // tables stay until Commit(). On failure, nothing more is removed.
  base::Status Start();
  // Renames the first `tables` of the tables over their names, one by one, then removes a table
  // of the older build that this one does not make (a document set's), flushes the folder and
  // hands the lock back. The first failure is returned; the tables renamed before it stay (the
  // older ones they replaced are gone), and renamed() says which they are.
  // REQUIRES: Start() succeeded; each of those tables is complete and flushed at its temporary
  // path.
  base::Status Commit(std::size_t tables);
  // Removes the temporary files of this build and unmarks them; the tables under their names,
  // old or new, stay. Done by the destructor of a build that did not commit; safe to call more
  // than once.
  void Abandon();

  // `s`, a failure on one of the tables under its name or its temporary one, said of the table
  // under its name, as the user knows it: "DOCPARTS.CVD를 쓸 수 없습니다: /dir/DOCPARTS.CVD (…)".
  // Any other status is returned as it is.
  base::Status OfTable(const base::Status& s) const;

  const std::string& final_path(OutputTable table) const { return finals_[Index(table)]; }
  const std::string& temporary_path(OutputTable table) const { return temps_[Index(table)]; }
  // The tables under their names, once Commit() succeeded.
  const std::vector<std::string>& committed() const { return committed_; }
  // How many tables Commit() gave their new names, also when it failed later.
  std::size_t renamed() const { return renamed_; }

 private:
  BuildOutputs(const std::string& dir, platform::FileSystem& files,
               std::unique_ptr<platform::DirectoryLock> lock);
  static constexpr std::size_t Index(OutputTable table) { return static_cast<std::size_t>(table); }
  void Unmark();

  platform::FileSystem& files_;
  std::unique_ptr<platform::DirectoryLock> lock_;
  std::array<std::string, kOutputTableCount> finals_;
  std::array<std::string, kOutputTableCount> temps_;
  std::string dir_;
  bool started_ = false;  // the temporary names are marked; a failure now cleans up
  std::size_t renamed_ = 0;
  std::vector<std::string> committed_;
};

}  // namespace pipeline
