/*
 * Starts Qt, lets the caller's check run while there is still no window, and only then builds and
 * shows the main window over the caller's state and services.
 */
#include "ui/run_main_window.h"

#include <QApplication>

#include "ui/application_setup.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "version.h"

namespace ui {

int RunMainWindow(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                  const pipeline::StartCheck& check) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marvok"));
  QApplication::setApplicationVersion(QString::fromLatin1(marvok::kVersion));
  (void)SetUpApplication(application);  // without Qt's translation its texts stay English

  {
    // No window exists yet: the check's boxes have no owner.
    QtMessages messages(nullptr);
    // Same services except for the messages, which go to the ownerless boxes; those end with this
    // block, so the check must not keep them.
    platform::Services start_services{
        services.files,    services.code_page,      services.compressor, messages,
        services.status,   services.clock,          services.launcher,   services.registry,
        services.settings, services.install_command};
    if (!check(start_services)) return 1;
  }

  MainWindow form(state, services);
  form.Form_Load();
  form.show();
  // The loop's own exit code is dropped: however it ends, the result is 0.
  application.exec();
  return 0;
}

}  // namespace ui
