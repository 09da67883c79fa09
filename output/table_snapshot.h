// What a list view shows at one moment, taken apart from the view: its title, the columns as shown and
// every row, with each cell's text as the user sees it beside the plain value behind it. Printing and
// every export work from this, never from the widgets.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

namespace werant::output {

// A cell's plain value, where it differs from its shown text: a QDate for a date, a double for an amount.
constexpr int plainValueRole = Qt::UserRole + 0x5e1;
// On a column's header: what its cells hold, as ColumnKind.
constexpr int columnKindRole = Qt::UserRole + 0x5e2;

enum class ColumnKind { Text, Number, Money, Date };

struct TableColumn {
    QString title;
    ColumnKind kind = ColumnKind::Text;

    // Amounts and numbers are read against the right edge.
    bool alignedRight() const { return kind == ColumnKind::Number || kind == ColumnKind::Money; }
};

struct TableCell {
    QString shown;   // as the list shows it: "980,50 zł", "20.12.2026"
    QVariant value;  // the plain value: a double, a QDate, or the text itself
};

struct TableSnapshot {
    QString title;    // what the list is: "Polisy i winiety"
    QString edition;  // the edition title of the program that made it
    QString filter;   // which rows, in words: "kategoria „Kadry”", "wszystkie"
    QDateTime madeAt;
    QList<TableColumn> columns;
    QList<QList<TableCell>> rows;  // one cell per column

    // "Polisy i winiety — wszystkie — 13.12.2026 14:05": the heading of a printout.
    QString heading() const;
    // A file name for the list without its extension: "Polisy i winiety 2026-12-13"; characters that
    // no file system takes are left out.
    QString suggestedFileName() const;
};

// The rows of `model` and its columns `columns` in the order given (the view's visible columns in the
// order it shows them). A column's kind comes from its header's columnKindRole, a cell's value from
// plainValueRole when the model gives one, else from its display text.
void readModel(TableSnapshot& snapshot, const QAbstractItemModel& model, const QList<int>& columns);

}  // namespace werant::output
