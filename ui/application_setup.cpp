#include "ui/application_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/dialog_layout.h"

namespace ui {

bool SetUpApplication(QApplication& application) {
  LoadPictures();
  QIcon icon;
  icon.addPixmap(QPixmap(QStringLiteral(":/toolbar/PrepareAutosync.png")));
  QApplication::setWindowIcon(icon);

  // The program speaks Korean whatever the user's locale is; Qt's dialogs follow it.
  const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
  QLocale::setDefault(korean);
  auto* translator = new QTranslator(&application);
  if (!translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace ui
