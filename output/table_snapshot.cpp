/*
 * Fills a TableSnapshot from an item model and derives a printout heading and a file name from it.
 * readModel replaces only columns and rows; title, filter and madeAt, which heading and
 * suggestedFileName use, are left for the caller to set.
 */
#include "table_snapshot.h"

#include <QAbstractItemModel>
#include <QLocale>

namespace werant::output {

QString TableSnapshot::heading() const
{
    QStringList parts{title};
    if (!filter.isEmpty())
        parts << filter;
    if (madeAt.isValid())
        parts << QLocale(QLocale::Polish, QLocale::Poland).toString(madeAt, QStringLiteral("dd.MM.yyyy HH:mm"));
    // An empty filter or an invalid time drops out, so a snapshot with only a title gets a heading
    // with no dash.
    return parts.join(QStringLiteral(" — "));
}

QString TableSnapshot::suggestedFileName() const
{
    QString name;
    for (const QChar c : title) {
        // What Windows refuses in a name, and the control characters.
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
            continue;
        name += c;
    }
    name = name.trimmed();
    // A title made only of refused characters or blanks falls back to this name.
    if (name.isEmpty())
        name = QStringLiteral("lista");
    if (madeAt.isValid())
        name += u' ' + madeAt.date().toString(Qt::ISODate);
    return name;
}

void readModel(TableSnapshot& snapshot, const QAbstractItemModel& model, const QList<int>& columns)
{
    snapshot.columns.clear();
    snapshot.rows.clear();
    for (const int column : columns) {
        TableColumn shown;
        shown.title = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant kind = model.headerData(column, Qt::Horizontal, columnKindRole);
        // A header without the role keeps the Text kind.
        if (kind.isValid())
            shown.kind = ColumnKind(kind.toInt());
        snapshot.columns << shown;
    }
    const int rowCount = model.rowCount();
    snapshot.rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QList<TableCell> cells;
        cells.reserve(columns.size());
        for (const int column : columns) {
            const QModelIndex index = model.index(row, column);
            TableCell cell;
            cell.shown = model.data(index, Qt::DisplayRole).toString();
            const QVariant plain = model.data(index, plainValueRole);
            // Without plainValueRole the display text stands in, so every cell's value is valid.
            cell.value = plain.isValid() ? plain : QVariant(cell.shown);
            cells << cell;
        }
        snapshot.rows << cells;
    }
}

}  // namespace werant::output
