// Environment variables set for one test and put back as they were when it ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>

namespace werant::test {

class Environment {
public:
    Environment() = default;
    Q_DISABLE_COPY_MOVE(Environment)
    ~Environment()
    {
        for (auto saved = saved_.crbegin(); saved != saved_.crend(); ++saved) {
            if (saved->second.isNull())
                qunsetenv(saved->first.constData());
            else
                qputenv(saved->first.constData(), saved->second);
        }
    }

    // A null `value` removes the variable.
    void set(const char* name, const QByteArray& value)
    {
        // Null stands for "not set", so a variable set to nothing is kept as an empty, non-null value.
        QByteArray old;
        if (qEnvironmentVariableIsSet(name))
            old = qgetenv(name).isNull() ? QByteArray("") : qgetenv(name);
        saved_.append({name, old});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private:
    QList<QPair<QByteArray, QByteArray>> saved_;
};

}  // namespace werant::test
