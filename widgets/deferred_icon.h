// An icon read from its file when it is first drawn. Reading an SVG icon means parsing it: the ribbon
// holds dozens, most on pages the user never opens, and the title bar's are drawn only once shown.
#pragma once

#include <QIcon>
#include <QString>

namespace werant::widgets {

QIcon deferredIcon(const QString& file);

}  // namespace werant::widgets
