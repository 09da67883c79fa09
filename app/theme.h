// The visual theme "Silver", stored in the program's resources.
#pragma once

#include <QString>

class QApplication;

namespace werant {

// Applies the theme named `name` to the whole application; throws an Error when it cannot.
void applyTheme(QApplication& application, const QString& name);

}  // namespace werant
