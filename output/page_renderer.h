// A list on paper: A4 pages with the list's title, its edition, which rows it holds and when it was
// made on the first page, the column titles on every page, each row whole on one page, and "Strona 2 z 5"
// below. Long texts wrap inside their column. Works on any paged device: a printer, a PDF file.
#pragma once

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;

namespace werant::output {

struct TableSnapshot;

// Portrait when the columns fit across a portrait A4 page at their natural widths, else landscape.
// `measuring` is the device the list will be painted on (its resolution decides the text's widths).
QPageLayout::Orientation orientationFor(const TableSnapshot& snapshot, QPaintDevice& measuring);

// The A4 page with `orientation` and the margins of every printout.
QPageLayout pageLayout(QPageLayout::Orientation orientation);

// Paints the list on `device`, whose page layout is already set; returns the number of pages.
int renderTable(const TableSnapshot& snapshot, QPagedPaintDevice& device);

// The list as a PDF file at `path`, its fonts embedded, in the orientation its columns need; written
// whole or not at all. Throws Error when it cannot be written.
void writePdf(const TableSnapshot& snapshot, const QString& path);

}  // namespace werant::output
