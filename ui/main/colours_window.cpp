/*
 * A dialog with one radio button for each colour choice, captioned by choiceName, a note on what
 * "Systemowy" follows, and Ok/Anuluj buttons. chooseColours opens it modally on the choice loaded
 * from werant.ini. Only on Ok does it save and then apply what choice() reads off the buttons;
 * Anuluj leaves both the file and the running colours as they were. The object names set here,
 * such as "ColoursDark" and "ColoursOk", are the ones the screenshot tool looks the controls up
 * by.
 */
#include "colours_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace werant::ui {

ColoursWindow::ColoursWindow(ColourChoice current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColoursWindow"));
    setWindowTitle(QStringLiteral("Kolory"));
    auto* layout = new QVBoxLayout(this);
    // Builds one button with its caption as the accessible name and adds it to the layout. The
    // calls below therefore stack Light, Dark and System from top to bottom.
    const auto option = [this, layout](const char* name, ColourChoice choice, const QString& description) {
        auto* button = new QRadioButton(choiceName(choice), this);
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(choiceName(choice));
        button->setAccessibleDescription(description);
        layout->addWidget(button);
        return button;
    };
    // The same text serves as the accessible description of "Systemowy" and as the visible note
    // under the buttons.
    const QString followsDesktop = QStringLiteral(
        "„Systemowy” idzie za pulpitem: ciemny lub o wysokim kontraście, "
        "gdy pulpit tak ustawiono, a jasny w pozostałych razach.");
    light_ = option("ColoursLight", ColourChoice::Light, QStringLiteral("Ciemny tekst na jasnym tle"));
    dark_ = option("ColoursDark", ColourChoice::Dark, QStringLiteral("Jasny tekst na ciemnym tle"));
    system_ = option("ColoursSystem", ColourChoice::System, followsDesktop);
    auto* note = new QLabel(followsDesktop, this);
    note->setObjectName(QStringLiteral("ColoursNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    // Any value other than Light or Dark checks "Systemowy".
    QRadioButton* chosen = current == ColourChoice::Light ? light_ : current == ColourChoice::Dark ? dark_ : system_;
    chosen->setChecked(true);
    // The keys start on the choice in force, as in any group of choices: Space there changes nothing.
    chosen->setFocus(Qt::OtherFocusReason);

    // All three radio buttons share this dialog as their parent, so Qt's auto-exclusivity makes
    // them one group: checking one unchecks the others, which choice() relies on.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ColoursButtons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("ColoursOk"));
    ok->setAccessibleName(QStringLiteral("Ok"));
    ok->setAccessibleDescription(QStringLiteral("Zapisuje wybrane kolory i stosuje je od razu (Enter)"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Anuluj"));
    cancel->setObjectName(QStringLiteral("ColoursCancel"));
    cancel->setAccessibleName(QStringLiteral("Anuluj"));
    cancel->setAccessibleDescription(QStringLiteral("Zamyka okno, kolory zostają takie, jakie były (Esc)"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Exactly one button is checked. Light wins if checked, then Dark; otherwise the answer is System.
ColourChoice ColoursWindow::choice() const
{
    if (light_->isChecked())
        return ColourChoice::Light;
    return dark_->isChecked() ? ColourChoice::Dark : ColourChoice::System;
}

void chooseColours(QWidget& parent)
{
    ColoursWindow window(loadColourChoice(), &parent);
    if (window.exec() != QDialog::Accepted)
        return;
    // The choice is saved before it is applied, so it is already kept in werant.ini even if
    // applying it throws.
    saveColourChoice(window.choice());
    applyColourChoice(window.choice());
}

}  // namespace werant::ui
