/*
 * Prints or exports the list on the current sheet, or writes the policies as calendar events.
 * `listOnSheet` picks the grid by sheet number, and `snapshotOf` copies its visible columns in the
 * order they appear on screen. An empty optional means the sheet has no list; printing and each
 * export then show `noList` and stop. The three file exports share `exportTo`: it asks for a path
 * in the Documents folder and writes there. `exportCalendar` builds no snapshot; it reads the
 * policies from `fdb` itself.
 */
#include "list_output.h"

#include "catalogue/catalogue_sheet.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "features.h"
#include "fleet/policy_calendar.h"
#include "fleet/policy_expiry.h"
#include "fleet/policy_sheet.h"
#include "fleet/vehicle_sheet.h"
#include "output/csv_writer.h"
#include "output/icalendar.h"
#include "output/ods_writer.h"
#include "output/page_renderer.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "widgets/busy_pointer.h"
#include "widgets/db_grid.h"

#include <QDir>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>

namespace werant::ui {

namespace {

// One message, shared by printing and every export.
const QString noList = QStringLiteral("Na tym arkuszu nie ma listy do wydruku ani eksportu.");

QString suggestedPath(const QString& name, const QString& extension)
{
    // Falls back to the home folder when the platform gives no Documents folder. A list named
    // "Samochody" exported as CSV is offered as Samochody.csv in that folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + u'.' + extension);
}

// Asks where to write `list` and writes it with `write`; nothing when the user cancels.
template <class Write>
void exportTo(QWidget& parent, const std::optional<output::TableSnapshot>& list, const QString& caption,
              const QString& filter, const QString& extension, Write write)
{
    if (!list) {
        platform::MessageBox::inform(&parent, noList);
        return;
    }
    const QString path = platform::FileDialog::saveFileName(
        &parent, caption, suggestedPath(list->suggestedFileName(), extension), filter);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    // Lives until the function returns, so it spans the whole write.
    const widgets::BusyPointer busy;
    write(*list, path);
}

}  // namespace

output::TableSnapshot snapshotOf(const QTableView& view, const QString& title, const QString& filter,
                                 const QString& edition)
{
    output::TableSnapshot snapshot;
    snapshot.title = title;
    snapshot.filter = filter;
    snapshot.edition = edition;
    // Records when the snapshot was taken.
    snapshot.madeAt = QDateTime::currentDateTime();
    const QHeaderView* header = view.horizontalHeader();
    QList<int> columns;
    // Walking visual positions and mapping each to its logical column keeps the order the user
    // sees. If column 3 was dragged to the front, visual 0 gives logical 3 first. Hidden columns
    // are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    // Reads the view's model for just these columns.
    output::readModel(snapshot, *view.model(), columns);
    return snapshot;
}

std::optional<output::TableSnapshot> listOnSheet(int sheet, const Features& features, const QString& edition)
{
    switch (sheet) {
    // An empty catalogue filter is described as "wszystkie".
    case documents::CatalogueSheet::sheetNumber:
        return snapshotOf(*features.catalogue->DBGrid2(), QStringLiteral("Dokumenty"),
                          features.catalogue->filterInWords().isEmpty() ? QStringLiteral("wszystkie")
                                                                        : features.catalogue->filterInWords(),
                          edition);
    case documents::DeclarationsSheet::sheetNumber:
        return snapshotOf(*features.declarations->DBGrid4(), QStringLiteral("e-deklaracje"),
                          features.declarations->filterInWords(), edition);
    case fleet::VehicleSheet::sheetNumber:
        return snapshotOf(*features.vehicles->DBGrid6(), QStringLiteral("Samochody"), QStringLiteral("wszystkie"),
                          edition);
    case fleet::PolicySheet::sheetNumber:
        return snapshotOf(*features.policies->PolicyGrid(), QStringLiteral("Polisy i winiety"),
                          QStringLiteral("wszystkie"), edition);
    // Any other sheet has no list to offer.
    default:
        return std::nullopt;
    }
}

void printList(QWidget& parent, const std::optional<output::TableSnapshot>& list)
{
    if (!list) {
        platform::MessageBox::inform(&parent, noList);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(list->heading());
    // The orientation is chosen from the list and the printer before the preview is built.
    printer.setPageLayout(output::pageLayout(output::orientationFor(*list, printer)));
    QPrintPreviewDialog preview(&printer, &parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Podgląd wydruku: %1").arg(list->title));
    // `list` is captured by reference. This holds because the modal `exec` below keeps this
    // function running for as long as the preview can ask to be painted.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     guarded([&list](QPrinter* target) { output::renderTable(*list, *target); }));
    preview.exec();
}

void exportPdf(QWidget& parent, const std::optional<output::TableSnapshot>& list)
{
    // The three file exports differ only in caption, filter, extension and writer.
    exportTo(parent, list, QStringLiteral("Eksportuj do PDF"), QStringLiteral("Dokument PDF (*.pdf)"),
             QStringLiteral("pdf"), output::writePdf);
}

void exportCsv(QWidget& parent, const std::optional<output::TableSnapshot>& list)
{
    exportTo(parent, list, QStringLiteral("Eksportuj do CSV"),
             QStringLiteral("Wartości rozdzielone średnikami (*.csv)"), QStringLiteral("csv"), output::writeCsv);
}

void exportOds(QWidget& parent, const std::optional<output::TableSnapshot>& list)
{
    exportTo(parent, list, QStringLiteral("Eksportuj do ODS"), QStringLiteral("Arkusz OpenDocument (*.ods)"),
             QStringLiteral("ods"), output::writeOds);
}

void exportCalendar(QWidget& parent, data::Tfdb& fdb)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Policies are read as of today. If no policy yields an event, the user is told and nothing is
    // asked for.
    const QList<output::CalendarEvent> events = fleet::policyEvents(fleet::readPolicies(fdb, now.date()));
    if (events.isEmpty()) {
        platform::MessageBox::inform(&parent, QStringLiteral("Żadna polisa ani winieta nie ma daty ważności."));
        return;
    }
    const QString path =
        platform::FileDialog::saveFileName(&parent, QStringLiteral("Dodaj do kalendarza"),
                                           suggestedPath(QStringLiteral("Polisy i winiety"), QStringLiteral("ics")),
                                           QStringLiteral("Kalendarz iCalendar (*.ics)"));
    if (path.isEmpty())
        return;
    // The same `now` both chose the policies and goes to the writer, so both use one instant.
    output::writeICalendar(events, now, path);
}

}  // namespace werant::ui
