// Draws the start screen picture (405 x 308 pixels) and the about window's emblem as PNG files.
// Built and run by tools/make-dialog-pictures; the PNG files are kept in the repository.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// A stack of three pages with text lines, the program's emblem, in a box of `size` at `origin`.
void DrawEmblem(QPainter& p, QPointF origin, double size) {
  // All measures are fractions of `size`, so the same drawing serves the start screen at 110 and
  // the about window at 78.
  const double w = size * 0.62;
  const double h = size * 0.80;
  const QColor colours[] = {QColor(120, 170, 230), QColor(70, 130, 210), QColor(30, 90, 180)};
  for (int i = 0; i < 3; ++i) {
    // Pages are drawn from back to front, each 0.12 of the size further right and 0.06 higher; at
    // size 110 that is 13.2 and 6.6 pixels. The last one covers the others and is filled white to
    // carry the text lines.
    const QRectF page(origin.x() + i * size * 0.12, origin.y() + (2 - i) * size * 0.06, w, h);
    p.setPen(QPen(colours[i].darker(140), size / 60.0));
    p.setBrush(i == 2 ? QColor(255, 255, 255) : colours[i]);
    p.drawRoundedRect(page, size / 30.0, size / 30.0);
    if (i == 2) {
      p.setPen(QPen(colours[2], size / 28.0, Qt::SolidLine, Qt::RoundCap));
      for (int line = 0; line < 5; ++line) {
        const double y = page.top() + h * (0.2 + 0.14 * line);
        // The fifth line stops at 0.55 of the page width instead of 0.85, like the end of a
        // paragraph.
        const double right = page.right() - w * (line == 4 ? 0.45 : 0.15);
        p.drawLine(QPointF(page.left() + w * 0.15, y), QPointF(right, y));
      }
    }
  }
  // An arrow towards the handheld.
  QPainterPath arrow;
  // The arrow starts at 0.80 of the size, over the front page, whose right edge is at 0.86, so it
  // has to be drawn after the pages. Its tip at 0.98 stays within the box.
  const double ax = origin.x() + size * 0.80;
  const double ay = origin.y() + size * 0.45;
  arrow.moveTo(ax, ay - size * 0.10);
  arrow.lineTo(ax + size * 0.18, ay);
  arrow.lineTo(ax, ay + size * 0.10);
  arrow.closeSubpath();
  // Without this the arrow would be outlined with the pen left from the text lines.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 150, 40));
  p.drawPath(arrow);
}

bool Save(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before fonts can be used for drawing text.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_dialog_pictures OUTPUT_DIR\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);

  QImage splash(405, 308, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before painting.
  splash.fill(Qt::white);
  {
    // The block ends the painter before the image is saved.
    QPainter p(&splash);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 405, 0);
    band.setColorAt(0, QColor(30, 90, 180));
    band.setColorAt(1, QColor(120, 170, 230));
    p.fillRect(QRectF(0, 0, 405, 150), band);
    // The emblem reaches down to about 22 + 0.92 * 110 = 123, inside the band of 150, and right to
    // about 132, clear of the title at 170.
    DrawEmblem(p, QPointF(24, 22), 110);

    QFont title(QStringLiteral("DejaVu Sans"));
    // Sizes in pixels keep the text independent of the display's dpi. The fonts are chosen by
    // name, and Qt substitutes another when one is not installed, which changes the picture.
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(170, 30, 230, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Marvok"));
    QFont subtitle(QStringLiteral("NanumGothic"));
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.drawText(QRectF(172, 88, 230, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ortamo 문서 등록 프로그램"));

    QFont body(QStringLiteral("NanumGothic"));
    body.setPixelSize(13);
    p.setFont(body);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(24, 168, 360, 70), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("문서를 조각으로 나누고 표 파일로 만들어\n"
                              "다음 오토싱크 때 Ortamo로 보냅니다."));
    p.setPen(QPen(QColor(200, 200, 200), 1));
    // Ends at 405 - 24 = 381, matching the left margin.
    p.drawLine(QPointF(24, 250), QPointF(381, 250));
  }

  // The alpha channel lets the window's background show around the emblem.
  QImage emblem(105, 81, QImage::Format_ARGB32);
  emblem.fill(Qt::transparent);
  {
    QPainter p(&emblem);
    p.setRenderHint(QPainter::Antialiasing);
    DrawEmblem(p, QPointF(6, 2), 78);
  }

  if (!Save(splash, dir + QStringLiteral("/splash.png"))) return 1;
  if (!Save(emblem, dir + QStringLiteral("/about_emblem.png"))) return 1;
  return 0;
}
