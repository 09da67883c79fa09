// The program's colours: every text readable on its background in each scheme, the scheme a choice
// gives on a light, dark or high-contrast desktop (asked of a stand-in desktop portal on a private
// session bus), the choice kept in werant.ini, and "Kolory" on the ribbon re-colouring the open program.
#include "app/program.h"
#include "fleet/policy_sheet.h"
#include "platform/desktop_appearance.h"
#include "support/planted_fifo.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/colour_choice.h"
#include "ui/main/placement.h"
#include "widgets/program_style.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <QTimer>
#include <variant>

using namespace werant;
using widgets::Accent;
using widgets::ColourScheme;

// Registering ColourScheme and ColourChoice as metatypes is what lets them be QTest data columns,
// filled with << and read back with QFETCH in choiceGivesItsScheme.
Q_DECLARE_METATYPE(widgets::ColourScheme)
Q_DECLARE_METATYPE(ui::ColourChoice)

namespace {

// The palette a light desktop's platform theme gives. Only Window and WindowText are set, and the
// rest keep QPalette's defaults. desktopAppearanceIsDecided hands it to DesktopAppearance::decide
// for every row whose darkPalette is false.
const QPalette lightPlatform = [] {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}();
// The palette a dark desktop's platform theme gives, with the same two roles set.
// desktopAppearanceIsDecided passes it when darkPalette is true. desktopPortalIsAsked always
// passes it, which is why the row without a portal expects dark and the rows where the portal
// prefers light expect light.
const QPalette darkPlatform = [] {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    return palette;
}();

// Builds a desktop with only the two flags that choiceGivesItsScheme varies. Every other member of
// DesktopAppearance keeps its default.
platform::DesktopAppearance appearance(bool dark, bool highContrast)
{
    platform::DesktopAppearance desktop;
    desktop.dark = dark;
    desktop.highContrast = highContrast;
    return desktop;
}

// `front` on `back` reaches at least `minimum`:1, as WCAG measures contrast.
void verifyContrast(const QColor& front, const QColor& back, double minimum)
{
    // The ratio comes from widgets::contrastRatio, the function that contrastIsMeasuredAsWcagDoes
    // pins down. A failure names both colours as #rrggbb and the ratio to two places, e.g.
    // "#777777 on #ffffff: 4.48:1".
    const double ratio = widgets::contrastRatio(front, back);
    QVERIFY2(ratio >= minimum,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(front.name(), back.name()).arg(ratio, 0, 'f', 2)));
}

}  // namespace

// The desktop portal's settings, as far as the program asks them. It answers from a thread of its own,
// as the real portal answers from a process of its own.
class StandInPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // A key missing here makes Read answer NotFound. That is how a portal that knows no contrast
    // key is acted out: the row "dark, wrapped twice" sets only color-scheme.
    QHash<QString, uint> values;  // by key of org.freedesktop.appearance
    int wrapping = 1;             // variants around the value: 1 as the portal does now, 2 as it did

public slots:
    // ExportAllSlots turns this slot into the D-Bus method Read(s, s). Once sendErrorReply has
    // been called from a QDBusContext, QtDBus sends the error and drops the slot's return value,
    // so the empty QDBusVariant returned on that path is never seen by the caller.
    QDBusVariant Read(const QString& space, const QString& key)
    {
        if (space != QLatin1String("org.freedesktop.appearance") || !values.contains(key)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        // The value goes out as a D-Bus uint. With wrapping 1 the loop does not run and the reply
        // is variant(u). With wrapping 2 the loop runs once and the reply is variant(variant(u)).
        // The reader has to unwrap both forms.
        QVariant value = QVariant::fromValue(values.value(key));
        for (int i = 1; i < wrapping; ++i)
            value = QVariant::fromValue(QDBusVariant(value));
        return QDBusVariant(value);
    }
};

// The demo program folder is made once in initTestCase and becomes the current directory for every
// slot. cleanup runs after each slot, so a saved choice, a planted FIFO or an applied scheme never
// carries over into the next test. Slots run in declaration order.
class ColoursTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // A failure here means no session bus is reachable. desktopPortalIsAsked registers the
        // portal's service name on that bus, so it could not run without one.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs in a session bus of its own");
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
    }

    void cleanup()
    {
        // Removing the ini file does two jobs. It lets choiceIsKeptInWerantIni start from "nothing
        // kept", which gives System. It also takes away the FIFO that aFifoForWerantIniIsLeftAlone
        // plants at the same path, so later tests can write a real file there.
        QFile::remove(ui::Placement::file());
        // coloursWindowRecoloursTheRunningProgram applies Dark. That test also begins by expecting
        // the light scheme's colours, so every test is put back to Light afterwards.
        ui::applyColourChoice(ui::ColourChoice::Light);
    }

    void contrastIsMeasuredAsWcagDoes_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        // Black on white gives 21:1, the largest ratio WCAG allows, and a colour on itself gives
        // 1:1, the smallest. The row "either order" puts the lighter colour first, where the other
        // rows put it second.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        QTest::newRow("grey just short of AA") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(0x00, 0x00, 0xff) << 8.59;
    }
    void contrastIsMeasuredAsWcagDoes()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        // Both ratios are scaled by 100 and rounded, so they must agree to two decimals. A
        // computed 4.478 becomes 448, the same as 4.48.
        QCOMPARE(qRound(widgets::contrastRatio(first, second) * 100), qRound(ratio * 100));
    }

    // Every text the program shows, on every background it shows it on, reaches WCAG AA (4.5:1).
    void everyTextIsReadableOnItsBackground_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        struct RolePair {
            const char* name;
            QPalette::ColorRole text, background;
        };
        // Text and background are both read from the scheme's own QPalette, under the roles named
        // in each pair.
        const RolePair rolePairs[] = {
            {"window text", QPalette::WindowText, QPalette::Window},
            {"text", QPalette::Text, QPalette::Base},
            {"text on alternate rows", QPalette::Text, QPalette::AlternateBase},
            {"button text", QPalette::ButtonText, QPalette::Button},
            {"selection", QPalette::HighlightedText, QPalette::Highlight},
            {"tooltip", QPalette::ToolTipText, QPalette::ToolTipBase},
            {"link", QPalette::Link, QPalette::Base},
            {"visited link", QPalette::LinkVisited, QPalette::Base},
            {"placeholder", QPalette::PlaceholderText, QPalette::Base},
        };
        // The text colour is either a palette role or an accent. The background is always an
        // accent, taken from widgets::accentColour.
        struct AccentPair {
            const char* name;
            std::variant<QPalette::ColorRole, Accent> text;
            Accent background;
        };
        const AccentPair accentPairs[] = {
            {"expired row", QPalette::Text, Accent::ExpiredRow},
            {"row due soon", QPalette::Text, Accent::DueRow},
            {"banner", Accent::BannerText, Accent::Banner},
            {"title bar top", QPalette::WindowText, Accent::TitleBarTop},
            {"title bar bottom", QPalette::WindowText, Accent::TitleBarBottom},
            {"ribbon page", QPalette::WindowText, Accent::RibbonPage},
            {"ribbon group", QPalette::WindowText, Accent::RibbonGroup},
            {"group caption", Accent::RibbonGroupText, Accent::RibbonGroup},
            {"button under the pointer", QPalette::WindowText, Accent::Hover},
            {"pressed button", QPalette::WindowText, Accent::Pressed},
            {"application button", QPalette::ButtonText, Accent::ApplicationLight},
            {"application button edge", QPalette::ButtonText, Accent::ApplicationDark},
            {"instruction link", Accent::InstructionLink, Accent::RibbonPage},
        };
        // Each scheme gets 9 role rows, 13 accent rows and 1 extra row, which makes 23 rows per
        // scheme and 69 in total. Rows are named "scheme: pair", e.g. "dark: banner".
        for (const auto& [schemeName, scheme] :
             {std::pair{"light", ColourScheme::Light}, std::pair{"dark", ColourScheme::Dark},
              std::pair{"high contrast", ColourScheme::HighContrast}}) {
            const QPalette palette = widgets::schemePalette(scheme);
            for (const RolePair& pair : rolePairs)
                QTest::addRow("%s: %s", schemeName, pair.name)
                    << palette.color(pair.text) << palette.color(pair.background);
            for (const AccentPair& pair : accentPairs) {
                // std::holds_alternative decides where the text colour comes from. An Accent goes
                // through accentColour for this scheme; a ColorRole is read from the palette.
                const QColor text = std::holds_alternative<Accent>(pair.text)
                                        ? widgets::accentColour(scheme, std::get<Accent>(pair.text))
                                        : palette.color(std::get<QPalette::ColorRole>(pair.text));
                QTest::addRow("%s: %s", schemeName, pair.name)
                    << text << widgets::accentColour(scheme, pair.background);
            }
            // The instruction link is checked a second time on the Base colour. accentPairs
            // already checks it on the ribbon page colour.
            QTest::addRow("%s: instruction link on its panel", schemeName)
                << widgets::accentColour(scheme, Accent::InstructionLink) << palette.color(QPalette::Base);
        }
    }
    void everyTextIsReadableOnItsBackground()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        // 4.5:1 is WCAG's AA level for ordinary text.
        verifyContrast(text, background, 4.5);
    }

    // The focus ring is no text, yet it must stand out from whatever control it is drawn on (3:1).
    void focusStandsOutFromItsControl_data()
    {
        QTest::addColumn<QColor>("focus");
        QTest::addColumn<QColor>("background");
        // Nine rows per scheme: the scheme's Focus accent against each surface the focus ring can
        // be drawn on, including the coloured rows and the button states.
        for (const auto& [schemeName, scheme] :
             {std::pair{"light", ColourScheme::Light}, std::pair{"dark", ColourScheme::Dark},
              std::pair{"high contrast", ColourScheme::HighContrast}}) {
            const QPalette palette = widgets::schemePalette(scheme);
            const QColor focus = widgets::accentColour(scheme, Accent::Focus);
            QTest::addRow("%s: button", schemeName) << focus << palette.color(QPalette::Button);
            QTest::addRow("%s: list", schemeName) << focus << palette.color(QPalette::Base);
            QTest::addRow("%s: window", schemeName) << focus << palette.color(QPalette::Window);
            QTest::addRow("%s: selected row", schemeName) << focus << palette.color(QPalette::Highlight);
            QTest::addRow("%s: ribbon", schemeName) << focus << widgets::accentColour(scheme, Accent::RibbonGroup);
            QTest::addRow("%s: button under the pointer", schemeName)
                << focus << widgets::accentColour(scheme, Accent::Hover);
            QTest::addRow("%s: pressed button", schemeName) << focus << widgets::accentColour(scheme, Accent::Pressed);
            QTest::addRow("%s: expired row", schemeName) << focus << widgets::accentColour(scheme, Accent::ExpiredRow);
            QTest::addRow("%s: row due soon", schemeName) << focus << widgets::accentColour(scheme, Accent::DueRow);
        }
    }
    void focusStandsOutFromItsControl()
    {
        QFETCH(QColor, focus);
        QFETCH(QColor, background);
        // 3:1 is WCAG's minimum contrast for non-text elements such as a focus indicator.
        verifyContrast(focus, background, 3.0);
    }

    // The dark and high-contrast schemes really are what they say, and differ from the light one.
    void schemesAreDarkOrLightAsNamed()
    {
        // QColor::lightness is the HSL lightness, on a scale from 0 to 255.
        const auto lightness = [](ColourScheme scheme, QPalette::ColorRole role) {
            return widgets::schemePalette(scheme).color(role).lightness();
        };
        // Light backgrounds must be above 200 and dark ones below 80. The high-contrast scheme
        // must be exactly 0, i.e. pure black, and its text pure white.
        for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            QVERIFY(lightness(ColourScheme::Light, background) > 200);
            QVERIFY(lightness(ColourScheme::Dark, background) < 80);
            QCOMPARE(lightness(ColourScheme::HighContrast, background), 0);
        }
        QCOMPARE(widgets::schemePalette(ColourScheme::HighContrast).color(QPalette::Text), QColor(Qt::white));
    }

    void choiceGivesItsScheme_data()
    {
        QTest::addColumn<ui::ColourChoice>("choice");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<ColourScheme>("scheme");
        using C = ui::ColourChoice;
        // A choice of Light or Dark ignores the desktop entirely, even when the desktop asks for
        // high contrast. Only System follows the desktop, and there high contrast wins over dark.
        QTest::newRow("Jasny on a dark desktop") << C::Light << true << false << ColourScheme::Light;
        QTest::newRow("Ciemny on a light desktop") << C::Dark << false << false << ColourScheme::Dark;
        QTest::newRow("Ciemny with high contrast asked") << C::Dark << false << true << ColourScheme::Dark;
        QTest::newRow("Systemowy, light desktop") << C::System << false << false << ColourScheme::Light;
        QTest::newRow("Systemowy, dark desktop") << C::System << true << false << ColourScheme::Dark;
        QTest::newRow("Systemowy, high contrast") << C::System << false << true << ColourScheme::HighContrast;
        QTest::newRow("Systemowy, dark and high contrast") << C::System << true << true << ColourScheme::HighContrast;
    }
    void choiceGivesItsScheme()
    {
        QFETCH(ui::ColourChoice, choice);
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        QFETCH(ColourScheme, scheme);
        QCOMPARE(ui::schemeFor(choice, appearance(dark, highContrast)), scheme);
    }

    // The portal's word counts where it gives one; otherwise what the platform theme shows.
    void desktopAppearanceIsDecided_data()
    {
        QTest::addColumn<int>("colourScheme");  // -1: the portal did not say
        QTest::addColumn<int>("contrast");
        QTest::addColumn<bool>("darkPalette");
        QTest::addColumn<QString>("gtkTheme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        // Rows where the portal says nothing: a dark palette, or a GTK theme with a ":dark"
        // variant, decides dark; a theme named HighContrast decides high contrast. Once the portal
        // answers, its answer beats both the palette and the theme. A color-scheme of 0 (no
        // preference) still falls back to the palette.
        QTest::newRow("no portal, light theme") << -1 << -1 << false << QString() << false << false;
        QTest::newRow("no portal, dark palette") << -1 << -1 << true << QString() << true << false;
        QTest::newRow("no portal, GTK dark variant") << -1 << -1 << false << "Adwaita:dark" << true << false;
        QTest::newRow("no portal, GTK high contrast") << -1 << -1 << false << "HighContrast" << false << true;
        QTest::newRow("portal prefers dark") << 1 << 0 << false << QString() << true << false;
        QTest::newRow("portal prefers light over a dark palette") << 2 << 0 << true << QString() << false << false;
        QTest::newRow("portal has no preference, dark palette") << 0 << 0 << true << QString() << true << false;
        QTest::newRow("portal asks high contrast") << 0 << 1 << false << QString() << false << true;
        QTest::newRow("portal's contrast over the GTK theme") << 2 << 0 << false << "HighContrast" << false << false;
    }
    void desktopAppearanceIsDecided()
    {
        QFETCH(int, colourScheme);
        QFETCH(int, contrast);
        QFETCH(bool, darkPalette);
        QFETCH(QString, gtkTheme);
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        // Maps the table's -1 to "not said" (nullopt) and any other value to the uint the portal
        // would send.
        const auto said = [](int value) {
            return value < 0 ? std::nullopt : std::optional<uint>(uint(value));
        };
        const platform::DesktopAppearance desktop = platform::DesktopAppearance::decide(
            said(colourScheme), said(contrast), darkPalette ? darkPlatform : lightPlatform, gtkTheme);
        QCOMPARE(desktop.dark, dark);
        QCOMPARE(desktop.highContrast, highContrast);
    }

    // Asked over the session bus, the portal's answer is read in either of its wrappings; a portal that
    // knows no contrast key still gives the colour scheme, and without a portal the platform decides.
    void desktopPortalIsAsked_data()
    {
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<int>("wrapping");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        // The rows cover a portal that gives both keys, one that gives only color-scheme wrapped
        // twice, one that prefers light against the dark platform palette, one asking for high
        // contrast, and no portal at all.
        QTest::newRow("dark") << true << 1 << QVariantMap{{"color-scheme", 1u}, {"contrast", 0u}} << true << false;
        QTest::newRow("dark, wrapped twice") << true << 2 << QVariantMap{{"color-scheme", 1u}} << true << false;
        QTest::newRow("light over a dark palette") << true << 1 << QVariantMap{{"color-scheme", 2u}} << false << false;
        QTest::newRow("high contrast") << true << 1 << QVariantMap{{"color-scheme", 2u}, {"contrast", 1u}} << false
                                       << true;
        QTest::newRow("no portal: the dark palette") << false << 1 << QVariantMap{} << true << false;
    }
    void desktopPortalIsAsked()
    {
        QFETCH(bool, portalRuns);
        QFETCH(int, wrapping);
        QFETCH(QVariantMap, values);
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        // The portal object is moved to its own thread, so Read can run and reply while
        // DesktopAppearance::read waits for the answer on the test thread.
        QThread thread;
        auto* portal = new StandInPortal;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            portal->values.insert(it.key(), it.value().toUInt());
        portal->wrapping = wrapping;
        portal->moveToThread(&thread);
        thread.start();
        // The service is registered on a separate connection to the session bus, named "portal".
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        // When portalRuns is false, nothing is registered under the portal's name, so read gets no
        // answer and the darkPlatform palette has to decide.
        if (portalRuns) {
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        }
        const platform::DesktopAppearance desktop = platform::DesktopAppearance::read(darkPlatform);
        // The service and object are unregistered before the thread quits, and the object is
        // deleted only after wait() returns, when its thread has stopped.
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        thread.quit();
        thread.wait();
        delete portal;
        QCOMPARE(desktop.dark, dark);
        QCOMPARE(desktop.highContrast, highContrast);
    }

    // Kept in werant.ini by its Polish name; nothing kept, or something else, is "Systemowy". The window's
    // placement in the same file stays.
    void choiceIsKeptInWerantIni()
    {
        // cleanup removed the file, so nothing is kept yet and the choice loads as System.
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::System);
        // A window placement is saved first. Later checks then show that saving the colour choice
        // rewrites the file without losing the placement.
        ui::Placement placement;
        placement.normal = QRect(10, 20, 300, 200);
        placement.maximized = false;
        placement.save();
        ui::saveColourChoice(ui::ColourChoice::Dark);
        // The choice is stored as text under "appearance/colours", using the choice's Polish name,
        // which is "Ciemny" for Dark.
        QCOMPARE(QSettings(ui::Placement::file(), QSettings::IniFormat).value("appearance/colours").toString(),
                 QStringLiteral("Ciemny"));
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::Dark);
        QCOMPARE(ui::Placement::load().normal, QRect(10, 20, 300, 200));
        ui::saveColourChoice(ui::ColourChoice::Light);
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::Light);
        // An unknown name written straight into the file must load as System.
        QSettings(ui::Placement::file(), QSettings::IniFormat).setValue("appearance/colours", "Zielony");
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::System);
    }

    // A werant.ini that is a FIFO is neither waited on nor written: the choice is "Systemowy".
    void aFifoForWerantIniIsLeftAlone()
    {
        // The folder of the ini file has to exist before a FIFO can be planted in it.
        QVERIFY(QDir().mkpath(QFileInfo(ui::Placement::file()).absolutePath()));
        // PlantedFifo puts a FIFO at the ini path; made tells whether that worked. Both calls
        // below would have to open it.
        test::PlantedFifo fifo(ui::Placement::file());
        QVERIFY(fifo.made);
        // The recorder collects Qt warnings. The test requires at least one, so that leaving the
        // FIFO alone is reported rather than silent.
        test::WarningRecorder warnings;
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::System);
        ui::saveColourChoice(ui::ColourChoice::Dark);
        // After the save, the path must still not be a regular file: the FIFO was neither replaced
        // nor written through.
        QVERIFY(QFileInfo(ui::Placement::file()).isFile() == false);
        QVERIFY(!warnings.warnings.isEmpty());
    }

    // "Kolory" on "Ustawienia": "Ciemny" and "Ok" re-colour the running program at once, the policy rows
    // and the banner too, and are kept; "Anuluj" changes nothing.
    void coloursWindowRecoloursTheRunningProgram()
    {
        // Records message boxes for the whole test. At the end, the Dark choice must have shown
        // none.
        test::MessageRecorder messages;
        Program program(dir.path(), QStringLiteral("WERANT 2015 - TRANSPORT"));
        program.gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.gl));
        fleet::PolicySheet* policies = program.gl.policies();
        // QTRY_VERIFY polls, because the banner may appear only after the program has loaded its
        // policies.
        QTRY_VERIFY(!policies->banner()->isHidden());
        // Reads the background of the policy grid's first cell. Right after start-up it must equal
        // the light scheme's ExpiredRow accent.
        const auto expiredRow = [policies] {
            return policies->PolicyGrid()->item(0, 0)->background().color();
        };
        QCOMPARE(expiredRow(), widgets::accentColour(ColourScheme::Light, Accent::ExpiredRow));

        // The single-shot timer is queued before the ribbon click. The click opens the colours
        // window as a modal dialog, and the timer fires inside the dialog's event loop, where it
        // picks the option and presses the button. The click only returns after the dialog has
        // closed, so the checks that follow see its result.
        const auto answer = [this, &program](const char* option, const char* button) {
            QTimer::singleShot(0, this, [option, button] {
                QWidget* window = QApplication::activeModalWidget();
                QVERIFY(window != nullptr);
                QCOMPARE(window->objectName(), QStringLiteral("ColoursWindow"));
                window->findChild<QRadioButton*>(QLatin1String(option))->click();
                window->findChild<QPushButton*>(QLatin1String(button))->click();
            });
            QTest::mouseClick(program.gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton60")),
                              Qt::LeftButton);
        };
        answer("ColoursDark", "ColoursCancel");
        // Cancel leaves the running scheme Light and saves nothing. With the file removed, the
        // choice still loads as System.
        QCOMPARE(widgets::ProgramStyle::active(), ColourScheme::Light);
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::System);

        answer("ColoursDark", "ColoursOk");
        // Ok applies Dark at once and saves it. The expired row, the banner's background and the
        // banner's text all switch to the dark accents.
        QCOMPARE(widgets::ProgramStyle::active(), ColourScheme::Dark);
        QCOMPARE(ui::loadColourChoice(), ui::ColourChoice::Dark);
        QCOMPARE(expiredRow(), widgets::accentColour(ColourScheme::Dark, Accent::ExpiredRow));
        QCOMPARE(policies->banner()->palette().color(QPalette::Window),
                 widgets::accentColour(ColourScheme::Dark, Accent::Banner));
        QCOMPARE(policies->banner()->palette().color(QPalette::WindowText),
                 widgets::accentColour(ColourScheme::Dark, Accent::BannerText));
        // QTRY_COMPARE polls, because the main window's palette may only change after queued
        // events have been handled.
        QTRY_COMPARE(program.gl.palette().color(QPalette::Window),
                     widgets::schemePalette(ColourScheme::Dark).color(QPalette::Window));
        QCOMPARE(messages.messages, QStringList());
    }
};

// QApplication is used because this test builds widgets and a whole Program. The macro also
// switches QStandardPaths to test mode before anything reads the ini file.
WERANT_TEST_MAIN(ColoursTest, QApplication)
#include "tst_colours.moc"
