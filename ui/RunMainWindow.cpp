#include "ui/RunMainWindow.h"

#include <QApplication>

#include "ui/frmMain.h"

namespace ui {

int RunMainWindow(int argc, char** argv, build::AppState& state, platform::Services& services) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marvok"));
  QApplication::setApplicationVersion(QStringLiteral(MARVOK_VERSION));

  frmMain form(state, services);
  form.Form_Load();
  form.show();
  application.exec();
  return 0;
}

}  // namespace ui
