/*
 * Wraps a file path in a QIconEngine that builds the real QIcon on first use and forwards every
 * drawing and size query to it, so creating the icon reads no file.
 */
#include "deferred_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace werant::widgets {

namespace {

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(QString file) : file_(std::move(file)) {}

    // A clone gets only the path and loads the file itself when first used.
    QIconEngine* clone() const override { return new DeferredIconEngine(file_); }
    QString key() const override { return QStringLiteral("werant-deferred"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

private:
    QIcon& icon()
    {
        // Loaded once per engine; later calls reuse the stored icon.
        if (!icon_)
            icon_ = QIcon(file_);
        return *icon_;
    }

    QString file_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon deferredIcon(const QString& file)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine(file));
}

}  // namespace werant::widgets
