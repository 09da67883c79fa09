#include "vehicle_sheet.h"

#include "common/guard.h"
#include "data/fdb.h"
#include "fleet/tdauta.h"
#include "platform/message_box.h"
#include "widgets/busy_pointer.h"
#include "widgets/db_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace werant::fleet {

namespace {

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption.trimmed());
    return button;
}

}  // namespace

VehicleSheet::VehicleSheet(data::Tfdb& fdb, Tdauta& dauta, QWidget* parent)
    : QWidget(parent),
      fdb_(fdb),
      dauta_(dauta),
      grid_(new widgets::DbGrid(QStringLiteral("DBGrid6"), fdb.Dataauta,
                                {{QStringLiteral("MARKA"), {}},
                                 {QStringLiteral("ROKPR"), QStringLiteral("ROK PROUKCJI")},
                                 {QStringLiteral("NRREJ"), QStringLiteral("NR REJESTRACYJNY")},
                                 {QStringLiteral("NRDOW"), QStringLiteral("NR DOWODU")},
                                 {QStringLiteral("POJEMNOSC"), {}},
                                 {QStringLiteral("NRSIL"), QStringLiteral("NR SILNIKA")},
                                 {QStringLiteral("PRZEBIEG"), {}}},
                                this))
{
    grid_->setAccessibleName(QStringLiteral("Pojazdy"));
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setColumnWidth(0, 300);
    for (int column = 1; column < grid_->model()->columnCount(); ++column)
        grid_->setColumnWidth(column, 200);
    grid_->installEventFilter(this);

    QPushButton* add = makeButton("AdvGlowButton40", QStringLiteral("Dodaj "), this);
    QPushButton* edit = makeButton("AdvGlowButton42", QStringLiteral("Edytuj"), this);
    QPushButton* remove = makeButton("AdvGlowButton41", QStringLiteral("Usuń "), this);
    connect(add, &QPushButton::clicked, this, guarded([this] { AdvGlowButton40Click(); }));
    connect(edit, &QPushButton::clicked, this, guarded([this] { AdvGlowButton42Click(); }));
    connect(remove, &QPushButton::clicked, this, guarded([this] { AdvGlowButton41Click(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
}

bool VehicleSheet::hasVehicle() const
{
    return fdb_.adauta.isOpen() && fdb_.adauta.recordCount() > 0;
}

void VehicleSheet::AdvGlowButton40Click()
{
    data::Query& query = fdb_.adauta;
    const qint32 id = fdb_.newVehicleIdentifier();
    dauta_.checkColumns();
    // The new row stands at the selected vehicle, which moves down; in an empty list it is the only one.
    query.insertAt(query.currentRow() >= 0 ? query.currentRow() : query.recordCount());
    try {
        query.setField(QStringLiteral("id"), id);
        dauta_.showRecord();
    } catch (...) {
        query.cancel();
        throw;
    }
}

void VehicleSheet::AdvGlowButton42Click()
{
    if (!hasVehicle()) {
        platform::MessageBox::inform(this, QStringLiteral("Wybierz pojazd"));
        return;
    }
    data::Query& query = fdb_.adauta;
    dauta_.checkColumns();
    query.edit();
    try {
        dauta_.showRecord();
    } catch (...) {
        query.cancel();
        throw;
    }
}

void VehicleSheet::AdvGlowButton41Click()
{
    if (!hasVehicle()) {
        platform::MessageBox::inform(this, QStringLiteral("Wybierz pojazd"));
        return;
    }
    data::Query& query = fdb_.adauta;
    query.remove();
    try {
        const widgets::BusyPointer busy;
        query.save();
    } catch (...) {
        // The refused deletion would stay held and fail every later save; the list shows the file again.
        query.revert();
        throw;
    }
}

void VehicleSheet::DBGrid6CtrlDelete()
{
    if (!hasVehicle())
        return;
    if (platform::MessageBox::ask(this, QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel) ==
        QMessageBox::Ok)
        fdb_.adauta.remove();
}

bool VehicleSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DBGrid6CtrlDelete();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace werant::fleet
