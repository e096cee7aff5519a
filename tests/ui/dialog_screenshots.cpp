// Saves pictures of the document-set, options and about windows into a directory, for a look at
// how they render on a real display (scripts/screenshot-dialogs runs it under Xvfb).

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "build/app_state.h"
#include "tests/fakes/fakes.h"
#include "ui/frmAbout.h"
#include "ui/frmDocSet.h"
#include "ui/frmOption.h"

namespace {

// Returns false if the window is not exposed in time or the picture cannot be written. Exposure
// only means that the window is on the screen; the further 200 ms let pending events and repaints
// run before the grab.
bool Save(QWidget& window, const QDir& dir, const char* name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(200);
  const QString path = dir.filePath(QString::fromLatin1(name) + ".png");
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

  // The windows are built after the QApplication, which widgets need, and have no parent, so they
  // live on the stack until main ends.
  ui::frmDocSet doc_set(nullptr);
  doc_set.findChild<QLineEdit*>("txtDocSetName")->setText(QStringLiteral("외계인 이야기"));
  doc_set.findChild<QLineEdit*>("txtDocSetDesc")->setText(QStringLiteral("1권부터 3권까지"));

  // Declared before the options window that is given them, so they are destroyed after it.
  build::AppState state;
  fakes::MemSettingsStore settings;
  ui::frmOption option(state, settings, nullptr);

  fakes::FakeServices fake;
  ui::frmAbout about(fake.services(), nullptr);

  // Stops at the first window that fails, and the exit code is then 1; wrong usage gives 2.
  const bool ok = Save(doc_set, dir, "frmDocSet") && Save(option, dir, "frmOption") &&
                  Save(about, dir, "frmAbout");
  return ok ? 0 : 1;
}
