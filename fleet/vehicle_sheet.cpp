/*
 * Shows the vehicles of fdb.Dataauta in a grid with buttons to add, edit, delete and refresh, all
 * working on the shared query fdb_.adauta. Adding and editing put the query into insert or edit
 * mode and hand the row to the Tdauta window. A failure there cancels the query. "Usuń " saves the
 * deletion at once and keeps a DeletedVehicle copy in deleted_ for the undo bar. dropUndo is the
 * single place that ends that offer, and it is reached from the query's reset, the buttons, Escape
 * and hiding. Changes from other computers mark the list stale_ and reread it, or wait until the
 * vehicle window has finished.
 */
#include "vehicle_sheet.h"

#include "common/guard.h"
#include "data/fdb.h"
#include "fleet/register_link.h"
#include "fleet/tdauta.h"
#include "fleet/vehicle_identifiers.h"
#include "platform/message_box.h"
#include "platform/outside_text.h"
#include "widgets/busy_pointer.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace werant::fleet {

namespace {

// The accessible name is trimmed because several captions end in a space, such as "Dodaj " and
// "Usuń ".
QPushButton* makeButton(const char* name, const QString& caption, const QString& description, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption.trimmed());
    button->setAccessibleDescription(description);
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
                                this)),
      undoBar_(new QFrame(this)),
      undoText_(new QLabel(undoBar_)),
      undoButton_(makeButton("VehicleUndoButton", QStringLiteral("Cofnij"), {}, undoBar_)),
      linkState_(new QLabel(this))
{
    linkState_->setObjectName(QStringLiteral("VehicleRegisterState"));
    // The line may be cut on a narrow window; it never makes the window wider.
    linkState_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkState_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setAccessibleName(QStringLiteral("Pojazdy"));
    grid_->setAccessibleDescription(
        QStringLiteral("Wybrany wiersz to wybrany pojazd; Ctrl+Delete usuwa "
                       "go, F5 odświeża listę"));
    // With stretching off, the fixed widths below hold: 300 for the first column and 200 for each
    // of the others.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setColumnWidth(0, 300);
    for (int column = 1; column < grid_->model()->columnCount(); ++column)
        grid_->setColumnWidth(column, 200);
    // Lets eventFilter catch Ctrl+Delete and Escape before the grid handles them.
    grid_->installEventFilter(this);

    QPushButton* add =
        makeButton("AdvGlowButton40", QStringLiteral("Dodaj "), QStringLiteral("Otwiera okno nowego pojazdu"), this);
    QPushButton* edit =
        makeButton("AdvGlowButton42", QStringLiteral("Edytuj"), QStringLiteral("Otwiera okno wybranego pojazdu"), this);
    QPushButton* remove = makeButton("AdvGlowButton41", QStringLiteral("Usuń "),
                                     QStringLiteral("Usuwa wybrany pojazd; zaraz potem przycisk Cofnij przywraca "
                                                    "go"),
                                     this);
    QPushButton* refresh = makeButton("VehicleRefreshButton", QStringLiteral("Odśwież"),
                                      QStringLiteral("Czyta listę pojazdów od nowa (F5)"), this);
    refresh->setToolTip(QStringLiteral("Odśwież (F5)"));
    connect(refresh, &QPushButton::clicked, this, guarded([this] { VehicleRefreshButtonClick(); }));
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is somewhere inside this sheet.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, guarded([this] { VehicleRefreshButtonClick(); }));
    connect(&fdb, &data::Tfdb::vehiclesChangedElsewhere, this, guarded([this] { refreshFromElsewhere(); }));
    connect(&fdb, &data::Tfdb::registerLinkChanged, this, guarded([this] { showLinkState(); }));
    // Changes that came while the vehicle window was up are read once it has closed and its handler ended.
    connect(&dauta, &QDialog::finished, this, [this] {
        if (stale_)
            QTimer::singleShot(0, this, guarded([this] { refreshFromElsewhere(); }));
    });
    connect(add, &QPushButton::clicked, this, guarded([this] { AdvGlowButton40Click(); }));
    connect(edit, &QPushButton::clicked, this, guarded([this] { AdvGlowButton42Click(); }));
    connect(remove, &QPushButton::clicked, this, guarded([this] { AdvGlowButton41Click(); }));

    undoBar_->setObjectName(QStringLiteral("VehicleUndoBar"));
    undoBar_->setAccessibleName(QStringLiteral("Usunięty pojazd"));
    undoBar_->setFrameShape(QFrame::StyledPanel);
    undoText_->setObjectName(QStringLiteral("VehicleUndoText"));
    undoButton_->installEventFilter(this);
    connect(undoButton_, &QPushButton::clicked, this, guarded([this] { VehicleUndoButtonClick(); }));
    auto* bar = new QHBoxLayout(undoBar_);
    bar->addWidget(undoText_);
    bar->addWidget(undoButton_);
    bar->addStretch();
    undoBar_->hide();
    // Whatever changes the list, a filter or reading it again, ends the offer; a deletion and "Cofnij"
    // change it too, before the bar is shown or after it is no longer needed.
    connect(&fdb.adauta, &data::Query::reset, this, guarded([this] { dropUndo(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(linkState_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(undoBar_);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    // Right after "Usuń ", the Tab key reaches "Cofnij".
    setTabOrder(remove, undoButton_);
}

bool VehicleSheet::hasVehicle() const
{
    // A closed query counts as having no vehicle, just like an empty one.
    return fdb_.adauta.isOpen() && fdb_.adauta.recordCount() > 0;
}

void VehicleSheet::AdvGlowButton40Click()
{
    // The offer ends before anything else, even if the add fails afterwards.
    dropUndo();
    data::Query& query = fdb_.adauta;
    // The identifier is taken before the row is inserted, so a refusal at the maximum leaves no
    // half-made row. If no row is selected in a list of 5, currentRow() is negative and the new
    // row goes at index 5, the end.
    const qint32 id = newVehicleIdentifier(fdb_);
    dauta_.checkColumns();
    // The new row stands at the selected vehicle, which moves down; in an empty list it is the only one.
    query.insertAt(query.currentRow() >= 0 ? query.currentRow() : query.recordCount());
    // If setting the id or showing the window throws, cancel removes the inserted row so it is not
    // left pending.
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
    dropUndo();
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
        // Leaves edit mode so the query is not stuck in an unsaved edit.
        query.cancel();
        throw;
    }
}

void VehicleSheet::AdvGlowButton41Click()
{
    dropUndo();
    if (!hasVehicle()) {
        platform::MessageBox::inform(this, QStringLiteral("Wybierz pojazd"));
        return;
    }
    data::Query& query = fdb_.adauta;
    // The copy is taken while the row is still current; after remove it is gone. If copyCurrent
    // gives nothing, the deletion still happens but no bar is offered.
    std::optional<DeletedVehicle> deleted = DeletedVehicle::copyCurrent(fdb_);
    query.remove();
    try {
        const widgets::BusyPointer busy;
        query.save();
    } catch (...) {
        // The refused deletion would stay held and fail every later save; the list shows the file again.
        query.revert();
        throw;
    }
    // Offered only after the save succeeded, so "Cofnij" never brings back a row that is still in
    // the file.
    if (deleted)
        offerUndo(std::move(*deleted));
}

void VehicleSheet::VehicleUndoButtonClick()
{
    // Taken off the bar first: the list shows the vehicle again in a reset, which ends the offer.
    std::optional<DeletedVehicle> deleted = std::exchange(deleted_, std::nullopt);
    if (!deleted)
        return;
    try {
        const widgets::BusyPointer busy;
        deleted->restore(fdb_);
    } catch (...) {
        // Offered again, bar and all: reading the list again on the way may have taken the bar down.
        offerUndo(std::move(*deleted));
        throw;
    }
    // Hides the bar explicitly. deleted_ is already empty here, but restoring does not necessarily
    // hide the bar.
    dropUndo();
}

void VehicleSheet::offerUndo(DeletedVehicle deleted)
{
    deleted_ = std::move(deleted);
    platform::showOutsideText(undoText_, deleted_->notice());
    // Copies the notice to the button, so a screen reader on "Cofnij" says which vehicle it brings
    // back.
    undoButton_->setAccessibleDescription(undoText_->text());
    undoBar_->show();
}

void VehicleSheet::dropUndo()
{
    // Cleared even when the bar is already hidden, so a stale copy never survives.
    deleted_.reset();
    if (undoBar_->isHidden())
        return;
    // If the keys were on "Cofnij", hiding the bar would leave the focus nowhere, so it is moved
    // to the grid.
    const bool hadFocus = undoBar_->isAncestorOf(QApplication::focusWidget());
    undoBar_->hide();
    if (hadFocus)
        grid_->setFocus(Qt::OtherFocusReason);
}

void VehicleSheet::DBGrid6CtrlDelete()
{
    if (!hasVehicle())
        return;
    if (platform::MessageBox::ask(this, QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel) ==
        QMessageBox::Ok)
        fdb_.adauta.remove();
}

void VehicleSheet::VehicleRefreshButtonClick()
{
    if (!fdb_.adauta.isOpen())
        return;
    // The pending changes are deletions held by Ctrl+Delete. The list is read again only after an
    // explicit Yes, because reading it again drops them.
    if (fdb_.adauta.hasPendingChanges() &&
        platform::MessageBox::ask(this, QStringLiteral("Usunięte pojazdy nie zostały jeszcze zapisane. Odświeżyć "
                                                       "listę i zostawić je w rejestrze?")) != QMessageBox::Yes)
        return;
    reread();
}

void VehicleSheet::refreshFromElsewhere()
{
    data::Query& query = fdb_.adauta;
    // Set before the checks, so a deferred reread is not lost. The finished handler in the
    // constructor, or a later F5, picks it up.
    stale_ = true;
    // A closed query, an open vehicle window, or held changes would each be disturbed or lost by
    // reading again now.
    if (!query.isOpen() || dauta_.isVisible() || query.hasPendingChanges())
        return;
    reread();
}

void VehicleSheet::showLinkState()
{
    linkState_->setText(linkState(fdb_));
}

void VehicleSheet::showEvent(QShowEvent* event)
{
    // Brought up to date each time the sheet is shown, in case the link changed while it was
    // hidden.
    showLinkState();
    QWidget::showEvent(event);
}

void VehicleSheet::reread()
{
    showLinkState();
    data::Query& query = fdb_.adauta;
    const int idColumn = query.columnIndex(QStringLiteral("id"));
    // The id is captured before revert, which reloads the rows and so the row number. Selecting by
    // id restores the same vehicle even when rows above it came or went. With no selection the id
    // is null and the search loop never runs.
    const QVariant selected = query.currentRow() >= 0 ? query.value(query.currentRow(), idColumn) : QVariant();
    {
        const widgets::BusyPointer busy;
        query.revert();
    }
    // Cleared after a successful revert, so a throwing revert leaves the list marked stale.
    stale_ = false;
    for (int row = 0; !selected.isNull() && row < query.recordCount(); ++row) {
        // QVariant equality can fail when an id is stored as text in one row and as a number in
        // another. In that case the selection is simply not restored.
        if (query.value(row, idColumn) == selected) {
            query.setCurrentRow(row);
            break;
        }
    }
}

bool VehicleSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid and on "Cofnij" are examined; everything else passes through.
    if ((watched == grid_ || watched == undoButton_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == grid_ && key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DBGrid6CtrlDelete();
            return true;
        }
        // Escape is taken only while the bar is shown. Otherwise it goes on to the default
        // handling.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !undoBar_->isHidden()) {
            dropUndo();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VehicleSheet::hideEvent(QHideEvent* event)
{
    // Another sheet was brought up; a minimized window is no action.
    if (!event->spontaneous())
        dropUndo();
    QWidget::hideEvent(event);
}

}  // namespace werant::fleet
