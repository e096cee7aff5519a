/*
 * Puts the program's messages, notices, status text and file choices on the screen through Qt
 * widgets, turning UTF-8 strings into Qt's and the answers back. Message boxes, the input box and
 * the file dialogs block their caller until the user answers, whereas notices stay open beside the
 * window and return at once. Both file dialogs are set up from a FileOpenRequest and give no value
 * when the user cancels. They share a proxy model that writes file dates in the program's locale.
 */
#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QStringList>

#include "ui/qt_text.h"

namespace ui {

namespace {

// A message box without a title of its own shows the application title.
QString TitleOrApplication(const std::string& title) {
  return title.empty() ? QString::fromUtf8(platform::kApplicationTitle) : Q(title);
}

// An icon value outside the four cases also ends as NoIcon, the starting value.
QMessageBox::Icon BoxIcon(platform::MessageIcon icon) {
  QMessageBox::Icon qt_icon = QMessageBox::NoIcon;
  switch (icon) {
    case platform::MessageIcon::kNone:
      break;
    case platform::MessageIcon::kStop:
      qt_icon = QMessageBox::Critical;
      break;
    case platform::MessageIcon::kWarning:
      qt_icon = QMessageBox::Warning;
      break;
    case platform::MessageIcon::kInformation:
      qt_icon = QMessageBox::Information;
      break;
  }
  return qt_icon;
}

// The file system model's dates written in QLocale's default locale, the rest as it is.
class ProgramLocaleDates : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Only the displayed text of the date column is replaced; other roles and columns pass through.
  // With a source that is not a QFileSystemModel the cast gives null and nothing is changed.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files != nullptr && role == Qt::DisplayRole && index.column() == kDateColumn) {
      // The index belongs to this proxy, so it is mapped to the source before the file system
      // model is asked about it.
      return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kDateColumn = 3;  // QFileSystemModel's "Date Modified"
};

}  // namespace

void UseProgramLocaleForDates(QFileDialog& dialog) {
  // The dialog is the proxy's parent and deletes it, so the caller has nothing to free.
  dialog.setProxyModel(new ProgramLocaleDates(&dialog));
}

void QtMessages::Show(const std::string& text, const std::string& title,
                      platform::MessageIcon icon) {
  QMessageBox box(BoxIcon(icon), TitleOrApplication(title), Q(text), QMessageBox::Ok, owner_);
  box.exec();
}

// There is one box for each id. A second notice for an id whose box is still open replaces the
// text in place instead of opening another box, so the text has to be complete:
// ShowInstallCommandFailures passes all failures of the build each time.
void QtNotices::ShowNotice(int id, const std::string& text, const std::string& title,
                           platform::MessageIcon icon) {
  QPointer<QMessageBox>& box = boxes_[id];
  if (!box) {
    box =
        new QMessageBox(BoxIcon(icon), TitleOrApplication(title), Q(text), QMessageBox::Ok, owner_);
    box->setObjectName(QStringLiteral("boxNotice"));
    // Closing the box deletes it, which sets the QPointer in boxes_ to null, so the next notice
    // with this id makes a new box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
  } else {
    // Only the text is replaced; the title and the icon stay those of the first notice.
    box->setText(Q(text));
  }
  box->show();
  box->raise();
}

// Cancelling gives an empty string, and so does accepting an empty line, so the caller can't tell
// the two apart.
std::string QtMessages::InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& proposed) {
  bool ok = false;
  const QString answer = QInputDialog::getText(owner_, TitleOrApplication(title), Q(prompt),
                                               QLineEdit::Normal, Q(proposed), &ok);
  return ok ? answer.toStdString() : std::string();
}

void QtStatusLine::ShowStatus(const std::string& text) {
  // Without its label or its bar the text is dropped.
  if (!panel_ || !bar_) return;
  panel_->setText(Q(text));
  // Work on the window's thread keeps the event loop waiting: the bar is painted at once, so that
  // its progress shows, but at most every kRepaintInterval; a build on its worker says something
  // every few hundred microseconds, and painting each would take the cores from it. Otherwise
  // the event loop paints the text soon.
  if (!painted_.isValid() || painted_.hasExpired(kRepaintInterval.count())) {
    // repaint paints before it returns, while update below only asks for a paint from the event
    // loop. The clock restarts only here, so the interval runs from the last immediate paint and a
    // stream of texts can't keep putting it off.
    bar_->repaint();
    painted_.start();
  } else {
    bar_->update();
  }
}

std::optional<window_model::FileOpenAnswer> QtFileOpenDialog::GetOpenFileNames(
    const window_model::FileOpenRequest& request) {
  QFileDialog dialog(owner_, Q(request.title));
  UseProgramLocaleForDates(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const std::string& filter : request.filters) filters << Q(filter);
  dialog.setNameFilters(filters);
  // The request counts filters from 1 and the list from 0: index 1 selects filters[0]. An index of
  // 0 or beyond the list selects nothing, and the dialog keeps its own choice.
  if (request.filter_index >= 1 && request.filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[request.filter_index - 1]);
  }
  if (!request.folder.empty()) dialog.setDirectory(Q(request.folder));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;

  window_model::FileOpenAnswer answer;
  for (const QString& file : dialog.selectedFiles()) answer.paths.push_back(file.toStdString());
  if (answer.paths.empty()) return std::nullopt;
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  // The chosen filter goes back counted from 1: the second of three is found at 1 and returned as
  // 2. If the dialog's filter is not in the list, indexOf gives -1 and the requested index is
  // returned.
  answer.filter_index = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.filter_index;
  return answer;
}

// AnyFile lets the user type a name that does not exist yet. The request's filter_index is not
// used here, and only the path is returned.
std::optional<std::string> QtFileOpenDialog::GetSaveFileName(
    const window_model::FileOpenRequest& request) {
  QFileDialog dialog(owner_, Q(request.title));
  UseProgramLocaleForDates(dialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The suffix is added only to a name without one: "books" becomes "books.lst", while "books.txt"
  // stays.
  dialog.setDefaultSuffix(QStringLiteral("lst"));
  QStringList filters;
  for (const std::string& filter : request.filters) filters << Q(filter);
  dialog.setNameFilters(filters);
  if (!request.folder.empty()) dialog.setDirectory(Q(request.folder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace ui
