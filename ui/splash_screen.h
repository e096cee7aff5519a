#pragma once

// The start screen: the program's picture with its version, a credit and a home-page line. Shown
// modally (exec()) before the main window appears; it closes on the first of a click on its
// background, any key press, or the tick of its 3-second timer.

#include <QDialog>
#include <QPixmap>

class QLabel;
class QTimer;

namespace ui {

class SplashScreen : public QDialog {
  Q_OBJECT

 public:
  explicit SplashScreen(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  // The timer's tick, a key or a background click: stop the timer and unload.
  void CloseSplash();

  QPixmap picture_;
  QLabel* lblVersion = nullptr;
  QLabel* lblCredit = nullptr;
  QLabel* lblHomePage = nullptr;
  QTimer* tmrClose = nullptr;  // closes the screen after 3 seconds
};

}  // namespace ui
