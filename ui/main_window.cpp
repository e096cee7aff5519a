#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <exception>
#include <utility>

#include "pipeline/build_database.h"
#include "ui/about_dialog.h"
#include "ui/background_build.h"
#include "ui/dialog_layout.h"
#include "ui/document_set.h"
#include "ui/external_programs_dialog.h"
#include "ui/install_command_watch.h"
#include "ui/options_dialog.h"
#include "ui/qt_text.h"
#include "ui/splash_screen.h"
#include "ui/wait_pointer.h"
#include "version.h"
#include "window_model/document_list_rules.h"

namespace ui {

namespace {

using base::Status;

constexpr char kBannerPrefix[] = "Ortamo 문서 등록 프로그램 - Marvok ";

// Designed sizes, in twips.
constexpr double kFrameHeight = 1275;
constexpr double kFrameOverlap = 50;

}  // namespace

void MainWindow::StatusTee::ShowStatus(const std::string& text) {
  if (bar) bar->ShowStatus(text);
  if (observer) observer->ShowStatus(text);
}

MainWindow::MainWindow(pipeline::AppState& state, platform::Services& services,
                       MainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      base_services_(services),
      hooks_(std::move(hooks)),
      geometry_(*this, services.settings) {
  LoadPictures();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Q("Ortamo PC용 프로그램"));
  setContextMenuPolicy(Qt::PreventContextMenu);  // the tool bar and status bar stay

  if (hooks_.messages == nullptr) {
    own_messages_ = std::make_unique<QtMessages>(this);
    hooks_.messages = own_messages_.get();
  }
  if (hooks_.file_dialog == nullptr) {
    own_file_dialog_ = std::make_unique<QtFileOpenDialog>(this);
    hooks_.file_dialog = own_file_dialog_.get();
  }
  if (hooks_.notices == nullptr) {
    own_notices_ = std::make_unique<QtNotices>(this);
    hooks_.notices = own_notices_.get();
  }
  install_watch_ = std::make_shared<InstallCommandWatch>(
      this, [this](int build, const window_model::InstallCommandFailure& failure) {
        OnInstallCommandFailed(build, failure);
      });
  if (hooks_.first_folder.empty()) {
    // Never the program's own folder (/usr/bin once installed): the user's files are at home.
    hooks_.first_folder = QDir::homePath().toStdString();
  }

  BuildControls();

  status_.bar = std::make_unique<QtStatusLine>(sbStatusBar, lblStatusPanel);
  status_.observer = hooks_.status_observer;
  services_.emplace(
      platform::ReplaceServices(base_services_, {.messages = hooks_.messages, .status = &status_}));

  geometry_.ApplyDesignedSize();
  central_->installEventFilter(this);

  ConnectCommands();
  state_.list_view = this;
}

MainWindow::~MainWindow() {
  install_watch_->Detach();  // the programs may run on, but tell this window nothing more
  build_.reset();            // stops a running build before the window that it shows on goes
  // The list's rows go with the controls, after this window's own members: its selection
  // signals must not reach a window that is half gone.
  disconnect(lvDocList, nullptr, this, nullptr);
  if (state_.list_view == this) state_.list_view = nullptr;
}

void MainWindow::ConnectCommands() {
  // Each command runs inside Run: an error that reaches it is shown and the window goes on.
  auto run = [this](auto command) {
    return [this, command] {
      try {
        command();
      } catch (const std::exception& e) {
        // Nobody has told the user about this one: always show it.
        ShowErrorReport(Status::Failed(std::string("예기치 않은 오류가 생겼습니다: ") + e.what()));
      }
    };
  };
  auto checked = [this](Status (MainWindow::*op)()) {
    return [this, op] { ReportError((this->*op)()); };
  };

  // The states follow every change; a menu that opens checks them once more, for a set changed
  // from outside the window.
  for (QMenu* menu : {mnuFile, mnuEdit, mnuTool, mnuContextMenu}) {
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::RefreshCommands);
  }
  connect(lvDocList, &QTreeWidget::itemSelectionChanged, this, &MainWindow::RefreshCommands);
  connect(lvDocList, &QTreeWidget::currentItemChanged, this, &MainWindow::RefreshCommands);

  connect(mnuOpenList, &QAction::triggered, this, run(checked(&MainWindow::ReadListFromDialog)));
  connect(mnuSaveList, &QAction::triggered, this, run(checked(&MainWindow::SaveListFromDialog)));
  connect(mnuExit, &QAction::triggered, this, &MainWindow::mnuExit_Click);
  connect(mnuAdd, &QAction::triggered, this, run(checked(&MainWindow::AddDocumentsFromDialog)));
  connect(mnuDelete, &QAction::triggered, this, run(checked(&MainWindow::DeleteSelectedDocuments)));
  connect(mnuEditRename, &QAction::triggered, this, run([this] { RenameCurrentDocument(); }));
  connect(mnuEditDesc, &QAction::triggered, this, run([this] { DescribeCurrentDocument(); }));
  connect(mnuSelectAll, &QAction::triggered, this, run([this] { SelectAllDocuments(); }));
  connect(mnuPrepAutoSync, &QAction::triggered, this, run([this] { mnuPrepAutoSync_Click(); }));
  connect(mnuMakeDocSet, &QAction::triggered, this, run([this] { mnuMakeDocSet_Click(); }));
  connect(mnuNotMakeDocSet, &QAction::triggered, this, run([this] { mnuNotMakeDocSet_Click(); }));
  connect(mnuOption, &QAction::triggered, this, run([this] { mnuOption_Click(); }));
  connect(mnuSetExternalProgram, &QAction::triggered, this,
          run([this] { mnuSetExternalProgram_Click(); }));
  connect(mnuAbout, &QAction::triggered, this, run([this] { mnuAbout_Click(); }));
  connect(mnuContextDel, &QAction::triggered, this,
          run(checked(&MainWindow::DeleteSelectedDocuments)));
  connect(mnuContextRename, &QAction::triggered, this, run([this] { RenameCurrentDocument(); }));
  connect(mnuContextDesc, &QAction::triggered, this, run([this] { DescribeCurrentDocument(); }));

  for (QAction* button : {tbAddDocument, tbDeleteDocument, tbDocSet, tbPrepareAutosync}) {
    connect(button, &QAction::triggered, this, run([this, button] {
              tbToolBar_ButtonClick(button->data().toString().toStdString());
            }));
  }

  connect(lvDocList->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { lvDocList_ColumnClick(section + 1); });
  connect(lvDocList, &DocumentListWidget::RightButtonReleased, this,
          &MainWindow::lvDocList_MouseUp);
  connect(lvDocList, &DocumentListWidget::ContextMenuKeyPressed, this,
          &MainWindow::lvDocList_ContextMenuKey);
  connect(lvDocList, &DocumentListWidget::FilesDropped, this,
          [this, run](const std::vector<std::string>& paths) {
            run([this, &paths] { ReportError(AddDroppedFiles(paths)); })();
          });
  connect(lvDocList, &DocumentListWidget::TitleEdited, this, &MainWindow::lvDocList_TitleEdited);
  connect(lvDocList, &DocumentListWidget::DeleteKeyPressed, mnuDelete, &QAction::trigger);
}

// ---- load, resize, unload

void MainWindow::Form_Load() {
  if (state_.show_splash) {
    SplashScreen splash(this);
    splash.exec();
  }
  InitUserInterface();
}

void MainWindow::InitUserInterface() {
  lvDocList->SetUpReportView();
  geometry_.Restore(*lvDocList);
  RefreshCommands();
  ShowListSummary();
  ShowStatus(std::string(kBannerPrefix) + marvok::kVersion);
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  geometry_.HandleEvent(event);
  return handled;
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) ToneLabels();
}

void MainWindow::ToneLabels() {
  if (lblSizeUnCompressed == nullptr) return;  // not built yet
  // The window has its new palette before its children do.
  const QColor background = palette().color(QPalette::Window);
  const LabelTone set = state_.doc_set_active ? LabelTone::kSet : LabelTone::kValue;
  SetLabelTone(lblSizeUnCompressed, LabelTone::kValue, &background);
  SetLabelTone(lblSizeCompressed, LabelTone::kValue, &background);
  SetLabelTone(lblDocSet, set, &background);
  SetLabelTone(lblDocSetDesc, set, &background);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == central_ && event->type() == QEvent::Resize) Form_Resize();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::Form_Resize() {
  if (isMinimized()) return;
  // The least size is WindowGeometry's; here the list and the frame fill the client area between
  // the tool bar and the status bar, the frame overlapping the list's bottom edge.
  const int width = central_->width();
  const int frame_height = TwipsToPixelsY(kFrameHeight, this);
  const int list_height = std::max(0, central_->height() - frame_height);
  lvDocList->setGeometry(0, 0, width, list_height);
  fraSyncInfo->setGeometry(0, list_height - TwipsToPixelsY(kFrameOverlap, this), width,
                           frame_height);
  fraSyncInfo->raise();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A second close while the first one waits for the build is the same close.
  if (closing_) return event->ignore();
  closing_ = true;
  StopBuild();
  if (!exiting_) Form_Unload();
  closing_ = false;
  event->accept();  // the program never refuses to close
}

void MainWindow::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  WaitForHandOffPrograms();
  pipeline::DeleteBuildOutputs(state_, base_services_.files);
  geometry_.Save(*lvDocList);
}

void MainWindow::mnuExit_Click() {
  // Ends the program at once, once a running build has stopped: the last build's tables stay
  // and nothing is saved.
  exiting_ = true;
  StopBuild();
  if (hooks_.exit_program) {
    hooks_.exit_program();
  } else {
    QCoreApplication::exit(0);
  }
}

// ---- tool bar and menus

void MainWindow::RefreshCommands() {
  // A build turns off every command that would change what it reads (the list, its order, its
  // titles, the options, the set) or start another build; 종료 and the rest stay.
  const bool idle = !Building();
  const bool rows = RowCount() >= 1;
  const bool two_rows = RowCount() >= 2;
  const bool selection = !lvDocList->SelectedRows().empty();
  const bool current = HasCurrentRow();

  mnuOpenList->setEnabled(idle);
  mnuSaveList->setEnabled(rows);
  mnuAdd->setEnabled(idle);
  mnuDelete->setEnabled(idle && selection);
  mnuEditRename->setEnabled(idle && current);
  mnuEditDesc->setEnabled(idle && current);
  mnuSelectAll->setEnabled(rows);
  mnuPrepAutoSync->setEnabled(idle && rows);
  mnuMakeDocSet->setEnabled(idle && two_rows);
  mnuNotMakeDocSet->setEnabled(idle && state_.doc_set_active);
  mnuOption->setEnabled(idle);
  mnuContextDel->setEnabled(idle && selection);
  mnuContextRename->setEnabled(idle && current);
  mnuContextDesc->setEnabled(idle && current);
  tbAddDocument->setEnabled(idle);
  tbDeleteDocument->setEnabled(idle && selection);
  tbDocSet->setEnabled(idle && two_rows);
  tbPrepareAutosync->setEnabled(idle && rows);
  lvDocList->SetLocked(!idle);
}

void MainWindow::tbToolBar_ButtonClick(const std::string& key) {
  WaitPointer wait;
  if (key == "AddDocument") {
    ReportError(AddDocumentsFromDialog());
  } else if (key == "DeleteDocument") {
    ReportError(DeleteSelectedDocuments());
  } else if (key == "DocSet") {
    mnuMakeDocSet_Click();
  } else if (key == "PrepareAutosync") {
    ReportError(RunAutoSyncPreparation());
  }
}

void MainWindow::lvDocList_MouseUp() { mnuContextMenu->popup(QCursor::pos()); }

void MainWindow::lvDocList_ContextMenuKey(const QPoint& position) {
  mnuContextMenu->popup(position);
}

void MainWindow::mnuPrepAutoSync_Click() {
  // The build shows its own pointer while it runs on its worker.
  ReportError(RunAutoSyncPreparation());
}

void MainWindow::mnuMakeDocSet_Click() {
  DefineDocumentSet(this, state_, base_services_.clock, lblDocSet, lblDocSetDesc);
  RefreshCommands();
}

void MainWindow::mnuNotMakeDocSet_Click() { DropDocumentSet(); }

void MainWindow::DropDocumentSet() {
  ui::DropDocumentSet(state_, lblDocSet, lblDocSetDesc);
  RefreshCommands();
}

void MainWindow::mnuOption_Click() {
  // The options window stays loaded after "닫기" (or Escape, or its close box) and is shown again.
  ShowOptionDialog(options_dialog_, state_, base_services_.settings, this, hooks_.messages);
}

void MainWindow::mnuAbout_Click() {
  AboutDialog about(*services_, this);
  about.exec();
}

void MainWindow::mnuSetExternalProgram_Click() {
  ExternalProgramsDialog programs(this);
  programs.exec();
}

void MainWindow::lvDocList_ColumnClick(int column) {
  if (Building()) return;  // the rows keep their order while the build reads them
  if (column - 1 != sort_column_) sort_column_ = column - 1;
  sort_descending_ = !sort_descending_;
  sorted_ = true;
  lvDocList->header()->setSortIndicatorShown(true);
  SortRows();
}

void MainWindow::SortRows() {
  // The build's size cells come back by batch index: the rows keep their order until it ends.
  if (!sorted_ || Building()) return;
  list_.Reorder(lvDocList->SortRows(sort_column_, sort_descending_));
}

void MainWindow::lvDocList_TitleEdited(std::size_t row, const std::string& title) {
  // A title typed in place is taken as typed; keep the sorted order.
  list_.SetTitle(row, title);
  MarkTitle(row);
  if (sort_column_ == window_model::kTitleColumn) SortRows();
}

void MainWindow::ReportError(const Status& status) {
  if (status.ok() || status.code() == base::StatusCode::kFailed) return;
  ShowErrorReport(status);
}

void MainWindow::ShowErrorReport(const Status& status) {
  hooks_.messages->Show(
      "에러 번호 " + std::to_string(static_cast<int>(status.code())) + ": " + status.message(),
      platform::kErrorTitle, platform::MessageIcon::kStop);
}

// ---- the document list

bool MainWindow::HasCurrentRow() const { return lvDocList->CurrentRow().has_value(); }

int MainWindow::RowCount() const { return static_cast<int>(list_.size()); }

Status MainWindow::AddDocumentsFromDialog() {
  platform::SettingsStore& store = base_services_.settings;
  const base::Result<window_model::FileOpenRequest> request =
      window_model::FileOpenRequestFromSettings(store, hooks_.first_folder);
  if (!request.ok()) return request.status();
  const std::optional<window_model::FileOpenAnswer> answer =
      hooks_.file_dialog->GetOpenFileNames(*request);
  if (!answer || answer->paths.empty()) return Status::Ok();  // cancelled

  Status s = AddDocumentFiles(answer->paths);
  if (!s.ok()) return s;
  return window_model::RememberFileChoice(store, *answer);
}

Status MainWindow::AddDocumentFile(const std::string& path) { return AddDocumentFiles({path}); }

Status MainWindow::AddDocumentFiles(const std::vector<std::string>& paths) {
  pipeline::DocumentBatch documents;
  documents.reserve(paths.size());
  for (const std::string& path : paths) documents.push_back({path});
  return AddDocuments(documents, false);
}

Status MainWindow::AddDocuments(const pipeline::DocumentBatch& documents, bool titled) {
  std::size_t left_out = 0;
  Status s = Status::Ok();
  for (std::size_t i = 0; i < documents.size() && s.ok(); ++i) {
    const base::Result<window_model::DocumentList::AddOutcome> added =
        list_.Add(documents[i].path, state_, totals_, base_services_.files);
    if (!added.ok()) {
      s = added.status();
    } else if (*added == window_model::DocumentList::AddOutcome::kListFull) {
      left_out = documents.size() - i;  // a full list takes none of the rest either
      break;
    } else {
      if (titled) {
        list_.SetTitle(list_.size() - 1, documents[i].title);
        list_.SetDescription(list_.size() - 1, documents[i].description);
      }
      lvDocList->AppendRow(list_.rows().back());
      MarkTitle(list_.size() - 1);
    }
  }
  SortRows();
  RefreshCommands();
  ShowListSummary();
  if (left_out > 0) {
    hooks_.messages->Show(window_model::TooManyDocumentsNotice(left_out),
                          std::string(window_model::kTooManyDocumentsTitle),
                          platform::MessageIcon::kInformation);
  }
  return s;
}

void MainWindow::ShowListSummary() {
  lblListSummary->setVisible(!Building());
  lblListSummary->setText(Q(window_model::ListSummary(list_.size(), totals_.original())));
}

void MainWindow::MarkTitle(std::size_t row) {
  const platform::CodePage& code_page = base_services_.code_page;
  const bool kept = window_model::SurvivesCodePage(list_.rows()[row].title, code_page);
  lvDocList->MarkTitle(row,
                       kept ? std::string() : window_model::TitleLosesCharactersText(code_page));
}

Status MainWindow::AddDroppedFiles(const std::vector<std::string>& paths) {
  if (Building()) return Status::Ok();
  return AddDocumentFiles(paths);
}

Status MainWindow::DeleteSelectedDocuments() {
  const std::vector<std::size_t> rows = lvDocList->SelectedRows();
  if (rows.empty()) return Status::Ok();
  Status s = list_.Remove(rows, totals_);
  lvDocList->RemoveRows(rows);
  // The row after the first one deleted (or the last row) takes its place, current and selected,
  // so that the next 삭제 goes on from there.
  lvDocList->MakeCurrent(rows.front());
  DropDocumentSet();
  ShowListSummary();
  return s;
}

void MainWindow::RenameCurrentDocument() {
  EditCurrentDocument(window_model::kTitleColumn, window_model::kRenamePrompt,
                      window_model::kRenameTitle);
}

void MainWindow::DescribeCurrentDocument() {
  EditCurrentDocument(window_model::kDescriptionColumn, window_model::kDescribePrompt,
                      window_model::kDescribeTitle);
}

void MainWindow::EditCurrentDocument(int column, std::string_view prompt, std::string_view title) {
  const std::optional<std::size_t> row = lvDocList->CurrentRow();
  if (!row) return;
  const std::string answer = hooks_.messages->InputBox(std::string(prompt), std::string(title),
                                                       list_.rows()[*row].Cell(column));
  if (answer.empty()) return;
  if (column == window_model::kTitleColumn) {
    list_.SetTitle(*row, answer);
  } else {
    list_.SetDescription(*row, answer);
  }
  lvDocList->SetCell(*row, column, answer);
  if (column == window_model::kTitleColumn) MarkTitle(*row);
  if (sort_column_ == column) SortRows();
}

void MainWindow::SelectAllDocuments() {
  for (int row = 0; row < RowCount(); ++row) lvDocList->topLevelItem(row)->setSelected(true);
}

void MainWindow::ShowStatus(const std::string& text) {
  // The batch modes show no status.
  if (state_.mode == pipeline::RunMode::kInteractive) services_->status.ShowStatus(text);
}

}  // namespace ui
