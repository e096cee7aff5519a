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
    : files_(files), lock_(std::move(lock)) {
  for (std::size_t t = 0; t < kOutputTableCount; ++t) {
    finals_[t] = files_.JoinPath(dir, std::string(kFileNames[t]));
    temps_[t] = TemporaryPath(files_, dir, kFileNames[t]);
  }
}

BuildOutputs::~BuildOutputs() { Abandon(); }

base::Status BuildOutputs::DeleteExisting(const std::array<std::string, kOutputTableCount>& paths,
                                          bool regular_only) {
  for (const std::string& path : paths) {
    if (regular_only ? !files_.IsFile(path) : !files_.Exists(path)) continue;
    base::Status deleted = files_.Delete(path);
    if (!deleted.ok()) return deleted;
  }
  return base::Status::Ok();
}

base::Status BuildOutputs::Start() {
  base::Status s = DeleteExisting(temps_, false);
  if (s.ok()) s = DeleteExisting(finals_, true);
  if (!s.ok()) return s;
  for (const std::string& path : temps_) files_.RemoveOnSignal(path, true);
  started_ = true;
  return base::Status::Ok();
}

base::Status BuildOutputs::Commit(std::size_t tables) {
  // A failure (or a signal) half-way takes the renamed ones away again.
  for (std::size_t t = 0; t < tables; ++t) files_.RemoveOnSignal(finals_[t], true);
  std::vector<std::string> renamed;
  for (std::size_t t = 0; t < tables; ++t) {
    base::Status s = files_.Rename(temps_[t], finals_[t]);
    if (!s.ok()) return s;
    renamed.push_back(finals_[t]);
  }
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
  for (const std::string& path : finals_) {
    if (files_.IsFile(path)) (void)files_.Delete(path);
  }
  Unmark();
}

void BuildOutputs::Unmark() {
  for (const std::string& path : temps_) files_.RemoveOnSignal(path, false);
  for (const std::string& path : finals_) files_.RemoveOnSignal(path, false);
}

}  // namespace pipeline
