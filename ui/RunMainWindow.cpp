/*
 * Carries a run from the application object through a start check to the event loop of frmMain. A
 * check that answers false ends it with status 1 before the form is built.
 */
#include "ui/RunMainWindow.h"

#include <QApplication>

#include "ui/QtDialogs.h"
#include "ui/frmMain.h"

namespace ui {

int RunMainWindow(int argc, char** argv, build::AppState& state, platform::Services& services,
                  const StartCheck& check) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marvok"));
  QApplication::setApplicationVersion(QStringLiteral(MARVOK_VERSION));

  {
    // No window exists yet: the check's boxes have no owner.
    QtMessages messages(nullptr);
    // The entries go by position: all are the caller's own except messages, which live only inside
    // this block.
    platform::Services start_services{services.files,    services.code_page, services.compressor,
                                      messages,          services.status,    services.clock,
                                      services.launcher, services.registry,  services.settings};
    if (!check(start_services)) return 1;
  }

  frmMain form(state, services);
  form.Form_Load();
  form.show();
  application.exec();
  return 0;
}

}  // namespace ui
