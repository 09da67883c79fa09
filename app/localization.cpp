/*
 * Makes Polish the default locale, then installs Qt's qtbase Polish catalogue from Qt's
 * translations folder when one is found there.
 */
#include "localization.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace werant {

void usePolish(QCoreApplication& application)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    // Parented to the application, so it lives as long as the installed translation; it is deleted
    // at once when loading fails.
    auto* translator = new QTranslator(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning().noquote() << "werant: no Polish translation of Qt in" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

}  // namespace werant
