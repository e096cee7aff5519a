#include "ui/application_setup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSize>
#include <QTranslator>

#include "ui/dialog_layout.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace ui {
namespace {

// The desktop entry's name without ".desktop", and the name of its icon in the icon theme.
constexpr char kApplicationId[] = "org.marvok.Marvok";

// The tool bar's picture: the icon of a program that has none of its own (in a build folder).
QPixmap FallbackIcon() { return QPixmap(QStringLiteral(":/toolbar/PrepareAutosync.png")); }

#if defined(Q_OS_WIN)
// The application's icon: the program's own icon resource (IDI_ICON1), the one that Explorer and
// the Start menu show, in the sizes it holds; else the tool bar's picture.
QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 256}) {
    auto* handle = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"IDI_ICON1",
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (handle == nullptr) continue;
    icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
    ::DestroyIcon(handle);
  }
  if (icon.isNull()) icon.addPixmap(FallbackIcon());
  return icon;
}
#else
// The application's icon: from the icon theme, else the installed tree's own (the program in
// bin/, the icons in share/icons/hicolor/), else, in a build folder, the tool bar's picture.
QIcon ApplicationIcon() {
  const QString id = QString::fromLatin1(kApplicationId);
  QIcon icon = QIcon::fromTheme(id);
  if (!icon.isNull()) return icon;
  const QDir hicolor(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../share/icons/hicolor"));
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString path = hicolor.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(id));
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  if (icon.isNull()) icon.addPixmap(FallbackIcon());
  return icon;
}
#endif

}  // namespace

bool SetUpApplication(QApplication& application) {
  LoadPictures();
  // Panels and docks match the windows to the desktop entry (and so to its icon) by this name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(ApplicationIcon());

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
