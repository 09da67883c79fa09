// The one way a label shows text the program did not write itself: as plain text, never read as
// markup (an "<img src=…>" in a server's answer or a file name must not make Qt load a file), and cut
// to a bounded length. Message boxes do the same in message_box.cpp; cells and tooltips use
// common/shown_text.h.
#pragma once

#include <QString>

class QLabel;

namespace werant::platform {

void showOutsideText(QLabel* label, const QString& text);

}  // namespace werant::platform
