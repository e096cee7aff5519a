// The document set on the offscreen platform, with fake services.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "pipeline/app_state.h"
#include "tables/table_reader.h"
#include "tests/support/fakes.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/about_dialog.h"
#include "ui/document_set.h"
#include "ui/document_set_dialog.h"
#include "ui/external_programs_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/splash_screen.h"

namespace {

using dialog_test::Hooks;
using dialog_test::TextColour;
using dialog_test::Type;
using dialog_test::WhenShown;
using Box = test_support::RecordingMessages::Box;
using platform::RegistryRoot;

const QColor kGreen(0, 112, 0);  // a green that reads on a light window
const QColor kBlue(0, 0, 255);
const QString kNoSet = QStringLiteral("[문서 묶음 사용하지 않음]");

// How the document-set dialog is ended after the two texts were typed.
enum class End { kOk, kCancel, kTitleBarClose, kEnter, kEscape };

}  // namespace

// Drives the document-set dialog alone, through ui::DefineDocumentSet, and then inside the main
// window. Qt Test runs the private slots, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. A modal dialog holds up the code that opens it, so
// every test arms WhenShown first and opens the dialog afterwards; the armed action then runs from
// a timer in the dialog's own event loop and has to end the dialog.
class DialogsTest : public QObject {
  Q_OBJECT

 private:
  // The owner window with the two set labels of the main window.
  struct Owner {
    // Comes before the labels because it is their parent: it has to exist when they are made, and
    // it deletes them.
    QWidget window;
    QLabel* lblDocSet = new QLabel(kNoSet, &window);
    QLabel* lblDocSetDesc = new QLabel(kNoSet, &window);
    pipeline::AppState state;
    test_support::FakeClock clock;

    // Shown at once, so that the dialogs have a visible owner.
    Owner() { window.show(); }
    // Arms the typing and the chosen way of closing, then opens the dialog. It returns once the
    // dialog has ended, so callers can check the state and the labels straight away.
    void Define(const QString& name, const QString& description, End end) {
      WhenShown<ui::DocumentSetDialog>([=](ui::DocumentSetDialog* dialog) {
        // The dialog opens with the current set: the texts replace it.
        for (const char* box : {"txtDocSetName", "txtDocSetDesc"}) {
          dialog->findChild<QLineEdit*>(box)->clear();
        }
        // Type sends one key event per character, which goes the way of real typing yet can carry
        // Hangul.
        Type(dialog->findChild<QLineEdit*>("txtDocSetName"), name);
        Type(dialog->findChild<QLineEdit*>("txtDocSetDesc"), description);
        switch (end) {
          case End::kOk:
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            break;
          case End::kCancel:
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            break;
          case End::kTitleBarClose:
            dialog->close();
            break;
          case End::kEnter:
            // The key goes to the description field and not to the button, so this passes only if
            // Enter in a text field confirms the dialog.
            QTest::keyClick(dialog->findChild<QLineEdit*>("txtDocSetDesc"), Qt::Key_Return);
            break;
          case End::kEscape:
            QTest::keyClick(dialog->findChild<QLineEdit*>("txtDocSetName"), Qt::Key_Escape);
            break;
        }
      });
      ui::DefineDocumentSet(&window, state, clock, lblDocSet, lblDocSetDesc);
    }
    // Does not look at doc_set_desc or doc_set_id, which keep their old values after a set is
    // dropped. A failed check returns from this helper only, but the running test is still marked
    // as failed.
    void ExpectNoSet() {
      QVERIFY(!state.doc_set_active);
      QCOMPARE(state.doc_set_name, std::string());
      QCOMPARE(lblDocSet->text(), kNoSet);
      QCOMPARE(lblDocSetDesc->text(), kNoSet);
      QCOMPARE(TextColour(lblDocSet), kBlue);
      QCOMPARE(TextColour(lblDocSetDesc), kBlue);
    }
  };

 private slots:
  // ---- document set

  void DefineShowsTheSetInGreenWithATimestampId_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The enum travels as an int and is turned back by End(end) in the test.
    QTest::addColumn<int>("end");
    QTest::newRow("ok") << QStringLiteral("외계인 이야기") << QStringLiteral("세 권")
                        << int(End::kOk);
    QTest::newRow("enter presses ok")
        << QStringLiteral("책") << QStringLiteral("설명") << int(End::kEnter);
    // Spaces count as a name and are not trimmed: three spaces define a set whose label reads "[
    // ]". Only a truly empty name means no set.
    QTest::newRow("name of spaces")
        << QStringLiteral("   ") << QStringLiteral(" d ") << int(End::kOk);
    QTest::newRow("empty description") << QStringLiteral("이름") << QString() << int(End::kOk);
  }
  void DefineShowsTheSetInGreenWithATimestampId() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, end);
    Owner owner;
    owner.Define(name, description, End(end));
    QVERIFY(owner.state.doc_set_active);
    QCOMPARE(QString::fromStdString(owner.state.doc_set_name), name);
    QCOMPARE(QString::fromStdString(owner.state.doc_set_desc), description);
    // The id is the clock's date and time down to the second, followed by 999: the time 14:30:05
    // gives the ending 143005999.
    QCOMPARE(owner.state.doc_set_id, std::string("20000715143005999"));
    QCOMPARE(owner.lblDocSet->text(), "[" + name + "]");
    QCOMPARE(owner.lblDocSetDesc->text(), "[" + description + "]");
    QCOMPARE(TextColour(owner.lblDocSet), kGreen);
    QCOMPARE(TextColour(owner.lblDocSetDesc), kGreen);
    // The dialog is unloaded after each use.
    QVERIFY(owner.window.findChild<ui::DocumentSetDialog*>() == nullptr);
  }

  // 취소, Escape and the title-bar close leave the set as it was, whatever was typed.
  void NotConfirmingKeepsTheSet_data() {
    QTest::addColumn<int>("end");
    QTest::newRow("cancel") << int(End::kCancel);
    QTest::newRow("title-bar close") << int(End::kTitleBarClose);
    QTest::newRow("escape") << int(End::kEscape);
  }
  void NotConfirmingKeepsTheSet() {
    QFETCH(int, end);
    Owner owner;
    // A confirmed set has to be there first, so that the second, unconfirmed call has something it
    // could wrongly overwrite.
    owner.Define(QStringLiteral("처음"), QStringLiteral("설명"), End::kOk);
    QVERIFY(owner.state.doc_set_active);
    // Both texts differ from the current ones, so a change to either would be seen.
    owner.Define(QStringLiteral("새 이름"), QStringLiteral("설명도 있음"), End(end));
    QVERIFY(owner.state.doc_set_active);
    QCOMPARE(owner.state.doc_set_name, std::string("처음"));
    QCOMPARE(owner.state.doc_set_desc, std::string("설명"));
    QCOMPARE(owner.lblDocSet->text(), QStringLiteral("[처음]"));
    QCOMPARE(owner.lblDocSetDesc->text(), QStringLiteral("[설명]"));
    QCOMPARE(TextColour(owner.lblDocSet), kGreen);
    // Without a set, not confirming defines none.
    Owner fresh;
    fresh.Define(QStringLiteral("이름"), QString(), End(end));
    QVERIFY(!fresh.state.doc_set_active);
    QCOMPARE(fresh.lblDocSet->text(), kNoSet);
  }

  // 확인 with the name emptied asks before it drops the set; "아니요" goes back to the dialog.
  void ConfirmingAnEmptyNameAsksBeforeDropping() {
    Owner owner;
    owner.Define(QStringLiteral("처음"), QStringLiteral("설명"), End::kOk);
    int asked = 0;
    // Arms the answer to one question box, so it is called before each click that will raise one.
    // `button` is captured by value because the box appears after this lambda has returned, while
    // `asked` belongs to the test and outlives both boxes.
    auto answer_the_question = [&](QMessageBox::StandardButton button) {
      WhenShown<QMessageBox>([&asked, button](QMessageBox* box) {
        ++asked;
        QVERIFY(box->text().contains(QStringLiteral("문서 묶음을 풀까요?")));
        box->button(button)->click();
      });
    };
    bool went_back = false;
    // The dialog is scripted by hand because Owner::Define can confirm only once, and here 확인 is
    // pressed twice in the same dialog.
    WhenShown<ui::DocumentSetDialog>([&](ui::DocumentSetDialog* dialog) {
      dialog->findChild<QLineEdit*>("txtDocSetName")->clear();
      answer_the_question(QMessageBox::No);
      // The click does not return until the question has been answered, so the next line sees the
      // dialog as it is after "아니요".
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
      went_back = dialog->isVisible();
      answer_the_question(QMessageBox::Yes);
      // This time the answer is yes, which ends the dialog and drops the set.
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ui::DefineDocumentSet(&owner.window, owner.state, owner.clock, owner.lblDocSet,
                          owner.lblDocSetDesc);
    // One question for each press of 확인.
    QCOMPARE(asked, 2);
    QVERIFY(went_back);
    owner.ExpectNoSet();
    // Nothing reads these while no set is active; they keep the last definition's values.
    QCOMPARE(owner.state.doc_set_desc, std::string("설명"));
    QCOMPARE(owner.state.doc_set_id, std::string("20000715143005999"));

    // Without a set an empty name asks nothing and defines none.
    Owner fresh;
    // A description without a name is not enough to define a set.
    fresh.Define(QString(), QStringLiteral("설명"), End::kOk);
    QVERIFY(!fresh.state.doc_set_active);
    QCOMPARE(asked, 2);
  }

  // The id depends on the time and not on the name: the same name one second later goes from an
  // ending of 143005999 to 143006999.
  void TwoDefinitionsGiveTwoIds() {
    Owner owner;
    owner.Define(QStringLiteral("같은 이름"), QString(), End::kOk);
    const std::string first = owner.state.doc_set_id;
    owner.clock.set_now({2000, 7, 15, 14, 30, 6});
    owner.Define(QStringLiteral("같은 이름"), QString(), End::kOk);
    QCOMPARE(owner.state.doc_set_id, std::string("20000715143006999"));
    QVERIFY(first != owner.state.doc_set_id);
  }

  void DialogOpensWithTheCurrentSetInFocusOrder() {
    Owner owner;
    owner.Define(QStringLiteral("이전 묶음"), QStringLiteral("이전 설명"), End::kOk);
    // A failed check inside the lambda leaves only the lambda. The flag is set after the last of
    // them, so the test can tell that all were reached and passed.
    bool checked = false;
    WhenShown<ui::DocumentSetDialog>([&](ui::DocumentSetDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("txtDocSetName");
      auto* description = dialog->findChild<QLineEdit*>("txtDocSetDesc");
      // It shows the current set.
      QCOMPARE(name->text(), QStringLiteral("이전 묶음"));
      QCOMPARE(description->text(), QStringLiteral("이전 설명"));
      QCOMPARE(dialog->windowTitle(), QStringLiteral("문서 묶기"));
      QCOMPARE(QApplication::focusWidget(), name);
      // The name field has the focus at the start, so the first Tab leads to the description and
      // the fourth comes back round to the name.
      const QList<QWidget*> order = {description, dialog->findChild<QPushButton*>("cmdOK"),
                                     dialog->findChild<QPushButton*>("cmdCancel"), name};
      for (QWidget* next : order) {
        // Sent to whatever has the focus at that moment, so each press goes on from the widget the
        // last one reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
      }
      // Gaining the focus selects the whole text.
      QCOMPARE(name->selectedText(), QStringLiteral("이전 묶음"));
      // The whole text is selected, so typing replaces it without a clear first; the name ends up
      // as the three new syllables alone.
      Type(name, QStringLiteral("가나다"));
      // The checks above reached the name by Tab; the mouse reason shows that the text is selected
      // for a click as well.
      description->setFocus(Qt::MouseFocusReason);
      QCOMPARE(description->selectedText(), QStringLiteral("이전 설명"));
      // Leaves an empty description to be confirmed, which the label later shows as "[]".
      description->clear();
      name->setFocus(Qt::MouseFocusReason);
      QCOMPARE(name->selectedText(), QStringLiteral("가나다"));
      checked = true;
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ui::DefineDocumentSet(&owner.window, owner.state, owner.clock, owner.lblDocSet,
                          owner.lblDocSetDesc);
    QVERIFY(checked);
    QCOMPARE(owner.state.doc_set_name, std::string("가나다"));
    QCOMPARE(owner.lblDocSetDesc->text(), QStringLiteral("[]"));
  }

  void DropDocumentSetShowsNoSetInBlue() {
    Owner owner;
    owner.Define(QStringLiteral("묶음"), QStringLiteral("설명"), End::kOk);
    ui::DropDocumentSet(owner.state, owner.lblDocSet, owner.lblDocSetDesc);
    owner.ExpectNoSet();
  }

  // ---- the set in the main window

  void MainWindowKeepsTheSetOnAddingAndDropsItOnDeleting() {
    // The fakes and the state are declared before the window that is given them, so they are
    // destroyed after it.
    test_support::FakeServices fake;
    pipeline::AppState state;
    state.show_splash = false;
    state.compress = false;
    fake.files.AddDirectory("/docs");
    for (const char* name : {"/docs/a.txt", "/docs/b.txt", "/docs/c.txt"}) {
      fake.files.PutFile(name, "line\n");
    }
    ui::MainWindow form(state, fake.services(), Hooks(fake));
    // Called directly and before any document is added; it is the window's own loading step and
    // not something that show() is relied on to do.
    form.Form_Load();
    form.show();
    QVERIFY(form.AddDocumentFile("/docs/a.txt").ok());
    QVERIFY(form.AddDocumentFile("/docs/b.txt").ok());
    auto* lblDocSet = form.findChild<QLabel*>("lblDocSet");
    auto* lblDocSetDesc = form.findChild<QLabel*>("lblDocSetDesc");
    // Used twice, since deleting a document drops the first set. trigger() runs the menu's handler
    // directly, so the dialog has been opened and closed by the time the checks below it run.
    auto define = [&] {
      WhenShown<ui::DocumentSetDialog>([](ui::DocumentSetDialog* dialog) {
        Type(dialog->findChild<QLineEdit*>("txtDocSetName"), QStringLiteral("외계인 이야기"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
      });
      form.findChild<QAction*>("mnuMakeDocSet")->trigger();
      QVERIFY(state.doc_set_active);
      QCOMPARE(lblDocSet->text(), QStringLiteral("[외계인 이야기]"));
      QCOMPARE(lblDocSetDesc->text(), QStringLiteral("[]"));
      QCOMPARE(TextColour(lblDocSet), kGreen);
    };

    define();
    QVERIFY(form.AddDocumentFile("/docs/c.txt").ok());
    QVERIFY(state.doc_set_active);
    QCOMPARE(TextColour(lblDocSet), kGreen);

    auto* list = form.findChild<QTreeWidget*>("lvDocList");
    // Clears the selection left by adding, so that exactly one of the three documents is deleted.
    // Dropping the set therefore does not depend on the list becoming empty.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    QVERIFY(form.DeleteSelectedDocuments().ok());
    QVERIFY(!state.doc_set_active);
    QCOMPARE(lblDocSet->text(), kNoSet);
    QCOMPARE(TextColour(lblDocSetDesc), kBlue);

    // "문서 풀기(&U)..." asks nothing and drops the set at once.
    define();
    // Compared with the count after the menu action, so boxes shown earlier in the test do not
    // matter.
    const std::size_t boxes = fake.messages.boxes().size();
    form.findChild<QAction*>("mnuNotMakeDocSet")->trigger();
    QVERIFY(!state.doc_set_active);
    QCOMPARE(lblDocSetDesc->text(), kNoSet);
    QCOMPARE(fake.messages.boxes().size(), boxes);
    form.close();
  }

  void BuildAfterDefiningASetWritesTheSetTables() {
    test_support::FakeServices fake;
    pipeline::AppState state;
    state.show_splash = false;
    state.compress = false;
    fake.files.AddDirectory("/docs");
    fake.files.PutFile("/docs/one.txt", "first\n");
    fake.files.PutFile("/docs/two.txt", "second\n");
    ui::MainWindow form(state, fake.services(), Hooks(fake));
    form.Form_Load();
    QVERIFY(form.AddDocumentFile("/docs/one.txt").ok());
    QVERIFY(form.AddDocumentFile("/docs/two.txt").ok());
    WhenShown<ui::DocumentSetDialog>([](ui::DocumentSetDialog* dialog) {
      Type(dialog->findChild<QLineEdit*>("txtDocSetName"), QStringLiteral("묶음"));
      Type(dialog->findChild<QLineEdit*>("txtDocSetDesc"), QStringLiteral("두 문서"));
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    form.findChild<QAction*>("mnuMakeDocSet")->trigger();
    QCOMPARE(state.doc_set_id, std::string("20000715143005999"));
    // The spy has to be connected before the build starts, or an early signal would be lost.
    QSignalSpy finished(&form, &ui::MainWindow::BuildFinished);
    QVERIFY(form.RunAutoSyncPreparation().ok());
    // wait() answers only to a signal that comes while it is waiting, so the build has to report
    // its end through the event loop after RunAutoSyncPreparation has returned. The limit is 60
    // seconds.
    QVERIFY(finished.wait(60'000));

    QVERIFY(!state.doc_set_path.empty());
    const std::optional<platform::Bytes> set_bytes = fake.files.GetFile(state.doc_set_path);
    QVERIFY(set_bytes.has_value());
    // Parsed with the default options, so a record count that differs from the records present
    // would also fail here.
    const base::Result<tables::Table> set = tables::ParseTable(*set_bytes);
    QVERIFY2(set.ok(), set.status().message().c_str());
    QCOMPARE(set->records.size(), std::size_t{2});
    const int set_id_field = set->FieldIndex("DOCSET_ID");
    const int name_field = set->FieldIndex("DOC_NAME");
    // FieldIndex gives -1 for an unknown name, which would turn into a huge index in the
    // std::size_t casts below.
    QVERIFY(set_id_field >= 0 && name_field >= 0);
    // The titles are the file names without folder and extension, in the order in which the
    // documents were added.
    const std::vector<std::string> titles = {"one", "two"};
    for (std::size_t i = 0; i < set->records.size(); ++i) {
      const auto& fields = set->records[i].fields;
      const platform::Bytes& id = fields[std::size_t(set_id_field)].data;
      // The parsed data leaves out the NUL that ends a stored text; with it the string would be
      // one character longer and would not match.
      QCOMPARE(std::string(id.begin(), id.end()), state.doc_set_id);
      const platform::Bytes& title = fields[std::size_t(name_field)].data;
      QCOMPARE(std::string(title.begin(), title.end()), titles[i]);
    }

    // The set record of the documents table carries the same id and the set's name.
    const base::Result<tables::Table> docs =
        tables::ParseTable(*fake.files.GetFile(state.docs_path));
    QVERIFY2(docs.ok(), docs.status().message().c_str());
    const int doc_id_field = docs->FieldIndex("DOC_ID");
    QVERIFY(doc_id_field >= 0);
    // The records of the documents themselves are in this table too, so the ones with the set's id
    // are counted: none would mean that the set was not recorded, and two that it was written
    // twice.
    int set_records = 0;
    for (const tables::Record& record : docs->records) {
      const platform::Bytes& id = record.fields[std::size_t(doc_id_field)].data;
      if (std::string(id.begin(), id.end()) == state.doc_set_id) ++set_records;
    }
    QCOMPARE(set_records, 1);
    // The three table files went to the install command.
    QCOMPARE(fake.launcher.starts().size(), std::size_t{3});
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
