#include "policy_sheet.h"

#include "common/guard.h"
#include "common/shown_text.h"
#include "data/fdb.h"
#include "output/polish_numbers.h"
#include "output/table_snapshot.h"
#include "platform/outside_text.h"
#include "policy_expiry.h"
#include "widgets/program_style.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace werant::fleet {

namespace {

// Each cell keeps its policy's status, to be coloured again when the program's colours change.
constexpr int statusRole = Qt::UserRole + 1;

enum Column { Kind, ValidUntil, State, Insurer, Number, Value, Registration, ColumnCount };

}  // namespace

PolicyBanner::PolicyBanner(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PolicyBanner"));
    setAccessibleDescription(QStringLiteral("Przypomnienia o polisach i winietach"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(6);
    // Its colours and bold type are the program style's (widgets::ProgramStyle), in every colour scheme.
    hide();
}

void PolicyBanner::showReminders(const QStringList& reminders)
{
    setText(shownText(reminders.join(u'\n')));
    // A screen reader reads a label by its name: the reminders themselves, told anew when they change.
    setAccessibleName(text());
    setVisible(!reminders.isEmpty());
}

PolicySheet::PolicySheet(data::Tfdb& fdb, QWidget* parent)
    : QWidget(parent),
      fdb_(fdb),
      banner_(new PolicyBanner(this)),
      skipped_(new QLabel(this)),
      grid_(new QTableWidget(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("PolicySheet"));
    skipped_->setObjectName(QStringLiteral("PolicySkipped"));
    skipped_->setWordWrap(true);
    skipped_->hide();
    grid_->setObjectName(QStringLiteral("PolicyGrid"));
    grid_->setAccessibleName(QStringLiteral("Polisy i winiety"));
    grid_->setAccessibleDescription(
        QStringLiteral("Polisy i winiety pojazdów z datą ważności i stanem, "
                       "od najwcześniej wygasających"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Rodzaj"), QStringLiteral("Ważna do"), QStringLiteral("Stan"),
                                      QStringLiteral("Ubezpieczyciel"), QStringLiteral("Nr polisy"),
                                      QStringLiteral("Wartość"), QStringLiteral("Nr rejestracyjny")});
    // Printing and exports read dates and amounts as such, not as the texts shown.
    grid_->horizontalHeaderItem(ValidUntil)->setData(output::columnKindRole, int(output::ColumnKind::Date));
    grid_->horizontalHeaderItem(Value)->setData(output::columnKindRole, int(output::ColumnKind::Money));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the list, as in every list of the program.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(Insurer, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner_);
    layout->addWidget(skipped_);
    layout->addWidget(grid_, 1);
    // Another computer's change of a policy, or of the vehicle a policy names, shows here by itself.
    connect(&fdb, &data::Tfdb::policiesChangedElsewhere, this, guarded([this] { refresh(); }));
    connect(&fdb, &data::Tfdb::vehiclesChangedElsewhere, this, guarded([this] { refresh(); }));
}

void PolicySheet::refresh(const QDate& today)
{
    const PolicyList list = readPolicies(fdb_, today);
    grid_->setRowCount(0);
    grid_->setRowCount(int(list.policies.size()));
    int row = 0;
    for (const Policy& policy : list.policies) {
        // A value is an amount in złoty, shown the Polish way ("980,50 zł"); one that is no amount is
        // shown as stored.
        const std::optional<double> amount = output::readAmount(policy.value);
        const QString cells[ColumnCount] = {policy.kind,         policy.shownValidUntil(),
                                            policy.statusText(), policy.insurer,
                                            policy.number,       amount ? output::moneyText(*amount) : policy.value,
                                            policy.registration};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(shownText(cells[column]));
            if (column == Value && amount) {
                item->setData(output::plainValueRole, *amount);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (column == ValidUntil && policy.date.isValid())
                item->setData(output::plainValueRole, policy.date);
            item->setData(statusRole, int(policy.status));
            // The colour speaks to the eye; the words speak to a screen reader on every cell of the row.
            item->setData(Qt::AccessibleDescriptionRole, policy.statusText());
            grid_->setItem(row, column, item);
        }
        ++row;
    }
    colourRows();
    grid_->resizeColumnsToContents();
    platform::showOutsideText(skipped_, list.skipped.join(u'\n'));
    skipped_->setVisible(!list.skipped.isEmpty());
    const QStringList lines = reminders(list);
    banner_->showReminders(lines);
    emit remindersChanged(lines);
}

void PolicySheet::colourRows()
{
    const QColor expired = widgets::ProgramStyle::accent(widgets::Accent::ExpiredRow);
    const QColor due = widgets::ProgramStyle::accent(widgets::Accent::DueRow);
    for (int row = 0; row < grid_->rowCount(); ++row) {
        for (int column = 0; column < grid_->columnCount(); ++column) {
            QTableWidgetItem* item = grid_->item(row, column);
            const auto status = Policy::Status(item->data(statusRole).toInt());
            item->setData(Qt::BackgroundRole, status == Policy::Status::Expired   ? QVariant(QBrush(expired))
                                              : status == Policy::Status::DueSoon ? QVariant(QBrush(due))
                                                                                  : QVariant());
        }
    }
}

void PolicySheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        colourRows();
    QWidget::changeEvent(event);
}

}  // namespace werant::fleet
