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
// Qt's own translation, in Qt's translations folder: qtbase_ko.qm.
constexpr char kQtTranslation[] = "qtbase";

// The sizes of the application's icon as drawn, in pixels: each size of a title bar or a panel
// has its picture, and a picture of twice its size for screens scaled by 2.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The application's pictures built into the program: its icon where no other is found.
void AddBuiltInIcons(QIcon& icon) {
  for (const int size : kIconSizes) {
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  }
}

#if defined(Q_OS_WIN)
// The application's icon: the program's own icon resource (IDI_ICON1), the one that Explorer and
// the Start menu show, in the sizes it holds; else the pictures built into the program.
QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : kIconSizes) {
    auto* handle = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"IDI_ICON1",
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (handle == nullptr) continue;
    icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
    ::DestroyIcon(handle);
  }
  if (icon.isNull()) AddBuiltInIcons(icon);
  return icon;
}
#else
// The application's icon: from the icon theme, else the installed tree's own (the program in
// bin/, the icons in share/icons/hicolor/), else, in a build folder, the same pictures built into
// the program.
QIcon ApplicationIcon() {
  const QString id = QString::fromLatin1(kApplicationId);
  QIcon icon = QIcon::fromTheme(id);
  if (!icon.isNull()) return icon;
  const QDir hicolor(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../share/icons/hicolor"));
  for (const int size : kIconSizes) {
    const QString path = hicolor.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(id));
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  if (icon.isNull()) AddBuiltInIcons(icon);
  return icon;
}
#endif

// Qt 6 names the file dialog's kinds of entry ("Folder", "Drive") in the context of its file icon
// provider, which Qt's Korean translation does not hold; the file dialog's own context holds the
// same words. Asked only for that context, this answers from there, in a copy of Qt's
// translation of its own.
class FileKindWords : public QTranslator {
 public:
  explicit FileKindWords(QObject* parent) : QTranslator(parent) {}
  bool Load(const QLocale& locale) { return qt_.load(locale, kQtTranslation, "_", QtFolder()); }

  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override {
    (void)disambiguation;  // the file dialog's words carry none
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    return qt_.translate("QFileDialog", source_text, nullptr, n);
  }
  bool isEmpty() const override { return qt_.isEmpty(); }

  static QString QtFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

 private:
  QTranslator qt_;
};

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
  if (!translator->load(korean, kQtTranslation, "_", FileKindWords::QtFolder())) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  auto* kinds = new FileKindWords(&application);
  if (kinds->Load(korean)) {
    QCoreApplication::installTranslator(kinds);
  } else {
    delete kinds;
  }
  return true;
}

}  // namespace ui
