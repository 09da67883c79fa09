/*
 * Keeps a status bar of three labels and one button, filled only through tell and tellRegister.
 * tell sets the row count and the filter text, showing the filter label and the clear button only
 * while a filter is given. tellRegister sets the right-hand register label. Either call hides the
 * whole bar when both the count and the register text are empty. The static helpers build the
 * count texts with grouped digits.
 */
#include "status_strip.h"

#include <QLabel>
#include <QToolButton>

namespace werant::ui {

namespace {

// Grouped the Polish way: a number of four digits stays whole ("1234"), a larger one is grouped by threes
// with non-breaking spaces ("12 345", "1 234 567"). Qt's Polish locale leaves the first two groups of a
// number of seven digits together ("1234 567").
QString grouped(int number)
{
    // Widened to qint64 before qAbs so the lowest int still has a positive magnitude; the sign is
    // put back on the return line.
    QString digits = QString::number(qAbs(qint64(number)));
    if (digits.size() > 4) {
        // Inserting from the right leaves the positions still to visit unchanged: "1234567" gets a
        // space at 4, then at 1, giving "1 234 567".
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QChar(0x00A0));
    }
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

StatusStrip::StatusStrip(QWidget* parent)
    : QStatusBar(parent),
      count_(new QLabel(this)),
      filter_(new QLabel(this)),
      clear_(new QToolButton(this)),
      register_(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar"));
    setAccessibleName(QStringLiteral("Pasek stanu"));
    setSizeGripEnabled(false);
    count_->setObjectName(QStringLiteral("StatusCount"));
    count_->setTextFormat(Qt::PlainText);
    filter_->setObjectName(QStringLiteral("StatusFilter"));
    // A category's or a phrase's text comes from outside the program.
    filter_->setTextFormat(Qt::PlainText);
    clear_->setObjectName(QStringLiteral("ClearFilter"));
    clear_->setText(QStringLiteral("Pokaż wszystkie"));
    clear_->setAccessibleName(QStringLiteral("Pokaż wszystkie dokumenty"));
    clear_->setAccessibleDescription(QStringLiteral("Zdejmuje filtr listy dokumentów (Esc w liście)"));
    clear_->setToolTip(QStringLiteral("Pokaż wszystkie dokumenty (Esc w liście)"));
    clear_->setAutoRaise(true);
    addWidget(count_);
    addWidget(filter_);
    addWidget(clear_);
    register_->setObjectName(QStringLiteral("StatusRegister"));
    register_->setTextFormat(Qt::PlainText);
    register_->hide();
    // As a permanent widget it stays at the right and is not covered by temporary messages.
    addPermanentWidget(register_);
    connect(clear_, &QToolButton::clicked, this, &StatusStrip::clearClicked);
    // Empty texts keep the bar hidden until a count or a register state arrives.
    tell({}, {});
}

void StatusStrip::tell(const QString& count, const QString& filter)
{
    count_->setText(count);
    count_->setAccessibleName(count);
    filter_->setText(filter);
    filter_->setAccessibleName(filter);
    filter_->setVisible(!filter.isEmpty());
    clear_->setVisible(!filter.isEmpty());
    // The register text is checked too, so the bar stays visible on a sheet without a count while
    // the link state is shown.
    setVisible(!count.isEmpty() || !register_->text().isEmpty());
}

void StatusStrip::tellRegister(const QString& state)
{
    register_->setText(state);
    register_->setAccessibleName(state);
    register_->setVisible(!state.isEmpty());
    setVisible(!count_->text().isEmpty() || !state.isEmpty());
}

QString StatusStrip::documents(int shown, int all)
{
    return QStringLiteral("Dokumenty: %1 z %2").arg(grouped(shown), grouped(all));
}

QString StatusStrip::vehicles(int count)
{
    return QStringLiteral("Pojazdy: %1").arg(grouped(count));
}

}  // namespace werant::ui
