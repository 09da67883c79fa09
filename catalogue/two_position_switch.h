// A two-position switch whose positions carry a caption each (here "Abc" in a small and a large
// type); each click flips it.
#pragma once

#include <QAbstractButton>

namespace werant::documents {

class TwoPositionSwitch : public QAbstractButton {
    Q_OBJECT
public:
    TwoPositionSwitch(const QString& offCaption, int offPoints, const QString& onCaption, int onPoints,
                      QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont(int points) const;

    QString offCaption_, onCaption_;
    int offPoints_, onPoints_;
};

}  // namespace werant::documents
