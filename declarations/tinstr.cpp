/*
 * Builds the instructions dialog: three checkable topic buttons, each with a rich-text panel of
 * fixed text, on one tab, and an Ok button that accepts. The widgets are made lazily by build,
 * which every path to them calls first: showing the window, the topic and panel accessors, and
 * topic selection. Choosing a topic unchecks the other buttons, shows that topic's panel and hides
 * the others. Links in the panels take their colour from the program's colour scheme, are
 * recoloured on style changes, and open outside the panel through the platform shell.
 */
#include "tinstr.h"

#include "common/guard.h"

#include "platform/shell.h"
#include "widgets/program_style.h"

#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace werant::documents {

namespace {

// Captions are UTF-8 text. makeTopic decodes them and trims this one's trailing space for the
// accessible name.
const char* const aplikCaption =
    "Aplikacja e-Deklaracje Desktop umożliwiająca złożenie formularzy elektronicznych bez podpisu kwalifikowanego ";
const char* const formCaption = "Formularze interaktywne dla dokumentów składanych drogą elektroniczną";
const char* const wtyczkaCaption =
    "Wtyczka (plug-in) niezbędna przy składaniu dokumentów bezpośrednio z formularzy interaktywnych";

// The panel texts are UTF-8 HTML, decoded by fillPanel each time a panel is filled.
const char* const aplikHtml = R"(
<p><font size="4"><b>Aplikacja e-Deklaracje Desktop umożliwiająca złożenie formularzy elektronicznych bez podpisu
kwalifikowanego</b></font></p>
<p>Aktualna wersja aplikacji e-Deklaracje Desktop to <b>5.0.2</b>. Aplikacja pozwala wysłać zeznania i deklaracje
podatkowe bez kwalifikowanego podpisu elektronicznego. Obsługuje formularze: PIT-16, PIT-16 (zmiana), PIT-16A,
PIT-19A, PIT-28, PIT-36, PIT-36L, PIT-37, PIT-38, PIT-39, PCC-3, VAT-7, VAT-7D, VAT-7K.</p>
<p>Do pracy aplikacji potrzebny jest czytnik plików PDF (Adobe Reader) w wersji 8.1.4 lub nowszej. Aplikacja działa
w systemach Windows, Linux i Mac.</p>
<p>Aby pobrać aplikację bez instalatora,
<a href="https://www.podatki.gov.pl/e-deklaracje/aplikacja-e-deklaracje-desktop/">kliknij tutaj</a>.</p>
<p><b>Wymagania:</b></p>
<ul>
<li>środowisko uruchomieniowe Adobe AIR w wersji co najmniej 2.0 &ndash;
<a href="https://get.adobe.com/air/">pobierz</a></li>
<li>wtyczka Adobe Flash Player do przeglądarki internetowej, potrzebna przy instalacji on-line, w wersji co najmniej
9.0.115 &ndash; <a href="https://get.adobe.com/flashplayer/">pobierz</a></li>
<li>Adobe Reader w wersji co najmniej 8.1.4 &ndash; <a href="https://get.adobe.com/reader/">pobierz</a></li>
</ul>
<p><a href="https://www.podatki.gov.pl/e-deklaracje/instrukcje/">Instrukcja aplikacji e-Deklaracje Desktop</a></p>
)";

const char* const formHtml = R"(
<p align="center"><font size="4"><b>Formularze interaktywne dla dokumentów składanych drogą elektroniczną &ndash;
informacje ogólne</b></font></p>
<p>Formularze, które należy złożyć w formie papierowej:</p>
<ol>
<li><a href="https://www.podatki.gov.pl/e-deklaracje/formularze/upl-1/">UPL-1</a> &ndash; pełnomocnictwo do
podpisywania deklaracji składanych za pomocą środków komunikacji elektronicznej,</li>
<li><a href="https://www.podatki.gov.pl/e-deklaracje/formularze/opl-1/">OPL-1</a> &ndash; zawiadomienie o odwołaniu
pełnomocnictwa do podpisywania deklaracji składanych za pomocą środków komunikacji elektronicznej.</li>
</ol>
<p><b>Aby wysłać dane z formularzy, należy zainstalować:</b></p>
<p>1. zestaw do składania podpisu elektronicznego (czytnik kart i oprogramowanie) &ndash; gdy formularze są podpisywane
podpisem weryfikowanym za pomocą kwalifikowanego certyfikatu;<br>
2. czytnik plików PDF Adobe Reader, dostępny bezpłatnie na
<a href="https://get.adobe.com/reader/">stronie producenta</a>, w wersji co najmniej 8.1.4;<br>
3. <a href="https://www.podatki.gov.pl/e-deklaracje/wtyczka/">Wtyczka (plug-in) v.3.0.0</a> &ndash; wtyczka jest
niezbędna do wysyłania dokumentów podatkowych wypełnionych w interaktywnych formularzach PDF. Więcej informacji
o wtyczce znajduje się w zakładce &bdquo;Instrukcje&rdquo;.</p>
<p>Wysłanie formularzy podpisanych podpisem niezweryfikowanym za pomocą kwalifikowanego certyfikatu wymaga wtyczki
w wersji 3.0.0 lub nowszej.</p>
<p><b>Wtyczka nie jest potrzebna, jeżeli takie formularze są wysyłane wyłącznie za pomocą aplikacji e-Deklaracje
Desktop.</b></p>
)";

const char* const wtyczkaHtml = R"(
<p align="center"><font size="4"><b>Wtyczka (plug-in) niezbędna przy składaniu dokumentów bezpośrednio z formularzy
interaktywnych</b></font></p>
<p>Wtyczka jest niezbędna do składania drogą elektroniczną deklaracji podatkowych wypełnionych w interaktywnych
formularzach PDF udostępnionych na <a href="https://www.podatki.gov.pl/e-deklaracje/">portalu e-Deklaracje</a>.</p>
<p><a href="https://www.podatki.gov.pl/e-deklaracje/wtyczka/">Aby pobrać wtyczkę kliknij tu</a></p>
<p>Szczegółowy opis instalacji i usuwania wtyczki znajduje się w &bdquo;Podręczniku użytkownika interaktywnych
formularzy składanych od 2013 roku z wykorzystaniem podpisu elektronicznego&rdquo; (wersja 1.1), dostępnym na
<a href="https://www.podatki.gov.pl/e-deklaracje/instrukcje/">stronie z instrukcjami e-Deklaracji</a>.</p>
)";

// Indexed like topics_ and panels_: 0 is the desktop application, 1 the interactive forms and 2
// the plug-in. changeEvent refills panel i from entry i.
const char* const panelHtml[] = {aplikHtml, formHtml, wtyczkaHtml};

// The panel's text with its links in red, the red of the colour scheme in use.
void fillPanel(QTextBrowser* panel, const char* html)
{
    // The link colour is set three ways: in the palette for links and for visited links, and in a
    // default style sheet for anchors. The style sheet applies only to HTML inserted after it, so
    // setHtml comes last, and a refill must set the text again.
    const QColor red = widgets::ProgramStyle::accent(widgets::Accent::InstructionLink);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Link, red);
    palette.setColor(QPalette::LinkVisited, red);
    panel->setPalette(palette);
    panel->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(red.name()));
    panel->setHtml(QString::fromUtf8(html));
}

QTextBrowser* makePanel(const char* name, const QString& accessibleName, const char* html, QWidget* parent)
{
    auto* panel = new QTextBrowser(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAccessibleName(accessibleName);
    // Links go to the system's browser, never into the panel itself.
    panel->setOpenLinks(false);
    // With both off, the browser never navigates on a click and only emits anchorClicked, which is
    // handled below.
    panel->setOpenExternalLinks(false);
    fillPanel(panel, html);
    // Each clicked link is handed to the platform shell, and the panel keeps its own text.
    QObject::connect(panel, &QTextBrowser::anchorClicked, panel,
                     guarded([](const QUrl& link) { platform::Shell::instance().open(link); }));
    return panel;
}

QPushButton* makeTopic(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    // Trimmed, since a caption may end in a space, as the desktop application's caption does.
    button->setAccessibleName(QString::fromUtf8(caption).trimmed());
    // Checkable, so the chosen topic stays pressed. Auto-default is off, so Enter in the dialog
    // does not press a topic.
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The title bar carries a close button but no minimise or maximise buttons. Nothing else is built
// until the window is first shown.
Tinstr::Tinstr(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("instr"));
    setWindowTitle(QStringLiteral("Instrukcje pomocnicze do e-deklaracji"));
    resize(900, 650);
}

// Builds before the base class shows the window, so the first showing already has all its widgets
// in the layout.
void Tinstr::setVisible(bool visible)
{
    if (visible)
        build();
    QDialog::setVisible(visible);
}

// The topics and their texts are made when the window is first opened or reached.
void Tinstr::changeEvent(QEvent* event)
{
    // Other colours: the links take the new scheme's red.
    if (event->type() == QEvent::StyleChange) {
        // Panels are null until build runs, so a style change before the first showing is skipped.
        // Each built panel is refilled, which applies the palette, the style sheet and the text
        // again.
        for (int i = 0; i < 3; ++i) {
            if (panels_[i] != nullptr)
                fillPanel(panels_[i], panelHtml[i]);
        }
    }
    QDialog::changeEvent(event);
}

void Tinstr::build()
{
    // topics_[0] is set only by build, so it marks the whole set as built and makes every later
    // call return at once.
    if (topics_[0] != nullptr)
        return;
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("AdvOfficePager1"));
    tabs->setAccessibleName(QStringLiteral("Instrukcje"));
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Instrukcje"));

    // The object names match the accessor names, so each accessor returns the widget of its own
    // name.
    topics_[0] = makeTopic("AdvGlowButton3", aplikCaption, page);
    topics_[1] = makeTopic("AdvGlowButton1", formCaption, page);
    topics_[2] = makeTopic("AdvGlowButton4", wtyczkaCaption, page);
    panels_[0] = makePanel("HTMLaplik", QStringLiteral("Aplikacja e-Deklaracje Desktop"), panelHtml[0], page);
    panels_[1] = makePanel("HTMlform", QStringLiteral("Formularze interaktywne"), panelHtml[1], page);
    panels_[2] = makePanel("HTMLwtyczka", QStringLiteral("Wtyczka (plug-in)"), panelHtml[2], page);
    connect(topics_[0], &QPushButton::clicked, this, guarded([this] { AdvGlowButton3Click(); }));
    connect(topics_[1], &QPushButton::clicked, this, guarded([this] { AdvGlowButton1Click(); }));
    connect(topics_[2], &QPushButton::clicked, this, guarded([this] { AdvGlowButton4Click(); }));

    auto* pageLayout = new QVBoxLayout(page);
    for (QPushButton* topic : topics_)
        pageLayout->addWidget(topic);
    // The panels take the extra height, and all start hidden until a topic is chosen.
    for (QTextBrowser* panel : panels_) {
        pageLayout->addWidget(panel, 1);
        panel->hide();
    }

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("AdvGlowButton2"));
    ok->setAccessibleName(QStringLiteral("Ok"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, guarded([this] { AdvGlowButton2Click(); }));

    // The dialog's own layout puts the tab widget above the Ok button.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(ok);
}

QPushButton* Tinstr::topic(int index)
{
    build();
    // index must be 0, 1 or 2.
    return topics_[index];
}

QTextBrowser* Tinstr::panel(int index)
{
    build();
    return panels_[index];
}

void Tinstr::selectTopic(int topic)
{
    build();
    // The chosen button's own state is left alone here: a click has already toggled it, and
    // showFirstTopic sets it itself.
    for (int other = 0; other < 3; ++other) {
        if (other != topic)
            topics_[other]->setChecked(false);
    }
    // The clicked button toggles as two-state buttons do; its panel is on view either way.
    panels_[topic]->show();
    for (int other = 0; other < 3; ++other) {
        if (other != topic)
            panels_[other]->hide();
    }
}

void Tinstr::AdvGlowButton3Click()
{
    selectTopic(0);
}

void Tinstr::AdvGlowButton1Click()
{
    selectTopic(1);
}

void Tinstr::AdvGlowButton4Click()
{
    selectTopic(2);
}

void Tinstr::AdvGlowButton2Click()
{
    accept();
}

// A topic chosen from code is not toggled by a click, so its button is checked explicitly after
// the selection has unchecked the others. The window is then maximised and run modally. exec
// returns Accepted when Ok is pressed.
int Tinstr::showFirstTopic()
{
    AdvGlowButton3Click();
    AdvGlowButton3()->setChecked(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

}  // namespace werant::documents
