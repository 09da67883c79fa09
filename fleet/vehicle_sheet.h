// The vehicle sheet: the list of the firm's vehicles with its add, edit and delete buttons.
#pragma once

#include <QWidget>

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
    // Ctrl+Delete in the list: deletes the selected vehicle after a question, held until the next save.
    void DBGrid6CtrlDelete();

    widgets::DbGrid* DBGrid6() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasVehicle() const;

    data::Tfdb& fdb_;
    Tdauta& dauta_;
    widgets::DbGrid* grid_;
};

}  // namespace werant::fleet
