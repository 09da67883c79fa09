#include "date_field.h"

#include "common/guard.h"
#include "fleet/vehicle_fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

static void registerFleetIcons()
{
    Q_INIT_RESOURCE(fleet_icons);
}

namespace werant::fleet {

namespace {

// Takes digits and dots on the way to a day; a whole day in the form dd.MM.yyyy is complete, and a day
// typed without leading zeros or without dots is put in that form when the field is left.
class DateValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        static const QRegularExpression partial(QStringLiteral(R"(^[0-9.]{0,10}$)"));
        if (input.isEmpty())
            return Acceptable;
        if (!partial.match(input).hasMatch())
            return Invalid;
        const QDate date = typedDate(input);
        return date.isValid() && date.toString(QLatin1String(shownDateFormat)) == input ? Acceptable : Intermediate;
    }

    void fixup(QString& input) const override
    {
        const QDate date = typedDate(input);
        if (date.isValid())
            input = date.toString(QLatin1String(shownDateFormat));
    }
};

}  // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent)
{
    registerFleetIcons();
    setValidator(new DateValidator(this));
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    setClearButtonEnabled(true);
    QAction* open = addAction(QIcon(QStringLiteral(":/fleet/calendar.svg")), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("Kalendarz"));
    open->setText(QStringLiteral("Kalendarz"));
    open->setToolTip(QStringLiteral("Kalendarz"));
    connect(open, &QAction::triggered, this, guarded([this] { showCalendar(); }));
}

QDate DateField::date() const
{
    return typedDate(text());
}

void DateField::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(QLatin1String(shownDateFormat)) : QString());
}

bool DateField::holdsDate() const
{
    return text().trimmed().isEmpty() || date().isValid();
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::showCalendar()
{
    // Made when first opened: a vehicle window holds many date fields, and most are never picked from.
    if (calendar_ == nullptr) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setObjectName(QStringLiteral("Kalendarz"));
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, guarded([this](QDate day) {
                    setDate(day);
                    calendar_->hide();
                    setFocus(Qt::PopupFocusReason);
                }));
        connect(calendar_, &QCalendarWidget::activated, calendar_, &QCalendarWidget::clicked);
    }
    const QDate shown = date().isValid() ? date() : QDate::currentDate();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    // Room for every day of six weeks and the full names of the week days.
    calendar_->resize(calendar_->sizeHint().expandedTo(QSize(340, 230)));
    calendar_->move(mapToGlobal(rect().bottomLeft()));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

}  // namespace werant::fleet
