// The lists of the main window's sheets on paper and in files: "Drukuj", "Eksportuj do PDF",
// "Eksportuj do CSV", "Eksportuj do ODS" act on the list of the sheet shown, "Dodaj do kalendarza" on
// the policies and vignettes of the vehicles database.
#pragma once

#include "output/table_snapshot.h"

#include <QString>

#include <optional>

class QTableView;
class QWidget;

namespace werant::data {
class Tfdb;
}

namespace werant::ui {

class Features;

// What `view` shows: its visible columns in the order shown and every row of its model.
output::TableSnapshot snapshotOf(const QTableView& view, const QString& title, const QString& filter,
                                 const QString& edition);

// The list on sheet `sheet` (the document list as filtered, the declarations, the vehicles, the
// policies); nothing for a sheet without a list.
std::optional<output::TableSnapshot> listOnSheet(int sheet, const Features& features, const QString& edition);

// The commands. Each one tells the user when the sheet shown has no list; a file name is asked for
// through platform::FileDialog, and nothing is written when the user cancels.
void printList(QWidget& parent, const std::optional<output::TableSnapshot>& list);
void exportPdf(QWidget& parent, const std::optional<output::TableSnapshot>& list);
void exportCsv(QWidget& parent, const std::optional<output::TableSnapshot>& list);
void exportOds(QWidget& parent, const std::optional<output::TableSnapshot>& list);
void exportCalendar(QWidget& parent, data::Tfdb& fdb);

}  // namespace werant::ui
