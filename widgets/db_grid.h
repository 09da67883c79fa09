// A read-only grid over a data source: one row per visible row of its query, whole-row selection,
// and the highlighted row kept as the query's current row (both ways). Tab leaves the grid; Home and End
// go to the first and last row.
#pragma once

#include "data/query_model.h"

#include <QTableView>

namespace werant::data {
class DataSource;
}

namespace werant::widgets {

class DbGrid : public QTableView {
    Q_OBJECT
public:
    DbGrid(const QString& objectName, data::DataSource& source, QList<data::QueryModel::Column> columns,
           QWidget* parent = nullptr);

    data::QueryModel* queryModel() const { return model_; }
    // Text size in points.
    void setTextSize(int points);
    int textSize() const;

signals:
    // A double-click with the mouse on a row (not on the title row or empty space), or Enter on the
    // highlighted row: the same handler serves both.
    void rowDoubleClicked();
    // Esc in the grid, for a sheet that clears its filter then.
    void escapePressed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void followQuery(int row);

    data::QueryModel* model_;
};

}  // namespace werant::widgets
