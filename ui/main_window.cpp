#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <QToolBar>
#include <QUrl>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "pipeline/build_database.h"
#include "pipeline/totals.h"
#include "settings/window_memory.h"
#include "ui/about_dialog.h"
#include "ui/dialog_layout.h"
#include "ui/document_list_rules.h"
#include "ui/document_set.h"
#include "ui/external_programs_dialog.h"
#include "ui/options_dialog.h"
#include "ui/splash_screen.h"
#include "version.h"

namespace ui {

namespace {

using platform::Status;

constexpr char kBannerPrefix[] = "Ortamo 문서 등록 프로그램 - Marvok ";
// "frmMain.lvDocList", where the column widths are kept.
std::string DocumentListSection() {
  return settings::ListViewSection(std::string(settings::kMainWindowSection),
                                   std::string(settings::kDocumentListName), true);
}

constexpr char kNoDocSet[] = "[문서 묶음 사용하지 않음]";

// How long after the first show a stored outer size waits for the window manager's frame, and
// how often it looks.
constexpr qint64 kPendingOuterSizeMs = 2000;
constexpr int kPendingOuterSizePollMs = 50;

// Designed sizes, in twips.
constexpr double kClientWidth = 7815;
constexpr double kClientHeight = 5880;
constexpr double kMinimumOuter = 5000;
constexpr double kToolBarHeight = 585;
constexpr double kStatusBarHeight = 375;
constexpr double kFrameHeight = 1275;
constexpr double kFrameOverlap = 50;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A row of the list. The two size columns order by number, the others by text.
class DocumentItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == MainWindow::kSourceSize || column == MainWindow::kRegisteredSize) {
      const QString a = text(column);
      const QString b = other.text(column);
      if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && !b.isEmpty();
      return a.toLongLong() < b.toLongLong();
    }
    return text(column).localeAwareCompare(other.text(column)) < 0;
  }
};

// Only the title is edited in place.
class TitleOnlyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.column() != MainWindow::kTitle) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
};

// Shows the wait pointer until it goes out of scope, however the command ends.
class WaitPointer {
 public:
  WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitPointer() { QApplication::restoreOverrideCursor(); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
};

bool OnlyFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return false;
  }
  return !data->urls().isEmpty();
}

void SetBlue(QLabel* label) { SetLabelTextColour(label, QColor(0, 0, 255)); }

QIcon ToolBarIcon(const QString& key) {
  QIcon icon;
  icon.addPixmap(QPixmap(":/toolbar/" + key + ".png"), QIcon::Normal);
  icon.addPixmap(QPixmap(":/toolbar/" + key + "-hover.png"), QIcon::Active);
  return icon;
}

// A pixel value that a window or column can take; nothing for values far outside any screen.
std::optional<int> ToPixels(double twips, double dpi) {
  const double pixels = std::round(twips * dpi / 1440.0);
  if (!std::isfinite(pixels) || std::abs(pixels) > 1e7) return std::nullopt;
  return static_cast<int>(pixels);
}

}  // namespace

// ---- the list view

DocumentListWidget::DocumentListWidget(QWidget* parent) : QTreeWidget(parent) {}

void DocumentListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (OnlyFiles(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void DocumentListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (OnlyFiles(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void DocumentListWidget::dropEvent(QDropEvent* event) {
  if (!OnlyFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    paths.push_back(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
  emit FilesDropped(paths);
}

void DocumentListWidget::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) emit RightButtonReleased();
}

void DocumentListWidget::keyPressEvent(QKeyEvent* event) {
  // Selecting all belongs to "전체 선택(&S)" and its enabled state.
  if (event->matches(QKeySequence::SelectAll)) {
    event->ignore();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// ---- the window

void MainWindow::StatusTee::ShowStatus(const std::string& text) {
  if (bar) bar->ShowStatus(text);
  if (observer) observer->ShowStatus(text);
}

MainWindow::MainWindow(pipeline::AppState& state, platform::Services& services,
                       MainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent), state_(state), base_services_(services), hooks_(std::move(hooks)) {
  LoadPictures();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Q("Ortamo PC용 프로그램"));
  setWindowIcon(ToolBarIcon("PrepareAutosync"));
  setContextMenuPolicy(Qt::PreventContextMenu);  // the tool bar and status bar stay

  if (hooks_.messages == nullptr) {
    own_messages_ = std::make_unique<QtMessages>(this);
    hooks_.messages = own_messages_.get();
  }
  if (hooks_.file_dialog == nullptr) {
    own_file_dialog_ = std::make_unique<QtFileOpenDialog>(this);
    hooks_.file_dialog = own_file_dialog_.get();
  }
  if (hooks_.program_folder.empty()) {
    hooks_.program_folder = QCoreApplication::applicationDirPath().toStdString();
  }

  BuildMenus();
  BuildToolBar();

  central_ = new QWidget(this);
  setCentralWidget(central_);
  lvDocList = new DocumentListWidget(central_);
  lvDocList->setObjectName(QStringLiteral("lvDocList"));
  BuildInfoFrame();

  MyStatusBar = new QStatusBar(this);
  MyStatusBar->setObjectName("MyStatusBar");
  MyStatusBar->setFixedHeight(TwipsY(kStatusBarHeight));
  MyStatusPanel = new QLabel(MyStatusBar);
  MyStatusPanel->setObjectName("MyStatusPanel");
  MyStatusBar->addWidget(MyStatusPanel, 1);
  setStatusBar(MyStatusBar);

  status_.bar = std::make_unique<QtStatusLine>(MyStatusBar, MyStatusPanel);
  status_.observer = hooks_.status_observer;
  services_.emplace(platform::Services{base_services_.files, base_services_.code_page,
                                       base_services_.compressor, *hooks_.messages, status_,
                                       base_services_.clock, base_services_.launcher,
                                       base_services_.registry, base_services_.settings});

  // The designed client area; the resize rule keeps it at least 5000 twips each way.
  resize(TwipsX(kClientWidth), TwipsY(kClientHeight));
  setMinimumSize(TwipsX(kMinimumOuter), TwipsY(kMinimumOuter));
  central_->installEventFilter(this);

  ConnectCommands();
  state_.list_view = this;
}

MainWindow::~MainWindow() {
  if (state_.list_view == this) state_.list_view = nullptr;
}

int MainWindow::TwipsX(double twips) const { return ToPixels(twips, logicalDpiX()).value_or(0); }
int MainWindow::TwipsY(double twips) const { return ToPixels(twips, logicalDpiY()).value_or(0); }
double MainWindow::PixelsToTwipsX(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }
double MainWindow::PixelsToTwipsY(int pixels) const { return pixels * 1440.0 / logicalDpiY(); }

void MainWindow::BuildMenus() {
  auto item = [this](QMenu* menu, QAction*& action, const char* name, const char* caption,
                     const char* shortcut = nullptr) {
    action = menu->addAction(Q(caption));
    action->setObjectName(name);
    if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  };
  auto top = [this](QMenu*& menu, const char* name, const char* caption) {
    menu = menuBar()->addMenu(Q(caption));
    menu->setObjectName(name);
  };

  top(mnuFile, "mnuFile", "파일(&F)");
  item(mnuFile, mnuOpenList, "mnuOpenList", "목록 읽기(&O)...", "Ctrl+O");
  item(mnuFile, mnuSaveList, "mnuSaveList", "목록 저장(&S)...", "Ctrl+S");
  mnuFile->addSeparator();
  item(mnuFile, mnuExit, "mnuExit", "종료(&X)");
  mnuOpenList->setEnabled(false);
  mnuSaveList->setEnabled(false);

  top(mnuEdit, "mnuEdit", "편집(&E)");
  item(mnuEdit, mnuAdd, "mnuAdd", "추가(&A)...", "Ctrl+I");
  item(mnuEdit, mnuDelete, "mnuDelete", "삭제(&D)", "Ctrl+D");
  item(mnuEdit, mnuEditRename, "mnuEditRename", "이름 바꾸기(&Z)", "Ctrl+Z");
  item(mnuEdit, mnuEditDesc, "mnuEditDesc", "설명 바꾸기(&X)", "Ctrl+X");
  item(mnuEdit, mnuSelectAll, "mnuSelectAll", "전체 선택(&S)", "Ctrl+A");

  top(mnuTool, "mnuTool", "도구(&T)");
  item(mnuTool, mnuPrepAutoSync, "mnuPrepAutoSync", "오토싱크 준비(&A)");
  item(mnuTool, mnuMakeDocSet, "mnuMakeDocSet", "문서 묶기(&S)");
  item(mnuTool, mnuNotMakeDocSet, "mnuNotMakeDocSet", "문서 풀기(&U)...");
  item(mnuTool, mnuOption, "mnuOption", "옵션(&O)...");
  mnuTool->addSeparator();
  item(mnuTool, mnuSetExternalProgram, "mnuSetExternalProgram", "외부 프로그램 설정(&E)...");
  mnuTool->addSeparator();
  mnuSetExternalProgram->setEnabled(false);

  top(mnuHelp, "mnuHelp", "도움말(&H)");
  item(mnuHelp, mnuAbout, "mnuAbout", "Marvok 정보(&A)...");

  // Not in the menu bar: the list's context menu.
  mnuContextMenu = new QMenu(Q("Context Menu"), this);
  mnuContextMenu->setObjectName("mnuContextMenu");
  item(mnuContextMenu, mnuContextDel, "mnuContextDel", "삭제");
  item(mnuContextMenu, mnuContextRename, "mnuContextRename", "이름 바꾸기");
  item(mnuContextMenu, mnuContextDesc, "mnuContextDesc", "설명 바꾸기");
}

void MainWindow::BuildToolBar() {
  tbToolBar = new QToolBar(this);
  tbToolBar->setObjectName("tbToolBar");
  tbToolBar->setMovable(false);
  tbToolBar->setFloatable(false);
  tbToolBar->setIconSize(QSize(31, 31));
  tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbToolBar->setFixedHeight(std::max(TwipsY(kToolBarHeight), 31 + 8));
  addToolBar(Qt::TopToolBarArea, tbToolBar);

  auto button = [this](QAction*& action, const char* key, const char* tooltip) {
    action = tbToolBar->addAction(ToolBarIcon(QString::fromLatin1(key)), QString());
    action->setObjectName(key);
    action->setToolTip(Q(tooltip));
    action->setData(QString::fromLatin1(key));
  };
  button(tbAddDocument, "AddDocument", "문서 추가");
  button(tbDeleteDocument, "DeleteDocument", "문서 삭제");
  button(tbDocSet, "DocSet", "문서 묶기");
  button(tbPrepareAutosync, "PrepareAutosync", "오토싱크 준비");
}

void MainWindow::BuildInfoFrame() {
  fraSyncInfo = new QFrame(central_);
  fraSyncInfo->setObjectName("fraSyncInfo");
  fraSyncInfo->setFrameShape(QFrame::Box);
  fraSyncInfo->setFrameShadow(QFrame::Sunken);

  auto label = [this](QLabel*& target, const char* name, const char* text, double left, double top,
                      double width, bool blue) {
    target = new QLabel(Q(text), fraSyncInfo);
    target->setObjectName(name);
    target->move(TwipsX(left), TwipsY(top));
    target->resize(TwipsX(width), TwipsY(180));
    target->adjustSize();  // labels size themselves to their text
    if (blue) SetBlue(target);
  };
  label(Label1, "Label1", "원본의 크기 합계:", 120, 240, 1440, false);
  label(lblSizeUnCompressed, "lblSizeUnCompressed", "0 Bytes", 1620, 240, 630, true);
  label(Label2, "Label2", "압축된 크기 합계:", 120, 480, 1440, false);
  label(lblSizeCompressed, "lblSizeCompressed", "? Bytes", 1620, 480, 630, true);
  label(Label5, "Label5", "문서 묶음의 이름:", 120, 720, 1440, false);
  label(lblDocSet, "lblDocSet", kNoDocSet, 1620, 720, 2160, true);
  label(Label4, "Label4", "문서 묶음의 설명:", 120, 960, 1440, false);
  label(lblDocSetDesc, "lblDocSetDesc", kNoDocSet, 1620, 960, 2160, true);

  // The values start behind the widest caption, so that a large font does not overlap them.
  const int captions =
      std::max({Label1->width(), Label2->width(), Label5->width(), Label4->width()});
  const int value_left = std::max(TwipsX(1620), Label1->x() + captions + TwipsX(60));
  for (QLabel* value : {lblSizeUnCompressed, lblSizeCompressed, lblDocSet, lblDocSetDesc}) {
    value->move(value_left, value->y());
  }
}

void MainWindow::ConnectCommands() {
  // Each command runs inside Run: an error that reaches it is shown and the window goes on.
  auto run = [this](auto command) {
    return [this, command] {
      try {
        command();
      } catch (const std::exception& e) {
        // Nobody has told the user about this one: always show it.
        ShowErrorReport(Status::Failed(std::string("unexpected error: ") + e.what()));
      }
    };
  };
  auto checked = [this](Status (MainWindow::*op)()) {
    return [this, op] { ReportError((this->*op)()); };
  };

  connect(mnuFile, &QMenu::aboutToShow, this, &MainWindow::mnuFile_Open);
  connect(mnuEdit, &QMenu::aboutToShow, this, &MainWindow::mnuEdit_Open);
  connect(mnuTool, &QMenu::aboutToShow, this, &MainWindow::mnuTool_Open);
  connect(mnuContextMenu, &QMenu::aboutToShow, this, &MainWindow::mnuContextMenu_Open);

  connect(mnuOpenList, &QAction::triggered, this, run([this] { ShowNotImplementedNotice(); }));
  connect(mnuSaveList, &QAction::triggered, this, run([this] { ShowNotImplementedNotice(); }));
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
  connect(lvDocList, &DocumentListWidget::FilesDropped, this,
          [this, run](const std::vector<std::string>& paths) {
            run([this, &paths] { ReportError(AddDroppedFiles(paths)); })();
          });
  connect(lvDocList, &QTreeWidget::itemChanged, this, &MainWindow::lvDocList_ItemChanged);
}

// ---- load, resize, unload

void MainWindow::Form_Load() {
  if (state_.ShowSplash) {
    SplashScreen splash(this);
    splash.exec();
  }
  InitUserInterface();
}

void MainWindow::InitUserInterface() {
  // Whole rows are selected: the one display option switched on.
  lvDocList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDocList->setAllColumnsShowFocus(true);
  lvDocList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDocList->setRootIsDecorated(false);
  lvDocList->setItemsExpandable(false);
  lvDocList->setUniformRowHeights(true);
  lvDocList->setSortingEnabled(false);  // ColumnClick keeps the sort state
  lvDocList->header()->setSectionsClickable(true);
  lvDocList->header()->setSectionsMovable(false);
  lvDocList->header()->setStretchLastSection(false);
  lvDocList->setEditTriggers(QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed);
  lvDocList->setItemDelegate(new TitleOnlyDelegate(lvDocList));
  lvDocList->setAcceptDrops(true);
  lvDocList->viewport()->setAcceptDrops(true);
  lvDocList->setDragDropMode(QAbstractItemView::DropOnly);

  lvDocList->setColumnCount(kColumnCount);
  lvDocList->setHeaderLabels(
      {Q("제목"), Q("파일명"), Q("원본 크기(bytes)"), Q("등록할 크기(bytes)"), Q("설명")});
  // Start wide enough for each header text.
  QHeaderView* header = lvDocList->header();
  for (int column = 0; column < kColumnCount; ++column) {
    const int fit = header->fontMetrics().horizontalAdvance(lvDocList->headerItem()->text(column));
    lvDocList->setColumnWidth(column, std::max(header->defaultSectionSize(), fit + 24));
  }

  RestorePlacement();
  RefreshToolBarStatus();
  ShowStatus(std::string(kBannerPrefix) + marvok::kVersion);
}

void MainWindow::RestorePlacement() {
  namespace mu = settings;
  platform::SettingsStore& store = base_services_.settings;

  const QRect outer = frameGeometry();
  const QSize frame_extra = outer.size() - size();
  mu::WindowPlacement placement{PixelsToTwipsX(outer.x()), PixelsToTwipsY(outer.y()),
                                PixelsToTwipsX(outer.width()), PixelsToTwipsY(outer.height())};
  mu::RestoreWindowPlacement(store, std::string(mu::kMainWindowSection), placement);
  const auto left = ToPixels(placement.left, logicalDpiX());
  const auto top = ToPixels(placement.top, logicalDpiY());
  const auto width = ToPixels(placement.width, logicalDpiX());
  const auto height = ToPixels(placement.height, logicalDpiY());
  move(left.value_or(outer.x()), top.value_or(outer.y()));
  resize(width && *width > 0 ? *width - frame_extra.width() : this->width(),
         height && *height > 0 ? *height - frame_extra.height() : this->height());
  // Before the first show the window manager's frame is not known yet (frame and client
  // rectangles agree), so the stored outer size went to the client area. Keep it until the
  // frame is known and take the frame off then, for each bound that came from the store.
  pending_outer_.reset();
  if (frame_extra.isNull()) {
    const QSize restored(width && *width > 0 && *width != outer.width() ? *width : 0,
                         height && *height > 0 && *height != outer.height() ? *height : 0);
    if (!restored.isNull()) pending_outer_ = PendingOuterSize{restored, size()};
  }

  std::vector<double> widths;
  for (int column = 0; column < lvDocList->columnCount(); ++column) {
    widths.push_back(PixelsToTwipsX(lvDocList->columnWidth(column)));
  }
  mu::RestoreColumnWidths(store, DocumentListSection(), widths);
  for (int column = 0; column < lvDocList->columnCount(); ++column) {
    const auto pixels = ToPixels(widths[static_cast<std::size_t>(column)], logicalDpiX());
    if (pixels && *pixels >= 0) lvDocList->setColumnWidth(column, *pixels);
  }
}

void MainWindow::SavePlacement() {
  namespace mu = settings;
  platform::SettingsStore& store = base_services_.settings;

  std::vector<double> widths;
  for (int column = 0; column < lvDocList->columnCount(); ++column) {
    widths.push_back(PixelsToTwipsX(lvDocList->columnWidth(column)));
  }
  // Each step is tried whatever the one before did.
  (void)mu::SaveColumnWidths(store, DocumentListSection(), widths);

  const QRect outer = frameGeometry();
  QSize outer_size = outer.size();
  // Closed before the frame was taken off: the stored size still holds.
  if (pending_outer_ && size() == pending_outer_->client) {
    if (pending_outer_->outer.width() > 0) outer_size.setWidth(pending_outer_->outer.width());
    if (pending_outer_->outer.height() > 0) outer_size.setHeight(pending_outer_->outer.height());
  }
  (void)mu::SaveWindowPlacement(
      store, std::string(mu::kMainWindowSection),
      {PixelsToTwipsX(outer.x()), PixelsToTwipsY(outer.y()), PixelsToTwipsX(outer_size.width()),
       PixelsToTwipsY(outer_size.height())},
      isMinimized());
}

void MainWindow::ApplyPendingOuterSize() {
  auto forget = [this] {
    pending_outer_.reset();
    if (pending_timer_ != 0) killTimer(pending_timer_);
    pending_timer_ = 0;
  };
  if (!pending_outer_) return forget();
  // Resized by the user or the window manager meanwhile: their size wins.
  if (size() != pending_outer_->client) return forget();
  const QSize frame = frameGeometry().size() - size();
  if (!frame.isNull()) {
    const QSize outer = pending_outer_->outer;
    forget();
    resize(outer.width() > 0 ? outer.width() - frame.width() : width(),
           outer.height() > 0 ? outer.height() - frame.height() : height());
    return;
  }
  // No frame in sight (no window manager, or one without frames): leave the size alone.
  if (pending_since_.isValid() && pending_since_.hasExpired(kPendingOuterSizeMs)) forget();
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
      // The frame is learnt from the window manager some time after the window is mapped.
      if (pending_outer_ && pending_timer_ == 0) {
        pending_since_.start();
        pending_timer_ = startTimer(kPendingOuterSizePollMs);
      }
      [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
      if (pending_outer_) ApplyPendingOuterSize();
      KeepMinimumOuterSize();
      break;
    case QEvent::Timer:
      if (static_cast<QTimerEvent*>(event)->timerId() == pending_timer_ && pending_timer_ != 0) {
        ApplyPendingOuterSize();
      }
      break;
    default:
      break;
  }
  return handled;
}

void MainWindow::KeepMinimumOuterSize() {
  // The least outer size is 5000 twips each way; Qt's minimum counts the client area only, so
  // the window manager's frame comes off it once the frame is known.
  const QSize frame = frameGeometry().size() - size();
  const QSize minimum(std::max(0, TwipsX(kMinimumOuter) - frame.width()),
                      std::max(0, TwipsY(kMinimumOuter) - frame.height()));
  if (minimumSize() != minimum) setMinimumSize(minimum);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == central_ && event->type() == QEvent::Resize) Form_Resize();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::Form_Resize() {
  if (isMinimized()) return;
  // The minimum size is the window's own; here the list and the frame fill the client area
  // between the tool bar and the status bar, the frame overlapping the list's bottom edge.
  const int width = central_->width();
  const int frame_height = TwipsY(kFrameHeight);
  const int list_height = std::max(0, central_->height() - frame_height);
  lvDocList->setGeometry(0, 0, width, list_height);
  fraSyncInfo->setGeometry(0, list_height - TwipsY(kFrameOverlap), width, frame_height);
  fraSyncInfo->raise();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!exiting_) Form_Unload();
  event->accept();  // the program never refuses to close
}

void MainWindow::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  pipeline::DeleteBuildOutputs(state_, base_services_.files);
  SavePlacement();
}

void MainWindow::mnuExit_Click() {
  // Ends the program at once: the last build's tables stay and nothing is saved.
  exiting_ = true;
  if (hooks_.exit_program) {
    hooks_.exit_program();
  } else {
    QCoreApplication::exit(0);
  }
}

// ---- tool bar and menus

void MainWindow::RefreshToolBarStatus() {
  tbAddDocument->setEnabled(true);
  tbDeleteDocument->setEnabled(HasCurrentRow());
  tbPrepareAutosync->setEnabled(RowCount() >= 1);
  tbDocSet->setEnabled(RowCount() >= 2);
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

void MainWindow::mnuFile_Open() { mnuSaveList->setEnabled(RowCount() >= 1); }

void MainWindow::mnuEdit_Open() {
  mnuDelete->setEnabled(HasCurrentRow());
  mnuEditRename->setEnabled(mnuDelete->isEnabled());
  mnuEditDesc->setEnabled(mnuDelete->isEnabled());
  mnuSelectAll->setEnabled(RowCount() >= 1);
}

void MainWindow::mnuTool_Open() {
  mnuPrepAutoSync->setEnabled(RowCount() >= 1);
  mnuMakeDocSet->setEnabled(RowCount() >= 2);
  mnuNotMakeDocSet->setEnabled(state_.DocSetActive);
}

void MainWindow::mnuContextMenu_Open() {
  const bool current = HasCurrentRow();
  mnuContextDel->setEnabled(current);
  mnuContextRename->setEnabled(current);
  mnuContextDesc->setEnabled(current);
}

void MainWindow::lvDocList_MouseUp() { mnuContextMenu->popup(QCursor::pos()); }

void MainWindow::mnuPrepAutoSync_Click() {
  WaitPointer wait;
  ReportError(RunAutoSyncPreparation());
}

void MainWindow::mnuMakeDocSet_Click() {
  DefineDocumentSet(this, state_, base_services_.clock, lblDocSet, lblDocSetDesc);
}

void MainWindow::mnuNotMakeDocSet_Click() { DropDocumentSet(); }

void MainWindow::DropDocumentSet() { ui::DropDocumentSet(state_, lblDocSet, lblDocSetDesc); }

void MainWindow::mnuOption_Click() {
  // The options window stays loaded after "닫기" and is shown again; its close box unloads it.
  ShowOptionDialog(option_dialog_, state_, base_services_.settings, this, hooks_.messages);
}

void MainWindow::mnuAbout_Click() {
  AboutDialog about(*services_, this);
  about.exec();
}

void MainWindow::mnuSetExternalProgram_Click() {
  ExternalProgramsDialog programs(this);
  programs.exec();
}

void MainWindow::ShowNotImplementedNotice() { ShowNotImplemented(*hooks_.messages); }

void MainWindow::lvDocList_ColumnClick(int column) {
  if (column - 1 != sort_column_) sort_column_ = column - 1;
  sort_descending_ = !sort_descending_;
  sorted_ = true;
  lvDocList->header()->setSortIndicatorShown(true);
  SortRows();
}

void MainWindow::SortRows() {
  if (!sorted_) return;
  lvDocList->sortItems(sort_column_, sort_descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MainWindow::lvDocList_ItemChanged(QTreeWidgetItem*, int column) {
  // A title typed in place is taken as typed; keep the sorted order.
  if (!filling_ && column == sort_column_) SortRows();
}

void MainWindow::ReportError(const Status& status) {
  if (status.ok() || status.code() == platform::StatusCode::kFailed) return;
  ShowErrorReport(status);
}

void MainWindow::ShowErrorReport(const Status& status) {
  hooks_.messages->Show(
      "에러 번호 " + std::to_string(static_cast<int>(status.code())) + ": " + status.message(),
      platform::kErrorTitle, platform::MessageIcon::kStop);
}

// ---- the document list

bool MainWindow::HasCurrentRow() const {
  return RowCount() > 0 && lvDocList->currentItem() != nullptr;
}

int MainWindow::RowCount() const { return lvDocList->topLevelItemCount(); }

Status MainWindow::AddDocumentsFromDialog() {
  platform::SettingsStore& store = base_services_.settings;
  const std::string section(settings::kOptionSection);
  const std::string init_dir =
      store.Read(section, std::string(settings::kInitDirKey), hooks_.program_folder);
  const std::string filter_text =
      store.Read(section, std::string(settings::kFilterIndexKey), std::string(kDefaultFilterIndex));
  const std::optional<int> filter_index = ParseFilterIndex(filter_text);
  if (!filter_index) {
    return Status::InvalidInput("the stored FilterIndex \"" + filter_text + "\" is not a number");
  }

  FileOpenRequest request;
  request.folder = init_dir;
  request.filters = NameFilters(kFileFilter);
  request.filter_index = *filter_index;
  const std::optional<FileOpenAnswer> answer = hooks_.file_dialog->GetOpenFileNames(request);
  if (!answer || answer->paths.empty()) return Status::Ok();  // cancelled

  for (const std::string& path : answer->paths) {
    Status s = AddDocumentFile(path);
    if (!s.ok()) return s;
  }
  Status s = store.Write(section, std::string(settings::kFilterIndexKey),
                         std::to_string(answer->filter_index));
  if (!s.ok()) return s;
  return store.Write(section, std::string(settings::kInitDirKey), FolderOfSelection(answer->paths));
}

Status MainWindow::AddDocumentFile(const std::string& path) {
  if (static_cast<std::size_t>(RowCount()) >= kMaxDocuments) {
    hooks_.messages->Show(std::string(kTooManyDocuments), std::string(kTooManyDocumentsTitle),
                          platform::MessageIcon::kInformation);
    return Status::Ok();
  }
  const std::string title = TitleOfFile(FileNameOfPath(path), state_.OmitExtension);
  if (!base_services_.files.IsFile(path)) {
    return Status::NotFound("cannot read the length of " + path + ": not a file");
  }
  const platform::Result<std::uint64_t> length = base_services_.files.Length(path);
  if (!length.ok()) return length.status();
  if (*length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return Status::InvalidInput(path + " is larger than 2,147,483,647 bytes");
  }
  const auto size = static_cast<std::int32_t>(*length);
  // The total is checked before the row exists, so a refused file leaves no row behind.
  Status s = pipeline::AddOriginalSize(state_, size);
  if (!s.ok()) return s;

  filling_ = true;
  auto* row =
      new DocumentItem(QStringList{Q(title), Q(path), QString::number(size), QString(), QString()});
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  lvDocList->addTopLevelItem(row);
  filling_ = false;
  SortRows();
  RefreshToolBarStatus();
  return Status::Ok();
}

Status MainWindow::AddDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    Status s = AddDocumentFile(path);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status MainWindow::DeleteSelectedDocuments() {
  bool removed = false;
  Status first_error;
  for (int row = RowCount() - 1; row >= 0; --row) {
    QTreeWidgetItem* item = lvDocList->topLevelItem(row);
    if (!item->isSelected()) continue;
    const std::int64_t size = ParseSize(item->text(kSourceSize).toStdString());
    Status s = pipeline::SubtractOriginalSize(state_, static_cast<std::int32_t>(size));
    if (!s.ok() && first_error.ok()) first_error = s;
    delete lvDocList->takeTopLevelItem(row);
    removed = true;
  }
  if (removed) {
    DropDocumentSet();
    RefreshToolBarStatus();
  }
  return first_error;
}

void MainWindow::RenameCurrentDocument() {
  QTreeWidgetItem* current = HasCurrentRow() ? lvDocList->currentItem() : nullptr;
  if (current == nullptr) return;
  const std::string answer = hooks_.messages->InputBox(
      std::string(kRenamePrompt), std::string(kRenameTitle), current->text(kTitle).toStdString());
  if (answer.empty()) return;
  filling_ = true;
  current->setText(kTitle, Q(answer));
  filling_ = false;
  if (sort_column_ == kTitle) SortRows();
}

void MainWindow::DescribeCurrentDocument() {
  QTreeWidgetItem* current = HasCurrentRow() ? lvDocList->currentItem() : nullptr;
  if (current == nullptr) return;
  const std::string answer =
      hooks_.messages->InputBox(std::string(kDescribePrompt), std::string(kDescribeTitle),
                                current->text(kDescription).toStdString());
  if (answer.empty()) return;
  filling_ = true;
  current->setText(kDescription, Q(answer));
  filling_ = false;
  if (sort_column_ == kDescription) SortRows();
}

void MainWindow::SelectAllDocuments() {
  for (int row = 0; row < RowCount(); ++row) lvDocList->topLevelItem(row)->setSelected(true);
}

Status MainWindow::RunAutoSyncPreparation() {
  const int n = RowCount();
  if (n < 1) return Status::Ok();
  pipeline::DocumentBatch batch;
  for (int row = 0; row < n; ++row) {
    const QTreeWidgetItem* item = lvDocList->topLevelItem(row);
    batch.paths.push_back(item->text(kPath).toStdString());
    batch.titles.push_back(item->text(kTitle).toStdString());
    batch.descriptions.push_back(item->text(kDescription).toStdString());
  }
  // The build writes the RegisteredSize cells by batch index: the rows keep their order until
  // it returns.
  filling_ = true;
  Status s = pipeline::BuildDatabase(batch, state_, *services_);
  filling_ = false;
  if (sort_column_ == kRegisteredSize) SortRows();
  return s;
}

void MainWindow::ShowStatus(const std::string& text) {
  pipeline::ShowStatus(state_, services_->status, text);
}

void MainWindow::SetRegisteredSizeCell(std::size_t index, const std::string& text) {
  if (index >= static_cast<std::size_t>(RowCount())) return;
  lvDocList->topLevelItem(static_cast<int>(index))->setText(kRegisteredSize, Q(text));
}

void MainWindow::ShowOriginalTotal(const std::string& text) {
  lblSizeUnCompressed->setText(Q(text));
  lblSizeUnCompressed->adjustSize();
}

void MainWindow::ShowRegisteredTotal(const std::string& text) {
  lblSizeCompressed->setText(Q(text));
  lblSizeCompressed->adjustSize();
}

}  // namespace ui
