// The ribbon's launcher buttons: each starts a companion program without waiting for it. A missing
// add-on tool starts nothing without a word; "Notatnik" says so when no text editor is to be found.
#pragma once

#include <QObject>
#include <QString>

namespace werant::links {

class AddOns : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddOns)
public:
    // `programFolder`: the folder of the program file; a relative one is taken from the current folder now.
    explicit AddOns(QString programFolder, QObject* parent = nullptr);

    void AdvGlowButton36Click();  // "Terminarz"
    void AdvGlowButton37Click();  // "Notatnik"
    void AdvGlowButton39Click();  // "Kostra ZR", "Kalkulator", "Faktury ZR", "Kosztorysy"
    void AdvGlowButton48Click();  // "Kalkulacje ZR", "Wyceny"

private:
    static void start(const QString& program);

    QString programFolder_;
};

}  // namespace werant::links
