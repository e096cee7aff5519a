// The document list's view in the main window: how its cells look and the context menu from the
// keyboard.

#include "ui/document_list_widget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "tests/ui/main_window_fixture.h"
#include "ui/main_window.h"

using window_test::Fixture;

class DocumentListWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  // A long path keeps its file name in sight; the sizes line up on the right.
  void pathsLoseTheirMiddleAndSizesAlignRight() {
    Fixture f;
    f.Open();
    f.Add("a long file name that matters.txt", 25);
    auto* delegate = qobject_cast<ui::DocumentItemDelegate*>(f.List()->itemDelegate());
    QVERIFY(delegate != nullptr);
    QAbstractItemModel* model = f.List()->model();
    for (int column = 0; column < window_model::kDocumentColumnCount; ++column) {
      QStyleOptionViewItem option;
      option.textElideMode = f.List()->textElideMode();  // as the view hands it in
      delegate->initStyleOption(&option, model->index(0, column));
      QCOMPARE(option.textElideMode,
               column == window_model::kPathColumn ? Qt::ElideMiddle : Qt::ElideRight);
      const bool size = column == window_model::kSourceSizeColumn ||
                        column == window_model::kRegisteredSizeColumn;
      QCOMPARE(Qt::Alignment(f.List()->topLevelItem(0)->textAlignment(column)) & Qt::AlignRight,
               size ? Qt::AlignRight : Qt::Alignment());
    }
  }

  // The Menu key and Shift+F10 open the context menu below the current row, its items enabled
  // by the current row's rule; other keys do not.
  void contextMenuOpensFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Menu") << int(Qt::Key_Menu) << int(Qt::ControlModifier) << false;
  }
  void contextMenuOpensFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 20);
    f.Add("b.txt", 20);
    f.List()->setCurrentItem(f.List()->topLevelItem(1));
    QApplication::setActiveWindow(&form);
    f.List()->setFocus();
    QTest::keyClick(f.List(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!opens) {
      QTest::qWait(0);
      QVERIFY(!form.mnuContextMenu->isVisible());
      return;
    }
    QTRY_VERIFY(form.mnuContextMenu->isVisible());
    QVERIFY(form.mnuContextDel->isEnabled() && form.mnuContextRename->isEnabled());
    const QRect row = f.List()->visualItemRect(f.List()->topLevelItem(1));
    const QPoint below = f.List()->viewport()->mapToGlobal(QPoint(0, row.bottom()));
    QCOMPARE(form.mnuContextMenu->pos().y(), below.y());
    form.mnuContextMenu->hide();
  }
};

QTEST_MAIN(DocumentListWidgetTest)
#include "document_list_widget_test.moc"
