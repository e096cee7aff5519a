#pragma once

// Helpers of the dialog tests: typing Hangul, answering a modal dialog once it is up, the main
// window's hooks over the fakes.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/fakes.h"
#include "ui/main_window.h"

namespace dialog_test {

// Types `text` one character at a time: key clicks cannot carry Hangul.
inline void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Runs `act` on the modal dialog of type T as soon as it is shown.
template <typename T>
void WhenShown(std::function<void(T*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        dialog != nullptr && dialog->isVisible()) {
      poll->stop();
      poll->deleteLater();
      // The focus settles once the window is active; a loaded machine may take a moment.
      (void)QTest::qWaitForWindowActive(dialog, 5000);
      act(dialog);
      // A check that failed inside `act` returned before the dialog was closed: close it, so the
      // test reports the failure instead of waiting for ever in the dialog's event loop.
      if (QTest::currentTestFailed() && dialog->isVisible()) {
        if (auto* modal = qobject_cast<QDialog*>(dialog)) {
          modal->reject();
        } else {
          dialog->close();
        }
      }
    }
  });
  poll->start(5);
}

// The main window's dialogs and status line answered by the fakes.
inline ui::MainWindowHooks Hooks(test_support::FakeServices& fake) {
  ui::MainWindowHooks hooks;
  hooks.messages = &fake.messages;
  hooks.status_observer = &fake.status;
  hooks.first_folder = "/opt/marvok";
  return hooks;
}

inline QColor TextColour(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

}  // namespace dialog_test
