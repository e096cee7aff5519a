// The main window's placement on a real X server with a window manager (tests/ui/run-with-wm
// starts Xvfb and openbox for this test only): the stored outer bounds come back as the outer
// bounds, start after start, with and without the splash; a window out of reach comes onto the
// screen; a maximised exit opens maximised again. The
// offscreen platform has no window manager and cannot show this.

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "ui/main_window.h"
#include "ui/splash_screen.h"

namespace {

// Twips at the X server's 96 dpi: 15 a pixel.
constexpr int kTwipsPerPixel = 15;

struct Bounds {
  int left, top, width, height;  // pixels
};

// One run of the program: the window opened over `store`, placed by the window manager, closed.
// `maximise` maximises it before it closes.
class Run {
 public:
  Run(test_support::FakeServices& fake, bool splash) {
    state_.show_splash = splash;
    form_ = std::make_unique<ui::MainWindow>(
        state_, fake.services(),
        ui::MainWindowHooks{&fake.messages, nullptr, &fake.status, "/", [] {}});
    if (splash) {
      // The splash goes as soon as it is up, as a key press would end it.
      QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (auto* splash_screen = qobject_cast<ui::SplashScreen*>(window))
            splash_screen->accept();
        }
      });
    }
    form_->Form_Load();
    form_->show();
  }
  ui::MainWindow& form() { return *form_; }

 private:
  pipeline::AppState state_;
  std::unique_ptr<ui::MainWindow> form_;
};

std::string Text(int pixels) { return std::to_string(pixels * kTwipsPerPixel); }

void Store(test_support::MemSettingsStore& store, const Bounds& b) {
  store.Put("frmMain", "Left", Text(b.left));
  store.Put("frmMain", "Top", Text(b.top));
  store.Put("frmMain", "Width", Text(b.width));
  store.Put("frmMain", "Height", Text(b.height));
}

// The stored bounds, in pixels; -1 for one that is missing.
Bounds Stored(test_support::MemSettingsStore& store) {
  auto get = [&](const char* key) {
    const std::optional<std::string> text = store.Get("frmMain", key);
    return text ? std::stoi(*text) / kTwipsPerPixel : -1;
  };
  return {get("Left"), get("Top"), get("Width"), get("Height")};
}

QRect Rect(const Bounds& b) { return QRect(b.left, b.top, b.width, b.height); }

// The outer bounds as the window system has them now.
QRect Outer(QWidget& window) { return window.windowHandle()->frameGeometry(); }
QRect Inner(QWidget& window) { return window.windowHandle()->geometry(); }

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server with a window manager");
    QCOMPARE(QApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
  }

  void staysWhereItWasStartAfterStart_data() {
    QTest::addColumn<bool>("splash");
    QTest::newRow("without the splash") << false;
    QTest::newRow("with the splash") << true;
  }
  void staysWhereItWasStartAfterStart() {
    QFETCH(bool, splash);
    test_support::FakeServices fake;
    const Bounds stored{100, 60, 600, 480};
    Store(fake.settings, stored);
    for (int start = 1; start <= 3; ++start) {
      Run run(fake, splash);
      QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
      // The window manager's frame is known once the outer and inner rectangles differ.
      QTRY_VERIFY(Outer(run.form()) != Inner(run.form()));
      QTRY_COMPARE(Outer(run.form()), Rect(stored));
      run.form().close();
      const Bounds saved = Stored(fake.settings);
      QCOMPARE(Rect(saved), Rect(stored));
    }
  }

  // Bounds from a larger monitor come onto the screen, wholly visible, and are stored so; bounds
  // larger than the screen's free area shrink to it.
  void comesOntoTheScreen_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("left of 40000 twips") << 40000 / kTwipsPerPixel << 60 << 600 << 480;
    QTest::newRow("below the screen") << 100 << 5000 << 600 << 480;
    QTest::newRow("larger than the screen") << 0 << 0 << 2200 << 1524;
  }
  void comesOntoTheScreen() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    test_support::FakeServices fake;
    Store(fake.settings, {left, top, width, height});
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    Run run(fake, false);
    QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
    QTRY_VERIFY(Outer(run.form()) != Inner(run.form()));
    QTRY_VERIFY2(area.contains(Outer(run.form())),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(Outer(run.form()).x())
                                .arg(Outer(run.form()).y())
                                .arg(Outer(run.form()).width())
                                .arg(Outer(run.form()).height())));
    if (width <= area.width() && height <= area.height()) {
      QCOMPARE(Outer(run.form()).size(), QSize(width, height));
    }
    const QRect shown = Outer(run.form());
    run.form().close();
    QCOMPARE(Rect(Stored(fake.settings)), shown);
  }

  // A maximised exit stores the maximised outer bounds in the four keys, and the maximised state
  // and the normal bounds under it in their own; the next start is maximised again, start after
  // start, and keeps the normal bounds as they were.
  void maximisedExitReopensMaximisedOverItsNormalBounds() {
    test_support::FakeServices fake;
    const Bounds normal{100, 60, 600, 480};
    Store(fake.settings, normal);
    QRect maximised;
    {
      Run run(fake, false);
      QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
      QTRY_COMPARE(Outer(run.form()), Rect(normal));
      run.form().showMaximized();
      QTRY_VERIFY(run.form().isMaximized());
      // Maximised, the frame fills the screen's free area, its title bar at the top.
      QTRY_COMPARE(Outer(run.form()), QApplication::primaryScreen()->availableGeometry());
      QVERIFY(Outer(run.form()) != Inner(run.form()));
      maximised = Outer(run.form());
      run.form().close();
    }
    auto normal_stored = [&] {
      auto get = [&](const char* key) {
        return std::stoi(fake.settings.Get("frmMain", key).value_or("-15")) / kTwipsPerPixel;
      };
      return QRect(get("NormalLeft"), get("NormalTop"), get("NormalWidth"), get("NormalHeight"));
    };
    QCOMPARE(Rect(Stored(fake.settings)), maximised);
    QCOMPARE(fake.settings.Get("frmMain", "Maximized").value_or("none"), std::string("True"));
    QCOMPARE(normal_stored(), Rect(normal));
    for (const bool splash : {false, true}) {
      Run run(fake, splash);
      QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
      QTRY_VERIFY(run.form().isMaximized());
      QTRY_COMPARE(Outer(run.form()), maximised);
      run.form().close();
      QCOMPARE(Rect(Stored(fake.settings)), maximised);
      QCOMPARE(normal_stored(), Rect(normal));
    }
    // Shown normal and closed: not maximised any more, the four bounds those of the normal window.
    {
      Run run(fake, false);
      QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
      QTRY_VERIFY(run.form().isMaximized());
      run.form().showNormal();
      QTRY_VERIFY(!run.form().isMaximized());
      QTRY_VERIFY(Outer(run.form()) != maximised);
      const QRect shown = Outer(run.form());
      run.form().close();
      QCOMPARE(fake.settings.Get("frmMain", "Maximized").value_or("none"), std::string("False"));
      QCOMPARE(Rect(Stored(fake.settings)), shown);
    }
  }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
