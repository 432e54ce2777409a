/*
 * Shows rows that the console keeps itself in a table view. RowSourceModel stores only the
 * headers, a row count and two callbacks, and asks the cell callback for the text of each cell the
 * view paints. The console reports growth and trimming through rowsChanged, or a wholly new
 * content through resetRows; QtTable wraps both so the view stays on the last row while following.
 * m_follow and m_scrolling are shared between those calls and the scroll bar's signal handlers.
 */
#include "ui/qt/qt_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace kcon::qtui {

namespace {

// Opens wide enough for the columns of a log and a few dozen rows; the window may be made
// smaller.
class LogView final : public QTableView {
public:
    using QTableView::QTableView;
    QSize sizeHint() const override { return {1160, 460}; }
};

}  // namespace

// --- RowSourceModel ---

void RowSourceModel::setColumns(const std::vector<QString>& headers) {
    // A change of columns changes the model's shape, so the view is reset.
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

// New callbacks may change every cell, so the view is reset.
void RowSourceModel::setSource(ui::Table::CellText cell, ui::Table::RowTip tip) {
    beginResetModel();
    m_cell = std::move(cell);
    m_tip = std::move(tip);
    endResetModel();
}

void RowSourceModel::rowsChanged(int rows, int droppedAtFront) {
    // Rows dropped at the front are removed first, then the count is grown. Example: 100 rows, 10
    // dropped, 95 reported: rows 0..9 go (90 left), then 90..94 are inserted.
    const int dropped = std::clamp(droppedAtFront, 0, m_rows);
    if (dropped > 0) {
        beginRemoveRows({}, 0, dropped - 1);
        m_rows -= dropped;
        endRemoveRows();
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        // Rows lost from the end are not described row by row; the view is reset instead.
        resetRows(rows);
    }
}

void RowSourceModel::resetRows(int rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RowSourceModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : m_rows;
}

int RowSourceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant RowSourceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Only text and tooltip are served; the tooltip is per row, the same in every column.
    if (role == Qt::DisplayRole && m_cell) {
        return m_cell(index.row(), index.column());
    }
    if (role == Qt::ToolTipRole && m_tip) {
        return m_tip(index.row());
    }
    return {};
}

QVariant RowSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(m_headers.size())) {
        return m_headers[static_cast<std::size_t>(section)];
    }
    return {};
}

// --- QtTable ---

QtTable::QtTable(const Scope& scope, std::string name, QWidget* parent)
    : QtControl(scope, std::move(name), new LogView(parent)) {
    m_view = static_cast<QTableView*>(widget());
    // Parented to the view, so it is destroyed with it.
    m_model = new RowSourceModel(m_view);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    // Rows of one height: the view then never measures rows it does not show.
    QHeaderView* rows = m_view->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font's height plus 6 pixels.
    rows->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Whether to follow is the operator's choice, read from where the scroll bar was last
    // moved to (wheel, bar, keys); a change of its range (rows added or dropped, a taller or
    // shorter window) leaves it as it was and moves the view to the end again while following.
    QScrollBar* bar = m_view->verticalScrollBar();
    // Only moves the table did not make itself decide following: at the bottom it follows,
    // anywhere else it stops.
    QObject::connect(bar, &QScrollBar::valueChanged, m_view, [this, bar](int value) {
        if (!m_scrolling) {
            m_follow = value >= bar->maximum();
        }
    });
    // Guarded by m_scrolling so the valueChanged that setValue triggers does not re-decide
    // following.
    QObject::connect(bar, &QScrollBar::rangeChanged, m_view, [this, bar](int, int maximum) {
        if (m_follow && !m_scrolling && bar->value() != maximum) {
            m_scrolling = true;
            bar->setValue(maximum);
            m_scrolling = false;
        }
    });
}

void QtTable::setColumns(const std::vector<QString>& headers) {
    m_model->setColumns(headers);
}

void QtTable::setColumnWidth(int column, int pixels) {
    m_view->setColumnWidth(column, pixels);
}

void QtTable::setSource(CellText cell, RowTip tip) {
    m_model->setSource(std::move(cell), std::move(tip));
}

void QtTable::rowsChanged(int rows, int droppedAtFront) {
    // Read before the model changes, since removing and inserting rows moves the bar's value and
    // range; m_scrolling keeps those signals from changing m_follow meanwhile.
    const bool follow = m_follow;
    m_scrolling = true;
    m_model->rowsChanged(rows, droppedAtFront);
    m_scrolling = false;
    if (follow) {
        m_view->scrollToBottom();
    }
}

void QtTable::resetRows(int rows) {
    m_scrolling = true;
    m_model->resetRows(rows);
    m_scrolling = false;
    // A reset always returns to following the newest row.
    m_follow = true;
    m_view->scrollToBottom();
}

int QtTable::rowCount() const {
    return m_model->rowCount();
}

std::vector<int> QtTable::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // Sorted ascending, whatever order the selection model lists the rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtTable::watchMouse() {
    // Mouse events over the cells reach the view's viewport, not the view itself.
    watchMouseOn(m_view->viewport());
}

}  // namespace kcon::qtui
