#include "ui/splash_screen.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/dialog_layout.h"
#include "version.h"

namespace ui {

namespace {

constexpr int kCloseAfterMs = 3000;
// Where the lines under the picture's rule start, in twips, and the least size of their font.
constexpr int kTextLeft = 360;
constexpr double kSmallestPointSize = 6;

QLabel* TransparentLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  return label;
}

}  // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  LoadPictures();
  picture_ = QPixmap(QStringLiteral(":/dialogs/splash.png"));
  setObjectName(QStringLiteral("SplashScreen"));
  setWindowTitle(QStringLiteral("Marvok"));
  QPalette white = palette();
  white.setColor(QPalette::Window, QColor(255, 255, 255));
  setPalette(white);
  setAutoFillBackground(true);
  FixClientSizeInTwips(this, 6075, 4620);

  lblVersion = TransparentLabel(QString(), "lblVersion", this);
  QFont version_font(QStringLiteral("Times New Roman"));
  version_font.setPointSizeF(8.25);
  lblVersion->setFont(version_font);

  lblCredit = TransparentLabel(QStringLiteral("Marvok 프로젝트의 개발자들이 만들었습니다."),
                               "lblCredit", this);
  lblCredit->setToolTip(QStringLiteral("Ortamo에 올릴 문서를 준비하는 Marvok 프로젝트"));
  lblHomePage =
      TransparentLabel(QStringLiteral("안내: 함께 배포되는 README 파일"), "lblHomePage", this);
  lblHomePage->setToolTip(QStringLiteral("사용법과 빌드 방법은 README 파일에 있습니다."));

  for (QLabel* label : {lblVersion, lblCredit, lblHomePage}) label->installEventFilter(this);

  tmrClose = new QTimer(this);
  tmrClose->setObjectName(QStringLiteral("tmrClose"));
  connect(tmrClose, &QTimer::timeout, this, &SplashScreen::CloseSplash);

  Form_Load();
}

void SplashScreen::Form_Load() {
  lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                          .arg(marvok::kVersionMajor)
                          .arg(marvok::kVersionMinor)
                          .arg(marvok::kVersionRevision));
  // The version and the two lines under the picture's rule stand one below the other: each starts
  // where it was designed or below the line above it, whichever is lower, so that no font makes
  // them overlap, and the window grows to hold the last one.
  const int text_width = width() - 2 * TwipsToPixelsX(kTextLeft, this);
  for (QLabel* label : {lblCredit, lblHomePage}) {
    QFont font = label->font();
    while (QFontMetrics(font).horizontalAdvance(label->text()) > text_width &&
           font.pointSizeF() > kSmallestPointSize) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
    label->setFixedWidth(text_width);
    label->setFixedHeight(QFontMetrics(font).height());
  }
  lblVersion->adjustSize();
  MoveInTwips(lblVersion, 2280, 3900);
  int below = lblVersion->geometry().bottom() + 1;
  for (const auto& [label, top] : {std::pair{lblCredit, 4080}, std::pair{lblHomePage, 4320}}) {
    label->move(TwipsToPixelsX(kTextLeft, this), std::max(TwipsToPixelsY(top, this), below));
    below = label->geometry().bottom() + 1;
  }
  const int margin = TwipsToPixelsY(120, this);
  if (below + margin > height()) setFixedHeight(below + margin);

  // Centred on the screen.
  const QScreen* screen =
      parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }

  tmrClose->setInterval(kCloseAfterMs);
  tmrClose->start();
}

void SplashScreen::CloseSplash() {
  // Whatever comes first closes the window; the others find nothing left to do.
  if (!tmrClose->isActive() && !isVisible()) return;
  tmrClose->stop();
  accept();
}

void SplashScreen::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  // The fixed dialog border of a window without a caption.
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SplashScreen::keyPressEvent(QKeyEvent* event) {
  event->accept();
  CloseSplash();
}

void SplashScreen::mouseReleaseEvent(QMouseEvent* event) {
  // Clicks on the labels never get here: the filter below takes them.
  if (rect().contains(event->position().toPoint())) CloseSplash();
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // A click on a label is not a click on the background.
      return true;
    default:
      return QDialog::eventFilter(watched, event);
  }
}

}  // namespace ui
