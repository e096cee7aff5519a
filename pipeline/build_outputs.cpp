#include "pipeline/build_outputs.h"

#include <string_view>
#include <utility>

#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"

namespace pipeline {
namespace {

constexpr std::array<std::string_view, kOutputTableCount> kFileNames = {
    tables::kPartsFileName, tables::kDocumentsFileName, tables::kDocumentSetFileName};

// Where a table is written until all of them are complete: ".DOCPARTS.CVD.marvok-tmp" and so on.
std::string TemporaryPath(const platform::FileSystem& files, const std::string& dir,
                          std::string_view table) {
  // Appended one by one: g++ 12 at -O3 warns falsely about "." + std::string (GCC bug 105329).
  std::string name = ".";
  name += table;
  name += ".marvok-tmp";
  return files.JoinPath(dir, name);
}

}  // namespace

base::Result<std::unique_ptr<BuildOutputs>> BuildOutputs::Lock(const std::string& dir,
                                                               platform::FileSystem& files) {
  base::Result<std::unique_ptr<platform::DirectoryLock>> lock = files.LockDirectory(dir);
  if (!lock.ok()) return lock.status();
  return std::unique_ptr<BuildOutputs>(new BuildOutputs(dir, files, std::move(*lock)));
}

BuildOutputs::BuildOutputs(const std::string& dir, platform::FileSystem& files,
                           std::unique_ptr<platform::DirectoryLock> lock)
    : files_(files), lock_(std::move(lock)), dir_(dir) {
  for (std::size_t t = 0; t < kOutputTableCount; ++t) {
    finals_[t] = files_.JoinPath(dir, std::string(kFileNames[t]));
    temps_[t] = TemporaryPath(files_, dir, kFileNames[t]);
  }
}

BuildOutputs::~BuildOutputs() { Abandon(); }

base::Status BuildOutputs::OfTable(const base::Status& s) const {
  if (s.step() == base::IoStep::kNone) return s;
  for (std::size_t t = 0; t < kOutputTableCount; ++t) {
    // Whatever failed on the temporary name, and a rename onto the table's name, kept the new
    // table from being written; a delete under the table's name is one of the older table.
    const bool temporary = s.path() == temps_[t];
    if (!temporary && s.path() != finals_[t]) continue;
    const bool writing = temporary || s.step() == base::IoStep::kRename;
    return s.Of(std::string(kFileNames[t]), finals_[t], writing ? base::IoStep::kWrite : s.step());
  }
  return s;
}

base::Status BuildOutputs::Start() {
  for (const std::string& path : temps_) {
    if (!files_.Exists(path)) continue;
    base::Status deleted = files_.Delete(path);
    if (!deleted.ok()) return OfTable(deleted);
  }
  for (const std::string& path : temps_) files_.RemoveOnSignal(path, true);
  started_ = true;
  return base::Status::Ok();
}

base::Status BuildOutputs::Commit(std::size_t tables) {
  // Each rename replaces the older table in one step, so that the name holds one whole table at
  // every moment; a signal now removes only the temporary files not yet renamed.
  std::vector<std::string> renamed;
  for (std::size_t t = 0; t < tables; ++t) {
    base::Status s = files_.Rename(temps_[t], finals_[t]);
    if (!s.ok()) return OfTable(s);
    files_.RemoveOnSignal(temps_[t], false);
    renamed.push_back(finals_[t]);
    renamed_ = renamed.size();
  }
  // An older build's table that this build does not make would pair with the new ones: it goes
  // once they are in place, never before.
  for (std::size_t t = tables; t < kOutputTableCount; ++t) {
    if (!files_.IsFile(finals_[t])) continue;
    base::Status s = files_.Delete(finals_[t]);
    if (!s.ok()) return OfTable(s);
  }
  base::Status s = files_.SyncDirectory(dir_);
  if (!s.ok()) return s;
  Unmark();
  started_ = false;  // nothing left to abandon
  committed_ = std::move(renamed);
  lock_.reset();
  return base::Status::Ok();
}

void BuildOutputs::Abandon() {
  if (!started_) return;
  started_ = false;
  for (const std::string& path : temps_) {
    if (files_.IsFile(path)) (void)files_.Delete(path);
  }
  Unmark();
}

void BuildOutputs::Unmark() {
  for (const std::string& path : temps_) files_.RemoveOnSignal(path, false);
}

}  // namespace pipeline
