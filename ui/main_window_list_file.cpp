// The window's list files: 목록 읽기 adds the entries of a list file (and takes its set), 목록 저장
// writes the rows and the set as one; both dialogs start in the folder of the last list file.

#include <QDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "settings/stored_names.h"
#include "ui/document_set.h"
#include "ui/main_window.h"
#include "window_model/document_list_rules.h"
#include "window_model/list_file.h"

namespace ui {

namespace {

using base::Status;

}  // namespace

// Both dialogs use this request and differ only in the title. The folder is the one that
// RememberListFolder stored, or the home folder when the settings hold none.
window_model::FileOpenRequest MainWindow::ListFileRequest(const char* title) {
  window_model::FileOpenRequest request;
  request.title = title;
  request.folder = base_services_.settings.Read(std::string(settings::kOptionSection),
                                                std::string(settings::kListDirKey),
                                                QDir::homePath().toStdString());
  request.filters = window_model::NameFilters(window_model::kListFileFilter);
  // Filter numbers count from 1, so this is the first filter.
  request.filter_index = 1;
  return request;
}

Status MainWindow::RememberListFolder(const std::string& path) {
  return base_services_.settings.Write(std::string(settings::kOptionSection),
                                       std::string(settings::kListDirKey),
                                       window_model::FolderOfSelection({path}));
}

Status MainWindow::ReadListFromDialog() {
  // A build reports its sizes by row index, so rows added while it runs could put them on the
  // wrong documents.
  if (Building()) return Status::Ok();
  const std::optional<window_model::FileOpenAnswer> answer =
      hooks_.file_dialog->GetOpenFileNames(ListFileRequest("목록 읽기"));
  if (!answer || answer->paths.empty()) return Status::Ok();  // cancelled
  const std::string& path = answer->paths.front();
  base::Result<window_model::ListFileContents> contents = window_model::ReadListFile(
      path, base_services_.files, base_services_.code_page, *hooks_.messages);
  if (!contents.ok()) return contents.status();
  // The entries go in before the set is taken. When adding fails, the shown set and the remembered
  // folder stay as they were.
  Status s = AddDocuments(contents->entries, true);
  if (!s.ok()) return s;
  // A list file without a set leaves the window's current set alone.
  if (contents->has_set) {
    ShowDefinedDocumentSet(state_, base_services_.clock, contents->set_name,
                           contents->set_description, lblDocSet, lblDocSetDesc);
    RefreshCommands();
  }
  return RememberListFolder(path);
}

Status MainWindow::SaveListFromDialog() {
  if (RowCount() < 1) return Status::Ok();
  // The text is encoded before the dialog opens, so a list that can't be encoded is reported
  // before the user picks a path and before any file is created or overwritten.
  const base::Result<std::string> text = window_model::EncodeListFile(list_.rows(), state_);
  if (!text.ok()) return text.status();
  const std::optional<std::string> path =
      hooks_.file_dialog->GetSaveFileName(ListFileRequest("목록 저장"));
  if (!path) return Status::Ok();  // cancelled
  // This is a view into text, not a copy, so text has to live until the write is done.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
  base::Result<std::unique_ptr<platform::WritableFile>> file = base_services_.files.Create(*path);
  Status s = file.status();
  if (s.ok()) s = (*file)->Write(std::span<const std::uint8_t>(bytes, text->size()));
  // A file that was created is closed even after a failed write. The first failure is the one
  // kept: an error from Close counts only when the write succeeded.
  if (file.ok()) {
    const Status closed = (*file)->Close();
    if (s.ok()) s = closed;
  }
  if (!s.ok()) {
    // Said of the list file at the path the user chose, whichever step failed.
    return s.step() == base::IoStep::kNone ? s : s.Of("목록 파일", *path, base::IoStep::kWrite);
  }
  // Only a list that was written and closed without an error gets here, so a failed save does not
  // change where the next dialog starts.
  return RememberListFolder(*path);
}

}  // namespace ui
