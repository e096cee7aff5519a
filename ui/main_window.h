#pragma once

// MainWindow: the program's main window. It holds the document list (lvDocList), the tool bar, the
// menus, the information frame with the totals and the document set, and the status bar, and runs
// the commands of the menus and buttons on the DocumentList that it owns and shows. It owns its
// dialogs (message box, input box, file-open dialog) unless the caller hands in its own, as the
// tests do.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/document_list_view.h"
#include "platform/services.h"
#include "tables/parts_table.h"
#include "ui/document_list_widget.h"
#include "ui/qt_dialogs.h"
#include "ui/window_geometry.h"
#include "window_model/document_list.h"
#include "window_model/install_command_failures.h"
#include "window_model/size_totals.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;

namespace ui {

class BackgroundBuild;
class InstallCommandWatch;
class OptionsDialog;

// Dialogs and observers that replace the window's own; each may be null.
struct MainWindowHooks {
  platform::Messages* messages = nullptr;
  window_model::FileOpenDialog* file_dialog = nullptr;
  platform::StatusLine* status_observer = nullptr;  // sees every status text, after the bar
  std::string first_folder;  // the 추가 dialog's folder until "InitDir" is stored; the home folder
  std::function<void()> exit_program;  // "종료(&X)"; ends the event loop
  Notices* notices = nullptr;          // the boxes that do not hold the window
};

class MainWindow : public QMainWindow,
                   public pipeline::DocumentListView,
                   public window_model::TotalsLabels {
  Q_OBJECT
 public:
  // `state` and `services` outlive the window. The window sets state.list_view to itself.
  MainWindow(pipeline::AppState& state, platform::Services& services, MainWindowHooks hooks = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load step: the splash (when ShowSplash is on), then InitUserInterface.
  void Form_Load();
  void InitUserInterface();
  // Sets every command's enabled state (menu items with their shortcuts, tool-bar buttons, the
  // context menu) from the list, the selection, the current row, the set and whether a build
  // runs. Called on each change of them, so a command works exactly when it looks available.
  void RefreshCommands();

  // Document-list operations. An error that one passes on is shown by the command's handler.
  base::Status AddDocumentsFromDialog();
  base::Status AddDocumentFile(const std::string& path);
  // Adds `paths` in order, as many as fit; the files left out are named once, by their number.
  // Stops at the first file that cannot be added.
  base::Status AddDocumentFiles(const std::vector<std::string>& paths);
  base::Status AddDroppedFiles(const std::vector<std::string>& paths);
  // 목록 읽기: adds the entries of a list file chosen in the file dialog, as many as fit, with
  // their titles and descriptions, and takes its set when it has one.
  base::Status ReadListFromDialog();
  // 목록 저장: writes the rows and the set as a list file chosen in the file dialog.
  base::Status SaveListFromDialog();
  base::Status DeleteSelectedDocuments();
  void RenameCurrentDocument();
  void DescribeCurrentDocument();
  void SelectAllDocuments();
  // Starts a build of the rows as shown on a worker thread and returns; BuildFinished follows
  // once it has ended and its outcome has been shown.
  base::Status RunAutoSyncPreparation();
  bool Building() const;
  void ShowStatus(const std::string& text);

  // pipeline::DocumentListView
  void ResetRegisteredSizes() override;
  void ShowRegisteredSize(std::size_t index, std::int32_t size) override;
  void ShowProgress(std::uint64_t done, std::uint64_t total) override;
  // window_model::TotalsLabels: lblSizeUnCompressed and lblSizeCompressed.
  void ShowOriginalTotal(const std::string& text) override;
  void ShowRegisteredTotal(const std::string& text) override;
  const window_model::SizeTotals& totals() const { return totals_; }

  int SortColumn() const { return sort_column_; }
  bool SortDescending() const { return sort_descending_; }
  // The window's services: the caller's, with the window's dialogs and status line.
  platform::Services& services() { return *services_; }

 signals:
  void BuildFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  // A new palette (another theme) colours the information frame's values again.
  void changeEvent(QEvent* event) override;

 private:
  // The status bar's panel, also telling the hook.
  class StatusTee : public platform::StatusLine {
   public:
    void ShowStatus(const std::string& text) override;
    std::unique_ptr<QtStatusLine> bar;
    platform::StatusLine* observer = nullptr;
  };

  // The controls as designed, in main_window_controls.cpp.
  void BuildControls();
  void BuildMenus();
  void BuildToolBar();
  void BuildInfoFrame();
  void BuildStatusBar();
  void ConnectCommands();

  void Form_Resize();
  void Form_Unload();
  // The build of the window, in main_window_build.cpp.
  void OnBuildFinished();
  // Stops a running build and waits until it has ended; the window keeps painting meanwhile.
  void StopBuild();
  // Waits, with the wait pointer and a notice that says so, until the programs that the
  // hand-offs started have ended, at most kChildrenWaitMs.
  void WaitForHandOffPrograms();
  // An install command of build `build` ended with a failure: noted, and shown with the others
  // of its build once that build has ended.
  void OnInstallCommandFailed(int build, const window_model::InstallCommandFailure& failure);
  // Shows the failed install commands of `build` in one notice, when it has any.
  void ShowInstallCommandFailures(int build);
  void lvDocList_ContextMenuKey(const QPoint& position);
  void tbToolBar_ButtonClick(const std::string& key);
  void lvDocList_ColumnClick(int column);
  void lvDocList_MouseUp();
  void lvDocList_TitleEdited(std::size_t row, const std::string& title);
  void mnuExit_Click();
  void mnuPrepAutoSync_Click();
  void mnuMakeDocSet_Click();
  void mnuNotMakeDocSet_Click();
  void mnuOption_Click();
  void mnuAbout_Click();
  void mnuSetExternalProgram_Click();
  // Adds `documents` in order, as many as fit (their titles and descriptions too, when
  // `titled`); the ones left out are named once, by their number. Stops at the first document
  // that cannot be added.
  base::Status AddDocuments(const pipeline::DocumentBatch& documents, bool titled);
  // The tones of the information frame's coloured labels, for the palette as it is now.
  void ToneLabels();
  // Shows the list's summary in lblListSummary while no build runs; hides it during a build.
  void ShowListSummary();
  // Marks the row's title when the code page cannot hold it.
  void MarkTitle(std::size_t row);
  // The request of a list-file dialog, from the folder of the last list file; with the list-file
  // commands in main_window_list_file.cpp.
  window_model::FileOpenRequest ListFileRequest(const char* title);
  base::Status RememberListFolder(const std::string& path);
  void DropDocumentSet();

  bool HasCurrentRow() const;
  int RowCount() const;
  // Asks for a new text of the current row's `column` (the title or the description); an empty
  // answer keeps the old one.
  void EditCurrentDocument(int column, std::string_view prompt, std::string_view title);
  // Shows a failure that reached a handler: its number and description. A kFailed status has
  // been shown already.
  void ReportError(const base::Status& status);
  // The report itself: "에러 번호 <code>: <description>" with the stop icon.
  void ShowErrorReport(const base::Status& status);
  // Keeps the rows in the order of the sort state once a column has been clicked.
  void SortRows();

  pipeline::AppState& state_;
  platform::Services& base_services_;
  MainWindowHooks hooks_;
  std::unique_ptr<platform::Messages> own_messages_;
  std::unique_ptr<window_model::FileOpenDialog> own_file_dialog_;
  std::unique_ptr<Notices> own_notices_;
  StatusTee status_;
  std::optional<platform::Services> services_;
  window_model::DocumentList list_;
  window_model::SizeTotals totals_{this};  // of list_'s rows and of the last build
  WindowGeometry geometry_;
  tables::PartsIdCounter parts_ids_;  // numbers the parts records of all the window's builds

  int sort_column_ = 0;
  // The first click on a column flips this, so start descending: that click sorts ascending.
  bool sort_descending_ = true;
  bool sorted_ = false;
  bool exiting_ = false;
  bool unloaded_ = false;
  bool closing_ = false;
  std::unique_ptr<BackgroundBuild> build_;
  int builds_ = 0;  // the number of the latest build
  std::shared_ptr<InstallCommandWatch> install_watch_;
  // The install commands that failed, by the number of the build that started them.
  std::map<int, std::vector<window_model::InstallCommandFailure>> install_failures_;

 public:
  // Controls, named as their objectName.
  QToolBar* tbToolBar = nullptr;
  QAction* tbAddDocument = nullptr;
  QAction* tbDeleteDocument = nullptr;
  QAction* tbDocSet = nullptr;
  QAction* tbPrepareAutosync = nullptr;
  DocumentListWidget* lvDocList = nullptr;
  QFrame* fraSyncInfo = nullptr;
  QLabel* lblOriginalTotalCaption = nullptr;
  QLabel* lblSizeUnCompressed = nullptr;
  QLabel* lblRegisteredTotalCaption = nullptr;
  QLabel* lblSizeCompressed = nullptr;
  QLabel* lblDocSetCaption = nullptr;
  QLabel* lblDocSet = nullptr;
  QLabel* lblDocSetDescCaption = nullptr;
  QLabel* lblDocSetDesc = nullptr;
  QStatusBar* sbStatusBar = nullptr;
  QLabel* lblStatusPanel = nullptr;
  QProgressBar* prgBuild = nullptr;  // the share of the source bytes done, during a build
  QLabel* lblListSummary = nullptr;  // the number of documents and their total size, when idle

  QMenu* mnuFile = nullptr;
  QAction* mnuOpenList = nullptr;
  QAction* mnuSaveList = nullptr;
  QAction* mnuExit = nullptr;
  QMenu* mnuEdit = nullptr;
  QAction* mnuAdd = nullptr;
  QAction* mnuDelete = nullptr;
  QAction* mnuEditRename = nullptr;
  QAction* mnuEditDesc = nullptr;
  QAction* mnuSelectAll = nullptr;
  QMenu* mnuTool = nullptr;
  QAction* mnuPrepAutoSync = nullptr;
  QAction* mnuMakeDocSet = nullptr;
  QAction* mnuNotMakeDocSet = nullptr;
  QAction* mnuOption = nullptr;
  QAction* mnuSetExternalProgram = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* mnuAbout = nullptr;
  QMenu* mnuContextMenu = nullptr;
  QAction* mnuContextDel = nullptr;
  QAction* mnuContextRename = nullptr;
  QAction* mnuContextDesc = nullptr;

 private:
  QWidget* central_ = nullptr;
  QPointer<OptionsDialog> options_dialog_;
};

}  // namespace ui
