/*
 * Sets plain format before the filtered text, so markup is never interpreted.
 */
#include "outside_text.h"

#include "common/shown_text.h"

#include <QLabel>

namespace werant::platform {

void showOutsideText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(shownText(text));
}

}  // namespace werant::platform
