// 목록 읽기 and 목록 저장 in the main window: a saved list reads back to the same rows and set, and
// builds to the same tables in the window and in the batch mode's list-file run.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/list_file_run.h"
#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/document_set_dialog.h"
#include "ui/main_window.h"

namespace {

using window_test::Column;
using window_test::Fixture;

constexpr char kListPath[] = "/docs/lists/saved.lst";

// The bytes of a file of the fakes, as text; empty when there is none.
std::string FileText(test_support::MemFileSystem& files, const std::string& path) {
  const base::Result<platform::Bytes> bytes = files.ReadAll(path);
  if (!bytes.ok()) return std::string();
  return std::string(bytes->begin(), bytes->end());
}

// The three tables of the last build of `state`, in the order DOCPARTS, DOCS, DOCSET.
std::vector<std::string> Tables(test_support::MemFileSystem& files,
                                const pipeline::AppState& state) {
  return {FileText(files, state.doc_parts_path), FileText(files, state.docs_path),
          FileText(files, state.doc_set_path)};
}

// The documents of the round trip, the same in each fixture.
void PutDocuments(Fixture& f) {
  f.fake.files.AddDirectory("/docs/lists");
  f.Put("보고서.txt", 2500);
  f.Put("memo.txt", 40);
  f.Put("빈 설명.txt", 12);
}

void ChooseListFile(Fixture& f, const std::string& path) {
  window_model::FileOpenAnswer answer;
  answer.paths = {path};
  f.dialog.answers.push_back(answer);
}

}  // namespace

class ListFileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setApplicationName("Marvok"); }

  void savedListReadsBackAndBuildsTheSameTables() {
    // The list as the user made it: titles renamed (one beyond the code page), descriptions, a set.
    Fixture made;
    PutDocuments(made);
    ui::MainWindow& form = made.Open();
    for (const char* name : {"보고서.txt", "memo.txt", "빈 설명.txt"}) {
      QVERIFY(form.AddDocumentFile(std::string("/docs/") + name).ok());
    }
    made.List()->setCurrentItem(made.List()->topLevelItem(1));
    made.fake.messages.ScriptAnswer("메모 🙂 #1");
    form.mnuEditRename->trigger();
    made.fake.messages.ScriptAnswer("짧은 메모");
    form.mnuEditDesc->trigger();
    dialog_test::WhenShown<ui::DocumentSetDialog>([](ui::DocumentSetDialog* dialog) {
      dialog_test::Type(dialog->findChild<QLineEdit*>("txtDocSetName"), QStringLiteral("묶음"));
      dialog_test::Type(dialog->findChild<QLineEdit*>("txtDocSetDesc"), QStringLiteral("세 문서"));
      QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    form.tbDocSet->trigger();
    QVERIFY(made.state.doc_set_active);

    made.dialog.save_answers.push_back(kListPath);
    form.mnuSaveList->trigger();
    QVERIFY(made.fake.messages.boxes().empty());
    const std::string saved = FileText(made.fake.files, kListPath);
    QCOMPARE(saved, std::string("#묶음\r\n#세 문서\r\n"
                                "보고서\r\n/docs/보고서.txt\r\n\r\n"
                                "메모 🙂 #1\r\n/docs/memo.txt\r\n짧은 메모\r\n"
                                "빈 설명\r\n/docs/빈 설명.txt\r\n\r\n"));
    QCOMPARE(made.dialog.save_requests.back().filters.front(), std::string("목록 파일 (*.lst)"));
    QCOMPARE(made.fake.settings.Get("Option", "ListDir").value_or("none"),
             std::string("/docs/lists/"));
    made.Build();
    const std::vector<std::string> built = Tables(made.fake.files, made.state);
    QVERIFY(!built[0].empty() && !built[1].empty() && !built[2].empty());

    // Read back in a fresh window: the same rows and set, from the remembered folder.
    Fixture read;
    PutDocuments(read);
    read.fake.files.PutFile(kListPath, saved);
    read.fake.settings.Put("Option", "ListDir", "/docs/lists/");
    ui::MainWindow& reader = read.Open();
    ChooseListFile(read, kListPath);
    reader.mnuOpenList->trigger();
    QVERIFY(read.fake.messages.boxes().empty());
    QCOMPARE(read.dialog.requests.back().folder, std::string("/docs/lists/"));
    for (int column : {0, 1, 2, 4}) {
      QCOMPARE(Column(read.List(), column), Column(made.List(), column));
    }
    QVERIFY(read.state.doc_set_active);
    QCOMPARE(read.state.doc_set_name, std::string("묶음"));
    QCOMPARE(read.state.doc_set_desc, std::string("세 문서"));
    QCOMPARE(reader.lblDocSet->text(), QStringLiteral("[묶음]"));
    QVERIFY(reader.mnuNotMakeDocSet->isEnabled());
    read.Build();
    QVERIFY(Tables(read.fake.files, read.state) == built);

    // The batch mode's list-file run (marvok -f) builds the same tables from the same file.
    Fixture batch;
    PutDocuments(batch);
    batch.fake.files.PutFile(kListPath, saved);
    batch.state.mode = pipeline::RunMode::kListFile;
    QVERIFY(app::RunListFileBatch(kListPath, batch.state, batch.fake.services()).ok());
    QVERIFY(Tables(batch.fake.files, batch.state) == built);
  }

  // A list file with more set pairs than the batch mode takes shows the batch mode's notice, and
  // neither its entries nor its set are taken.
  void tooManySetPairsShowTheBatchModesNotice() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    const QString no_set = form.lblDocSet->text();
    std::string list = "제목\r\n" + f.Put("a.txt", 5) + "\r\n설명\r\n";
    for (std::size_t i = 0; i <= app::kMaxEntries; ++i) list += "#묶음\r\n#설명\r\n";
    f.fake.files.PutFile("/docs/sets.lst", list);
    ChooseListFile(f, "/docs/sets.lst");
    form.mnuOpenList->trigger();
    QCOMPARE(f.List()->topLevelItemCount(), 0);
    QVERIFY(!f.state.doc_set_active);
    QCOMPARE(form.lblDocSet->text(), no_set);

    Fixture batch;
    batch.state.mode = pipeline::RunMode::kListFile;
    batch.Put("a.txt", 5);
    batch.fake.files.PutFile("/docs/sets.lst", list);
    QVERIFY(!app::RunListFileBatch("/docs/sets.lst", batch.state, batch.fake.services()).ok());
    QCOMPARE(batch.fake.messages.boxes().size(), 1u);
    QVERIFY(f.fake.messages.boxes() == batch.fake.messages.boxes());
    QVERIFY(f.fake.settings.writes().empty());
  }

  // Rows the list cannot carry back are refused before the dialog; reading shows the batch
  // mode's messages and adds nothing; a list longer than the window's takes what fits, with one
  // notice.
  void problemsOfSavingAndReading() {
    Fixture f;
    f.state.omit_extension = true;
    ui::MainWindow& form = f.Open();
    f.Add(".profile", 5);  // an empty title would end the list
    form.mnuSaveList->trigger();
    QVERIFY(f.dialog.save_requests.empty());
    QCOMPARE(f.fake.messages.boxes().size(), 1u);
    QVERIFY(QString::fromStdString(f.fake.messages.boxes()[0].text).contains("/docs/.profile"));

    f.fake.files.PutFile("/docs/bad.lst", "#묶음\r\n\r\n제목\r\n/docs/.profile\r\n\r\n");
    ChooseListFile(f, "/docs/bad.lst");
    form.mnuOpenList->trigger();
    QCOMPARE(f.fake.messages.boxes().size(), 2u);
    QCOMPARE(f.fake.messages.boxes()[1].text, std::string("문서 묶음 정보가 잘못되었습니다."));
    f.fake.files.PutFile("/docs/gone.lst", "제목\r\n/docs/gone.txt\r\n\r\n");
    ChooseListFile(f, "/docs/gone.lst");
    form.mnuOpenList->trigger();
    QCOMPARE(f.fake.messages.boxes().size(), 3u);
    QCOMPARE(f.fake.messages.boxes()[2].title, std::string("File Not Found!"));
    QCOMPARE(f.List()->topLevelItemCount(), 1);
    QVERIFY(f.fake.settings.writes().empty());

    std::string many;
    for (int i = 0; i < 300; ++i) {
      const std::string path = f.Put("m" + std::to_string(i) + ".txt", 3);
      many += "제목 " + std::to_string(i) + "\r\n" + path + "\r\n설명\r\n";
    }
    f.fake.files.PutFile("/docs/many.lst", many);
    ChooseListFile(f, "/docs/many.lst");
    form.mnuOpenList->trigger();
    QCOMPARE(f.List()->topLevelItemCount(), 256);
    QCOMPARE(f.List()->topLevelItem(255)->text(0), QStringLiteral("제목 254"));
    QCOMPARE(f.fake.messages.boxes().size(), 4u);
    QVERIFY(QString::fromStdString(f.fake.messages.boxes()[3].text)
                .endsWith(QStringLiteral("문서 45개는 추가하지 않았습니다.")));
  }

  // A list file that cannot be read or written is named, with the system's reason.
  void aListFileThatFailsIsNamedWithTheReason() {
    Fixture f;
    ui::MainWindow& form = f.Open();
    f.Add("a.txt", 5);
    f.fake.files.PutFile("/docs/locked.lst", "제목\r\n/docs/a.txt\r\n\r\n");
    f.fake.faulty_files.FailOn(test_support::FileCall::kRead, "/docs/locked.lst");
    ChooseListFile(f, "/docs/locked.lst");
    form.mnuOpenList->trigger();
    f.fake.faulty_files.FailOn(test_support::FileCall::kCreate, "/docs/saved.lst");
    f.dialog.save_answers.push_back("/docs/saved.lst");
    form.mnuSaveList->trigger();
    QCOMPARE(f.fake.messages.boxes().size(), 2u);
    QCOMPARE(f.fake.messages.boxes()[0].text,
             std::string("목록 파일을 읽을 수 없습니다: /docs/locked.lst (Input/output error)"));
    QCOMPARE(f.fake.messages.boxes()[1].text,
             std::string(
                 "에러 번호 3: 목록 파일을 쓸 수 없습니다: /docs/saved.lst (Permission denied)"));
    QCOMPARE(f.List()->topLevelItemCount(), 1);
  }
};

QTEST_MAIN(ListFileTest)
#include "list_file_test.moc"
