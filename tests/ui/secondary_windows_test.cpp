// The secondary windows on the offscreen platform, with fake services: options, splash, about
// and external programs.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/about_dialog.h"
#include "ui/external_programs_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/splash_screen.h"

namespace {

using Box = test_support::RecordingMessages::Box;
using dialog_test::Hooks;
using dialog_test::WhenShown;
using platform::RegistryRoot;

// The text the about window has to show, word for word, when its system information button starts
// no program; StartSysInfoFollowsTheRegistry compares the whole message box with it.
const char kNoSysInfo[] = "지금은 시스템 정보를 사용할 수 없습니다.";

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a twin named with _data once per row
// of that twin. The option tests hand their clicks to WhenShown before they call ShowOptionDialog,
// because the checks after that call already count on the dialog having been used and closed. The
// splash, about and external programs windows are shown without such a call, so those tests drive
// them directly. Each test builds its own state and fakes, so no test depends on what another one
// stored.
class SecondaryWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- options

  void OptionsLoadFromStateAndCloseStoresThemInOrder_data() {
    // The rows below fill these columns by position, and QFETCH reads them by name and exact type,
    // so a new option needs a column, a value in each row and a fetch.
    QTest::addColumn<bool>("compress");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("omit");
    QTest::addColumn<bool>("convert");
    QTest::newRow("all on") << true << true << true << true;
    QTest::newRow("all off") << false << false << false << false;
    // Neighbouring options differ here, so a box wired to its neighbour's setting shows up, which
    // the two uniform rows cannot reveal. After the three clicks this row must store False, False,
    // False, True.
    QTest::newRow("mixed") << true << false << true << false;
  }
  void OptionsLoadFromStateAndCloseStoresThemInOrder() {
    QFETCH(bool, compress);
    QFETCH(bool, splash);
    QFETCH(bool, omit);
    QFETCH(bool, convert);
    pipeline::AppState state;
    state.compress = compress;
    state.show_splash = splash;
    state.omit_extension = omit;
    state.convert_utf8 = convert;
    test_support::MemSettingsStore settings;
    QWidget owner;
    // A QPointer turns null when its object is deleted, which is what lets the later checks tell a
    // hidden dialog from a destroyed one.
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QCOMPARE(d->windowTitle(), QStringLiteral("옵션"));
      auto* utf8 = d->findChild<QCheckBox*>("chkConvertUtf8");
      QCOMPARE(utf8->text(), QStringLiteral("UTF-8 문서를 기기의 문자 코드로 바꾸어 등록하기"));
      QCOMPARE(utf8->isChecked(), convert);
      // The fourth option sits below the three, above the disabled box.
      QVERIFY(utf8->geometry().top() >
              d->findChild<QCheckBox*>("chkOmitExtension")->geometry().bottom());
      QVERIFY(d->findChild<QCheckBox*>("chkUnusedClearList")->geometry().top() >
              utf8->geometry().bottom());
      QCOMPARE(d->findChild<QCheckBox*>("chkCompress")->isChecked(), compress);
      QCOMPARE(d->findChild<QCheckBox*>("chkShowSplash")->isChecked(), splash);
      QCOMPARE(d->findChild<QCheckBox*>("chkOmitExtension")->isChecked(), omit);
      auto* unused = d->findChild<QCheckBox*>("chkUnusedClearList");
      QVERIFY(!unused->isEnabled());
      QVERIFY(!unused->isChecked());
      // Three boxes are clicked and chkShowSplash is left alone, so the checks after the call
      // cover both a changed option and one that must come back as it was.
      QTest::mouseClick(d->findChild<QCheckBox*>("chkCompress"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QCheckBox*>("chkOmitExtension"), Qt::LeftButton);
      QTest::mouseClick(utf8, Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
    QCOMPARE(state.compress, !compress);
    QCOMPARE(state.show_splash, splash);
    QCOMPARE(state.omit_extension, !omit);
    QCOMPARE(state.convert_utf8, !convert);
    auto text = [](bool v) { return std::string(v ? "True" : "False"); };
    // The comparison covers order and number as well as values: closing writes all four entries,
    // the untouched ShowSplash among them, and nothing else.
    const std::vector<test_support::MemSettingsStore::Written> expected = {
        {"Option", "Compress", text(!compress)},
        {"Option", "ShowSplash", text(splash)},
        {"Option", "OmitExtension", text(!omit)},
        {"Option", "ConvertUtf8", text(!convert)}};
    QVERIFY(settings.writes() == expected);
    // Hidden, still loaded: the next opening is the same dialog with the same marks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Sending the DeferredDelete events carries out any pending deleteLater at once. A dialog that
    // deleted itself on closing would therefore be gone by now and this pointer null.
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->isVisible());
    // The plain pointer remembers which object was shown first, so that the second opening can be
    // compared with it by identity and not just by its marks.
    ui::OptionsDialog* first = dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QCOMPARE(d, first);
      QCOMPARE(d->findChild<QCheckBox*>("chkCompress")->isChecked(), !compress);
      QVERIFY(!d->findChild<QCheckBox*>("chkUnusedClearList")->isChecked());
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
  }

  // The dialog has no cancel: Escape and the title-bar close keep the changes, as 닫기 does.
  void OptionsEscapeAndTitleBarCloseKeepTheChanges_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("title-bar close") << false;
  }
  void OptionsEscapeAndTitleBarCloseKeepTheChanges() {
    QFETCH(bool, escape);
    pipeline::AppState state;
    // Starting from true means that the False found later can only come from the click, not from a
    // default.
    state.compress = true;
    test_support::MemSettingsStore settings;
    QWidget owner;
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QTest::mouseClick(d->findChild<QCheckBox*>("chkCompress"), Qt::LeftButton);
      QVERIFY(!d->findChild<QCheckBox*>("chkCompress")->isChecked());
      if (escape) {
        QTest::keyClick(d, Qt::Key_Escape);
      } else {
        d->close();
      }
      QVERIFY(!d->isVisible());
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
    QVERIFY(!state.compress);
    // Four writes are one full set of options. A close that stored them twice, once for the key
    // and once for the window closing, would give eight.
    QCOMPARE(settings.writes().size(), 4u);
    // The fallback "none" keeps a missing entry apart from a stored False.
    QCOMPARE(settings.Get("Option", "Compress").value_or("none"), std::string("False"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog != nullptr);
    // The next opening shows the same dialog, with its marks and its tab order.
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QVERIFY(!d->findChild<QCheckBox*>("chkCompress")->isChecked());
      QApplication::setActiveWindow(d);  // offscreen, a window shown again is not always active
      // Focus starts on the close button, and five Tabs lead through the four options and back to
      // it. The disabled chkUnusedClearList is no stop, since Tab passes over disabled widgets.
      QCOMPARE(QApplication::focusWidget(), d->findChild<QPushButton*>("cmdClose"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkCompress"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkShowSplash"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkOmitExtension"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QCheckBox*>("chkConvertUtf8"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->findChild<QPushButton*>("cmdClose"));
      d->close();
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner);
  }

  void OptionsThatCannotBeStoredAreReported() {
    pipeline::AppState state;
    state.show_splash = true;
    test_support::MemSettingsStore settings;
    // The store has to refuse writes before the dialog closes, because closing is the moment when
    // the options are written.
    settings.FailWrites(true);
    test_support::RecordingMessages messages;
    QWidget owner;
    QPointer<ui::OptionsDialog> dialog;
    WhenShown<ui::OptionsDialog>([&](ui::OptionsDialog* d) {
      QTest::mouseClick(d->findChild<QCheckBox*>("chkShowSplash"), Qt::LeftButton);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ui::ShowOptionDialog(dialog, state, settings, &owner, &messages);
    // The change holds for this run; the user learns that it will not last.
    QVERIFY(!state.show_splash);
    // Closing has four entries to store, yet the user gets a single warning, not one for each
    // entry.
    QCOMPARE(messages.boxes().size(), std::size_t{1});
    QCOMPARE(messages.boxes()[0].icon, platform::MessageIcon::kWarning);
  }

  // ---- start screen

  void SplashShowsVersionAndPicture() {
    ui::SplashScreen splash(nullptr);
    auto* version = splash.findChild<QLabel*>("lblVersion");
    QCOMPARE(version->text(), QStringLiteral("Version 2.9.240"));
    // family() gives back the name that was asked for, not the font the system found for it, so
    // this holds on machines without that font too.
    QCOMPARE(version->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(version->font().pointSizeF(), 8.25);
    QCOMPARE(splash.palette().color(QPalette::Window), QColor(255, 255, 255));
    // A picture missing from the resources would load as a null pixmap of size 0 by 0.
    QCOMPARE(QPixmap(":/dialogs/splash.png").size(), QSize(405, 308));
    auto* timer = splash.findChild<QTimer*>("tmrClose");
    // The splash has not been shown here, so the timer must already run from construction. The
    // interval is in milliseconds, three seconds in all.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
  }

  // The credit and home-page lines fit the window, each on one line, their texts whole.
  void SplashLinesFitTheWindow() {
    ui::SplashScreen splash(nullptr);
    splash.show();
    for (const char* name : {"lblCredit", "lblHomePage"}) {
      auto* label = splash.findChild<QLabel*>(name);
      QVERIFY(label != nullptr);
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
      // right() is left plus width minus one, so a label that ends in the last column of a 400
      // pixel wide window has 399 and still passes.
      QVERIFY2(label->geometry().right() < splash.width(), name);
      QVERIFY2(label->geometry().bottom() < splash.height(), name);
    }
    QCOMPARE(splash.findChild<QLabel*>("lblCredit")->text(),
             QString("Marvok 프로젝트의 개발자들이 만들었습니다."));
    QCOMPARE(splash.findChild<QLabel*>("lblHomePage")->text(),
             QString("안내: 함께 배포되는 README 파일"));
  }

  // The version, credit and home-page lines never overlap and stay inside the window, whatever
  // the font.
  void SplashLinesNeverOverlap_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("16 pt") << 16.0;
    QTest::newRow("28 pt") << 28.0;
  }
  void SplashLinesNeverOverlap() {
    QFETCH(double, points);
    // The application font is shared by the whole process, so the old one is kept to be put back
    // once the splash is gone.
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    {
      // The splash is built after setFont so that it is laid out with the row's size, and the
      // block ends its life before the font changes back.
      ui::SplashScreen splash(nullptr);
      splash.show();
      QList<QRect> lines;
      for (const char* name : {"lblVersion", "lblCredit", "lblHomePage"}) {
        auto* label = splash.findChild<QLabel*>(name);
        // The box is as wide as the label but only one text line high, so it stands for the line
        // itself, whatever height the label has.
        const QRect text(label->pos(), QSize(label->width(), label->fontMetrics().height()));
        // Each line is compared with those before it: none for the first, one for the second, two
        // for the third, which covers all three pairs.
        for (const QRect& other : lines) QVERIFY2(!other.intersects(text), name);
        QVERIFY2(splash.rect().contains(text), name);
        lines << text;
      }
    }
    QApplication::setFont(before);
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
      // Restarting the timer with one millisecond spares the test the full wait. QTRY_VERIFY then
      // keeps the event loop running, without which the timer could not fire.
      timer->start(1);
      QTRY_VERIFY(!splash.isVisible());
    } else if (how == "key") {
      QTest::keyClick(&splash, Qt::Key_A);
    } else {
      // The point has to stay clear of the labels, since a click on a label leaves the splash
      // open.
      QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(20, 200));
    }
    QVERIFY(!splash.isVisible());
    // Closing by key or click must also stop the timer, or it would fire later on a splash that is
    // already closed.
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
    test_support::FakeServices fake;
    ui::AboutDialog about(fake.services(), nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("Marvok 정보"));
    QCOMPARE(about.findChild<QLabel*>("lblTitle")->text(), QStringLiteral("Marvok"));
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("버전 2.9.240"));
    QVERIFY(!about.findChild<QLabel*>("picIcon")->pixmap().isNull());
    // It names the system it runs on, and the handheld's name takes "로".
    const QString description = about.findChild<QLabel*>("lblDescription")->text();
#if defined(Q_OS_LINUX)
    QVERIFY2(description.contains(QStringLiteral("Linux용 프로그램")), qPrintable(description));
#endif
    // The Korean particle is 로 after a vowel and 으로 after most consonants; zu ends in a vowel.
    QVERIFY(description.contains(QStringLiteral("zu로 전송")));
    QVERIFY(!description.contains(QStringLiteral("zu으로")));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key(key));
    QVERIFY(!about.isVisible());
    // Neither key may reach the system information button: Enter closes the window and starts
    // nothing.
    QVERIFY(fake.launcher.starts().empty());
  }

  void StartSysInfoFollowsTheRegistry_data() {
    QTest::addColumn<QString>("path_value");
    QTest::addColumn<QString>("dir_value");
    QTest::addColumn<bool>("tool_exists");
    QTest::addColumn<bool>("start_fails");
    QTest::addColumn<QString>("started");  // empty: the notice is shown instead
    const QString tool = QStringLiteral("/opt/sysinfo/msinfo32");
    // No file is put in place for this row, so a path value is started without the tool having to
    // be found first.
    QTest::newRow("path value") << tool << QString() << false << false << tool;
    // Only the part between the quotes is the program; the arguments after it must not end up in
    // its name.
    QTest::newRow("quoted command line")
        << "\"" + tool + "\" /report x" << QString() << false << false << tool;
    QTest::newRow("path value wins over dir") << tool << "/opt/other" << true << false << tool;
    // The launcher is asked once and refuses, so the notice appears although a start was recorded.
    QTest::newRow("path value that cannot start")
        << tool << QString() << false << true << QString();
    // The file name is joined to the directory with a backslash, even when the directory itself is
    // written with forward slashes.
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
    test_support::FakeServices fake;
    // An empty column leaves the value out of the registry altogether; it is not stored as empty
    // text.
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
    // The launcher records refused starts too. A row that expects the notice therefore counts one
    // start if the launcher failed, and none if there was nothing to start.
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
    test_support::FakeServices fake;
    const std::string key = "SOFTWARE\\Marvok";
    fake.registry.SetText(RegistryRoot::kLocalMachine, key, "Text", "C:\\도구");
    platform::RegistryValue dword;
    dword.type = platform::RegistryValue::Type::kDword;
    // The largest 32-bit value, 2 to the power of 32 minus 1, would read as -1 if it were taken as
    // signed.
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
    // A value of another type counts as found but gives empty text, so only the returned bool
    // tells it from a missing one.
    const Case cases[] = {{"Text", true, "C:\\도구"},
                          {"Number", true, "4294967295"},
                          {"Binary", true, ""},
                          {"Missing", false, ""}};
    for (const Case& c : cases) {
      // The old content shows that the output is overwritten in every case, also when nothing is
      // found.
      std::string value = "left over";
      QCOMPARE(about.GetKeyValue(RegistryRoot::kLocalMachine, key, c.name, value), c.found);
      QCOMPARE(value, c.value);
    }
    std::string value = "left over";
    // The key was filled under kLocalMachine only, so the same path under another root must find
    // nothing and still clear the output.
    QVERIFY(!about.GetKeyValue(RegistryRoot::kCurrentUser, key, "Text", value));
    QCOMPARE(value, std::string());
  }

  // ---- external programs

  void ManageProgramsCloseHides() {
    // The dialog lives on the stack, so closing may only hide it; one that deleted itself could
    // not be asked for its visibility afterwards.
    ui::ExternalProgramsDialog programs(nullptr);
    QCOMPARE(programs.windowTitle(), QStringLiteral("외부 프로그램 설정"));
    programs.show();
    QTest::mouseClick(programs.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    QVERIFY(!programs.isVisible());
  }
};

// QTEST_MAIN supplies main with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SecondaryWindowsTest)
#include "secondary_windows_test.moc"
