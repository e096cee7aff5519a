// Saves pictures of the document-set, options, about and splash windows into a directory, for a
// look at how they render on a real display (tools/screenshot-dialogs runs it under Xvfb).

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "ui/about_dialog.h"
#include "ui/document_set_dialog.h"
#include "ui/options_dialog.h"
#include "ui/splash_screen.h"

namespace {

// Shows one window, pictures it and hides it again, so that the next is shown without it. False
// means that no picture was saved.
bool Save(QWidget& window, const QDir& dir, const char* name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  // Keeps handling events for a moment longer, since being exposed does not mean that all painting
  // has settled.
  QTest::qWait(200);
  const QString path = dir.filePath(QString::fromLatin1(name) + ".png");
  // grab() renders the widget itself, so the picture has no window frame.
  if (!window.grab().save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  window.hide();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_screenshots OUTPUT_DIR\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));

  ui::DocumentSetDialog doc_set(nullptr, QStringLiteral("외계인 이야기"),
                                QStringLiteral("1권부터 3권까지"), true);

  // Declared before the dialog that is given them, so they are destroyed after it.
  pipeline::AppState state;
  test_support::MemSettingsStore settings;
  ui::OptionsDialog option(state, settings, nullptr);

  // The about window gets its services from the test fakes instead of the real platform.
  test_support::FakeServices fake;
  ui::AboutDialog about(fake.services(), nullptr);

  ui::SplashScreen splash(nullptr);

  // The first failure skips the remaining windows and makes the exit status 1; wrong usage gives
  // 2.
  const bool ok = Save(doc_set, dir, "document_set_dialog") &&
                  Save(option, dir, "options_dialog") && Save(about, dir, "about_dialog") &&
                  Save(splash, dir, "splash_screen");
  return ok ? 0 : 1;
}
