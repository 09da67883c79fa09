/*
 * Holds the static table of the vehicle window's fields, and the conversions between the stored
 * values of auta and a field's text. Line and memo fields go through displayText and storedText,
 * where null and empty text map to each other. Date fields read a stored value with storedDate and
 * shownDate. Typed text becomes a day through typedDate, and dateValue writes that day back as
 * yyyy-MM-dd. declaredTextLength reads a column's declared length, which limits a line field.
 */
#include "vehicle_fields.h"

#include <QRegularExpression>

namespace werant::fleet {

const QList<VehicleField>& vehicleFields()
{
    using Kind = VehicleField::Kind;
    // These captions are shared by many entries. They become page and group object names, and
    // build() groups the fields by them.
    static const QString general = QStringLiteral("Ogólne");
    static const QString technical = QStringLiteral("Dane techniczne");
    static const QString identification = QStringLiteral("Identyfikacja");
    static const QString details = QStringLiteral("Dane szczegółowe");
    static const QString masses = QStringLiteral("Masy");
    static const QString other = QStringLiteral("Inne");
    static const QString fuel = QStringLiteral("Paliwo");
    // The list is built on the first call and lasts for the program's life, so pointers into it
    // stay valid. Entries that give no kind are Kind::Line.
    static const QList<VehicleField> fields{
        {QStringLiteral("NRREJ"), general, identification, QStringLiteral("Nr rejestracyjny")},
        {QStringLiteral("NRREJWEW"), general, identification, QStringLiteral("Nr rej. wewn.")},
        {QStringLiteral("MARKA"), general, identification, QStringLiteral("Marka")},
        {QStringLiteral("PRZEZNACZENIE"), general, identification, QStringLiteral("Przeznaczenie")},
        {QStringLiteral("NRSIL"), general, details, QStringLiteral("Nr silnika")},
        {QStringLiteral("NRNAD"), general, details, QStringLiteral("Nr fabr. nadwozia")},
        {QStringLiteral("NRINW"), general, details, QStringLiteral("Nr inwentarzowy")},
        {QStringLiteral("NRDOW"), general, details, QStringLiteral("Nr dow. rejestr.")},
        {QStringLiteral("NRKARTY"), general, details, QStringLiteral("Nr karty pojazdu")},
        {QStringLiteral("ROKPR"), general, details, QStringLiteral("Rok produkcji")},
        {QStringLiteral("DATAREJ"), general, details, QStringLiteral("Data rejestracji"), Kind::Date},
        {QStringLiteral("KOLOR"), general, details, QStringLiteral("Kolor nadwozia")},
        {QStringLiteral("DOPMASA"), technical, masses, QStringLiteral("Dop. masa całk.")},
        {QStringLiteral("MASAWL"), technical, masses, QStringLiteral("Masa własna")},
        {QStringLiteral("LADOWNOSC"), technical, masses, QStringLiteral("Ładowność")},
        {QStringLiteral("UDZWIG"), technical, masses, QStringLiteral("Udźwig")},
        {QStringLiteral("RODZAJOPP"), technical, other, QStringLiteral("Rodzaj opon przód")},
        {QStringLiteral("RODZOPT"), technical, other, QStringLiteral("Rodzaj opon tył")},
        {QStringLiteral("POJEMNOSC"), technical, other, QStringLiteral("Pojemność silnika")},
        {QStringLiteral("LICZPAS"), technical, other, QStringLiteral("Liczba pasażerów")},
        {QStringLiteral("RODZPAL"), technical, fuel, QStringLiteral("Rodzaj paliwa")},
        {QStringLiteral("SPALANIE"), technical, fuel, QStringLiteral("Spalanie")},
        {QStringLiteral("UWAGI"), QStringLiteral("Uwagi"), QString(), QStringLiteral("Uwagi"), Kind::Memo},
    };
    return fields;
}

QStringList missingVehicleColumns(const QStringList& columns)
{
    QStringList missing;
    for (const VehicleField& field : vehicleFields()) {
        // The comparison ignores case, so a column named marka satisfies MARKA.
        if (!columns.contains(field.column, Qt::CaseInsensitive))
            missing.append(field.column);
    }
    return missing;
}

int declaredTextLength(const QString& declaredType)
{
    // SQLite gives a column text affinity when its type names CHAR, CLOB or TEXT.
    static const QRegularExpression textType(QStringLiteral("CHAR|CLOB|TEXT"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The length is the first whole number in parentheses, so "CHAR( 8 )" gives 8, while "TEXT"
    // has no parentheses and gives 0.
    static const QRegularExpression length(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    if (!textType.match(declaredType).hasMatch())
        return 0;
    const QRegularExpressionMatch match = length.match(declaredType);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int characters = match.captured(1).toInt(&ok);
    // toInt fails for a number too large for int, such as 99999999999, and then 0 is returned, the
    // same as no limit.
    return ok ? characters : 0;
}

QString displayText(const QVariant& value)
{
    // Null and an empty string both show as empty text.
    return value.isNull() ? QString() : value.toString();
}

QVariant storedText(const QString& text)
{
    // Empty text is stored as null, so clearing a field writes null rather than an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QDate storedDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Values typed as a date are used as they are. Text must start with a full ISO day:
    // "2024-02-05 10:30" gives 5 February 2024, while "2024-2-5" is too short and gives no date.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    const QString text = value.toString().trimmed();
    return text.size() >= 10 ? QDate::fromString(text.left(10), Qt::ISODate) : QDate();
}

QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

QString shownDate(const QVariant& value)
{
    const QDate date = storedDate(value);
    if (date.isValid())
        return date.toString(QLatin1String(shownDateFormat));
    // A value that names no day shows as its own text, and null shows as empty.
    return displayText(value);
}

QDate typedDate(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*$)"));
    // The form without dots needs exactly eight digits: "05022024" matches, while "522024" matches
    // neither pattern.
    static const QRegularExpression digits(QStringLiteral(R"(^\s*(\d{2})(\d{2})(\d{4})\s*$)"));
    QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch())
        match = digits.match(text);
    if (!match.hasMatch())
        return {};
    // The captures are day, month and year, passed to QDate as year, month, day. QDate rejects an
    // impossible day, so "31.02.2024" gives an invalid date.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

}  // namespace werant::fleet
