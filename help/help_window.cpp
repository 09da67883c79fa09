/*
 * Shows the manual beside the program: a side panel with a search field above a list, and a text
 * browser showing one page from the resources. The list is either the table of contents or the
 * pages found. Typing rebuilds the list through search. Activating an item, or pressing Enter in
 * the field, leads to display. Links followed inside the page update current_ and the view's
 * accessible name through sourceChanged. showPage is the entry point that also brings the window
 * to the front.
 */
#include "help_window.h"

#include "common/guard.h"
#include "manual.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace werant::help {

namespace {

// Each list item keeps the page's name under this role and shows its title as text, so the name is
// what display receives.
constexpr int pageNameRole = Qt::UserRole;

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Podręcznik użytkownika"));
    setAccessibleName(windowTitle());
    setModal(false);
    // A window of its own, with the title bar's buttons of one: the manual stays open beside the program.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Room for a page and its pictures, yet with the title bar well inside a small screen's top edge.
    resize(QSize(1000, 700).boundedTo(screen()->availableGeometry().size() * 0.8));

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchLabel = new QLabel(QStringLiteral("&Szukaj w podręczniku:"), side);
    searchField_ = new QLineEdit(side);
    searchField_->setObjectName(QStringLiteral("ManualSearch"));
    searchField_->setAccessibleName(QStringLiteral("Szukaj w podręczniku"));
    searchField_->setAccessibleDescription(
        QStringLiteral("Wpisz słowa; lista pokazuje strony, na których występują. Enter otwiera pierwszą z nich."));
    searchField_->setPlaceholderText(QStringLiteral("słowo, np. polisa"));
    searchField_->setClearButtonEnabled(true);
    // The label's &S makes Alt+S jump straight to the field, and the list caption's mnemonic does
    // the same for the list.
    searchLabel->setBuddy(searchField_);
    listCaption_ = new QLabel(QStringLiteral("Spis &treści"), side);
    contents_ = new QListWidget(side);
    contents_->setObjectName(QStringLiteral("ManualContents"));
    contents_->setAccessibleName(QStringLiteral("Spis treści"));
    contents_->setAccessibleDescription(QStringLiteral("Strony podręcznika; Enter otwiera stronę."));
    listCaption_->setBuddy(contents_);
    sideLayout->addWidget(searchLabel);
    sideLayout->addWidget(searchField_);
    sideLayout->addWidget(listCaption_);
    sideLayout->addWidget(contents_, 1);

    view_ = new QTextBrowser(this);
    view_->setObjectName(QStringLiteral("ManualPage"));
    // Named after the page shown once there is one.
    view_->setAccessibleName(QStringLiteral("Strona podręcznika"));
    view_->setAccessibleDescription(
        QStringLiteral("Tab przechodzi po odnośnikach strony, Enter otwiera wybrany, "
                       "Alt+strzałka w lewo wraca"));
    // Links are followed inside the view, which changes its source and fires sourceChanged;
    // addresses outside are not handed to the system's browser.
    view_->setOpenLinks(true);
    view_->setOpenExternalLinks(false);
    // The manual's pages point only at one another; what the reader moves to with Tab is announced.
    view_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("ManualSplitter"));
    // Neither side can be dragged shut, and extra width goes to the page, starting at 260 against
    // 740.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(side);
    splitter->addWidget(view_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 740});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_ = buttons->button(QDialogButtonBox::Close);
    close_->setText(QStringLiteral("&Zamknij"));
    close_->setObjectName(QStringLiteral("ManualClose"));
    close_->setAccessibleName(QStringLiteral("Zamknij"));
    close_->setAccessibleDescription(QStringLiteral("Zamyka podręcznik (Esc)"));
    // Never the window's default button: Enter in the search field opens the first page found and must
    // not close the manual as well. Enter on the button itself still presses it.
    close_->setAutoDefault(false);
    // With the button no longer default, Enter on it is handled in eventFilter.
    close_->installEventFilter(this);
    connect(buttons, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Every change of the text rebuilds the list.
    connect(searchField_, &QLineEdit::textChanged, this, guarded([this](const QString& phrase) { search(phrase); }));
    connect(searchField_, &QLineEdit::returnPressed, this, guarded([this] { openFirstFound(); }));
    connect(contents_, &QListWidget::itemActivated, this,
            guarded([this](QListWidgetItem* item) { display(item->data(pageNameRole).toString()); }));
    // Only while the list has focus does a new current item open a page, so arrow keys in the list
    // page through the manual, while changes made by rebuilding the list as the reader types open
    // nothing.
    connect(contents_, &QListWidget::currentItemChanged, this, guarded([this](QListWidgetItem* item, QListWidgetItem*) {
                if (item != nullptr && contents_->hasFocus())
                    display(item->data(pageNameRole).toString());
            }));
    connect(view_, &QTextBrowser::sourceChanged, this, guarded([this](const QUrl& source) {
                // The name is the file name before its first dot, so qrc:/manual/polisy.html#x
                // gives polisy; an address that is no page of the table leaves current_ and the
                // accessible name as they were.
                const QString name = source.fileName().section(u'.', 0, 0);
                if (const std::optional<ManualPage> shown = Manual::page(name)) {
                    current_ = name;
                    view_->setAccessibleName(shown->title);
                }
            }));
    // Fills the list with the table of contents before the window is first shown.
    search({});
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the close button are taken.
    if (watched == close_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keypad flag is masked off so that keypad Enter counts too, while Enter with Shift or
        // Ctrl passes on untouched.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            close_->click();
            // Returning true stops the key from being handled a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HelpWindow::showPage(const QString& name)
{
    // An unknown name falls back to the first row of the fixed table, the introduction.
    display(Manual::page(name) ? name : Manual::pages().constFirst().name);
    show();
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Focus goes to the page so that Tab at once walks its links.
    view_->setFocus();
}

void HelpWindow::search(const QString& phrase)
{
    // A phrase of blanks only counts as empty and brings back the table of contents.
    const bool searching = !phrase.trimmed().isEmpty();
    const QList<ManualPage> listed = searching ? Manual::search(phrase) : Manual::pages();
    // With three pages found, the caption reads "Znalezione &strony: 3".
    listCaption_->setText(searching ? QStringLiteral("Znalezione &strony: %1").arg(listed.size())
                                    : QStringLiteral("Spis &treści"));
    contents_->setAccessibleName(searching ? QStringLiteral("Znalezione strony") : QStringLiteral("Spis treści"));
    contents_->clear();
    for (const ManualPage& page : listed) {
        auto* item = new QListWidgetItem(page.title, contents_);
        item->setData(pageNameRole, page.name);
    }
    // A row with no flags can be neither selected nor activated, and it has no page name, so
    // openFirstFound skips it.
    if (searching && listed.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("Nie znaleziono"), contents_);
        none->setFlags(Qt::NoItemFlags);
    }
}

void HelpWindow::display(const QString& name)
{
    // An empty name, as from an item without page data, leaves the page as it is.
    if (name.isEmpty())
        return;
    view_->setSource(Manual::address(name));
    current_ = name;
    // The page's title names the view for screen readers; a name outside the table keeps the
    // previous one.
    if (const std::optional<ManualPage> shown = Manual::page(name))
        view_->setAccessibleName(shown->title);
}

void HelpWindow::openFirstFound()
{
    const QListWidgetItem* first = contents_->count() > 0 ? contents_->item(0) : nullptr;
    // There is nothing to open when the list is empty or holds only the disabled "Nie znaleziono"
    // row.
    if (first == nullptr || !(first->flags() & Qt::ItemIsEnabled))
        return;
    display(first->data(pageNameRole).toString());
    // The first searched word is marked where it first stands on the page, as the reader typed it.
    static const QRegularExpression blanks(QStringLiteral("[^\\w]+"));
    // The words are split as Manual::search splits them but are not folded, so "Polisy winiety"
    // gives "Polisy", which find matches regardless of case.
    const QStringList words = searchField_->text().split(blanks, Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        // The search starts from the top, so the first match is the word's first place on the
        // page.
        view_->moveCursor(QTextCursor::Start);
        view_->find(words.constFirst());
    }
}

}  // namespace werant::help
