#include "polish_numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace werant::output {

QString moneyText(double amount)
{
    // The locale's signs, but the grouping counted here: Qt 6.4 groups "1234 567,25" where Polish
    // writes "1 234 567,25" (four digits stay together: "1234,50").
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QString digits = QString::number(std::abs(amount), 'f', 2);
    QString whole = digits.left(digits.size() - 3);
    if (whole.size() > 4) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, polish.groupSeparator());
    }
    const bool negative = amount < 0 && digits != QStringLiteral("0.00");
    return (negative ? polish.negativeSign() : QString()) + whole + polish.decimalPoint() + digits.right(2) +
           QChar(0x00A0) + QStringLiteral("zł");
}

QString plainAmount(double amount)
{
    return QString::number(amount, 'f', 2);
}

std::optional<double> readAmount(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.endsWith(QStringLiteral("zł"), Qt::CaseInsensitive))
        digits.chop(2);
    else if (digits.endsWith(QStringLiteral("PLN"), Qt::CaseInsensitive))
        digits.chop(3);
    // Blanks of any kind group thousands.
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    static const QRegularExpression shape(QStringLiteral("^-?[0-9][0-9.,]*$"));
    if (!shape.match(digits).hasMatch())
        return std::nullopt;
    // With both a point and a comma the later one is the decimal sign and the other groups thousands;
    // with one of them, it is the decimal sign when it appears once and groups thousands otherwise.
    const qsizetype lastComma = digits.lastIndexOf(u',');
    const qsizetype lastPoint = digits.lastIndexOf(u'.');
    QChar decimal;
    if (lastComma >= 0 && lastPoint >= 0)
        decimal = lastComma > lastPoint ? u',' : u'.';
    else if (lastComma >= 0)
        decimal = digits.count(u',') == 1 ? u',' : QChar();
    else if (lastPoint >= 0)
        decimal = digits.count(u'.') == 1 ? u'.' : QChar();
    const QChar grouping = decimal == u',' ? u'.' : u',';
    if (!decimal.isNull() && digits.count(decimal) > 1)
        return std::nullopt;
    digits.remove(grouping);
    if (decimal.isNull())
        digits.remove(u'.');
    else
        digits.replace(decimal, u'.');
    bool ok = false;
    const double amount = digits.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

}  // namespace werant::output
