#pragma once

// What every window of the program shares, set up once on the application object: Qt's own
// Korean translation, so that the standard dialogs and buttons speak Korean like the rest of the
// program, and the application's icon.

class QApplication;

namespace ui {

// Installs Qt's Korean translation (qtbase_ko, from Qt's translations folder) and the program's
// icon for every window. False when the translation is not installed (Debian
// qt6-translations-l10n): Qt's texts then stay English, and everything else works.
bool SetUpApplication(QApplication& application);

}  // namespace ui
