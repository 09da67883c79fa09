#include "theme.h"

#include "common/error.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

// The theme lives in a static library, whose resources are registered only when asked for.
static void registerThemeResources()
{
    Q_INIT_RESOURCE(theme);
}

namespace werant {

void applyTheme(QApplication& application, const QString& name)
{
    registerThemeResources();
    QFile sheet(QStringLiteral(":/theme/%1.qss").arg(name.toLower()));
    if (!sheet.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można zastosować motywu „%1”: %2").arg(name, sheet.errorString()));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

}  // namespace werant
