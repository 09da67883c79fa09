/*
 * Shows the catalogue of declaration forms in a grid, and narrows it to one kind at a time when a
 * kind button is pressed. Each narrowing also keeps the phrase that a heading can show. A double
 * click hands the addekl query to the retriever, and the help button opens the instructions
 * window. The kind buttons carry pictures from a private icon engine, which paints the kind's word
 * in a rounded square at whatever size is asked and caches each size and mode.
 */
#include "declarations_sheet.h"

#include "common/guard.h"

#include "data/fdb.h"
#include "declarations/tinstr.h"
#include "retrieval/retriever.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace werant::documents {

namespace {

// A declaration kind's picture: its word in a rounded square, drawn at the size it is shown at, when it
// is first shown (a ribbon holds many, most on pages never opened).
class KindIconEngine : public QIconEngine {
public:
    explicit KindIconEngine(QString kind) : kind_(std::move(kind)) {}

    QIconEngine* clone() const override { return new KindIconEngine(kind_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    // Each side and mode is drawn once and kept in the shared pixmap cache under a key of word,
    // side and mode. The state is not part of the key, so on and off look alike. A disabled
    // picture is greyed by the style, starting from the drawn one.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // A zero or negative size still gives a one-pixel square.
        const int side = qMax(1, qMin(size.width(), size.height()));
        const QString key = QStringLiteral("werant-kind-%1-%2-%3").arg(kind_).arg(side).arg(int(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = draw(side);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    // The picture is always square, with the smaller side asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

private:
    QPixmap draw(int size) const
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(0.5, 0.5, size - 1.0, size - 1.0);
        painter.setPen(QPen(QColor(0x2f, 0x55, 0x8f), 1));
        painter.setBrush(QColor(0xe8, 0xef, 0xf8));
        painter.drawRoundedRect(frame, size / 8.0, size / 8.0);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(size);
        // The longest word must fit across the square with a small margin on each side.
        const qreal width = QFontMetricsF(font).horizontalAdvance(kind_);
        // The word is measured at full size and scaled so its width is 86% of the side, but it is
        // never taller than half the side. At side 32, a word 80 pixels wide at 32 px gets 32 ×
        // min(0.5, 27.52 / 80) ≈ 11 px. An empty word measures 0 and keeps the full size.
        if (width > 0)
            font.setPixelSize(qMax(1, int(size * qMin(0.5, (size * 0.86) / width))));
        painter.setFont(font);
        painter.setPen(QColor(0x1a, 0x33, 0x66));
        painter.drawText(frame, Qt::AlignCenter, kind_);
        return pixmap;
    }

    QString kind_;
};

}  // namespace

// The grid shows the Datadekl set with the NAZWA column at width 300 and the patch column. A
// double click on a row goes through DBGrid4DblClick.
DeclarationsSheet::DeclarationsSheet(data::Tfdb& fdb, Retriever& retriever, Tinstr& instr,
                                     std::function<void(int)> showSheet, QWidget* parent)
    : QWidget(parent),
      fdb_(fdb),
      retriever_(retriever),
      instr_(instr),
      showSheet_(std::move(showSheet)),
      grid_(new widgets::DbGrid(QStringLiteral("DBGrid4"), fdb.Datadekl,
                                {{QStringLiteral("NAZWA"), {}, 300}, {QStringLiteral("patch"), {}}}, this))
{
    grid_->setAccessibleName(QStringLiteral("e-deklaracje"));
    grid_->setAccessibleDescription(QStringLiteral("Enter pobiera albo otwiera wybraną deklarację"));
    grid_->setTextSize(10);
    connect(grid_, &widgets::DbGrid::rowDoubleClicked, this, guarded([this] { DBGrid4DblClick(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

void DeclarationsSheet::setTextSize(int points)
{
    grid_->setTextSize(points);
}

void DeclarationsSheet::showKind(const QString& kind)
{
    // The sheet is brought forward before the list is narrowed. The filter keeps the rows whose
    // upper-cased patch starts with the kind, so "PIT" keeps "pit-37" but not "xPIT". Filtering is
    // turned off, given the new expression, and turned on again, the same order filterContaining
    // uses.
    showSheet_(sheetNumber);
    data::Query& query = fdb_.addekl;
    query.setFiltered(false);
    query.setFilter(QStringLiteral("upper(patch) like '%1%'").arg(kind));
    query.setFiltered(true);
    filterInWords_ = QStringLiteral("rodzaj %1").arg(kind);
}

void DeclarationsSheet::AdvToolBarButton10Click()
{
    showKind(QStringLiteral("CIT"));
}

void DeclarationsSheet::AdvToolBarButton9Click()
{
    showKind(QStringLiteral("PIT"));
}

void DeclarationsSheet::AdvToolBarButton8Click()
{
    showKind(QStringLiteral("UPL"));
}

void DeclarationsSheet::AdvToolBarButton7Click()
{
    showKind(QStringLiteral("UPO"));
}

void DeclarationsSheet::AdvToolBarButton6Click()
{
    showKind(QStringLiteral("VAT"));
}

void DeclarationsSheet::AdvToolBarButton5Click()
{
    showKind(QStringLiteral("INNE"));
}

void DeclarationsSheet::AdvToolBarButton13Click()
{
    // Returns only when the instructions window is closed, since that window runs modally.
    instr_.showFirstTopic();
}

void DeclarationsSheet::DBGrid4DblClick()
{
    // Passes the whole addekl query, not a row number, to the retriever.
    retriever_.retrieveDeclaration(fdb_.addekl);
}

QIcon DeclarationsSheet::kindIcon(const QString& kind)
{
    // The icon owns the engine, and each picture is drawn only when it is first shown.
    return QIcon(new KindIconEngine(kind));
}

}  // namespace werant::documents
