// The vehicle window's fields as data: which column of `auta` each edits, on which page and in which
// group it sits, and the conversions between a column's stored value and what its field shows.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace werant::fleet {

struct VehicleField {
    enum class Kind { Line, Date, Memo };

    QString column;  // column of `auta`
    QString page;
    QString group;  // empty on a page that is one field
    QString label;
    Kind kind = Kind::Line;
};

// Every bound field, page by page and group by group, top to bottom.
const QList<VehicleField>& vehicleFields();

// The columns of `auta` that the vehicle window needs but `columns` lacks (compared regardless of case).
QStringList missingVehicleColumns(const QStringList& columns);

// The most characters a text column takes, from its declared type ("VARCHAR(20)" gives 20); 0 when the
// type declares no length or is no text type (NUMERIC(10,2) limits no characters).
int declaredTextLength(const QString& declaredType);

// How a stored value shows in a one-line or multi-line field: null shows as nothing.
QString displayText(const QVariant& value);
// What a field's text writes back: no text is no value.
QVariant storedText(const QString& text);

// The day a stored registration date names: a date, or text that starts with "yyyy-MM-dd" (as written
// with or without a time). Anything else is no date. Stricter than readStoredDate on purpose: this
// reading feeds an editable field, which writes yyyy-MM-dd back, so a date in another form shows as the
// text it is (shownDate) instead of being rewritten by a save the user did not mean for it.
QDate storedDate(const QVariant& value);
// What a chosen day writes back; an invalid date is no value.
QVariant dateValue(const QDate& date);

// The form in which a date field shows and takes a day.
inline constexpr char shownDateFormat[] = "dd.MM.yyyy";
// How a stored registration date shows: a day as dd.MM.yyyy, no value as nothing, and any other text
// as it stands, so the field never pretends to hold what the file does not.
QString shownDate(const QVariant& value);
// The day that typed text names in the form dd.MM.yyyy, also typed without leading zeros ("5.2.2024") or
// without dots ("05022024"); invalid for anything else, empty text included.
QDate typedDate(const QString& text);

}  // namespace werant::fleet
