// Reminders on the desktop, told to a stand-in notification service on a private session bus: what is
// announced and when, once a day across runs, the action that brings the policies forward, and a
// desktop without the service.
#include "data/connection.h"
#include "fleet/announced_reminders.h"
#include "fleet/desktop_reminders.h"
#include "support/planted_fifo.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::fleet;

namespace {

const QDate today(2026, 12, 13);

QString iso(int days)
{
    return today.addDays(days).toString(Qt::ISODate);
}

// What a Notify call carried.
struct Shown {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

}  // namespace

// The desktop's notification service, as far as the program talks to it: it records each notification
// and can be told to read markup.
class StandInService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    static constexpr const char* connectionName = "stand-in notification service";

    QList<Shown> shown;
    bool readsMarkup = false;

    explicit StandInService(QObject* parent = nullptr) : QObject(parent) {}

    static QDBusConnection bus()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(connectionName));
    }
    bool start()
    {
        return bus().registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots) &&
               bus().registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void stop()
    {
        bus().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    // The user clicks the action `key` of notification `id`.
    void invoke(uint id, const QString& key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        bus().send(signal);
    }

public slots:
    QStringList GetCapabilities() const
    {
        QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
        if (readsMarkup)
            capabilities.append(QStringLiteral("body-markup"));
        return capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int)
    {
        shown.append({appName, replacesId, appIcon, summary, body, actions, hints});
        return replacesId != 0 ? replacesId : uint(40 + shown.size());
    }
    void CloseNotification(uint) {}
};

class DesktopRemindersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<data::Connection> vehicles;

    QString stateFile() const { return dir->filePath(QStringLiteral("config/przypomnienia.txt")); }

    // OC/1 expired three days ago, AC/7 expires in fourteen days, NW/3 in fifteen, a vignette far off and
    // one whose date cannot be read.
    void makeVehicles(const QStringList& changes = {})
    {
        test::execSql(
            dir->filePath(QStringLiteral("auta.db")),
            QStringList{
                "create table auta (id integer, NRREJ varchar(10))",
                "insert into auta values (1, 'WE 4521K')",
                "create table oc (id integer, WAZNADO date, UBEZPIECZYCIEL text, NRPOLISY text, WART numeric)",
                "create table ac (WAZNA date, UBEZP text, NR text, WART numeric)",
                "create table nw (NRREJ text, WAZNA date, UBEZP text, NRPOLISY text, WARTOSC numeric)",
                "create table wineta (WAZNA date, UBEZP text, NRPOLISY text, WARTOSC numeric)",
                "insert into oc values (1, '" + iso(-3) + "', 'TUB', 'OC/1', 1450)",
                "insert into ac values ('" + iso(14) + "', 'Warta', 'AC/7', 3100)",
                "insert into nw values ('WPI 20CK', '" + iso(15) + "', 'PZU', 'NW/3', 200)",
                "insert into wineta values ('" + iso(200) +
                    "', 'GDDKiA', 'W/1', 160), "
                    "('wkrótce', 'GDDKiA', 'W/X', 50)",
            } + changes);
        vehicles = std::make_unique<data::Connection>(QStringLiteral("aDConnection4"));
        vehicles->setDatabase(dir->filePath(QStringLiteral("auta.db")));
        vehicles->connect();
    }

    std::unique_ptr<DesktopReminders> reminders(int* shownPolicies = nullptr)
    {
        return std::make_unique<DesktopReminders>([this](const QDate& today) { return readPolicies(*vehicles, today); },
                                                  AnnouncedReminders(stateFile()),
                                                  [shownPolicies] {
                                                      if (shownPolicies)
                                                          ++*shownPolicies;
                                                  });
    }

    // Lets the calls and their answers cross the bus.
    static void settle() { QTest::qWait(200); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs in a session bus of its own");
        // The program's icon, as the program sets it: a plain red square is enough to recognise.
        QPixmap icon(64, 64);
        icon.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(icon));
        QGuiApplication::setDesktopFileName(QStringLiteral("pl.werant.Test"));
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
    }

    void cleanup()
    {
        service->stop();
        service.reset();
        vehicles.reset();
    }

    void shouldAnnounceExpiredAndSoonExpiringPoliciesWithIconAndAction()
    {
        makeVehicles();
        auto running = reminders();
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        const Shown& shown = service->shown.first();
        QCOMPARE(shown.summary, QStringLiteral("Przypomnienia o polisach i winietach"));
        QCOMPARE(shown.body.split(u'\n'),
                 QStringList({QStringLiteral("Polisa OC nr OC/1 (WE 4521K) wygasła 10.12.2026"),
                              QStringLiteral("Polisa AC nr AC/7 wygasa 27.12.2026")}));
        QCOMPARE(shown.actions, QStringList({QStringLiteral("default"), QStringLiteral("Pokaż")}));
        QCOMPARE(shown.appIcon, QStringLiteral("pl.werant.Test"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("pl.werant.Test"));
        // The icon's pixels: width, height, row length, alpha, bits and channels, then the bytes.
        const QDBusArgument pixels = shown.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray data;
        pixels.beginStructure();
        pixels >> width >> height >> stride >> alpha >> bits >> channels >> data;
        pixels.endStructure();
        QCOMPARE(QSize(width, height), QSize(64, 64));
        QCOMPARE(std::tuple(bits, channels, alpha), std::tuple(8, 4, true));
        QCOMPARE(data.size(), qsizetype(stride) * height);
        const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                           QImage::Format_RGBA8888);
        QCOMPARE(image.pixelColor(32, 32), QColor(Qt::red));
    }

    // Once a day for each policy, however often the program starts that day; the next day again, with
    // what is due by then; a policy added later the same day on its own.
    void shouldAnnounceEachPolicyOncePerDayAcrossRuns()
    {
        makeVehicles();
        auto first = reminders();
        first->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        settle();
        first->announce(today);
        auto running = reminders();  // the next start on the same day
        running->announce(today);
        settle();
        QCOMPARE(service->shown.size(), 1);

        // Added by the running program, through the connection that holds the file.
        const QByteArray insert =
            QStringLiteral("insert into wineta values ('%1', 'GDDKiA', 'W/2', 160)").arg(iso(1)).toUtf8();
        vehicles->exec(insert.constData());
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 2);
        QCOMPARE(service->shown[1].summary, QStringLiteral("Przypomnienie o polisie lub winiecie"));
        QCOMPARE(service->shown[1].body, QStringLiteral("Winieta nr W/2 wygasa 14.12.2026"));

        running->announce(today.addDays(1));
        QTRY_COMPARE(service->shown.size(), 3);
        QCOMPARE(service->shown[2].body.split(u'\n').size(), 4);  // NW/3 is due by then too
        QVERIFY(service->shown[2].body.contains(QStringLiteral("NW/3")));
    }

    // Database values reach the service as text: escaped for a service that reads markup, as they are
    // for one that does not.
    void shouldNeverLetPolicyTextBecomeMarkup_data()
    {
        QTest::addColumn<bool>("readsMarkup");
        QTest::addColumn<QString>("body");
        QTest::newRow("reads markup") << true
                                      << QStringLiteral("Winieta nr &lt;b&gt;A&amp;B&lt;/b&gt; wygasa 14.12.2026");
        QTest::newRow("plain text") << false << QStringLiteral("Winieta nr <b>A&B</b> wygasa 14.12.2026");
    }
    void shouldNeverLetPolicyTextBecomeMarkup()
    {
        QFETCH(bool, readsMarkup);
        QFETCH(QString, body);
        makeVehicles({"delete from oc", "delete from ac",
                      "insert into wineta values ('" + iso(1) + "', 'GDDKiA', '<b>A&B</b>', 160)"});
        service->readsMarkup = readsMarkup;
        auto running = reminders();
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        QCOMPARE(service->shown.first().body, body);
    }

    void shouldKeepALongListShort()
    {
        QStringList many{"delete from oc", "delete from ac"};
        for (int i = 0; i < 30; ++i)
            many.append("insert into wineta values ('" + iso(2) + "', 'GDDKiA', 'W/" + QString::number(i) + "', 1)");
        makeVehicles(many);
        auto running = reminders();
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        const QStringList lines = service->shown.first().body.split(u'\n');
        QCOMPARE(lines.size(), platform::DesktopNotification::shownLines + 1);
        QCOMPARE(lines.last(), QStringLiteral("i jeszcze %1").arg(30 - platform::DesktopNotification::shownLines));
    }

    // "Pokaż" on this program's notification brings the policies forward; an action on another
    // program's notification, or another action, does not.
    void shouldShowThePoliciesOnlyForItsOwnAction_data()
    {
        QTest::addColumn<int>("idOffset");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("shownPolicies");
        QTest::newRow("its own") << 0 << QStringLiteral("default") << 1;
        QTest::newRow("another program's") << 1 << QStringLiteral("default") << 0;
        QTest::newRow("another action") << 0 << QStringLiteral("inline-reply") << 0;
    }
    void shouldShowThePoliciesOnlyForItsOwnAction()
    {
        QFETCH(int, idOffset);
        QFETCH(QString, key);
        QFETCH(int, shownPolicies);
        makeVehicles();
        int shown = 0;
        auto running = reminders(&shown);
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        settle();
        service->invoke(uint(40 + 1 + idOffset), key);
        settle();
        QCOMPARE(shown, shownPolicies);
    }

    // Without a notification service nothing fails and nothing counts as announced: once a service is
    // there, the day's reminders are told.
    void shouldWaitForAServiceWithoutFailing()
    {
        makeVehicles();
        service->stop();
        auto running = reminders();
        running->announce(today);
        settle();
        QVERIFY(!QFile::exists(stateFile()));
        QVERIFY(service->start());
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        QTRY_VERIFY(QFile::exists(stateFile()));
    }

    // A state file that is a link, a FIFO or far too large is neither read nor replaced.
    void shouldLeaveAStrangeStateFileAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link") << QStringLiteral("link");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("huge") << QStringLiteral("huge");
    }
    void shouldLeaveAStrangeStateFileAlone()
    {
        QFETCH(QString, kind);
        makeVehicles();
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("config"))));
        const QString elsewhere = dir->filePath(QStringLiteral("elsewhere.txt"));
        std::unique_ptr<test::PlantedFifo> fifo;
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, stateFile()));
        } else if (kind == QLatin1String("fifo")) {
            fifo = std::make_unique<test::PlantedFifo>(stateFile());
            QVERIFY(fifo->made);
        } else {
            QFile huge(stateFile());
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(AnnouncedReminders::largestFile + 1));
        }
        const QFileInfo before(stateFile());
        auto running = reminders();
        running->announce(today);
        QTRY_COMPARE(service->shown.size(), 1);
        settle();
        QVERIFY(!QFile::exists(elsewhere));
        const QFileInfo after(stateFile());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.size(), before.size());
    }
};

WERANT_TEST_MAIN(DesktopRemindersTest, QApplication)
#include "tst_desktop_reminders.moc"
