// The busy pointer for work the user waits for: shown while the object lives, restored however the
// scope is left (an error included).
#pragma once

#include <QGuiApplication>

namespace werant::widgets {

class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyPointer)
};

}  // namespace werant::widgets
