// The vehicle sheet: the list of the firm's vehicles with its add, edit and delete buttons.
//
// "Usuń " deletes at once, without a question; a bar above the list then names the vehicle and offers
// "Cofnij", which puts its row back into auta.db as it was (DeletedVehicle). The bar stays until the next
// action, and the deleted vehicle can no longer be put back from then on. The next action is whatever
// changes the list or leaves it: "Dodaj " and "Edytuj" (as soon as they start, even when the window is
// cancelled), another "Usuń " (its bar replaces this one), a Ctrl+Delete that was confirmed, the list
// being filtered or read again, leaving the sheet for another one, and Escape in the list or on the
// bar. Choosing another row, scrolling, or minimizing the window are no actions. Only the vehicle the
// bar names comes back: a deletion held from a Ctrl+Delete and written by the same "Usuń " was
// confirmed in a question of its own and stays.
#pragma once

#include "fleet/deleted_vehicle.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace werant::data {
class Tfdb;
}

namespace werant::widgets {
class DbGrid;
}

namespace werant::fleet {

class Tdauta;

class VehicleSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetNumber = 7;

    VehicleSheet(data::Tfdb& fdb, Tdauta& dauta, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(VehicleSheet)

    void AdvGlowButton40Click();  // "Dodaj "
    void AdvGlowButton42Click();  // "Edytuj"
    void AdvGlowButton41Click();  // "Usuń "
    // "Cofnij" on the bar: puts the vehicle deleted last back. When that fails the bar stays.
    void VehicleUndoButtonClick();
    // Ctrl+Delete in the list: deletes the selected vehicle after a question, held until the next save.
    void DBGrid6CtrlDelete();
    // "Odśwież" (F5): reads the list again, keeping the selected vehicle; deletions still held are
    // dropped only after a question.
    void VehicleRefreshButtonClick();
    // Another computer saved vehicles: the list is read again at once, or as soon as nothing is being
    // added, edited or held here.
    void refreshFromElsewhere();

    widgets::DbGrid* DBGrid6() const { return grid_; }
    QFrame* undoBar() const { return undoBar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool hasVehicle() const;
    // Reads the list again and selects the vehicle that was selected, when it is still there.
    void reread();
    void showLinkState();
    void offerUndo(DeletedVehicle deleted);
    // Ends the offer: the deleted vehicle can no longer be put back.
    void dropUndo();

    data::Tfdb& fdb_;
    Tdauta& dauta_;
    widgets::DbGrid* grid_;
    QFrame* undoBar_;
    QLabel* undoText_;
    QPushButton* undoButton_;
    // Where the vehicles live, and for a server whether the link is encrypted.
    QLabel* linkState_;
    std::optional<DeletedVehicle> deleted_;
    // Vehicles changed elsewhere while this list could not be read again.
    bool stale_ = false;
};

}  // namespace werant::fleet
