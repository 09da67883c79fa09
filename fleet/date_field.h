// A date field: a day typed as dd.MM.yyyy or picked from a calendar; an empty field is no date and the
// clear button empties it.
#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace werant::fleet {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The day shown; invalid when the field is empty or holds no whole date.
    QDate date() const;
    // Shows `date` as dd.MM.yyyy; an invalid date empties the field.
    void setDate(const QDate& date);
    // Whether the text is empty or names a whole day.
    bool holdsDate() const;

    // Opens the calendar under the field, on the day shown, or on today when there is none.
    void showCalendar();
    // Null until the calendar was first opened.
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    // Alt+Down and F4 open the calendar, as they open a list of choices.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace werant::fleet
