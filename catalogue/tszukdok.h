// The search window `szukdok`: one phrase field and "Ok"; created once and reused. Enter or "Ok" accepts
// the phrase, Esc closes the window without it.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace werant::documents {

class Tszukdok : public QDialog {
    Q_OBJECT
public:
    explicit Tszukdok(QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return edit1_; }
    QPushButton* AdvGlowButton2() const { return button_; }

    // "Ok": closes the window.
    void AdvGlowButton2Click();

protected:
    // The phrase field has the focus at every opening, so typing goes straight into it.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit1_;
    QPushButton* button_;
};

}  // namespace werant::documents
