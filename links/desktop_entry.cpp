#include "desktop_entry.h"

#include <utility>

namespace werant::links {

namespace {

// The escapes of a desktop entry's text values: \s, \n, \t, \r and \\. Any other backslash is left for
// the quoting of the command line to undo.
QString unescapeValue(const QString& value)
{
    static const QString codes = QStringLiteral("sntr\\"), meanings = QStringLiteral(" \n\t\r\\");
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype code = value[i] == u'\\' && i + 1 < value.size() ? codes.indexOf(value[i + 1]) : -1;
        if (code < 0) {
            result += value[i];
        } else {
            result += meanings[code];
            ++i;
        }
    }
    return result;
}

// The arguments of a command line: split at blanks outside double quotes; inside them a backslash
// stands before ", `, $ and \ for the character itself.
QStringList splitCommand(const QString& line)
{
    QStringList arguments;
    QString current;
    bool quoted = false, inArgument = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < line.size() && QStringLiteral("\"`$\\").contains(line[i + 1]))
                current += line[++i];
            else
                current += c;
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// Field codes stand for what the application is asked to open (%f, %U, ...), its icon (%i), name (%c)
// or entry file (%k): with nothing to open they all go, an argument that is only a code with them.
// "%%" is a percent sign.
QStringList withoutFieldCodes(const QStringList& arguments)
{
    QStringList result;
    for (const QString& argument : arguments) {
        if (argument.size() == 2 && argument[0] == u'%' && argument[1] != u'%')
            continue;
        QString kept;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size()) {
                kept += argument[i];
            } else if (argument[++i] == u'%') {
                kept += u'%';
            }
        }
        result.append(kept);
    }
    return result;
}

}  // namespace

DesktopCommand readDesktopEntry(const QByteArray& text)
{
    DesktopCommand entry;
    bool inGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed(), value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.command = withoutFieldCodes(splitCommand(unescapeValue(value)));
        else if (key == QLatin1String("Terminal"))
            entry.terminal = value == QLatin1String("true");
    }
    return entry;
}

}  // namespace werant::links
