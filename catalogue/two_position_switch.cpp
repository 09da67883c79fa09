/*
 * Draws a pill-shaped two-part button with its own captions and font sizes. Being checkable,
 * QAbstractButton flips its checked state on each click or Space, and paintEvent highlights the
 * left half when unchecked and the right half when checked. sizeHint sizes both halves alike, from
 * the wider of the two captions.
 */
#include "two_position_switch.h"

#include <QPainter>

namespace werant::documents {

TwoPositionSwitch::TwoPositionSwitch(const QString& offCaption, int offPoints, const QString& onCaption, int onPoints,
                                     QWidget* parent)
    : QAbstractButton(parent),
      offCaption_(offCaption),
      onCaption_(onCaption),
      offPoints_(offPoints),
      onPoints_(onPoints)
{
    setCheckable(true);
    // StrongFocus lets Tab and clicks give it focus, so Space can toggle it and the focus ring is
    // drawn.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QFont TwoPositionSwitch::captionFont(int points) const
{
    QFont result = font();
    result.setPointSize(points);
    return result;
}

QSize TwoPositionSwitch::sizeHint() const
{
    const QFontMetrics small(captionFont(offPoints_)), large(captionFont(onPoints_));
    // Each half gets the wider caption plus 16 px, so both halves are equal: captions of 20 and 30
    // px give halves of 46 and a width of 92.
    const int half = qMax(small.horizontalAdvance(offCaption_), large.horizontalAdvance(onCaption_)) + 16;
    return {2 * half, large.height() + 10};
}

void TwoPositionSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the one-pixel outline falls on pixel centres and is not clipped at
    // the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height rounds the ends into semicircles.
    const qreal radius = frame.height() / 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, radius, radius);

    QRectF left = frame, right = frame;
    left.setRight(frame.center().x());
    right.setLeft(frame.center().x());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(isChecked() ? right : left, radius, radius);

    const auto caption = [&](const QRectF& area, const QString& text, int points, bool active) {
        painter.setFont(captionFont(points));
        painter.setPen(palette().color(active ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(area, Qt::AlignCenter, text);
    };
    caption(left, offCaption_, offPoints_, !isChecked());
    caption(right, onCaption_, onPoints_, isChecked());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 2 px inside the frame with a matching smaller radius, so it follows
        // the outline.
        painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
}

}  // namespace werant::documents
