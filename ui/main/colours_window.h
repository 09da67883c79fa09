// "Kolory": the window of "Ustawienia" where the user picks the program's colours, "Jasny", "Ciemny" or
// "Systemowy".
#pragma once

#include "colour_choice.h"

#include <QDialog>

class QRadioButton;

namespace werant::ui {

class ColoursWindow : public QDialog {
    Q_OBJECT
public:
    ColoursWindow(ColourChoice current, QWidget* parent = nullptr);

    ColourChoice choice() const;

private:
    QRadioButton* light_;
    QRadioButton* dark_;
    QRadioButton* system_;
};

// Opens the window over `parent`; "Ok" keeps the choice in werant.ini and gives the program its colours.
void chooseColours(QWidget& parent);

}  // namespace werant::ui
