// The connection request at start: made once, unattended, and only when the computer is offline.
#include "platform/connectivity.h"
#include "support/test_main.h"

#include <QCoreApplication>

using werant::platform::Connectivity;

class ConnectivityTest : public QObject {
    Q_OBJECT

private slots:
    void shouldDialOnlyWhenOffline_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("dials");
        QTest::newRow("offline") << false << true << 1;
        QTest::newRow("already online") << true << true << 0;
        QTest::newRow("component not active") << false << false << 0;
    }

    void shouldDialOnlyWhenOffline()
    {
        QFETCH(bool, online);
        QFETCH(bool, active);
        QFETCH(int, dials);
        int dialled = 0;
        bool promptOnWhenDialled = false;
        Connectivity* self = nullptr;
        Connectivity webConnect([&] { return online; },
                                [&] {
                                    ++dialled;
                                    promptOnWhenDialled = self->prompt();
                                });
        self = &webConnect;
        webConnect.setActive(active);
        webConnect.setConnect(true);
        webConnect.setPrompt(true);
        // Switching Connect on again later asks nothing more.
        webConnect.setConnect(true);
        QCOMPARE(dialled, dials);
        QVERIFY(!promptOnWhenDialled);
    }

    // Without a dial-up to ask for, whether the computer is online is not even asked.
    void withoutDialUpNothingIsAsked()
    {
        int probes = 0;
        Connectivity webConnect(
            [&] {
                ++probes;
                return false;
            },
            Connectivity::Dialer{});
        webConnect.setActive(true);
        webConnect.setConnect(true);
        QCOMPARE(probes, 0);
    }

    void shouldAnswerFromTheSystemWithoutBlocking()
    {
        // Whatever this machine's state, the system probe returns and the dial request is harmless.
        Connectivity webConnect;
        webConnect.setActive(true);
        webConnect.setConnect(true);
        webConnect.setPrompt(true);
        QVERIFY(webConnect.prompt());
    }
};

WERANT_TEST_MAIN(ConnectivityTest, QCoreApplication)

#include "tst_connectivity.moc"
