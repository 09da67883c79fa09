// Text the program did not write itself (server answers, file and folder names, database values,
// error texts of SQLite and the system) as it is shown on screen: cut to a bounded length, and never
// read as markup.
#pragma once

#include <QString>

namespace werant {

// The most characters of one value a cell, label, tooltip or message shows.
inline constexpr qsizetype shownTextLimit = 4096;

// `text` itself when it fits; otherwise its first shownTextLimit characters and an ellipsis. The stored
// value is never cut, only what is shown of it.
QString shownText(const QString& text);

// A tooltip showing `text` literally: Qt reads a tooltip that looks like markup as rich text, so the
// text is escaped and wrapped in markup the program writes itself.
QString plainToolTip(const QString& text);

}  // namespace werant
