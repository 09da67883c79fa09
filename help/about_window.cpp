#include "about_window.h"

#include "common/guard.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextBrowser>
#include <QVBoxLayout>

// Registered on demand: the licences live in a static library.
static void registerLicences()
{
    Q_INIT_RESOURCE(manual);
}

namespace werant::help {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("O programie"));
    setAccessibleName(windowTitle());
    resize(720, 620);

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("AboutHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setText(QStringLiteral("Werant — asystent biura firmy budowlanej"));
    QFont bigger = heading->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    bigger.setBold(true);
    heading->setFont(bigger);
    picture_ = new QLabel(this);
    auto* top = new QHBoxLayout;
    top->addWidget(picture_);
    top->addWidget(heading, 1);

    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    auto* licencesCaption = new QLabel(QStringLiteral("&Licencje bibliotek i ikon:"), this);
    licences_ = new QTextBrowser(this);
    licences_->setObjectName(QStringLiteral("AboutLicences"));
    licences_->setAccessibleName(QStringLiteral("Licencje bibliotek i ikon"));
    licences_->setAccessibleDescription(
        QStringLiteral("Biblioteki i ikony użyte w programie, ich autorzy i "
                       "licencje"));
    licences_->setOpenLinks(false);
    licences_->setHtml(licencesHtml());
    licencesCaption->setBuddy(licences_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Zamknij"));
    close->setObjectName(QStringLiteral("AboutClose"));
    close->setAccessibleName(QStringLiteral("Zamknij"));
    close->setAccessibleDescription(QStringLiteral("Zamyka okno (Esc)"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form_);
    layout->addWidget(licencesCaption);
    layout->addWidget(licences_, 1);
    layout->addWidget(buttons);
}

void AboutWindow::setFacts(const AboutFacts& facts)
{
    facts_ = facts;
    picture_->setPixmap(windowIcon().pixmap(48, 48));
    while (form_->rowCount() > 0)
        form_->removeRow(0);
    const auto native = [](const QString& path) {
        return QDir::toNativeSeparators(path);
    };
    QStringList databases;
    for (const QString& database : facts.databases)
        databases.append(native(database));
    addRow(QStringLiteral("Wersja:"), QStringLiteral("AboutVersion"), facts.version);
    addRow(QStringLiteral("Wydanie:"), QStringLiteral("AboutEdition"), facts.edition);
    addRow(QStringLiteral("Folder programu:"), QStringLiteral("AboutProgramFolder"), native(facts.programFolder));
    addRow(QStringLiteral("Bazy danych:"), QStringLiteral("AboutDatabases"), databases.join(u'\n'));
    addRow(QStringLiteral("Pobrane dokumenty:"), QStringLiteral("AboutDownloads"), native(facts.downloadsFolder));
    addRow(QStringLiteral("Kopie zapasowe:"), QStringLiteral("AboutBackups"), native(facts.backupsFolder));
    addRow(QStringLiteral("Ustawienia okna:"), QStringLiteral("AboutSettings"), native(facts.settingsFile));
    addRow(QStringLiteral("Dziennik błędów:"), QStringLiteral("AboutLog"), native(facts.logFile));
}

QString AboutWindow::shownValue(const QString& caption) const
{
    for (int row = 0; row < form_->rowCount(); ++row) {
        const auto* label = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget());
        const auto* value = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::FieldRole)->widget());
        if (label != nullptr && value != nullptr && label->text() == caption)
            return value->text();
    }
    return {};
}

namespace {

// A value the keys can reach: it is selected whole when the keys come to it, ready for Ctrl+C, and let
// go when they leave; while it has them, the focus ring is round it.
class SelectableValue : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLabel::focusInEvent(event);
        if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
            setSelection(0, static_cast<int>(text().size()));
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLabel::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason)
            setSelection(0, 0);
    }
    // The selection's shade is faint: the style's focus ring shows where the keys are.
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect ring;
        ring.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, ring);
    }
};

}  // namespace

void AboutWindow::addRow(const QString& caption, const QString& name, const QString& value)
{
    // Paths come from the system and the user: shown as they are, never read as markup, and selectable,
    // so they can be copied into a file manager or a message to the maker.
    auto* field = new SelectableValue(this);
    field->setObjectName(name);
    field->setTextFormat(Qt::PlainText);
    field->setText(value.isEmpty() ? QStringLiteral("—") : value);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->setFocusPolicy(Qt::StrongFocus);
    // Room for the focus ring round the text.
    field->setContentsMargins(3, 1, 3, 1);
    // Whole on one line: a wrapped label in the form was given the height of one line, which cut a path
    // or the edition's name after its first part.
    field->setWordWrap(false);
    field->setAccessibleName(caption.chopped(1));
    field->setAccessibleDescription(value);
    form_->addRow(caption, field);
}

QString AboutWindow::licencesHtml()
{
    registerLicences();
    QFile file(QStringLiteral(":/manual/licencje.html"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace werant::help
