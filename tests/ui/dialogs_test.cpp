// The document set and the secondary windows on the offscreen platform, with fake services.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "pipeline/app_state.h"
#include "tables/table_reader.h"
#include "tests/support/fakes.h"
#include "ui/about_dialog.h"
#include "ui/document_set.h"
#include "ui/document_set_dialog.h"
#include "ui/external_programs_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/splash_screen.h"

namespace {

using Box = fakes::RecordingMessages::Box;
using platform::RegistryRoot;

const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QString kNoSet = QStringLiteral("[문서 묶음 사용하지 않음]");
const char kNoSysInfo[] = "지금은 시스템 정보를 사용할 수 없습니다.";

// Types `text` one character at a time: key clicks cannot carry Hangul.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Runs `act` on the modal dialog of type T as soon as it is shown.
template <typename T>
void WhenShown(std::function<void(T*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        dialog != nullptr && dialog->isVisible()) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(5);
}

// The main window's dialogs and status line answered by the fakes.
ui::MainWindowHooks Hooks(fakes::FakeServices& fake) {
  ui::MainWindowHooks hooks;
  hooks.messages = &fake.messages;
  hooks.status_observer = &fake.status;
  hooks.program_folder = "/opt/marvok";
  return hooks;
}

QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// How the document-set dialog is ended after the two texts were typed.
enum class End { kOk, kCancel, kTitleBarClose, kEnter };

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private:
  // The owner window with the two set labels of the main window.
  struct Owner {
    QWidget window;
    QLabel* lblDocSet = new QLabel(kNoSet, &window);
    QLabel* lblDocSetDesc = new QLabel(kNoSet, &window);
    pipeline::AppState state;
    fakes::FakeClock clock;

    Owner() { window.show(); }
    void Define(const QString& name, const QString& description, End end) {
      WhenShown<ui::DocumentSetDialog>([=](ui::DocumentSetDialog* dialog) {
        Type(dialog->findChild<QLineEdit*>("txtDocSetName"), name);
        Type(dialog->findChild<QLineEdit*>("txtDocSetDesc"), description);
        switch (end) {
          case End::kOk:
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            break;
          case End::kCancel:
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            break;
          case End::kTitleBarClose:
            dialog->close();
            break;
          case End::kEnter:
            QTest::keyClick(dialog->findChild<QLineEdit*>("txtDocSetDesc"), Qt::Key_Return);
            break;
        }
      });
      ui::DefineDocumentSet(&window, state, clock, lblDocSet, lblDocSetDesc);
    }
    void ExpectNoSet() {
      QVERIFY(!state.DocSetActive);
      QCOMPARE(state.DocSetName, std::string());
      QCOMPARE(lblDocSet->text(), kNoSet);
      QCOMPARE(lblDocSetDesc->text(), kNoSet);
      QCOMPARE(TextColour(lblDocSet), kBlue);
      QCOMPARE(TextColour(lblDocSetDesc), kBlue);
    }
  };

 private slots:
  // ---- document set

  void DefineShowsTheSetInGreenWithATimestampId_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("end");
    QTest::newRow("ok") << QStringLiteral("외계인 이야기") << QStringLiteral("세 권")
                        << int(End::kOk);
    QTest::newRow("enter presses ok")
        << QStringLiteral("책") << QStringLiteral("설명") << int(End::kEnter);
    QTest::newRow("name of spaces")
        << QStringLiteral("   ") << QStringLiteral(" d ") << int(End::kOk);
    QTest::newRow("empty description") << QStringLiteral("이름") << QString() << int(End::kOk);
  }
  void DefineShowsTheSetInGreenWithATimestampId() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, end);
    Owner owner;
    owner.Define(name, description, End(end));
    QVERIFY(owner.state.DocSetActive);
    QCOMPARE(QString::fromStdString(owner.state.DocSetName), name);
    QCOMPARE(QString::fromStdString(owner.state.DocSetDesc), description);
    QCOMPARE(owner.state.DocSetId, std::string("20000715143005999"));
    QCOMPARE(owner.lblDocSet->text(), "[" + name + "]");
    QCOMPARE(owner.lblDocSetDesc->text(), "[" + description + "]");
    QCOMPARE(TextColour(owner.lblDocSet), kGreen);
    QCOMPARE(TextColour(owner.lblDocSetDesc), kGreen);
    // The dialog is unloaded after each use.
    QVERIFY(owner.window.findChild<ui::DocumentSetDialog*>() == nullptr);
  }

  void NotConfirmingDropsADefinedSet_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("end");
    QTest::newRow("cancel") << QStringLiteral("새 이름") << int(End::kCancel);
    QTest::newRow("title-bar close") << QStringLiteral("새 이름") << int(End::kTitleBarClose);
    QTest::newRow("ok with an empty name") << QString() << int(End::kOk);
  }
  void NotConfirmingDropsADefinedSet() {
    QFETCH(QString, name);
    QFETCH(int, end);
    Owner owner;
    owner.Define(QStringLiteral("처음"), QStringLiteral("설명"), End::kOk);
    QVERIFY(owner.state.DocSetActive);
    owner.Define(name, QStringLiteral("설명도 있음"), End(end));
    owner.ExpectNoSet();
    // Nothing reads these while no set is active; they keep the last definition's values.
    QCOMPARE(owner.state.DocSetDesc, std::string("설명"));
    QCOMPARE(owner.state.DocSetId, std::string("20000715143005999"));
  }

  void TwoDefinitionsGiveTwoIds() {
    Owner owner;
    owner.Define(QStringLiteral("같은 이름"), QString(), End::kOk);
    const std::string first = owner.state.DocSetId;
    owner.clock.set_now({2000, 7, 15, 14, 30, 6});
    owner.Define(QStringLiteral("같은 이름"), QString(), End::kOk);
    QCOMPARE(owner.state.DocSetId, std::string("20000715143006999"));
    QVERIFY(first != owner.state.DocSetId);
  }

  void DialogStartsEmptyWithFocusOrderAndIgnoresEscape() {
    Owner owner;
    owner.Define(QStringLiteral("이전 묶음"), QStringLiteral("이전 설명"), End::kOk);
    bool checked = false;
    WhenShown<ui::DocumentSetDialog>([&](ui::DocumentSetDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("txtDocSetName");
      auto* description = dialog->findChild<QLineEdit*>("txtDocSetDesc");
      // It never shows the current set.
      QCOMPARE(name->text(), QString());
      QCOMPARE(description->text(), QString());
      QCOMPARE(dialog->windowTitle(), QStringLiteral("문서 묶기"));
      QCOMPARE(QApplication::focusWidget(), name);
      const QList<QWidget*> order = {description, dialog->findChild<QPushButton*>("cmdOK"),
                                     dialog->findChild<QPushButton*>("cmdCancel"), name};
      for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
      }
      // Gaining the focus selects the whole text.
      Type(name, QStringLiteral("가나다"));
      description->setFocus(Qt::MouseFocusReason);
      name->setFocus(Qt::MouseFocusReason);
      QCOMPARE(name->selectedText(), QStringLiteral("가나다"));
      // Escape is bound to no button.
      QTest::keyClick(name, Qt::Key_Escape);
      QVERIFY(dialog->isVisible());
      checked = true;
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ui::DefineDocumentSet(&owner.window, owner.state, owner.clock, owner.lblDocSet,
                          owner.lblDocSetDesc);
    QVERIFY(checked);
    QCOMPARE(owner.state.DocSetName, std::string("가나다"));
    QCOMPARE(owner.lblDocSetDesc->text(), QStringLiteral("[]"));
  }

  void DropDocumentSetShowsNoSetInBlue() {
    Owner owner;
    owner.Define(QStringLiteral("묶음"), QStringLiteral("설명"), End::kOk);
    ui::DropDocumentSet(owner.state, owner.lblDocSet, owner.lblDocSetDesc);
    owner.ExpectNoSet();
  }

  void ShowNotImplementedSaysSoOnce() {
    fakes::RecordingMessages messages;
    ui::ShowNotImplemented(messages);
    const std::vector<Box> expected = {
        {"아직 구현되지 않은 기능입니다.", "Marvok", platform::MessageIcon::kInformation}};
    QVERIFY(messages.boxes() == expected);
  }

  // ---- the set in the main window

  void MainWindowKeepsTheSetOnAddingAndDropsItOnDeleting() {
    fakes::FakeServices fake;
    pipeline::AppState state;
    state.ShowSplash = false;
    state.Compress = false;
    fake.files.AddDirectory("/docs");
    for (const char* name : {"/docs/a.txt", "/docs/b.txt", "/docs/c.txt"}) {
      fake.files.PutFile(name, "line\n");
    }
    ui::MainWindow form(state, fake.services(), Hooks(fake));
    form.Form_Load();
    form.show();
    QVERIFY(form.AddDocumentFile("/docs/a.txt").ok());
    QVERIFY(form.AddDocumentFile("/docs/b.txt").ok());
    auto* lblDocSet = form.findChild<QLabel*>("lblDocSet");
    auto* lblDocSetDesc = form.findChild<QLabel*>("lblDocSetDesc");
    auto define = [&] {
      WhenShown<ui::DocumentSetDialog>([](ui::DocumentSetDialog* dialog) {
        Type(dialog->findChild<QLineEdit*>("txtDocSetName"), QStringLiteral("외계인 이야기"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
      });
      form.findChild<QAction*>("mnuMakeDocSet")->trigger();
      QVERIFY(state.DocSetActive);
      QCOMPARE(lblDocSet->text(), QStringLiteral("[외계인 이야기]"));
      QCOMPARE(lblDocSetDesc->text(), QStringLiteral("[]"));
      QCOMPARE(TextColour(lblDocSet), kGreen);
    };

    define();
    QVERIFY(form.AddDocumentFile("/docs/c.txt").ok());
    QVERIFY(state.DocSetActive);
    QCOMPARE(TextColour(lblDocSet), kGreen);

    auto* list = form.findChild<QTreeWidget*>("lvDocList");
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    QVERIFY(form.DeleteSelectedDocuments().ok());
    QVERIFY(!state.DocSetActive);
    QCOMPARE(lblDocSet->text(), kNoSet);
    QCOMPARE(TextColour(lblDocSetDesc), kBlue);

    // "문서 풀기(&U)..." asks nothing and drops the set at once.
    define();
    const std::size_t boxes = fake.messages.boxes().size();
    form.findChild<QAction*>("mnuNotMakeDocSet")->trigger();
    QVERIFY(!state.DocSetActive);
    QCOMPARE(lblDocSetDesc->text(), kNoSet);
    QCOMPARE(fake.messages.boxes().size(), boxes);
    form.close();
  }

  void BuildAfterDefiningASetWritesTheSetTables() {
    fakes::FakeServices fake;
    pipeline::AppState state;
    state.ShowSplash = false;
    state.Compress = false;
    fake.files.AddDirectory("/docs");
    fake.files.PutFile("/docs/one.txt", "first\n");
    fake.files.PutFile("/docs/two.txt", "second\n");
    ui::MainWindow form(state, fake.services(), Hooks(fake));
    form.Form_Load();
    QVERIFY(form.AddDocumentFile("/docs/one.txt").ok());
    QVERIFY(form.AddDocumentFile("/docs/two.txt").ok());
    WhenShown<ui::DocumentSetDialog>([](ui::DocumentSetDialog* dialog) {
      Type(dialog->findChild<QLineEdit*>("txtDocSetName"), QStringLiteral("묶음"));
      Type(dialog->findChild<QLineEdit*>("txtDocSetDesc"), QStringLiteral("두 문서"));
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    form.findChild<QAction*>("mnuMakeDocSet")->trigger();
    QCOMPARE(state.DocSetId, std::string("20000715143005999"));
    QVERIFY(form.RunAutoSyncPreparation().ok());

    QVERIFY(!state.DocSetPath.empty());
    const std::optional<platform::Bytes> set_bytes = fake.files.GetFile(state.DocSetPath);
    QVERIFY(set_bytes.has_value());
    const platform::Result<tables::Table> set = tables::ParseTable(*set_bytes);
    QVERIFY2(set.ok(), set.status().message().c_str());
    QCOMPARE(set->records.size(), std::size_t{2});
    const int set_id_field = set->FieldIndex("DOCSET_ID");
    const int name_field = set->FieldIndex("DOC_NAME");
    QVERIFY(set_id_field >= 0 && name_field >= 0);
    const std::vector<std::string> titles = {"one", "two"};
    for (std::size_t i = 0; i < set->records.size(); ++i) {
      const auto& fields = set->records[i].fields;
      const platform::Bytes& id = fields[std::size_t(set_id_field)].data;
      QCOMPARE(std::string(id.begin(), id.end()), state.DocSetId);
      const platform::Bytes& title = fields[std::size_t(name_field)].data;
      QCOMPARE(std::string(title.begin(), title.end()), titles[i]);
    }

    // The set record of the documents table carries the same id and the set's name.
    const platform::Result<tables::Table> docs =
        tables::ParseTable(*fake.files.GetFile(state.DocsPath));
    QVERIFY2(docs.ok(), docs.status().message().c_str());
    const int doc_id_field = docs->FieldIndex("DOC_ID");
    QVERIFY(doc_id_field >= 0);
    int set_records = 0;
    for (const tables::Record& record : docs->records) {
      const platform::Bytes& id = record.fields[std::size_t(doc_id_field)].data;
      if (std::string(id.begin(), id.end()) == state.DocSetId) ++set_records;
    }
    QCOMPARE(set_records, 1);
    // The three table files went to the install command.
    QCOMPARE(fake.launcher.starts().size(), std::size_t{3});
  }

  // ---- options

  void OptionsLoadFromStateAndCloseStoresThemInOrder_data() {
    QTest::addColumn<bool>("compress");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("omit");
    QTest::newRow("all on") << true << true << true;
    QTest::newRow("all off") << false << false << false;
    QTest::newRow("mixed") << true << false << true;
  }
  void OptionsLoadFromStateAndCloseStoresThemInOrder() {
    QFETCH(bool, compress);
    QFETCH(bool, splash);
    QFETCH(bool, omit);
    pipeline::AppState state;
    state.Compress = compress;
    state.ShowSplash = splash;
    state.OmitExtension = omit;
    fakes::MemSettingsStore settings;
    QWidget owner;
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QCOMPARE(d->windowTitle(), QStringLiteral("옵션"));
      QCOMPARE(d->findChild<QCheckBox*>("chkCompress")->isChecked(), compress);
      QCOMPARE(d->findChild<QCheckBox*>("chkShowSplash")->isChecked(), splash);
      QCOMPARE(d->findChild<QCheckBox*>("chkOmitExtension")->isChecked(), omit);
      auto* unused = d->findChild<QCheckBox*>("chkUnusedClearList");
      QVERIFY(!unused->isEnabled());
      QVERIFY(!unused->isChecked());
      QTest::mouseClick(d->findChild<QCheckBox*>("chkCompress"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QCheckBox*>("chkOmitExtension"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
    QCOMPARE(state.Compress, !compress);
    QCOMPARE(state.ShowSplash, splash);
    QCOMPARE(state.OmitExtension, !omit);
    auto text = [](bool v) { return std::string(v ? "True" : "False"); };
    const std::vector<fakes::MemSettingsStore::Written> expected = {
        {"Option", "Compress", text(!compress)},
        {"Option", "ShowSplash", text(splash)},
        {"Option", "OmitExtension", text(!omit)}};
    QVERIFY(settings.writes() == expected);
    // Hidden, still loaded: the next opening is the same dialog with the same marks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->unloaded());
    ui::OptionsDialog* first = dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QCOMPARE(d, first);
      QCOMPARE(d->findChild<QCheckBox*>("chkCompress")->isChecked(), !compress);
      QVERIFY(!d->findChild<QCheckBox*>("chkUnusedClearList")->isChecked());
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
  }

  void OptionsTitleBarCloseUnloadsWithoutChanges() {
    pipeline::AppState state;
    state.Compress = true;
    fakes::MemSettingsStore settings;
    QWidget owner;
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QTest::mouseClick(d->findChild<QCheckBox*>("chkCompress"), Qt::LeftButton);
      QVERIFY(!d->findChild<QCheckBox*>("chkCompress")->isChecked());
      // Escape is no cancel button: the dialog stays.
      QTest::keyClick(d, Qt::Key_Escape);
      QVERIFY(d->isVisible());
      d->close();
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
    QVERIFY(state.Compress);
    QVERIFY(settings.writes().empty());
    QVERIFY(dialog == nullptr || dialog->unloaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog == nullptr);
    // The next opening loads the old state again.
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QVERIFY(d->findChild<QCheckBox*>("chkCompress")->isChecked());
      QCOMPARE(QApplication::focusWidget(), d->findChild<QPushButton*>("cmdClose"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkCompress"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkShowSplash"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkOmitExtension"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QPushButton*>("cmdClose"));
      d->close();
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
  }

  void OptionsThatCannotBeStoredAreReported() {
    pipeline::AppState state;
    state.ShowSplash = true;
    fakes::MemSettingsStore settings;
    settings.FailWrites(true);
    fakes::RecordingMessages messages;
    QWidget owner;
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QTest::mouseClick(d->findChild<QCheckBox*>("chkShowSplash"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner, &messages);
    // The change holds for this run; the user learns that it will not last.
    QVERIFY(!state.ShowSplash);
    QCOMPARE(messages.boxes().size(), std::size_t{1});
    QCOMPARE(messages.boxes()[0].icon, platform::MessageIcon::kWarning);
  }

  // ---- start screen

  void SplashShowsVersionAndPicture() {
    ui::SplashScreen splash(nullptr);
    auto* version = splash.findChild<QLabel*>("lblVersion");
    QCOMPARE(version->text(), QStringLiteral("Version 2.9.240"));
    QCOMPARE(version->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(version->font().pointSizeF(), 8.25);
    QCOMPARE(splash.palette().color(QPalette::Window), QColor(255, 255, 255));
    QCOMPARE(QPixmap(":/dialogs/splash.png").size(), QSize(405, 308));
    auto* timer = splash.findChild<QTimer*>("tmrClose");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
  }

  void SplashClosesOnTheFirstOfTimerKeyAndClick_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("timer") << "timer";
    QTest::newRow("key") << "key";
    QTest::newRow("background click") << "click";
  }
  void SplashClosesOnTheFirstOfTimerKeyAndClick() {
    QFETCH(QString, how);
    ui::SplashScreen splash(nullptr);
    auto* timer = splash.findChild<QTimer*>("tmrClose");
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // A click on a label is not a click on the background.
    QTest::mouseClick(splash.findChild<QLabel*>("lblVersion"), Qt::LeftButton);
    QVERIFY(splash.isVisible());
    if (how == "timer") {
      timer->start(1);
      QTRY_VERIFY(!splash.isVisible());
    } else if (how == "key") {
      QTest::keyClick(&splash, Qt::Key_A);
    } else {
      QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(20, 200));
    }
    QVERIFY(!splash.isVisible());
    QVERIFY(!timer->isActive());
    QCOMPARE(splash.result(), int(QDialog::Accepted));
    // The others find nothing left to do.
    QTest::keyClick(&splash, Qt::Key_B);
    QVERIFY(!splash.isVisible());
  }

  // ---- about window

  void AboutShowsTitleAndVersionAndClosesOnEnterOrEscape_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("escape") << int(Qt::Key_Escape);
  }
  void AboutShowsTitleAndVersionAndClosesOnEnterOrEscape() {
    QFETCH(int, key);
    fakes::FakeServices fake;
    ui::AboutDialog about(fake.services(), nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("Marvok 정보"));
    QCOMPARE(about.findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Marvok"));
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("버전 2.9.240"));
    QVERIFY(!about.findChild<QLabel*>("picIcon")->pixmap().isNull());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key(key));
    QVERIFY(!about.isVisible());
    QVERIFY(fake.launcher.starts().empty());
  }

  void StartSysInfoFollowsTheRegistry_data() {
    QTest::addColumn<QString>("path_value");
    QTest::addColumn<QString>("dir_value");
    QTest::addColumn<bool>("tool_exists");
    QTest::addColumn<bool>("start_fails");
    QTest::addColumn<QString>("started");  // empty: the notice is shown instead
    const QString tool = QStringLiteral("/opt/sysinfo/msinfo32");
    QTest::newRow("path value") << tool << QString() << false << false << tool;
    QTest::newRow("quoted command line")
        << "\"" + tool + "\" /report x" << QString() << false << false << tool;
    QTest::newRow("path value wins over dir") << tool << "/opt/other" << true << false << tool;
    QTest::newRow("path value that cannot start")
        << tool << QString() << false << true << QString();
    QTest::newRow("dir with the tool")
        << QString() << "/opt/sysinfo" << true << false << "/opt/sysinfo\\MSINFO32.EXE";
    QTest::newRow("dir without the tool")
        << QString() << "/opt/sysinfo" << false << false << QString();
    QTest::newRow("neither value") << QString() << QString() << false << false << QString();
  }
  void StartSysInfoFollowsTheRegistry() {
    QFETCH(QString, path_value);
    QFETCH(QString, dir_value);
    QFETCH(bool, tool_exists);
    QFETCH(bool, start_fails);
    QFETCH(QString, started);
    fakes::FakeServices fake;
    if (!path_value.isEmpty()) {
      fake.registry.SetText(RegistryRoot::kLocalMachine,
                            "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                            path_value.toStdString());
    }
    if (!dir_value.isEmpty()) {
      fake.registry.SetText(RegistryRoot::kLocalMachine,
                            "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                            dir_value.toStdString());
      if (tool_exists) fake.files.PutFile(dir_value.toStdString() + "\\MSINFO32.EXE", "exe");
    }
    fake.launcher.FailAllStarts(start_fails);
    ui::AboutDialog about(fake.services(), nullptr);
    QTest::mouseClick(about.findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
    if (started.isEmpty()) {
      const std::vector<Box> expected = {{kNoSysInfo, "Marvok", platform::MessageIcon::kNone}};
      QVERIFY(fake.messages.boxes() == expected);
    } else {
      QVERIFY(fake.messages.boxes().empty());
    }
    if (!started.isEmpty() || start_fails) {
      QCOMPARE(fake.launcher.starts().size(), std::size_t{1});
      if (!started.isEmpty()) {
        QCOMPARE(QString::fromStdString(fake.launcher.starts()[0].program), started);
      }
    } else {
      QVERIFY(fake.launcher.starts().empty());
    }
  }

  void GetKeyValueGivesTextOfEachType() {
    fakes::FakeServices fake;
    const std::string key = "SOFTWARE\\Marvok";
    fake.registry.SetText(RegistryRoot::kLocalMachine, key, "Text", "C:\\도구");
    platform::RegistryValue dword;
    dword.type = platform::RegistryValue::Type::kDword;
    dword.dword = 4294967295u;
    fake.registry.Set(RegistryRoot::kLocalMachine, key, "Number", dword);
    platform::RegistryValue other;
    other.type = platform::RegistryValue::Type::kOther;
    fake.registry.Set(RegistryRoot::kLocalMachine, key, "Binary", other);
    ui::AboutDialog about(fake.services(), nullptr);
    struct Case {
      const char* name;
      bool found;
      std::string value;
    };
    const Case cases[] = {{"Text", true, "C:\\도구"},
                          {"Number", true, "4294967295"},
                          {"Binary", true, ""},
                          {"Missing", false, ""}};
    for (const Case& c : cases) {
      std::string value = "left over";
      QCOMPARE(about.GetKeyValue(RegistryRoot::kLocalMachine, key, c.name, value), c.found);
      QCOMPARE(value, c.value);
    }
    std::string value = "left over";
    QVERIFY(!about.GetKeyValue(RegistryRoot::kCurrentUser, key, "Text", value));
    QCOMPARE(value, std::string());
  }

  // ---- external programs

  void ManageProgramsCloseHides() {
    ui::ExternalProgramsDialog programs(nullptr);
    QCOMPARE(programs.windowTitle(), QStringLiteral("외부 프로그램 설정"));
    programs.show();
    QTest::mouseClick(programs.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QVERIFY(!programs.isVisible());
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
