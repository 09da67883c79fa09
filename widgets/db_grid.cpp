/*
 * Sets up a QTableView over a QueryModel built from the source and columns, then ties the view's
 * current row to the query's current row both ways. A move by the user calls setCurrentRow, while
 * the query's currentChanged and the model's reset move the highlight through followQuery. The key
 * and mouse overrides turn Enter and a double-click into one signal.
 */
#include "db_grid.h"

#include "common/guard.h"

#include "data/data_source.h"
#include "data/query.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

namespace werant::widgets {

DbGrid::DbGrid(const QString& objectName, data::DataSource& source, QList<data::QueryModel::Column> columns,
               QWidget* parent)
    : QTableView(parent), model_(new data::QueryModel(source, std::move(columns), this))
{
    setObjectName(objectName);
    setAccessibleName(objectName);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);
    // Rows are six pixels taller than the text; setTextSize repeats this for a new font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < model_->columnCount(); ++column) {
        // A width of zero or less keeps the view's default width for that column.
        if (model_->column(column).width > 0)
            setColumnWidth(column, model_->column(column).width);
    }

    data::Query* query = model_->query();
    // Without a query the grid only shows rows, and no syncing is wired.
    if (query == nullptr)
        return;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, query,
            guarded([query](const QModelIndex& current) {
                // Skipping the query's own row stops the round trip: setCurrentRow emits
                // currentChanged, and followQuery finds the row already current and returns.
                if (current.isValid() && current.row() != query->currentRow())
                    query->setCurrentRow(current.row());
            }));
    connect(query, &data::Query::currentChanged, this, &DbGrid::followQuery);
    // A reset drops the selection, so the query's row is highlighted again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this, query] { followQuery(query->currentRow()); });
}

void DbGrid::followQuery(int row)
{
    // A row of -1, as on an empty query, or one past the end clears the highlight.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    if (currentIndex().row() == row)
        return;
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DbGrid::setTextSize(int points)
{
    QFont changed = font();
    changed.setPointSize(points);
    setFont(changed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(changed).height() + 6);
}

int DbGrid::textSize() const
{
    return font().pointSize();
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowDoubleClicked();
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    // Ignoring the keypad flag lets the keypad's Enter count as plain. Enter is accepted even with
    // no current row.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid())
            emit rowDoubleClicked();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        emit escapePressed();
        // Unused, it goes on to the window (a dialog closes on it).
        event->setAccepted(isSignalConnected(QMetaMethod::fromSignal(&DbGrid::escapePressed)));
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex DbGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A grid of whole rows: Home and End go to the first and last row, not to the row's first and last cell.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

}  // namespace werant::widgets
