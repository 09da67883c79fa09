/*
 * Builds the phrase dialog once in the constructor: one tab with a labelled line edit, and an "Ok"
 * button set as the default, so Enter in the field presses it. The button's click reaches
 * AdvGlowButton2Click, which accepts the dialog; Esc rejects it through QDialog, and showEvent
 * puts the focus back in the field at each opening.
 */
#include "tszukdok.h"

#include "common/guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace werant::documents {

Tszukdok::Tszukdok(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      edit1_(new QLineEdit),
      button_(new QPushButton(QStringLiteral("&Ok")))
{
    setObjectName(QStringLiteral("szukdok"));
    setWindowTitle(QStringLiteral("Szukaj"));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget;
    auto* label = new QLabel(QStringLiteral("&Wpisz szukana frazę"), page);
    // With the label as buddy, the "&W" accelerator (Alt+W) moves the focus into the field.
    label->setBuddy(edit1_);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setAccessibleName(QStringLiteral("Wpisz szukana frazę"));
    edit1_->setAccessibleDescription(
        QStringLiteral("Część nazwy dokumentu; Enter szuka, Esc zamyka okno bez "
                       "szukania"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(label);
    pageLayout->addWidget(edit1_);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Wyszukiwarka dokumentów"));
    tabs->setTabToolTip(0, QStringLiteral("Szukanie dokumentu po części jego nazwy"));

    button_->setObjectName(QStringLiteral("AdvGlowButton2"));
    button_->setAccessibleName(QStringLiteral("Ok"));
    button_->setAccessibleDescription(
        QStringLiteral("Szuka dokumentów, których nazwa zawiera wpisany tekst "
                       "(Enter)"));
    // As default button it takes Enter from the line edit, which is how Enter accepts the phrase.
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, guarded([this] { AdvGlowButton2Click(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(button_, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

void Tszukdok::AdvGlowButton2Click()
{
    accept();
}

void Tszukdok::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Called after the base handler, so the focus is set once the window is actually shown.
    edit1_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace werant::documents
