// Qt's own dialogs and buttons speak Korean once the application is set up, and every window
// carries the program's icon.

#include "ui/application_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "tests/ui/main_window_fixture.h"
#include "ui/qt_dialogs.h"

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

  // The main window too, with pictures for a title bar or a panel at twice its size.
  void everyWindowCarriesTheProgramIcon() {
    QVERIFY(!QApplication::windowIcon().isNull());
    QMessageBox box(QMessageBox::Critical, "Marvok", "text", QMessageBox::Ok);
    QVERIFY(!box.windowIcon().isNull());
    QCOMPARE(box.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    window_test::Fixture f;
    QCOMPARE(f.Open().windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const QSize size : {QSize(32, 32), QSize(64, 64), QSize(128, 128)}) {
      QVERIFY2(sizes.contains(size), qPrintable(QString("%1 px").arg(size.width())));
    }
  }

  // Qt's own file dialog names a folder's kind and the files' dates in Korean too, whatever the
  // system's locale.
  void theFileDialogsColumnsSpeakKorean() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("폴더 하나"));
    QFile file(dir.filePath("a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    QFileDialog files(nullptr, "문서 추가", dir.path());
    ui::UseProgramLocaleForDates(files);
    files.setViewMode(QFileDialog::Detail);
    files.show();
    auto* view = files.findChild<QTreeView*>("treeView");
    QVERIFY(view != nullptr);
    QAbstractItemModel* model = view->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(view->rootIndex()), 2, 30'000);
    QStringList folder;
    QString date;
    for (int row = 0; row < 2; ++row) {
      auto cell = [&](int column) { return model->index(row, column, view->rootIndex()).data(); };
      if (cell(0).toString() == "폴더 하나") {
        QTRY_VERIFY_WITH_TIMEOUT(!cell(2).toString().isEmpty(), 30'000);
        folder << cell(2).toString();
      } else {
        date = cell(3).toString();
      }
    }
#if defined(Q_OS_WIN)
    // There the file dialog is the system's own, which names the kind and writes the dates in the
    // user's language itself ("파일 폴더"); the dates of Qt's model are not the ones shown.
    QCOMPARE(folder.size(), 1);
    QVERIFY2(folder[0].contains("폴더"), qPrintable(folder[0]));
#else
    QCOMPARE(folder, QStringList{"폴더"});
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QCOMPARE(date, korean.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
#endif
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
