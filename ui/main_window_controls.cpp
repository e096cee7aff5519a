// The controls of the main window as they are designed: menus, tool bar, list, information frame
// and status bar, with their captions, shortcuts, pictures and places. What they do is in
// main_window.cpp, main_window_build.cpp and main_window_list_file.cpp.

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <utility>

#include "ui/dialog_layout.h"
#include "ui/document_set.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "window_model/size_totals.h"

namespace ui {

namespace {

// Designed sizes, in twips.
constexpr double kToolBarHeight = 585;
// Twips are 1/1440 of an inch, so at 96 dots per inch this height is 25 pixels.
constexpr double kStatusBarHeight = 375;
constexpr double kProgressWidth = 2400;

QIcon ToolBarIcon(const QString& key) {
  // Each picture also at twice its size, drawn so, for screens scaled by 2: whatever the scale
  // of the screen the window starts on, as it may move to another.
  QIcon icon;
  for (const auto& [suffix, mode] :
       {std::pair{"", QIcon::Normal}, std::pair{"-hover", QIcon::Active}}) {
    // An empty QSize leaves the size to the picture itself. Qt takes the "@2x" ending of the next
    // file as a device pixel ratio of 2, so both files stand for the same size on the screen.
    icon.addFile(":/toolbar/" + key + suffix + ".png", QSize(), mode);
    icon.addFile(":/toolbar/" + key + suffix + "@2x.png", QSize(), mode);
  }
  return icon;
}

}  // namespace

// The order matters in one place: central_ has to exist before the list and the information frame
// are made, because both take it as their parent. Each step makes new widgets and overwrites the
// member pointers, so this is run once for a window.
void MainWindow::BuildControls() {
  // The window wears the application's icon (SetUpApplication), as every window does.
  BuildMenus();
  BuildToolBar();
  central_ = new QWidget(this);
  setCentralWidget(central_);
  lvDocList = new DocumentListWidget(central_);
  lvDocList->setObjectName(QStringLiteral("lvDocList"));
  BuildInfoFrame();
  BuildStatusBar();
}

void MainWindow::BuildMenus() {
  // The action pointer is taken by reference, so the call fills the member that the rest of the
  // window uses. The entries appear in the order of the calls, and an entry without a shortcut
  // argument gets none.
  auto item = [](QMenu* menu, QAction*& action, const char* name, const char* caption,
                 const char* shortcut = nullptr) {
    action = menu->addAction(Q(caption));
    action->setObjectName(name);
    if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  };
  // This has to come before the item calls of the same menu, as they add to the pointer that it
  // sets.
  auto top = [this](QMenu*& menu, const char* name, const char* caption) {
    menu = menuBar()->addMenu(Q(caption));
    menu->setObjectName(name);
  };

  top(mnuFile, "mnuFile", "파일(&F)");
  item(mnuFile, mnuOpenList, "mnuOpenList", "목록 읽기(&O)...", "Ctrl+O");
  item(mnuFile, mnuSaveList, "mnuSaveList", "목록 저장(&S)...", "Ctrl+S");
  mnuFile->addSeparator();
  item(mnuFile, mnuExit, "mnuExit", "종료(&X)");
  // Both list file commands start disabled. A disabled action does not answer its shortcut either,
  // so Ctrl+O and Ctrl+S do nothing until the actions are enabled.
  mnuOpenList->setEnabled(false);
  mnuSaveList->setEnabled(false);

  top(mnuEdit, "mnuEdit", "편집(&E)");
  item(mnuEdit, mnuAdd, "mnuAdd", "추가(&A)...", "Ctrl+I");
  item(mnuEdit, mnuDelete, "mnuDelete", "삭제(&D)", "Ctrl+D");
  // Ctrl+Z renames here and Ctrl+X below edits the description; neither has its usual meaning of
  // undo or cut.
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
  // The context entries are actions of their own, not those of the edit menu, so enabling or
  // disabling one does not change its counterpart. They carry no shortcuts: Qt treats a key that
  // two active actions share as ambiguous and triggers neither.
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
  // The designed 585 twips are 39 pixels at 96 dots per inch, just the 31 of the icon and 8 around
  // it. The icon size is fixed in pixels, so the lower bound keeps the bar from cutting the icons
  // where the twips come out smaller.
  tbToolBar->setFixedHeight(std::max(TwipsToPixelsY(kToolBarHeight, this), 31 + 8));
  addToolBar(Qt::TopToolBarArea, tbToolBar);

  // One key serves as picture stem, object name and action data, so changing it changes all three.
  // The action has no text of its own, which leaves the tooltip as the only words the user gets
  // for the button.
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

// Four rows of a caption and its value, 240 twips apart. The labels are children of the frame, so
// their places count from its corner and not from that of the window.
void MainWindow::BuildInfoFrame() {
  fraSyncInfo = new QFrame(central_);
  fraSyncInfo->setObjectName("fraSyncInfo");
  fraSyncInfo->setFrameShape(QFrame::Box);
  fraSyncInfo->setFrameShadow(QFrame::Sunken);

  // Left, top and width are in twips. The width is a starting size only, since adjustSize then
  // fits the label to its text. A label whose text changes later has to be adjusted again, as
  // ShowOriginalTotal and ShowRegisteredTotal do.
  auto label = [this](QLabel*& target, const char* name, std::string_view text, double left,
                      double top, double width, bool blue) {
    target = new QLabel(Q(text), fraSyncInfo);
    target->setObjectName(name);
    target->move(TwipsToPixelsX(left, this), TwipsToPixelsY(top, this));
    target->resize(TwipsToPixelsX(width, this), TwipsToPixelsY(180, this));
    target->adjustSize();  // labels size themselves to their text
    if (blue) SetLabelTone(target, LabelTone::kValue);
  };
  label(lblOriginalTotalCaption, "lblOriginalTotalCaption", "원본의 크기 합계:", 120, 240, 1440,
        false);
  // The two totals start differently: an empty list has an original size of 0 bytes, while the
  // registered size is unknown until a build has reported sizes.
  label(lblSizeUnCompressed, "lblSizeUnCompressed", window_model::BytesLabel(0), 1620, 240, 630,
        true);
  label(lblRegisteredTotalCaption, "lblRegisteredTotalCaption", "압축된 크기 합계:", 120, 480, 1440,
        false);
  label(lblSizeCompressed, "lblSizeCompressed", window_model::kUnknownBytesLabel, 1620, 480, 630,
        true);
  label(lblDocSetCaption, "lblDocSetCaption", "문서 묶음의 이름:", 120, 720, 1440, false);
  label(lblDocSet, "lblDocSet", kNoDocumentSetText, 1620, 720, 2160, true);
  label(lblDocSetDescCaption, "lblDocSetDescCaption", "문서 묶음의 설명:", 120, 960, 1440, false);
  label(lblDocSetDesc, "lblDocSetDesc", kNoDocumentSetText, 1620, 960, 2160, true);

  // The values start behind the widest caption, so that a large font does not overlap them.
  const int captions =
      std::max({lblOriginalTotalCaption->width(), lblRegisteredTotalCaption->width(),
                lblDocSetCaption->width(), lblDocSetDescCaption->width()});
  // The captions share one left edge, so the x of the first stands for all. At 96 dots per inch
  // the designed place is 108 pixels, the left edge 8 and the gap 4. Captions 90 wide would end at
  // 102 with the gap, so the values stay at 108; captions 120 wide push them to 132.
  const int value_left =
      std::max(TwipsToPixelsX(1620, this),
               lblOriginalTotalCaption->x() + captions + TwipsToPixelsX(60, this));
  // Only x changes, so each value stays on the row of its caption. This has to follow the label
  // calls, because the caption widths are known only once the labels have been fitted to their
  // texts.
  for (QLabel* value : {lblSizeUnCompressed, lblSizeCompressed, lblDocSet, lblDocSetDesc}) {
    value->move(value_left, value->y());
  }
}

void MainWindow::BuildStatusBar() {
  sbStatusBar = new QStatusBar(this);
  sbStatusBar->setObjectName("sbStatusBar");
  sbStatusBar->setFixedHeight(TwipsToPixelsY(kStatusBarHeight, this));
  lblStatusPanel = new QLabel(sbStatusBar);
  lblStatusPanel->setObjectName("lblStatusPanel");
  // The stretch of 1 gives the status text all the width that the permanent widgets leave. Those
  // sit at the right end in the order they are added: the progress bar, then the list summary.
  sbStatusBar->addWidget(lblStatusPanel, 1);
  prgBuild = new QProgressBar(sbStatusBar);
  prgBuild->setObjectName("prgBuild");
  // The upper end has to equal kProgressSteps in main_window_build.cpp, to which ShowProgress
  // scales: 3 of 8 bytes done give 3 * 1000 / 8 = 375.
  prgBuild->setRange(0, 1000);  // tenths of a per cent of the source bytes
  prgBuild->setFixedWidth(TwipsToPixelsX(kProgressWidth, this));
  // The height is read after setFixedHeight above, so the progress bar can't grow taller than the
  // status bar.
  prgBuild->setMaximumHeight(sbStatusBar->height());
  prgBuild->hide();  // shown during a build only
  sbStatusBar->addPermanentWidget(prgBuild);
  lblListSummary = new QLabel(sbStatusBar);
  lblListSummary->setObjectName("lblListSummary");
  sbStatusBar->addPermanentWidget(lblListSummary);
  setStatusBar(sbStatusBar);
}

}  // namespace ui
