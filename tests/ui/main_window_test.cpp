// The main window on the offscreen platform, with fake services and scripted dialogs.

#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/qt_dialogs.h"

namespace {

using test_support::MemSettingsStore;
using test_support::RecordingMessages;
using Box = RecordingMessages::Box;

using window_test::Column;
using window_test::Fixture;
using window_test::Q;

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setApplicationName("Marvok");
    // The sizes below are pixels of the offscreen screen: 96 dpi, 15 twips a pixel.
    QWidget probe;
    QCOMPARE(probe.logicalDpiX(), 96);
    QCOMPARE(probe.logicalDpiY(), 96);
  }

  void startsWithTheDesignedWindow() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    QCOMPARE(form.windowTitle(), QString("Ortamo PC용 프로그램"));
    QCOMPARE(f.List()->headerItem()->text(3), QString("등록할 크기(bytes)"));
    // Each header fits its column at start.
    QHeaderView* header = f.List()->header();
    for (int c = 0; c < 5; ++c) {
      const QString text = f.List()->headerItem()->text(c);
      QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(text),
               qPrintable(text));
    }
    QCOMPARE(form.lblSizeUnCompressed->text(), QString("0 Bytes"));
    QCOMPARE(form.lblSizeCompressed->text(), QString("? Bytes"));
    QCOMPARE(form.lblDocSet->text(), QString("[문서 묶음 사용하지 않음]"));
    QCOMPARE(form.lblDocSet->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(form.lblStatusPanel->text().startsWith("Ortamo 문서 등록 프로그램"));
    QCOMPARE(f.fake.status.texts().back().rfind("Ortamo 문서 등록 프로그램", 0), 0u);
    // The start states of the menu items and shortcuts.
    QVERIFY(form.mnuOpenList->isEnabled());
    QVERIFY(!form.mnuSaveList->isEnabled());
    QVERIFY(!form.mnuSetExternalProgram->isEnabled());
    QVERIFY(form.mnuAdd->isEnabled() && !form.mnuDelete->isEnabled() &&
            form.mnuOption->isEnabled());
    QCOMPARE(form.mnuEditRename->shortcut(), QKeySequence("Ctrl+Z"));
    QCOMPARE(form.mnuAdd->shortcut(), QKeySequence("Ctrl+I"));
    QCOMPARE(form.tbToolBar->actions().size(), 4);
    QCOMPARE(form.tbDocSet->toolTip(), QString("문서 묶기"));
    QVERIFY(!form.tbDocSet->icon().pixmap(31, 31, QIcon::Normal).isNull());
    QVERIFY(!form.tbDocSet->icon().pixmap(31, 31, QIcon::Active).isNull());
  }

  // Every command's state follows the list, the selection and the current row as they change,
  // without a menu opening; the menus, the tool bar and the context menu agree.
  void commandStatesFollowTheListAtAllTimes_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");   // -1: none
    QTest::addColumn<int>("selected");  // -1: none
    QTest::newRow("empty list") << 0 << -1 << -1;
    QTest::newRow("one row, none current") << 1 << -1 << -1;
    QTest::newRow("one row, current and selected") << 1 << 0 << 0;
    QTest::newRow("two rows, current and selected") << 2 << 1 << 1;
    QTest::newRow("two rows, selected, none current") << 2 << -1 << 0;
    QTest::newRow("two rows, current, none selected") << 2 << 0 << -1;
  }
  void commandStatesFollowTheListAtAllTimes() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, selected);
    Fixture f;
    ui::MainWindow& form = f.Open();
    for (int i = 0; i < rows; ++i) f.Add("d" + std::to_string(i) + ".txt", 20);
    QItemSelectionModel* selection = f.List()->selectionModel();
    const QModelIndex current_index =
        current < 0 ? QModelIndex() : f.List()->model()->index(current, 0);
    selection->setCurrentIndex(current_index, QItemSelectionModel::NoUpdate);
    selection->clearSelection();
    if (selected >= 0) f.List()->topLevelItem(selected)->setSelected(true);

    const bool any_selected = selected >= 0;
    const bool has_current = current >= 0;
    QCOMPARE(form.mnuSaveList->isEnabled(), rows >= 1);
    QCOMPARE(form.mnuDelete->isEnabled(), any_selected);
    QCOMPARE(form.mnuContextDel->isEnabled(), any_selected);
    QCOMPARE(form.tbDeleteDocument->isEnabled(), any_selected);
    QCOMPARE(form.mnuEditRename->isEnabled(), has_current);
    QCOMPARE(form.mnuEditDesc->isEnabled(), has_current);
    QCOMPARE(form.mnuContextRename->isEnabled(), has_current);
    QCOMPARE(form.mnuContextDesc->isEnabled(), has_current);
    QCOMPARE(form.mnuSelectAll->isEnabled(), rows >= 1);
    QCOMPARE(form.mnuPrepAutoSync->isEnabled(), rows >= 1);
    QCOMPARE(form.tbPrepareAutosync->isEnabled(), rows >= 1);
    QCOMPARE(form.mnuMakeDocSet->isEnabled(), rows >= 2);
    QCOMPARE(form.tbDocSet->isEnabled(), rows >= 2);
    QVERIFY(!form.mnuNotMakeDocSet->isEnabled());
    QVERIFY(form.mnuAdd->isEnabled() && form.tbAddDocument->isEnabled());
    QVERIFY(form.mnuOption->isEnabled());
    QVERIFY(form.mnuOpenList->isEnabled() && !form.mnuSetExternalProgram->isEnabled());

    // A menu that opens finds them as they are.
    for (QMenu* menu : {form.mnuFile, form.mnuEdit, form.mnuTool, form.mnuContextMenu}) {
      emit menu->aboutToShow();
    }
    QCOMPARE(form.mnuDelete->isEnabled(), any_selected);
    QCOMPARE(form.mnuEditRename->isEnabled(), has_current);
  }

  // The shortcuts work as soon as their commands apply, a menu opened or not; after a deletion
  // the next row is current and selected, so the next Ctrl+D or Delete goes on from there.
  void shortcutsAndTheDeleteKeyWorkOnTheList() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    emit form.mnuEdit->aboutToShow();  // opened and closed on the empty list
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) f.Add(name, 20);
    QApplication::setActiveWindow(&form);
    f.List()->setFocus();
    f.List()->setCurrentItem(f.List()->topLevelItem(1));
    QTest::keyClick(f.List(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Column(f.List(), 0), (QStringList{"a", "c", "d"}));
    QCOMPARE(f.List()->currentItem(), f.List()->topLevelItem(1));
    QCOMPARE(f.List()->selectedItems(), QList<QTreeWidgetItem*>{f.List()->topLevelItem(1)});
    QVERIFY(form.tbDeleteDocument->isEnabled());
    QTest::keyClick(f.List(), Qt::Key_Delete);
    QCOMPARE(Column(f.List(), 0), (QStringList{"a", "d"}));
    // The last row deleted: the row before it takes its place.
    QTest::keyClick(f.List(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Column(f.List(), 0), QStringList{"a"});
    QCOMPARE(f.List()->selectedItems(), QList<QTreeWidgetItem*>{f.List()->topLevelItem(0)});

    f.fake.messages.ScriptAnswer("새 이름");
    QTest::keyClick(f.List(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Column(f.List(), 0), QStringList{"새 이름"});
    form.tbDeleteDocument->trigger();
    QCOMPARE(f.List()->topLevelItemCount(), 0);
    QVERIFY(!form.mnuDelete->isEnabled() && !form.tbDeleteDocument->isEnabled());
    QVERIFY(!form.mnuEditRename->isEnabled() && !form.mnuSaveList->isEnabled());
  }

  void rightClickOpensTheContextMenu() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 20);
    f.List()->setCurrentItem(nullptr);
    QTest::mouseClick(f.List()->viewport(), Qt::RightButton, {}, QPoint(5, 60));
    QTRY_VERIFY(form.mnuContextMenu->isVisible());
    QVERIFY(!form.mnuContextDel->isEnabled());
    form.mnuContextMenu->hide();
    QTest::mouseClick(f.List()->viewport(), Qt::LeftButton, {}, QPoint(5, 60));
    QVERIFY(!form.mnuContextMenu->isVisible());
  }

  void toolBarFollowsTheRowsAndTheSelection() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    auto states = [&] {
      return QList<bool>{form.tbAddDocument->isEnabled(), form.tbDeleteDocument->isEnabled(),
                         form.tbDocSet->isEnabled(), form.tbPrepareAutosync->isEnabled()};
    };
    QCOMPARE(states(), (QList<bool>{true, false, false, false}));
    f.Add("a.txt", 20);
    QCOMPARE(states(), (QList<bool>{true, false, false, true}));
    // Selecting enables 문서 삭제 at once.
    f.List()->setCurrentItem(f.List()->topLevelItem(0));
    QCOMPARE(states(), (QList<bool>{true, true, false, true}));
    f.Add("b.txt", 20);
    QCOMPARE(states(), (QList<bool>{true, true, true, true}));
    f.List()->clearSelection();
    QCOMPARE(states(), (QList<bool>{true, false, true, true}));
    f.List()->topLevelItem(0)->setSelected(true);
    QVERIFY(form.DeleteSelectedDocuments().ok());
    QCOMPARE(states(), (QList<bool>{true, true, false, true}));
  }

  void addsFromTheDialogUpToTheLimit() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    for (int i = 0; i < 250; ++i) f.Add("r" + std::to_string(i) + ".txt", 10);
    window_model::FileOpenAnswer answer;
    for (int i = 0; i < 10; ++i) answer.paths.push_back(f.Put("n" + std::to_string(i) + ".txt", 7));
    answer.filter_index = 1;
    f.dialog.answers.push_back(answer);

    form.tbAddDocument->trigger();
    QCOMPARE(f.List()->topLevelItemCount(), 256);
    QCOMPARE(f.List()->topLevelItem(255)->text(1), QString("/docs/n5.txt"));
    // One notice for the four files left out, not one each.
    const Box limit{
        "한 번에 256개까지만 문서를 등록할 수 있습니다.\n문서 4개는 추가하지 않았습니다.", "Ortamo",
        platform::MessageIcon::kInformation};
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    QVERIFY(f.fake.messages.boxes()[0] == limit);
    QCOMPARE(form.lblSizeUnCompressed->text(), QString("2542 Bytes"));

    // A full list takes none of a drop either, and says so once.
    QVERIFY(form.AddDroppedFiles({f.Put("x.txt", 1), f.Put("y.txt", 1)}).ok());
    QCOMPARE(f.List()->topLevelItemCount(), 256);
    QCOMPARE(f.fake.messages.boxes().size(), 2u);
    QVERIFY(Q(f.fake.messages.boxes()[1].text).endsWith("문서 2개는 추가하지 않았습니다."));

    // The dialog was asked as remembered; the choice is remembered in this order.
    QCOMPARE(f.dialog.requests.size(), 1u);
    QCOMPARE(f.dialog.requests[0].folder, std::string("/opt/marvok"));
    QCOMPARE(f.dialog.requests[0].filter_index, 2);
    QCOMPARE(
        f.dialog.requests[0].filters,
        (std::vector<std::string>{"모든 파일 (*)", "텍스트 파일 (*.txt)", "캡쳐 파일 (*.cap)"}));
    const std::vector<MemSettingsStore::Written> writes = {{"Option", "FilterIndex", "1"},
                                                           {"Option", "InitDir", "/docs/"}};
    QVERIFY(f.fake.settings.writes() == writes);
  }

  // Without a stored folder the first 추가 dialog opens in the home folder, never the program's.
  void firstAddDialogOpensAtHome() {
    Fixture f;
    ui::MainWindowHooks hooks{&f.fake.messages, &f.dialog, &f.fake.status, "", [] {}};
    ui::MainWindow form(f.state, f.fake.services(), hooks);
    form.Form_Load();
    form.mnuAdd->trigger();
    QCOMPARE(f.dialog.requests.back().folder, QDir::homePath().toStdString());
  }

  // The list's cells show their whole text in a tooltip; a title the code page cannot hold is
  // marked when it is added or renamed; the status bar sums the idle list up.
  void cellsTellWhatTheyHide() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    QCOMPARE(form.lblListSummary->text(), QString("문서 0개, 0 Bytes"));
    f.Add("a very long file name in a narrow column.txt", 10);
    f.Add("웃음 🙂.txt", 20);
    QTreeWidgetItem* plain = f.List()->topLevelItem(0);
    QTreeWidgetItem* emoji = f.List()->topLevelItem(1);
    QCOMPARE(plain->toolTip(1), QString("/docs/a very long file name in a narrow column.txt"));
    QCOMPARE(plain->toolTip(0), QString("a very long file name in a narrow column"));
    QVERIFY(plain->icon(0).isNull());
    QVERIFY(!emoji->icon(0).isNull());
    QVERIFY(emoji->toolTip(0).startsWith("웃음 🙂\n"));
    QVERIFY(emoji->toolTip(0).contains("'?'"));
    QVERIFY(form.lblListSummary->isVisible());
    QCOMPARE(form.lblListSummary->text(), QString("문서 2개, 30 Bytes"));

    f.List()->setCurrentItem(emoji);
    f.fake.messages.ScriptAnswer("웃음");
    form.mnuEditRename->trigger();
    QVERIFY(emoji->icon(0).isNull());
    QCOMPARE(emoji->toolTip(0), QString("웃음"));
    f.List()->setCurrentItem(plain);
    f.fake.messages.ScriptAnswer("꽃 🌸");
    form.mnuEditRename->trigger();
    QVERIFY(!plain->icon(0).isNull());
    form.mnuDelete->trigger();
    QCOMPARE(form.lblListSummary->text(), QString("문서 1개, 20 Bytes"));
  }

  void dialogCancelAndErrors() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.fake.settings.Put("Option", "InitDir", "/docs/");
    form.mnuAdd->trigger();  // cancelled
    QCOMPARE(f.dialog.requests.back().folder, std::string("/docs/"));
    QCOMPARE(f.List()->topLevelItemCount(), 0);
    QVERIFY(f.fake.settings.writes().empty());
    QVERIFY(f.fake.messages.boxes().empty());

    // A chosen file that cannot be read ends the command with a report; rows before it stay.
    window_model::FileOpenAnswer answer;
    answer.paths = {f.Put("ok.txt", 5), "/docs/gone.txt", f.Put("late.txt", 5)};
    f.dialog.answers.push_back(answer);
    form.mnuAdd->trigger();
    QCOMPARE(Column(f.List(), 0), QStringList{"ok"});
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    QCOMPARE(f.fake.messages.boxes()[0].title, std::string("에러 발생"));
    QVERIFY(Q(f.fake.messages.boxes()[0].text).contains("/docs/gone.txt"));
    QVERIFY(f.fake.settings.writes().empty());

    // A stored filter number that is not one is reported; the dialog is not shown.
    f.fake.settings.Put("Option", "FilterIndex", "two");
    form.mnuAdd->trigger();
    QCOMPARE(f.dialog.requests.size(), 2u);
    QCOMPARE(f.fake.messages.boxes().size(), 2u);
  }

  // A fault that nothing reported reaches the handler: the user is told, the window goes on.
  void unexpectedErrorIsReportedAndTheWindowGoesOn() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.dialog.fail_unexpectedly = true;
    form.tbAddDocument->trigger();
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    const Box& box = f.fake.messages.boxes()[0];
    QCOMPARE(box.title, std::string("에러 발생"));
    QCOMPARE(box.icon, platform::MessageIcon::kStop);
    QVERIFY(Q(box.text).startsWith("에러 번호 "));
    QVERIFY(Q(box.text).contains("dialog broke"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    f.dialog.fail_unexpectedly = false;
    window_model::FileOpenAnswer answer;
    answer.paths = {f.Put("a.txt", 5)};
    f.dialog.answers.push_back(answer);
    form.mnuAdd->trigger();
    QCOMPARE(Column(f.List(), 0), QStringList{"a"});
  }

  void titlesFollowTheOmitExtensionOption_data() {
    QTest::addColumn<bool>("omit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("report.txt") << true << "report.txt"
                                << "report";
    QTest::newRow("a.b.txt") << true << "a.b.txt"
                             << "a.b";
    QTest::newRow("README") << true << "README"
                            << "README";
    QTest::newRow(".profile") << true << ".profile"
                              << "";
    QTest::newRow("option off") << false << "a.b.txt"
                                << "a.b.txt";
  }
  void titlesFollowTheOmitExtensionOption() {
    QFETCH(bool, omit);
    QFETCH(QString, name);
    QFETCH(QString, title);
    Fixture f;
    f.state.omit_extension = omit;
    f.Open();
    f.Add(name.toStdString(), 3);
    QCOMPARE(f.List()->topLevelItem(0)->text(0), title);
    QCOMPARE(f.List()->topLevelItem(0)->text(2), QString("3"));
    QCOMPARE(f.List()->topLevelItem(0)->text(3), QString());
  }

  void deletesSelectedRowsAndUpdatesTheTotals() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    for (int i = 1; i <= 5; ++i) f.Add("d" + std::to_string(i) + ".txt", 10 * i);
    QCOMPARE(form.lblSizeUnCompressed->text(), QString("150 Bytes"));
    f.Build();
    // Each of these short documents carries the buffer's zero byte in its piece.
    QCOMPARE(form.lblSizeCompressed->text(), QString("155 Bytes"));
    f.state.doc_set_active = true;
    f.state.doc_set_name = "set";

    f.List()->clearSelection();
    f.List()->topLevelItem(1)->setSelected(true);
    f.List()->topLevelItem(3)->setSelected(true);
    form.mnuDelete->trigger();
    QCOMPARE(Column(f.List(), 0), (QStringList{"d1", "d3", "d5"}));
    QCOMPARE(Column(f.List(), 3), (QStringList{"11", "31", "51"}));  // kept from the build
    QCOMPARE(form.lblSizeUnCompressed->text(), QString("90 Bytes"));
    QCOMPARE(form.lblSizeCompressed->text(), QString("? Bytes"));
    QVERIFY(!f.state.doc_set_active);
    // The row after the first one deleted is current and the only one selected.
    QCOMPARE(f.List()->currentItem(), f.List()->topLevelItem(1));
    QCOMPARE(f.List()->selectedItems(), QList<QTreeWidgetItem*>{f.List()->topLevelItem(1)});

    // Nothing selected: nothing changes, the set stays.
    f.state.doc_set_active = true;
    f.List()->clearSelection();
    form.mnuDelete->trigger();
    QCOMPARE(f.List()->topLevelItemCount(), 3);
    QVERIFY(f.state.doc_set_active);

    // Ctrl+A selects every row while its item is enabled.
    QApplication::setActiveWindow(&form);
    f.List()->setFocus();
    QTest::keyClick(f.List(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.List()->selectedItems().size(), 3);
  }

  void renamesAndDescribesTheCurrentRowOnly() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 5);
    f.Add("b.txt", 5);
    form.mnuEditRename->trigger();  // no current row: nothing asked
    QVERIFY(f.fake.messages.prompts().empty());

    f.List()->setCurrentItem(f.List()->topLevelItem(1));
    f.List()->topLevelItem(0)->setSelected(true);
    f.fake.messages.ScriptAnswer("새 이름");
    form.mnuEditRename->trigger();
    f.fake.messages.ScriptAnswer("");  // cancelled or emptied: kept
    form.mnuEditRename->trigger();
    f.fake.messages.ScriptAnswer("설명");
    form.mnuEditDesc->trigger();
    f.fake.messages.ScriptAnswer("");
    form.mnuContextDesc->trigger();
    QCOMPARE(Column(f.List(), 0), (QStringList{"a", "새 이름"}));
    QCOMPARE(Column(f.List(), 4), (QStringList{"", "설명"}));
    const auto& prompts = f.fake.messages.prompts();
    QCOMPARE(prompts.size(), 4u);
    QCOMPARE(prompts[0].prompt, std::string("문서의 이름을 입력하십시오"));
    QCOMPARE(prompts[0].title, std::string("문서 이름 입력"));
    QCOMPARE(prompts[0].proposed, std::string("b"));
    QCOMPARE(prompts[2].prompt, std::string("문서의 설명을 입력하십시오"));
    QCOMPARE(prompts[2].title, std::string("문서 설명 입력"));
    QCOMPARE(prompts[3].proposed, std::string("설명"));
  }

  // Only the title is edited in place; F2 edits the current row's title whichever of its cells
  // is current.
  void editsOnlyTheTitleInPlace_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("title current") << 0;
    QTest::newRow("path current") << 1;
    QTest::newRow("description current") << 4;
  }
  void editsOnlyTheTitleInPlace() {
    QFETCH(int, column);
    Fixture f;
    f.Open();
    f.Add("a.txt", 5);
    f.Add("b.txt", 5);
    QTreeWidgetItem* row = f.List()->topLevelItem(1);
    f.List()->setCurrentItem(row, column);
    QTest::keyClick(f.List(), Qt::Key_F2);
    QLineEdit* editor = f.List()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QString("b"));
    QCOMPARE(f.List()->currentIndex().column(), 0);
    editor->selectAll();
    for (QChar c : QString("한글 제목")) {
      QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);  // the delegate commits from the event loop
    QTRY_COMPARE(row->text(0), QString("한글 제목"));
    QCOMPARE(Column(f.List(), 1), (QStringList{"/docs/a.txt", "/docs/b.txt"}));
  }

  void columnClicksFlipTheSortState() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("b.txt", 100);
    f.Add("c.txt", 3);
    f.Add("a.txt", 20);
    QHeaderView* header = f.List()->header();
    auto click = [&](int column) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(0);  // title, same column: flips to ascending
    QCOMPARE(form.SortColumn(), 0);
    QVERIFY(!form.SortDescending());
    QCOMPARE(Column(f.List(), 0), (QStringList{"a", "b", "c"}));
    click(0);
    QVERIFY(form.SortDescending());
    QCOMPARE(Column(f.List(), 0), (QStringList{"c", "b", "a"}));
    click(2);  // another column: becomes the sort column and flips once; sizes order by number
    QCOMPARE(form.SortColumn(), 2);
    QVERIFY(!form.SortDescending());
    QCOMPARE(Column(f.List(), 2), (QStringList{"3", "20", "100"}));
    f.Add("d.txt", 50);  // a new row takes its sorted place
    QCOMPARE(Column(f.List(), 2), (QStringList{"3", "20", "50", "100"}));
  }

  void resizeKeepsTheMinimumAndLaysOut() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    // The least size is the outer one, frame included: 5000 twips.
    QVERIFY(form.frameGeometry().width() > form.width());
    form.resize(100, 700);
    QTRY_COMPARE(form.height(), 700);
    QCOMPARE(form.frameGeometry().width(), 333);
    // The frame (1275 twips high) overlaps the list's bottom edge by 50 twips and fills the width.
    QWidget* list = form.lvDocList;
    QCOMPARE(form.fraSyncInfo->height(), 85);
    QCOMPARE(form.fraSyncInfo->y(), list->y() + list->height() - 3);
    QCOMPARE(form.fraSyncInfo->width(), list->width());
    QCOMPARE(form.fraSyncInfo->geometry().bottom() + 1 + 3, form.centralWidget()->height());
  }

  // The store holds outer bounds. The frame is only known once the window is shown, and from
  // then on the outer size must be the stored one, not the stored one plus the frame.
  void keepsTheStoredOuterSizeFromRunToRun() {
    Fixture f;
    f.fake.settings.Put("frmMain", "Left", "1500");
    f.fake.settings.Put("frmMain", "Top", "3000");
    f.fake.settings.Put("frmMain", "Width", "9000");
    f.fake.settings.Put("frmMain", "Height", "7200");
    ui::MainWindow& form = f.Open();
    QVERIFY(form.frameGeometry().size() != form.size());  // the offscreen frame is there
    QTRY_COMPARE(form.frameGeometry().size(), QSize(600, 480));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(100, 200));
    form.close();
    QCOMPARE(f.fake.settings.Get("frmMain", "Left").value_or("none"), std::string("1500"));
    QCOMPARE(f.fake.settings.Get("frmMain", "Top").value_or("none"), std::string("3000"));
    QCOMPARE(f.fake.settings.Get("frmMain", "Width").value_or("none"), std::string("9000"));
    QCOMPARE(f.fake.settings.Get("frmMain", "Height").value_or("none"), std::string("7200"));

    // Nothing stored: the designed client area, 7815 x 5880 twips, stays as it is.
    Fixture fresh;
    ui::MainWindow& designed = fresh.Open();
    QTest::qWait(100);
    QCOMPARE(designed.size(), QSize(521, 392));
  }

  void dropsFilesOnlyAndInOrder() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    QWidget* target = form.lvDocList->viewport();
    const QPoint at(10, 10);

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent drag_text(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drag_text);
    QVERIFY(!drag_text.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(Q(f.Put("3.txt", 3))),
                   QUrl::fromLocalFile(Q(f.Put("1.txt", 1))),
                   QUrl::fromLocalFile(Q(f.Put("2.txt", 2)))});
    QDragEnterEvent drag_files(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drag_files);
    QVERIFY(drag_files.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(Column(f.List(), 0), (QStringList{"3", "1", "2"}));
    QCOMPARE(form.lblSizeUnCompressed->text(), QString("6 Bytes"));
  }

  // The coloured labels read on a light and on a dark window, and the tool-bar pictures have
  // their own pictures for a screen scaled by 2.
  void labelsReadOnLightAndDarkAndPicturesAreSharpAtScaleTwo_data() {
    QTest::addColumn<QColor>("window");
    QTest::newRow("light") << QColor(255, 255, 255);
    QTest::newRow("light grey") << QColor(239, 239, 239);
    QTest::newRow("dark") << QColor(53, 53, 53);
    QTest::newRow("black") << QColor(30, 30, 30);
  }
  void labelsReadOnLightAndDarkAndPicturesAreSharpAtScaleTwo() {
    QFETCH(QColor, window);
    // The contrast ratio of two sRGB colours, from 1 to 21; 4.5 is what small text needs.
    auto contrast = [](const QColor& a, const QColor& b) {
      auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
          return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
      };
      const double la = luminance(a);
      const double lb = luminance(b);
      return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    {
      Fixture f;
      ui::MainWindow& form = f.Open();
      // The theme changes while the window is open.
      QPalette palette = form.palette();
      palette.setColor(QPalette::Window, window);
      palette.setColor(QPalette::WindowText, window.lightness() < 128 ? Qt::white : Qt::black);
      form.setPalette(palette);
      f.Add("a.txt", 20);
      f.Add("b.txt", 20);
      auto check = [&](QLabel* label) {
        const double ratio = contrast(label->palette().color(QPalette::WindowText),
                                      label->palette().color(QPalette::Window));
        QVERIFY2(ratio >= 4.5, qPrintable(label->objectName() + QString(": %1").arg(ratio)));
      };
      check(form.lblSizeUnCompressed);
      check(form.lblSizeCompressed);
      check(form.lblDocSet);
      f.state.doc_set_name = "묶음";
      QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog != nullptr);
        dialog->findChild<QPushButton*>("cmdOK")->click();
      });
      f.state.doc_set_active = true;
      form.tbDocSet->trigger();
      QVERIFY(f.state.doc_set_active);
      check(form.lblDocSet);
      check(form.lblDocSetDesc);

      const QPixmap sharp = form.tbAddDocument->icon().pixmap(QSize(31, 31), 2.0);
      QCOMPARE(sharp.size(), QSize(62, 62));
      QCOMPARE(sharp.toImage().convertToFormat(QImage::Format_ARGB32),
               QImage(":/toolbar/AddDocument@2x.png").convertToFormat(QImage::Format_ARGB32));
    }
  }

  void documentSetCommandsReachTheSetAndItsLabels() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 20);
    f.Add("b.txt", 20);
    // The tool-bar button opens the set dialog; answer it once it is up.
    QTimer::singleShot(0, [] {
      QWidget* dialog = QApplication::activeModalWidget();
      QVERIFY(dialog != nullptr);
      auto* name = dialog->findChild<QLineEdit*>("txtDocSetName");
      QVERIFY(name != nullptr);
      for (QChar c : QString("묶음")) {
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      dialog->findChild<QPushButton*>("cmdOK")->click();
    });
    form.tbDocSet->trigger();
    QVERIFY(f.state.doc_set_active);
    QCOMPARE(f.state.doc_set_name, std::string("묶음"));
    QCOMPARE(form.lblDocSet->text(), QString("[묶음]"));
    QCOMPARE(form.lblDocSet->palette().color(QPalette::WindowText), QColor(0, 112, 0));

    QVERIFY(form.mnuNotMakeDocSet->isEnabled());
    form.mnuNotMakeDocSet->trigger();
    QVERIFY(!form.mnuNotMakeDocSet->isEnabled());
    QVERIFY(!f.state.doc_set_active);
    QCOMPARE(form.lblDocSet->text(), QString("[문서 묶음 사용하지 않음]"));
    QCOMPARE(form.lblDocSetDesc->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // "목록 저장" asks for its file, its File menu never opened; cancelled, it writes nothing.
    QApplication::setActiveWindow(&form);
    f.List()->setFocus();
    QTest::keyClick(f.List(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialog.save_requests.size(), 1u);
    QVERIFY(f.fake.messages.boxes().empty());
    QVERIFY(f.fake.settings.writes().empty());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
