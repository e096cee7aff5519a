#pragma once

// DocumentListWidget: the list view of the main window (lvDocList). A report view that shows the
// rows of a DocumentList, one row each in the same order, and reports to the window what the user
// does to it: files dropped, the title edited in place, the right button released. Selecting all
// is left to the menu. The window keeps the list and this view in step.

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "window_model/document_list.h"

namespace ui {

// The cells of the list: only the title is edited in place, and a path too long for its column
// loses its middle, so that the file name stays in sight.
class DocumentItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
};

class DocumentListWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit DocumentListWidget(QWidget* parent);

  // The view of the window: whole rows selected, several at once, only the title edited in place,
  // files taken by drops, the five columns with their header texts, each wide enough for its text.
  void SetUpReportView();

  void AppendRow(const window_model::DocumentRow& row);
  // REQUIRES: row < topLevelItemCount().
  void SetCell(std::size_t row, int column, const std::string& text);
  // Marks the row's title with a warning icon and `warning` in its tooltip; an empty `warning`
  // takes the mark away. REQUIRES: row < topLevelItemCount().
  void MarkTitle(std::size_t row, const std::string& warning);
  // Removes the rows listed, numbered from 0.
  void RemoveRows(const std::vector<std::size_t>& rows);
  // Makes `row` (or the last row, when it is past the end) the current row and the only selected
  // one, in sight; nothing in an empty list.
  void MakeCurrent(std::size_t row);
  // The numbers of the selected rows, from the first row on.
  std::vector<std::size_t> SelectedRows() const;
  // The row that the view reports as its current one; none in an empty list or before any row
  // was made current.
  std::optional<std::size_t> CurrentRow() const;
  // Orders the rows by `column`: the two size columns by number (empty first), the others by text
  // as the locale sorts it. Returns the new order: row i is the former row order[i].
  std::vector<std::size_t> SortRows(int column, bool descending);
  // While locked (during a build) the rows are not edited in place, not sorted by a header click
  // and take no drops.
  void SetLocked(bool locked);

 signals:
  void RightButtonReleased();
  // The Menu key or Shift+F10: the context menu is asked for at `position` (global), below the
  // current row, or at the list's top left corner without one.
  void ContextMenuKeyPressed(const QPoint& position);
  void FilesDropped(const std::vector<std::string>& paths);
  // The Delete key, for the window's 삭제.
  void DeleteKeyPressed();
  // The user typed a new title into `row` in place; SetCell does not report.
  void TitleEdited(std::size_t row, const std::string& title);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ReportEdit(QTreeWidgetItem* item, int column);
  // F2: the current row's title is edited in place, whichever of its cells is current.
  void EditCurrentTitle();

  // Where the context menu of the keyboard opens, on the screen.
  QPoint KeyboardMenuPosition() const;

  bool writing_ = false;  // cells written by the program, not edited by the user
  bool locked_ = false;
};

}  // namespace ui
