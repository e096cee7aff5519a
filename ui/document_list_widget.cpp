/*
 * Shows document rows as a flat tree and turns the user's gestures into signals, leaving the
 * receiver to change the list behind it. Rows are addressed by their current index, so an index
 * goes stale once rows are removed or sorted; SortRows returns the permutation that lets the
 * receiver follow. Qt raises itemChanged for program writes as well as for typing, so methods that
 * write to a row in the tree raise writing_ and ReportEdit stays silent meanwhile. Columns,
 * delegate and drop settings come from SetUpReportView, not from the constructor.
 */
#include "ui/document_list_widget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "ui/qt_text.h"

namespace ui {

namespace {

// A row of the view. The two size columns order by number, the others by text.
class DocumentItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    // The sort column is the one that SortRows hands to sortItems. An item outside a tree has none
    // and compares by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == window_model::kSourceSizeColumn ||
        column == window_model::kRegisteredSizeColumn) {
      const QString a = text(column);
      const QString b = other.text(column);
      // An empty size sorts before a number, even before 0, and two empty ones count as equal.
      // Sorting needs that consistency: "" < "9" is true, while "9" < "" and "" < "" are both
      // false.
      if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && !b.isEmpty();
      // By number 900 comes before 1000; as text it would come after.
      return a.toLongLong() < b.toLongLong();
    }
    return text(column).localeAwareCompare(other.text(column)) < 0;
  }
};

// One URL that is not a local file refuses the whole drag, so three files and a web link are
// turned away together. Folders pass, since their URLs are local too.
bool OnlyFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return false;
  }
  return !data->urls().isEmpty();
}

}  // namespace

void DocumentItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
  // The base class fills in the option first; the elide mode set afterwards is the one used for
  // painting.
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() == window_model::kPathColumn) option->textElideMode = Qt::ElideMiddle;
}

QWidget* DocumentItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  // Without an editor Qt starts no editing. This narrows the editable flag, which AppendRow can
  // set for a whole item but not for one cell.
  if (index.column() != window_model::kTitleColumn) return nullptr;
  return QStyledItemDelegate::createEditor(parent, option, index);
}

DocumentListWidget::DocumentListWidget(QWidget* parent) : QTreeWidget(parent) {
  connect(this, &QTreeWidget::itemChanged, this, &DocumentListWidget::ReportEdit);
}

void DocumentListWidget::SetUpReportView() {
  // Whole rows are selected: the one display option switched on.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);  // the window's column click keeps the sort state
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setItemDelegate(new DocumentItemDelegate(this));
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);

  setColumnCount(window_model::kDocumentColumnCount);
  setHeaderLabels(
      {Q("제목"), Q("파일명"), Q("원본 크기(bytes)"), Q("등록할 크기(bytes)"), Q("설명")});
  // Start wide enough for each header text.
  for (int column = 0; column < window_model::kDocumentColumnCount; ++column) {
    const int fit = header()->fontMetrics().horizontalAdvance(headerItem()->text(column));
    // The 24 pixels leave room around the text. With a default section of 100, a text of 90 gives
    // a column of 114, and a text of 60 keeps 100.
    setColumnWidth(column, std::max(header()->defaultSectionSize(), fit + 24));
  }
}

void DocumentListWidget::AppendRow(const window_model::DocumentRow& row) {
  QStringList texts;
  for (int column = 0; column < window_model::kDocumentColumnCount; ++column)
    texts << Q(row.Cell(column));
  // The item is filled in while it belongs to no tree, so these changes raise no itemChanged.
  // addTopLevelItem then passes its ownership to the view.
  auto* item = new DocumentItem(texts);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  for (const int column :
       {int{window_model::kSourceSizeColumn}, int{window_model::kRegisteredSizeColumn}}) {
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The whole title and path, however narrow their columns.
  for (const int column : {int{window_model::kTitleColumn}, int{window_model::kPathColumn}}) {
    item->setToolTip(column, texts[column]);
  }
  writing_ = true;
  addTopLevelItem(item);
  writing_ = false;
}

void DocumentListWidget::SetCell(std::size_t row, int column, const std::string& text) {
  QTreeWidgetItem* item = topLevelItem(static_cast<int>(row));
  // Both setText and setToolTip can raise itemChanged, so the flag covers the two.
  writing_ = true;
  item->setText(column, Q(text));
  if (column == window_model::kTitleColumn || column == window_model::kPathColumn) {
    item->setToolTip(column, Q(text));
  }
  writing_ = false;
}

void DocumentListWidget::MarkTitle(std::size_t row, const std::string& warning) {
  QTreeWidgetItem* item = topLevelItem(static_cast<int>(row));
  // The tooltip is built from the title as it stands now, so a new title has to be written before
  // the row is marked.
  const QString title = item->text(window_model::kTitleColumn);
  writing_ = true;
  item->setIcon(window_model::kTitleColumn,
                warning.empty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
  item->setToolTip(window_model::kTitleColumn,
                   warning.empty() ? title : title + QStringLiteral("\n") + Q(warning));
  writing_ = false;
}

void DocumentListWidget::RemoveRows(const std::vector<std::size_t>& rows) {
  std::vector<std::size_t> last_first = rows;
  // Removing from the end keeps the remaining numbers valid: {1, 3, 3} becomes 3, 1. Without
  // dropping the duplicate, the second 3 would delete the former row 4, which had moved up.
  std::sort(last_first.begin(), last_first.end(), std::greater<>());
  last_first.erase(std::unique(last_first.begin(), last_first.end()), last_first.end());
  // takeTopLevelItem gives the item back to the caller, so it is deleted here.
  for (const std::size_t row : last_first) delete takeTopLevelItem(static_cast<int>(row));
}

void DocumentListWidget::MakeCurrent(std::size_t row) {
  const int count = topLevelItemCount();
  if (count == 0) return;
  // With three rows, a request for row 5 lands on row 2, so the index of a removed last row can
  // still be passed.
  QTreeWidgetItem* item = topLevelItem(std::min(static_cast<int>(row), count - 1));
  setCurrentItem(item, window_model::kTitleColumn,
                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollToItem(item);
}

std::vector<std::size_t> DocumentListWidget::SelectedRows() const {
  std::vector<std::size_t> rows;
  // Walking the rows by index gives ascending numbers, an order that selectedItems() does not
  // promise.
  for (int row = 0; row < topLevelItemCount(); ++row) {
    if (topLevelItem(row)->isSelected()) rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

std::optional<std::size_t> DocumentListWidget::CurrentRow() const {
  if (topLevelItemCount() == 0 || currentItem() == nullptr) return std::nullopt;
  const int row = indexOfTopLevelItem(currentItem());
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

std::vector<std::size_t> DocumentListWidget::SortRows(int column, bool descending) {
  // Sorting moves the items without recreating them, so their addresses identify the rows
  // afterwards. Rows C, A, B sorted ascending give A, B, C and the order {1, 2, 0}.
  std::unordered_map<const QTreeWidgetItem*, std::size_t> before;
  for (int row = 0; row < topLevelItemCount(); ++row) {
    before.emplace(topLevelItem(row), static_cast<std::size_t>(row));
  }
  sortItems(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  std::vector<std::size_t> order;
  order.reserve(before.size());
  for (int row = 0; row < topLevelItemCount(); ++row) order.push_back(before.at(topLevelItem(row)));
  return order;
}

void DocumentListWidget::ReportEdit(QTreeWidgetItem* item, int column) {
  // Drops the program's own writes and changes to other columns.
  if (writing_ || column != window_model::kTitleColumn) return;
  const int row = indexOfTopLevelItem(item);
  if (row < 0) return;
  // Setting the tooltip raises itemChanged again; without the flag this method would call itself.
  writing_ = true;
  item->setToolTip(column, item->text(column));
  writing_ = false;
  // Emitted last, with the tooltip updated and the flag lowered, so a slot may call SetCell in
  // return.
  emit TitleEdited(static_cast<std::size_t>(row),
                   item->text(window_model::kTitleColumn).toStdString());
}

void DocumentListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (OnlyFiles(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

// Qt asks again as the drag moves, so each move event gets its own answer by the same test as on
// entry.
void DocumentListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (OnlyFiles(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

void DocumentListWidget::dropEvent(QDropEvent* event) {
  if (!OnlyFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    paths.push_back(url.toLocalFile().toStdString());
  }
  // Accepted before the signal, so the drag source's answer is set before any slot starts work on
  // the files.
  event->acceptProposedAction();
  emit FilesDropped(paths);
}

void DocumentListWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The base class finishes its own handling before a slot can open a menu.
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::RightButton) emit RightButtonReleased();
}

void DocumentListWidget::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  // The unlocked triggers repeat those of SetUpReportView; change both together, or the first
  // unlock brings back the old ones.
  setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                         : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  header()->setSectionsClickable(!locked);
  viewport()->setAcceptDrops(!locked);
}

void DocumentListWidget::keyPressEvent(QKeyEvent* event) {
  // Selecting all belongs to "전체 선택(&S)" and its enabled state.
  if (event->matches(QKeySequence::SelectAll)) {
    event->ignore();
    return;
  }
  // The modifiers must be exactly none: Shift+Delete, for example, goes on to the base class.
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
    event->accept();
    emit DeleteKeyPressed();
    return;
  }
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
    event->accept();
    EditCurrentTitle();
    return;
  }
  const bool menu_key = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (menu_key || shift_f10) {
    event->accept();
    emit ContextMenuKeyPressed(KeyboardMenuPosition());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void DocumentListWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu opens on the button's release; a menu key that the platform turns into
  // this event opens the keyboard's.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    emit ContextMenuKeyPressed(KeyboardMenuPosition());
  }
  // Accepted for the mouse as well, so that the event does not travel on to the parent and open a
  // second menu there.
  event->accept();
}

void DocumentListWidget::EditCurrentTitle() {
  const std::optional<std::size_t> row = CurrentRow();
  // Edit triggers do not govern a direct call of edit(), so the lock is tested here too.
  if (locked_ || !row) return;
  const QModelIndex title =
      indexFromItem(topLevelItem(static_cast<int>(*row)), window_model::kTitleColumn);
  // Moves the current cell to the title column without touching the selection, so several selected
  // rows stay selected. On another column the delegate would refuse an editor.
  selectionModel()->setCurrentIndex(title, QItemSelectionModel::NoUpdate);
  scrollTo(title);
  edit(title);
}

QPoint DocumentListWidget::KeyboardMenuPosition() const {
  QPoint at(0, 0);
  if (const std::optional<std::size_t> row = CurrentRow(); row) {
    const QRect rect = visualItemRect(topLevelItem(static_cast<int>(*row)));
    // Half a row height in from the left, at the row's lower edge: a row at left 0, height 20 and
    // bottom 39 gives (10, 39). An invalid rectangle leaves the corner.
    if (rect.isValid()) at = QPoint(rect.left() + rect.height() / 2, rect.bottom());
  }
  // visualItemRect works in viewport coordinates, which begin below the header, so the viewport
  // does the mapping.
  return viewport()->mapToGlobal(at);
}

}  // namespace ui
