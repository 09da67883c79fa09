#include "policy_sheet.h"

#include "common/shown_text.h"
#include "data/fdb.h"
#include "platform/outside_text.h"
#include "policy_expiry.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace werant::fleet {

namespace {

const QColor expiredColour(0xF6, 0xC6, 0xC6);
const QColor dueColour(0xFF, 0xE3, 0x9B);

enum Column { Kind, ValidUntil, State, Insurer, Number, Value, Registration, ColumnCount };

}  // namespace

PolicyBanner::PolicyBanner(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PolicyBanner"));
    setAccessibleDescription(QStringLiteral("Przypomnienia o polisach i winietach"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(6);
    setStyleSheet(QStringLiteral("background: #FFE39B; color: #3A2A00; font-weight: bold;"));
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
    grid_->setHorizontalHeaderLabels({QStringLiteral("Rodzaj"), QStringLiteral("Ważna do"), QStringLiteral("Stan"),
                                      QStringLiteral("Ubezpieczyciel"), QStringLiteral("Nr polisy"),
                                      QStringLiteral("Wartość"), QStringLiteral("Nr rejestracyjny")});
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
}

void PolicySheet::refresh(const QDate& today)
{
    const PolicyList list = readPolicies(fdb_.aDConnection4, today);
    grid_->setRowCount(0);
    grid_->setRowCount(int(list.policies.size()));
    int row = 0;
    for (const Policy& policy : list.policies) {
        const QString cells[ColumnCount] = {
            policy.kind,  policy.shownValidUntil(), policy.statusText(), policy.insurer, policy.number,
            policy.value, policy.registration};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(shownText(cells[column]));
            if (policy.status == Policy::Status::Expired)
                item->setBackground(expiredColour);
            else if (policy.status == Policy::Status::DueSoon)
                item->setBackground(dueColour);
            // The colour speaks to the eye; the words speak to a screen reader on every cell of the row.
            item->setData(Qt::AccessibleDescriptionRole, policy.statusText());
            grid_->setItem(row, column, item);
        }
        ++row;
    }
    grid_->resizeColumnsToContents();
    platform::showOutsideText(skipped_, list.skipped.join(u'\n'));
    skipped_->setVisible(!list.skipped.isEmpty());
    const QStringList lines = reminders(list);
    banner_->showReminders(lines);
    emit remindersChanged(lines);
}

}  // namespace werant::fleet
