// Qt's own dialogs and buttons speak Korean once the application is set up, and every window
// carries the program's icon.

#include "ui/application_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The texts of the labels and buttons that `dialog` shows, with their accelerator marks.
QStringList ShownTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) texts << button->text();
  }
  return texts;
}

// English words of Qt's own texts: three Latin letters or more.
bool HasEnglishWord(const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  return word.match(text).hasMatch();
}

}  // namespace

class ApplicationSetupTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(ui::SetUpApplication(*qApp),
             "Qt's Korean translation is missing: install qt6-translations-l10n");
  }

  void everyWindowCarriesTheProgramIcon() {
    QVERIFY(!QApplication::windowIcon().isNull());
    QMessageBox box(QMessageBox::Critical, "Marvok", "text", QMessageBox::Ok);
    QVERIFY(!box.windowIcon().isNull());
    QCOMPARE(box.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
  }

  void standardDialogsSpeakKorean() {
    QMessageBox box(QMessageBox::Information, "Marvok", "본문", QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("확인"));

    QInputDialog input;
    input.setLabelText("이름");
    input.show();
    const QDialogButtonBox* buttons = input.findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QString("확인"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("취소"));

    // Qt's own file dialog, as the window shows it where the desktop offers none of its own.
    QFileDialog files(nullptr, "문서 추가");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setNameFilters({"모든 파일 (*)"});
    files.show();
    const QStringList texts = ShownTexts(files);
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts) QVERIFY2(!HasEnglishWord(text), qPrintable(text));
  }
};

QTEST_MAIN(ApplicationSetupTest)
#include "application_setup_test.moc"
