// The main window's builds on the offscreen platform: the build runs on a worker while the window
// goes on, shows what it does through the window's thread, and is stopped by closing. A file
// system that holds the build at its parts table until the test lets it go makes each moment
// certain; nothing here depends on how long anything takes.

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include "platform/posix/spawn_launcher.h"
#endif
#include "tables/table_reader.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

namespace {

using window_test::Column;
using window_test::Fixture;

// Holds the first Create of a parts table until Release(); the build's worker waits there.
class GatedFileSystem : public test_support::MemFileSystem {
 public:
  void Arm() { armed_ = true; }
  // True once the worker waits at the gate; the bound only keeps a broken build from hanging.
  bool WaitUntilReached() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return reached_; });
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  base::Result<std::unique_ptr<platform::WritableFile>> Create(const std::string& path) override {
    if (armed_ && path.find("DOCPARTS") != std::string::npos) {
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return MemFileSystem::Create(path);
  }

  // The table files that are left, of any name.
  std::vector<std::string> Tables() const {
    std::vector<std::string> tables;
    for (const std::string& path : FilePaths()) {
      if (path.find(".CVD") != std::string::npos) tables.push_back(path);
    }
    return tables;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool reached_ = false;
  bool released_ = false;
};

// Throws when the parts table is created, as no file system should: an exception that the build
// itself does not expect.
class ThrowingFileSystem : public test_support::MemFileSystem {
 public:
  base::Result<std::unique_ptr<platform::WritableFile>> Create(const std::string& path) override {
    if (path.find("DOCPARTS") != std::string::npos) throw std::runtime_error("unexpected");
    return MemFileSystem::Create(path);
  }
};

// Message boxes that note on which thread they were shown.
class ThreadNotingMessages : public test_support::RecordingMessages {
 public:
  std::vector<bool> on_window_thread;
  void Show(const std::string& text, const std::string& title,
            platform::MessageIcon icon) override {
    on_window_thread.push_back(QThread::currentThread() == QApplication::instance()->thread());
    RecordingMessages::Show(text, title, icon);
  }
};

// The notice that the window shows while it waits for the install commands at close, when it is
// up: its text; otherwise empty.
QString WaitingNotice() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* notice = qobject_cast<QProgressDialog*>(widget);
    if (notice != nullptr && notice->objectName() == "dlgWaitingForInstall" &&
        notice->isVisible() && notice->isModal()) {
      return notice->labelText();
    }
  }
  return {};
}

// Reports the programs it started as running for the first `still_running` waits, and notes at
// each wait whether the tables were still there, the wait pointer up and the notice shown.
class LingeringLauncher : public test_support::FakeLauncher {
 public:
  int still_running = 3;
  std::function<bool()> tables_present;
  std::vector<bool> tables_at_wait;
  std::vector<bool> wait_pointer_at_wait;
  QStringList notice_at_wait;
  bool WaitForPrograms(std::chrono::milliseconds) override {
    tables_at_wait.push_back(tables_present());
    wait_pointer_at_wait.push_back(QApplication::overrideCursor() != nullptr);
    notice_at_wait << WaitingNotice();
    return still_running-- <= 0;
  }
};

// The notices that the window showed, with whether a build was running then.
class RecordingNotices : public ui::Notices {
 public:
  struct Notice {
    int id;
    std::string text;
    bool during_build;
  };
  std::function<bool()> building;
  std::vector<Notice> shown;
  void ShowNotice(int id, const std::string& text, const std::string&,
                  platform::MessageIcon) override {
    shown.push_back({id, text, building && building()});
  }
  // The lines of the latest notice after its heading.
  QStringList LatestLines() const {
    if (shown.empty()) return {};
    QStringList lines = window_test::Q(shown.back().text).split("\r\n");
    lines.removeFirst();
    return lines;
  }
  std::set<int> Ids() const {
    std::set<int> ids;
    for (const Notice& notice : shown) ids.insert(notice.id);
    return ids;
  }
};

// "exit N" or "signal N".
platform::ProgramEnd EndOf(const QString& text) {
  const QStringList words = text.split(' ');
  return {words[0] == "signal" ? platform::ProgramEnd::Kind::kSignalled
                               : platform::ProgramEnd::Kind::kExited,
          words[1].toLongLong()};
}

#if !defined(_WIN32)
// A PC manager's install command that is always there: `loader` started with the program and the
// table's path in Windows form, as Wine is.
class WineLikeInstallCommand : public platform::InstallCommandLocator {
 public:
  explicit WineLikeInstallCommand(std::string loader) : loader_(std::move(loader)) {}
  platform::InstallCommand OnSearchPath(const std::string& table) override {
    return {"cvxinst", {table}, {}};
  }
  base::Result<platform::InstallCommand> OfPcManager(const std::string& table,
                                                     const std::string&) override {
    std::string windows = "Z:" + table;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return platform::InstallCommand{loader_, {"/wine/drive_c/PELRIX/cvxinst.exe", windows}, {}};
  }

 private:
  std::string loader_;
};
#endif

// The fakes' services with another file system, message boxes or launcher.
platform::Services ServicesWith(Fixture& f, platform::FileSystem& files,
                                platform::Messages& messages, platform::ProgramLauncher& launcher) {
  return platform::ReplaceServices(f.fake.services(),
                                   {.files = &files, .messages = &messages, .launcher = &launcher});
}

}  // namespace

class MainWindowBuildTest : public QObject {
  Q_OBJECT

 private slots:
  // While the worker is held inside the build the window's thread is free: the command returned,
  // queued work runs, the build's status texts arrive, and every command that would change what
  // the build reads is off until it ends.
  void windowGoesOnDuringABuild() {
    Fixture f;
    GatedFileSystem gate;
    gate.AddDirectory("/docs");
    f.files = &gate;
    platform::Services services = ServicesWith(f, gate, f.fake.messages, f.fake.launcher);
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 25);
    f.Add("b.txt", 12000);
    f.List()->setCurrentItem(f.List()->topLevelItem(0));
    emit form.mnuEdit->aboutToShow();
    emit form.mnuTool->aboutToShow();
    const QList<QAction*> locked = {
        form.mnuOpenList,   form.mnuAdd,           form.mnuDelete,      form.mnuEditRename,
        form.mnuEditDesc,   form.mnuPrepAutoSync,  form.mnuMakeDocSet,  form.mnuOption,
        form.mnuContextDel, form.mnuContextRename, form.mnuContextDesc, form.tbAddDocument,
        form.tbDocSet,      form.tbPrepareAutosync};
    for (QAction* command : locked)
      QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));

    gate.Arm();
    QSignalSpy finished(&form, &ui::MainWindow::BuildFinished);
    form.mnuPrepAutoSync->trigger();
    QVERIFY(gate.WaitUntilReached());
    QVERIFY(form.Building());
    bool turned = false;
    QTimer::singleShot(0, &form, [&] { turned = true; });
    QCoreApplication::processEvents();
    QVERIFY(turned);
    QCOMPARE(form.lblStatusPanel->text(), QString("DOCPARTS.CVD를 만듭니다.."));
    QVERIFY(form.prgBuild->isVisible());
    QVERIFY(!form.lblListSummary->isVisible());
    QCOMPARE(form.prgBuild->value(), 0);
    // Off, also when their menus open during the build; 종료 stays.
    emit form.mnuEdit->aboutToShow();
    emit form.mnuTool->aboutToShow();
    emit form.mnuContextMenu->aboutToShow();
    for (QAction* command : locked)
      QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
    QVERIFY(form.mnuExit->isEnabled());
    QVERIFY(!f.List()->header()->sectionsClickable());
    QCOMPARE(f.List()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!f.List()->viewport()->acceptDrops());
    QCOMPARE(f.List()->topLevelItem(0)->text(3), QString());

    gate.Release();
    QVERIFY(finished.wait(60'000));
    QCOMPARE(Column(f.List(), 3), (QStringList{"26", "12000"}));
    QCOMPARE(form.lblSizeCompressed->text(), QString("12026 Bytes"));
    QCOMPARE(form.totals().registered(), 12026);
    QCOMPARE(form.lblStatusPanel->text(), QString("완료.."));
    QVERIFY(!form.prgBuild->isVisible());
    QCOMPARE(form.lblListSummary->text(), QString("문서 2개, 12025 Bytes"));
    QVERIFY(form.lblListSummary->isVisible());
    for (QAction* command : locked)
      QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
    QVERIFY(f.List()->header()->sectionsClickable());
    QVERIFY(f.List()->viewport()->acceptDrops());
    QCOMPARE(f.fake.launcher.starts().size(), 2u);
    QCOMPARE(f.fake.launcher.starts()[0].arguments,
             std::vector<std::string>{f.state.doc_parts_path});
    QVERIFY(gate.HasFile(f.state.doc_parts_path) && gate.HasFile(f.state.docs_path));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // The build's boxes are the window's, shown by its thread while the worker waits. A failed
  // build leaves no size behind: the cells of its documents are emptied and the total is that of
  // the cells that still hold a size. The tables of the build before it stay as they were.
  void failedBuildShowsItsBoxesAndEmptiesItsCells() {
    Fixture f;
    ThreadNotingMessages messages;
    f.messages = &messages;
    platform::Services services = ServicesWith(f, f.fake.files, messages, f.fake.launcher);
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 25);
    f.Add("b.txt", 30);
    f.Build();
    QCOMPARE(Column(f.List(), 3), (QStringList{"26", "31"}));
    QCOMPARE(form.lblSizeCompressed->text(), QString("57 Bytes"));
    const std::optional<platform::Bytes> first_parts = f.fake.files.GetFile(f.state.doc_parts_path);
    QVERIFY(first_parts.has_value());

    QVERIFY(f.fake.files.Delete("/docs/b.txt").ok());  // a was done before b fails
    f.Build();
    QCOMPARE(messages.boxes().size(), 1u);
    QCOMPARE(messages.boxes()[0].text,
             std::string("/docs/b.txt을(를) 읽지 못했습니다.\r\nNo such file or directory"));
    QCOMPARE(messages.on_window_thread, std::vector<bool>{true});
    QCOMPARE(Column(f.List(), 3), (QStringList{"", ""}));
    QCOMPARE(form.lblSizeCompressed->text(), QString("? Bytes"));
    QCOMPARE(form.totals().registered(), 0);
    QCOMPARE(form.lblStatusPanel->text(), QString("실패.."));
    QVERIFY(f.fake.files.GetFile(f.state.doc_parts_path) == first_parts);
    QVERIFY(form.mnuAdd->isEnabled() && form.tbPrepareAutosync->isEnabled());
  }

  // A build's failure is told in one box: a Korean sentence that names the user's file, never a
  // temporary name, and keeps the system's reason.
  void failuresAreKoreanSentencesNamingTheUsersFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing document")
        << "missing"
        << "/docs/a.txt을(를) 읽지 못했습니다.\r\nNo such file or directory";
    QTest::newRow("unreadable document")
        << "unreadable"
        << "/docs/a.txt을(를) 읽지 못했습니다.\r\nInput/output error";
    QTest::newRow("temporary folder refused")
        << "temporary folder"
        << "임시 폴더를 쓸 수 없습니다: /tmp/marvok/ (다른 사용자의 폴더입니다)";
    QTest::newRow("disk full while writing a table")
        << "disk full"
        << "DOCPARTS.CVD를 쓸 수 없습니다: /tmp/marvok/4242/DOCPARTS.CVD (No space left on device)";
  }
  void failuresAreKoreanSentencesNamingTheUsersFile() {
    QFETCH(QString, failure);
    QFETCH(QString, text);
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 25'000);
    if (failure == "missing") QVERIFY(f.fake.files.Delete("/docs/a.txt").ok());
    if (failure == "unreadable")
      f.fake.faulty_files.FailOn(test_support::FileCall::kRead, "/docs/a.txt");
    if (failure == "temporary folder") f.fake.files.fail_temp_directory(true);
    if (failure == "disk full") f.fake.faulty_files.FailWritesAfter(300);
    f.Build();
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    const std::string& shown = f.fake.messages.boxes()[0].text;
    QCOMPARE(QString::fromStdString(shown), text);
    QVERIFY(shown.find("marvok-tmp") == std::string::npos);
    QCOMPARE(form.lblStatusPanel->text(), QString("실패.."));
  }

  // An exception that leaves the build on its worker is a failed build the window shows, never the
  // end of the process.
  void anExceptionInTheBuildIsAFailedBuild() {
    Fixture f;
    ThrowingFileSystem files;
    files.AddDirectory("/docs");
    f.files = &files;
    platform::Services services = ServicesWith(f, files, f.fake.messages, f.fake.launcher);
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 25);
    f.Build();
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    QCOMPARE(f.fake.messages.boxes()[0].text,
             std::string("빌드를 끝내지 못했습니다 (unexpected)."));
    QCOMPARE(form.lblStatusPanel->text(), QString("실패.."));
    QVERIFY(f.fake.launcher.starts().empty());
    QVERIFY(form.mnuAdd->isEnabled() && form.tbPrepareAutosync->isEnabled());
  }

  // Closing during a build stops it first: its tables are removed as for a failed build, no
  // install command is started, and the unload steps run as usual. 종료 stops it too.
  void closingDuringABuildStopsItAndLeavesNoTable_data() {
    QTest::addColumn<bool>("exit");
    QTest::newRow("close box") << false;
    QTest::newRow("종료") << true;
  }
  void closingDuringABuildStopsItAndLeavesNoTable() {
    QFETCH(bool, exit);
    Fixture f;
    GatedFileSystem gate;
    gate.AddDirectory("/docs");
    f.files = &gate;
    platform::Services services = ServicesWith(f, gate, f.fake.messages, f.fake.launcher);
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 25);
    f.Add("b.txt", 30);
    gate.Arm();
    form.mnuPrepAutoSync->trigger();
    QVERIFY(gate.WaitUntilReached());
    // Let the worker go once the window is stopping the build.
    QTimer::singleShot(0, &form, [&] { gate.Release(); });
    if (exit) {
      form.mnuExit->trigger();
      QCOMPARE(f.exits, 1);
      QVERIFY(f.fake.settings.writes().empty());
    } else {
      form.close();
      QVERIFY(f.fake.settings.Get("frmMain", "Width").has_value());
    }
    QVERIFY(!form.Building());
    QCOMPARE(gate.Tables(), std::vector<std::string>{});
    QVERIFY(f.fake.launcher.starts().empty());
    QVERIFY(f.fake.messages.boxes().empty());
  }

  // The programs of the hand-off may still run at close: the window waits for them, with the
  // wait pointer, before it deletes the tables they read.
  void closeWaitsForTheHandOffProgramsBeforeDeletingTheTables() {
    Fixture f;
    LingeringLauncher launcher;
    launcher.tables_present = [&] { return f.fake.files.HasFile(f.state.docs_path); };
    platform::Services services = ServicesWith(f, f.fake.files, f.fake.messages, launcher);
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 30);
    f.Build();
    QCOMPARE(launcher.starts().size(), 2u);
    form.close();
    QCOMPARE(launcher.tables_at_wait, (std::vector<bool>{true, true, true, true}));
    QCOMPARE(launcher.wait_pointer_at_wait, (std::vector<bool>{false, true, true, true}));
    // While it waits, a notice in front of the window says why it is still there.
    const QString waiting = "설치 프로그램이 끝나기를 기다리고 있습니다…";
    QCOMPARE(launcher.notice_at_wait, (QStringList{"", waiting, waiting, waiting}));
    QCOMPARE(window_test::Q(f.fake.status.texts().back()), waiting);
    QCOMPARE(WaitingNotice(), QString());
    QVERIFY(!f.fake.files.HasFile(f.state.docs_path));
    QVERIFY(!f.fake.files.HasFile(f.state.doc_parts_path));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // The install commands that failed, however they ended, are shown in one notice per build once
  // it has ended, naming each table, the program and how it ended; a build whose install commands
  // all took their tables shows none.
  void failedInstallCommandsShowInOneNoticePerBuild_data() {
    QTest::addColumn<QString>("parts_end");
    QTest::addColumn<QString>("docs_end");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("cvxinst exits 1 twice")
        << "exit 1"
        << "exit 1"
        << QStringList{"DOCPARTS.CVD: cvxinst, 종료 상태 1", "DOCS.CVD: cvxinst, 종료 상태 1"};
    QTest::newRow("a crash") << "exit 0"
                             << "signal 11" << QStringList{"DOCS.CVD: cvxinst, 신호 11(으)로 끝남"};
    QTest::newRow("all took their table") << "exit 0"
                                          << "exit 0" << QStringList{};
  }
  void failedInstallCommandsShowInOneNoticePerBuild() {
    QFETCH(QString, parts_end);
    QFETCH(QString, docs_end);
    QFETCH(QStringList, lines);
    Fixture f;
    RecordingNotices notices;
    f.notices = &notices;
    ui::MainWindow& form = f.Open();
    notices.building = [&] { return form.Building(); };
    f.Add("a.txt", 30);
    f.Build();  // where the tables go
    QVERIFY(notices.shown.empty());
    f.fake.launcher.EndOf(f.state.doc_parts_path, EndOf(parts_end));
    f.fake.launcher.EndOf(f.state.docs_path, EndOf(docs_end));
    for (int build = 0; build < 2; ++build) {
      notices.shown.clear();
      f.Build();
      QCoreApplication::processEvents();
      QCOMPARE(notices.shown.size(), lines.isEmpty() ? 0u : 1u);
      QCOMPARE(form.lblStatusPanel->text(), QString("완료.."));
      QVERIFY(f.fake.messages.boxes().empty());
      if (lines.isEmpty()) continue;
      QVERIFY(!notices.shown[0].during_build);
      QCOMPARE(notices.LatestLines(), lines);
    }
  }

  // The window's own notice is a message box that leaves the window to the user: not modal, and
  // a second failure of the same build adds to it.
  void theNoticeDoesNotHoldTheWindow() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 30);
    f.Build();
    f.fake.launcher.EndOf(f.state.doc_parts_path, {platform::ProgramEnd::Kind::kExited, 2});
    f.fake.launcher.EndOf(f.state.docs_path, {platform::ProgramEnd::Kind::kExited, 2});
    f.Build();
    QList<QMessageBox*> boxes;
    for (QMessageBox* box : form.findChildren<QMessageBox*>("boxNotice")) {
      if (box->isVisible()) boxes << box;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!boxes[0]->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(boxes[0]->text().contains("DOCPARTS.CVD: cvxinst, 종료 상태 2"));
    QVERIFY(boxes[0]->text().contains("DOCS.CVD: cvxinst, 종료 상태 2"));
    QVERIFY(form.tbPrepareAutosync->isEnabled());
  }

#if !defined(_WIN32)
  // The real thing: the cvxinst stand-in on PATH exiting 1 for both tables, or, with no cvxinst
  // on PATH, a Wine loader exiting 3. The programs end when they do, maybe after the build: their
  // failures still make one notice, which names both tables in the end.
  void failingProgramsOnThisSystemShowInOneNotice_data() {
    QTest::addColumn<bool>("native");
    QTest::newRow("the cvxinst stand-in") << true;
    QTest::newRow("a Wine loader") << false;
  }
  void failingProgramsOnThisSystemShowInOneNotice() {
    QFETCH(bool, native);
    test_support::ScratchDir dir;
    const std::string loader = dir / "wine";
    test_support::WriteTextFile(loader, "#!/bin/sh\nexit 3\n");
    QVERIFY(::chmod(loader.c_str(), 0755) == 0);
    const test_support::ScopedEnv path("PATH", native ? MARVOK_CVXINST_DIR : dir.path().c_str());
    const test_support::ScopedEnv exit_status("CVXINST_EXIT", "1");
    Fixture f;
    RecordingNotices notices;
    f.notices = &notices;
    platform::posix::SpawnLauncher launcher;
    WineLikeInstallCommand install_command(loader);
    platform::Services& fakes = f.fake.services();
    platform::Services services{fakes.files,    fakes.code_page, fakes.compressor, fakes.messages,
                                fakes.status,   fakes.clock,     launcher,         fakes.registry,
                                fakes.settings, install_command};
    ui::MainWindow& form = f.Open(&services);
    f.Add("a.txt", 30);
    f.Build();
    QVERIFY(launcher.WaitForPrograms(std::chrono::minutes(1)));
    QTRY_COMPARE_WITH_TIMEOUT(notices.LatestLines().size(), 2, 60'000);
    QCOMPARE(notices.Ids().size(), 1u);
    const QString program =
        native ? "cvxinst" : window_test::Q(loader) + " /wine/drive_c/PELRIX/cvxinst.exe";
    const QString status = native ? "종료 상태 1" : "종료 상태 3";
    // In the order in which the programs ended.
    QStringList lines = notices.LatestLines();
    lines.sort();
    QCOMPARE(lines, (QStringList{"DOCPARTS.CVD: " + program + ", " + status,
                                 "DOCS.CVD: " + program + ", " + status}));
    QVERIFY(f.fake.messages.boxes().empty());
    form.close();
  }
#endif

  // The build takes the rows in the order the list shows them, with their titles as last edited,
  // and each size to register reaches its own row.
  void buildTakesTheRowsAsShown() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("b.txt", 100);
    f.Add("c.txt", 3);
    f.Add("a.txt", 20);
    QHeaderView* header = f.List()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(Column(f.List(), 1), (QStringList{"/docs/c.txt", "/docs/a.txt", "/docs/b.txt"}));
    f.List()->setCurrentItem(f.List()->topLevelItem(0));
    f.fake.messages.ScriptAnswer("renamed");
    form.mnuEditRename->trigger();
    f.fake.messages.ScriptAnswer("described");
    form.mnuEditDesc->trigger();
    f.List()->topLevelItem(1)->setText(0, "typed");  // as the in-place editor commits
    f.Build();

    QCOMPARE(Column(f.List(), 3), (QStringList{"4", "21", "101"}));  // with the zero byte
    const std::optional<platform::Bytes> docs_bytes = f.fake.files.GetFile(f.state.docs_path);
    QVERIFY(docs_bytes.has_value());
    const base::Result<tables::Table> docs = tables::ParseTable(*docs_bytes);
    QVERIFY2(docs.ok(), docs.status().message().c_str());
    const int name_field = docs->FieldIndex("DOC_NAME");
    const int description_field = docs->FieldIndex("DOC_DESC");
    QVERIFY(name_field >= 0 && description_field >= 0);
    QCOMPARE(docs->records.size(), std::size_t{3});
    auto text = [&](std::size_t record, int field) {
      const platform::Bytes& data = docs->records[record].fields[std::size_t(field)].data;
      return std::string(data.begin(), data.end());
    };
    QCOMPARE(text(0, name_field), std::string("renamed"));
    QCOMPARE(text(0, description_field), std::string("described"));
    QCOMPARE(text(1, name_field), std::string("typed"));
    QCOMPARE(text(2, name_field), std::string("b"));
  }

  void closeDeletesTablesAndSavesTheMemory() {
    Fixture f;
    f.fake.settings.Put("frmMain.lvDocList", "ColumnWidth-2", "3000");
    f.fake.settings.Put("frmMain.lvDocList", "ColumnWidth-3", "wide");
    ui::MainWindow& form = f.Open();
    QCOMPARE(form.lvDocList->columnWidth(1), 200);  // 3000 twips
    f.Add("a.txt", 30);
    f.Build();
    QVERIFY(f.fake.files.HasFile(f.state.doc_parts_path));

    form.close();
    QVERIFY(!f.fake.files.HasFile(f.state.doc_parts_path));
    QVERIFY(!f.fake.files.HasFile(f.state.docs_path));
    const auto& writes = f.fake.settings.writes();
    // The five column widths, the four bounds, then the maximised state and the normal bounds.
    QCOMPARE(writes.size(), 14u);
    QCOMPARE(writes[1].key, std::string("ColumnWidth-2"));
    QCOMPARE(writes[1].value, std::string("3000"));
    QCOMPARE(writes[5].section, std::string("frmMain"));
    QCOMPARE(writes[5].key, std::string("Left"));
    QCOMPARE(writes[8].key, std::string("Height"));
    QCOMPARE(writes[9].key, std::string("Maximized"));
    QCOMPARE(writes[9].value, std::string("False"));
    QCOMPARE(writes[13].key, std::string("NormalHeight"));
    QCOMPARE(writes[13].value, writes[8].value);
  }

  void exitEndsAtOnceWithoutTheUnloadSteps() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 30);
    f.Build();
    form.mnuExit->trigger();
    QCOMPARE(f.exits, 1);
    f.form.reset();
    QVERIFY(f.fake.files.HasFile(f.state.doc_parts_path));
    QVERIFY(f.fake.files.HasFile(f.state.docs_path));
    QVERIFY(f.fake.settings.writes().empty());
  }

  void autoSyncPreparationFillsTheListAndHandsOff() {
    auto handing = [](const std::string& path) {
      return path.substr(path.rfind('/') + 1) + "을(를) 설치 프로그램에 넘깁니다..";
    };
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 25);
    f.Add("b.txt", 12000);  // two pieces
    f.Build();

    QCOMPARE(Column(f.List(), 3), (QStringList{"26", "12000"}));  // with the zero byte
    QCOMPARE(form.lblSizeCompressed->text(), QString("12026 Bytes"));
    QCOMPARE(form.lblStatusPanel->text(), QString("완료.."));
    QVERIFY(f.fake.messages.boxes().empty());
    std::vector<std::string> texts = f.fake.status.texts();
    texts.erase(texts.begin());  // the banner
    const std::vector<std::string> expected = {
        "DOCPARTS.CVD를 만듭니다..",
        "CVD 파일 헤더를 작성합니다..",
        "/docs/a.txt 파일을 처리 중입니다..",
        "조각 문서로 나누고 있습니다..",
        "조각 문서를 CVD 파일에 기록하고 있습니다..",
        "/docs/b.txt 파일을 처리 중입니다..",
        "조각 문서로 나누고 있습니다..",
        "조각 문서를 CVD 파일에 기록하고 있습니다..",
        "전체 레코드의 수를 기록합니다..",
        "DOCS.CVD를 만듭니다..",
        "오토싱크를 준비합니다..",
        // The hand-off says which table goes, also through the pause between the two.
        handing(f.state.doc_parts_path),
        handing(f.state.docs_path),
        "완료..",
    };
    QStringList shown;
    for (const std::string& text : texts) shown << window_test::Q(text);
    QVERIFY2(texts == expected, qPrintable(shown.join(" | ")));
    using Started = test_support::FakeLauncher::Started;
    const std::vector<Started> starts = {{"cvxinst", {f.state.doc_parts_path}, {}},
                                         {"cvxinst", {f.state.docs_path}, {}}};
    QVERIFY(f.fake.launcher.starts() == starts);
    QCOMPARE(f.fake.clock.sleeps().size(), 1u);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }
};

QTEST_MAIN(MainWindowBuildTest)
#include "main_window_build_test.moc"
