/*
 * Draws a TableSnapshot as a ruled table on paged devices, for print and PDF. Page fixes the
 * column widths at construction, from natural widths fitted to the page. paginate then measures
 * every row and records where each page starts, and paint draws one page from those records, so
 * paginate must run before count or paint. renderTable drives one painter over all pages; writePdf
 * first picks the orientation with orientationFor. The heading is drawn on the first page only,
 * and the title row and footer on every page.
 */
#include "page_renderer.h"

#include "common/error.h"
#include "saved_file.h"
#include "table_snapshot.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>
#include <numeric>

namespace werant::output {

namespace {

constexpr qreal bodyPoints = 9;
constexpr qreal titlePoints = 14;
constexpr qreal paddingMillimetres = 1.2;
// No column takes more than this share of the page at its natural width: a long name wraps instead.
constexpr qreal widestShare = 0.45;
const QColor ruleColour(0xB0, 0xB0, 0xB0);
const QColor titleRowColour(0xE4, 0xE8, 0xEE);
const QColor quietText(0x55, 0x55, 0x55);

QFont font(qreal points, bool bold = false)
{
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setStyleHint(QFont::SansSerif);
    chosen.setPointSizeF(points);
    chosen.setBold(bold);
    return chosen;
}

qreal millimetres(const QPaintDevice& device, qreal mm)
{
    // Device units from the logical horizontal resolution: at 1200 dpi, 1.2 mm is about 56.7
    // units.
    return mm * device.logicalDpiX() / 25.4;
}

// The width of the widest line of `text`.
qreal lineWidth(const QFontMetricsF& metrics, const QString& text)
{
    qreal widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Each column's width at which none of its texts wraps, within the widest share of `pageWidth`.
QList<qreal> naturalWidths(const TableSnapshot& snapshot, QPaintDevice& device, qreal pageWidth)
{
    const QFontMetricsF body(font(bodyPoints), &device);
    const QFontMetricsF titles(font(bodyPoints, true), &device);
    const qreal padding = 2 * millimetres(device, paddingMillimetres);
    QList<qreal> widths;
    for (qsizetype column = 0; column < snapshot.columns.size(); ++column) {
        qreal widest = lineWidth(titles, snapshot.columns[column].title);
        for (const QList<TableCell>& row : snapshot.rows) {
            if (column < row.size())
                widest = std::max(widest, lineWidth(body, row[column].shown));
        }
        // Both paddings and one extra unit are added before the cap. On a page 1000 units wide, no
        // width passes 450.
        widths << std::min(widest + padding + 1, pageWidth * widestShare);
    }
    return widths;
}

// Widths that fill `pageWidth`: to spare, each column grows in proportion; too narrow, the columns
// narrower than an equal share keep their width and the others share the rest equally.
QList<qreal> fittedWidths(QList<qreal> natural, qreal pageWidth)
{
    // Empty or zero-width input comes back unchanged, which also avoids dividing by a zero total.
    const qreal total = std::accumulate(natural.begin(), natural.end(), qreal(0));
    if (natural.isEmpty() || total <= 0)
        return natural;
    if (total <= pageWidth) {
        // Example: natural widths 100 and 300 on a page of 800 are doubled to 200 and 600.
        for (qreal& width : natural)
            width *= pageWidth / total;
        return natural;
    }
    QList<bool> fixed(natural.size(), false);
    qreal left = pageWidth;
    qsizetype open = natural.size();
    // Repeats because fixing narrow columns raises the share of the rest. Example: widths 100, 400
    // and 500 on 600 give a share of 200, which fixes 100. The next share is 250, which fixes
    // nothing, so 400 and 500 each get 250.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const qreal share = left / open;
        for (qsizetype i = 0; i < natural.size(); ++i) {
            if (!fixed[i] && natural[i] <= share) {
                fixed[i] = true;
                left -= natural[i];
                --open;
                changed = true;
            }
        }
    }
    for (qsizetype i = 0; i < natural.size(); ++i) {
        if (!fixed[i])
            natural[i] = left / open;
    }
    return natural;
}

QTextOption cellOption(Qt::Alignment alignment)
{
    QTextOption option(alignment | Qt::AlignTop);
    // Words longer than the cell break anywhere, so text stays within the cell's width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

class Page {
public:
    // Widths are fitted once, to the device's paint width, so the page layout must be set before
    // construction.
    Page(const TableSnapshot& snapshot, QPagedPaintDevice& device, QPainter& painter)
        : snapshot_(snapshot),
          device_(device),
          painter_(painter),
          width_(device.width()),
          height_(device.height()),
          padding_(millimetres(device, paddingMillimetres)),
          widths_(fittedWidths(naturalWidths(snapshot, device, width_), width_))
    {}

    // Lays the rows out on pages: the index of each page's first row.
    void paginate()
    {
        // Heights depend on the painter's current font, so the title row is measured in bold and
        // the other rows in the body font.
        painter_.setFont(font(bodyPoints, true));
        titleRowHeight_ = rowHeight(titles());
        painter_.setFont(font(bodyPoints));
        footerHeight_ = painter_.fontMetrics().height() * 2;
        rowHeights_.clear();
        for (const QList<TableCell>& row : snapshot_.rows)
            rowHeights_ << std::min(rowHeight(shownTexts(row)), bodyHeight(true) - titleRowHeight_);
        firstRows_ = {0};
        qreal used = titleRowHeight_;
        for (qsizetype row = 0; row < rowHeights_.size(); ++row) {
            const bool first = firstRows_.size() == 1;
            // A row opens a new page when it would overflow, unless it already starts the page, so
            // each page holds a row. The first page has less room by the heading.
            if (used + rowHeights_[row] > bodyHeight(first) && row > firstRows_.back()) {
                firstRows_ << row;
                used = titleRowHeight_;
            }
            used += rowHeights_[row];
        }
    }

    // At least one, even for an empty list, since firstRows_ starts as {0}.
    int count() const { return int(firstRows_.size()); }

    void paint(int page)
    {
        qreal y = 0;
        if (page == 0)
            y = paintHeading();
        painter_.setFont(font(bodyPoints, true));
        paintRow(y, titleRowHeight_, titles(), true);
        y += titleRowHeight_;
        painter_.setFont(font(bodyPoints));
        const qsizetype end = page + 1 < count() ? firstRows_[page + 1] : snapshot_.rows.size();
        for (qsizetype row = firstRows_[page]; row < end; ++row) {
            paintRow(y, rowHeights_[row], shownTexts(snapshot_.rows[row]), false);
            y += rowHeights_[row];
        }
        // An empty list still gets its one page, with a note under the title row.
        if (snapshot_.rows.isEmpty()) {
            painter_.setPen(quietText);
            painter_.drawText(QRectF(padding_, y + padding_, width_, height_), QStringLiteral("Lista jest pusta."));
        }
        paintFooter(page);
    }

private:
    QStringList titles() const
    {
        QStringList texts;
        for (const TableColumn& column : snapshot_.columns)
            texts << column.title;
        return texts;
    }

    QStringList shownTexts(const QList<TableCell>& row) const
    {
        QStringList texts;
        for (qsizetype i = 0; i < snapshot_.columns.size(); ++i)
            texts << (i < row.size() ? row[i].shown : QString());
        return texts;
    }

    qreal rowHeight(const QStringList& texts) const
    {
        // Each row is at least one text line tall. The 1e9 height lets boundingRect report the
        // full wrapped height.
        qreal tallest = painter_.fontMetrics().height();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF space(0, 0, std::max(qreal(1), widths_[i] - 2 * padding_), 1e9);
            tallest = std::max(tallest, painter_.boundingRect(space, texts[i], cellOption(Qt::AlignLeft)).height());
        }
        return tallest + 2 * padding_;
    }

    qreal headingHeight() const
    {
        const QFontMetricsF title(font(titlePoints, true), &device_);
        const QFontMetricsF body(font(bodyPoints), &device_);
        // Must match what paintHeading draws, since bodyHeight subtracts it: the title, the facts
        // and edition lines, padding, and a 3 mm gap.
        return title.height() + 2 * body.lineSpacing() + 2 * padding_ + millimetres(device_, 3);
    }

    // The room for the list on a page.
    qreal bodyHeight(bool first) const { return height_ - footerHeight_ - (first ? headingHeight() : 0); }

    qreal paintHeading()
    {
        painter_.setPen(Qt::black);
        painter_.setFont(font(titlePoints, true));
        const qreal titleHeight = painter_.fontMetrics().height();
        painter_.drawText(QRectF(0, 0, width_, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, snapshot_.title);
        painter_.setFont(font(bodyPoints));
        const qreal line = painter_.fontMetrics().lineSpacing();
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        QStringList facts;
        if (!snapshot_.filter.isEmpty())
            facts << QStringLiteral("Zakres: %1").arg(snapshot_.filter);
        if (snapshot_.madeAt.isValid())
            facts << QStringLiteral("Stan na %1")
                         .arg(polish.toString(snapshot_.madeAt, QStringLiteral("dd.MM.yyyy HH:mm")));
        facts << QStringLiteral("Pozycji: %1").arg(snapshot_.rows.size());
        qreal y = titleHeight + padding_;
        painter_.drawText(QRectF(0, y, width_, line), Qt::AlignLeft | Qt::AlignVCenter,
                          facts.join(QStringLiteral("   ·   ")));
        y += line;
        painter_.setPen(quietText);
        painter_.drawText(QRectF(0, y, width_, line), Qt::AlignLeft | Qt::AlignVCenter, snapshot_.edition);
        painter_.setPen(Qt::black);
        return headingHeight();
    }

    void paintRow(qreal y, qreal height, const QStringList& texts, bool titleRow)
    {
        qreal x = 0;
        if (titleRow)
            painter_.fillRect(QRectF(0, y, width_, height), titleRowColour);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF cell(x, y, widths_[i], height);
            // save and restore keep each clip to its own cell, so text never spills into the next
            // one.
            painter_.save();
            painter_.setClipRect(cell);
            painter_.setPen(Qt::black);
            const Qt::Alignment alignment =
                !titleRow && snapshot_.columns[i].alignedRight() ? Qt::AlignRight : Qt::AlignLeft;
            painter_.drawText(cell.adjusted(padding_, padding_, -padding_, -padding_), texts[i], cellOption(alignment));
            painter_.restore();
            x += widths_[i];
        }
        painter_.setPen(QPen(ruleColour, 0));
        painter_.drawLine(QPointF(0, y + height), QPointF(width_, y + height));
        if (titleRow)
            painter_.drawLine(QPointF(0, y), QPointF(width_, y));
    }

    void paintFooter(int page)
    {
        painter_.setFont(font(bodyPoints - 1));
        painter_.setPen(quietText);
        // The footer uses the lower half of footerHeight_. Its page total is count(), which
        // paginate must have filled.
        const QRectF footer(0, height_ - footerHeight_ / 2, width_, footerHeight_ / 2);
        painter_.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, snapshot_.title);
        painter_.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Strona %1 z %2").arg(page + 1).arg(count()));
        painter_.setPen(Qt::black);
    }

    const TableSnapshot& snapshot_;
    QPagedPaintDevice& device_;
    QPainter& painter_;
    qreal width_;
    qreal height_;
    qreal padding_;
    QList<qreal> widths_;
    qreal titleRowHeight_ = 0;
    qreal footerHeight_ = 0;
    QList<qreal> rowHeights_;
    QList<qsizetype> firstRows_;
};

}  // namespace

// Landscape only when the natural widths, each capped at 45% of the portrait width, don't fit side
// by side in portrait.
QPageLayout::Orientation orientationFor(const TableSnapshot& snapshot, QPaintDevice& measuring)
{
    const QPageLayout portrait = pageLayout(QPageLayout::Portrait);
    // The printable width in millimetres is turned into the measuring device's units, so it
    // compares with widths measured on that device.
    const qreal portraitWidth = millimetres(measuring, portrait.paintRect(QPageLayout::Millimeter).width());
    const QList<qreal> natural = naturalWidths(snapshot, measuring, portraitWidth);
    const qreal total = std::accumulate(natural.begin(), natural.end(), qreal(0));
    return total <= portraitWidth ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QPageLayout pageLayout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

int renderTable(const TableSnapshot& snapshot, QPagedPaintDevice& device)
{
    QPainter painter;
    // A device that cannot start painting gives an Error instead of an empty document.
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Nie udało się rozpocząć wydruku."));
    Page pages(snapshot, device, painter);
    pages.paginate();
    for (int page = 0; page < pages.count(); ++page) {
        // newPage comes only between pages; painting starts on the first page.
        if (page > 0)
            device.newPage();
        pages.paint(page);
    }
    painter.end();
    return pages.count();
}

void writePdf(const TableSnapshot& snapshot, const QString& path)
{
    saveFile(path, [&snapshot](QIODevice& file) {
        QPdfWriter writer(&file);
        writer.setTitle(snapshot.heading());
        writer.setCreator(QStringLiteral("Werant"));
        // The layout is set before renderTable starts painting. The same writer does the
        // measuring, so the widths agree with the rendering.
        writer.setPageLayout(pageLayout(orientationFor(snapshot, writer)));
        renderTable(snapshot, writer);
    });
}

}  // namespace werant::output
