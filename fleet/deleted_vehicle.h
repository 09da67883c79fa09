// A vehicle deleted with "Usuń ", kept so that "Cofnij" can put it back: its row of `auta` copied just
// before the deletion, every column with its value (those the list does not show too; from auta.db with
// each value's own type, or as the list read it from the register on the server), and the place the list
// showed it at. "Usuń " deletes that row alone: the policy and vignette
// tables keep their rows, which name a vehicle by its identifier, so they are the vehicle's again once
// it is back under the same identifier.
#pragma once

#include "data/row_copy.h"

#include <QString>

#include <optional>

namespace werant::data {
class Tfdb;
}

namespace werant::fleet {

class DeletedVehicle {
public:
    // Copies the vehicle at the current row of `adauta`; none for a row auta.db does not hold yet.
    static std::optional<DeletedVehicle> copyCurrent(data::Tfdb& fdb);

    // The vehicle as the list names it: its registration number, its make when it has none, and its
    // identifier when it has neither.
    QString name() const;
    // The line of the bar that offers to put it back.
    QString notice() const;

    // Writes the row back under its identifier, every column as it was, and shows it in the list at its
    // place as the current row. Throws, writing nothing, when another vehicle holds the identifier by
    // now or the file or server refuses the row; the message names the vehicle and why.
    void restore(data::Tfdb& fdb) const;

private:
    DeletedVehicle(data::RowCopy row, int position) : row_(std::move(row)), position_(position) {}
    DeletedVehicle(QStringList columns, QVariantList values, int position)
        : columns_(std::move(columns)), values_(std::move(values)), position_(position)
    {}
    QVariant value(const QString& column) const;
    void restoreOnServer(data::Tfdb& fdb) const;

    std::optional<data::RowCopy> row_;
    // On the server: the columns and the values the list read, without the server's bookkeeping.
    QStringList columns_;
    QVariantList values_;
    int position_;
};

}  // namespace werant::fleet
