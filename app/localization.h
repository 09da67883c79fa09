// Polish throughout: the default locale and Qt's own texts (context menus, standard buttons, the
// calendar), whatever the machine's locale.
#pragma once

class QCoreApplication;

namespace werant {

// Makes Polish the default locale and installs Qt's Polish translations into `application`. A missing
// translation file leaves Qt's texts in English and is written to the log.
void usePolish(QCoreApplication& application);

}  // namespace werant
