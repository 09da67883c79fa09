/*
 * Wraps Qt's save and open file dialogs behind one replaceable handler held in a function-local
 * static. When a handler is set, it answers instead of the dialog. Either way, a save name gets
 * the filter's extension.
 */
#include "file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace werant::platform {

namespace {

FileDialog::Handler& handler()
{
    static FileDialog::Handler instance;
    return instance;
}

// The extension of the filter's first pattern: "pdf" for "Pliki PDF (*.pdf)".
QString extensionOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    return pattern.match(filter).captured(1);
}

}  // namespace

QString FileDialog::saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter)
{
    QString chosen =
        handler() ? handler()(suggested) : QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    const QString extension = extensionOf(filter);
    // With a *.pdf filter, "raport" becomes "raport.pdf", "raport.PDF" stays as it is because case
    // is ignored, and "raport.txt" becomes "raport.txt.pdf". A cancel (empty) adds nothing, and
    // neither does a filter without such a pattern.
    if (!chosen.isEmpty() && !extension.isEmpty() &&
        QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        chosen += u'.' + extension;
    return chosen;
}

QString FileDialog::openFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter)
{
    return handler() ? handler()(suggested) : QFileDialog::getOpenFileName(parent, caption, suggested, filter);
}

void FileDialog::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}

}  // namespace werant::platform
