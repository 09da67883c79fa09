// Every ribbon button reaches its handler: the address the browser sheet loads, the program started,
// or the sheet shown.
#include "app/application.h"
#include "app/program.h"
#include "data/fdb.h"
#include "links/browser_sheet.h"
#include "links/web_addresses.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"

#include <QTemporaryDir>
#include <QToolButton>

using namespace werant;

class RibbonWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<test::ShellRecorder> shell;
    std::unique_ptr<Program> program;

    QToolButton* button(const QString& page, const QString& name)
    {
        QToolButton* found = program->gl.ribbonButton(page, name);
        if (found == nullptr)
            qFatal("no button %s on %s", qPrintable(name), qPrintable(page));
        return found;
    }

private slots:
    void initTestCase()
    {
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
        messages = std::make_unique<test::MessageRecorder>();
        shell = std::make_unique<test::ShellRecorder>();
        // An edition without a ribbon rule: every page of the form is on offer.
        program = std::make_unique<Program>(dir.path(), QStringLiteral("Trovix ZR"));
        program->gl.show();
        QCOMPARE(messages->messages, QStringList());
    }

    void cleanupTestCase()
    {
        program.reset();
        shell.reset();
        messages.reset();
    }

    void webLinkButtonsLoadTheirAddressOnTheBrowserSheet_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("target");
        using T = links::WebTarget;
        for (const char* page : {"AdvPage4", "AdvPage8"}) {
            const QString tag = QString::fromLatin1(page) + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "Tłumacz")) << page << "AdvGlowButton26" << int(T::Translator);
            QTest::newRow(qPrintable(tag + "Mapy")) << page << "AdvGlowButton27" << int(T::Maps);
            QTest::newRow(qPrintable(tag + "Akty prawne")) << page << "AdvGlowButton28" << int(T::LegalActs);
            QTest::newRow(qPrintable(tag + "Wiadomości")) << page << "AdvGlowButton38" << int(T::LegalActs);
            QTest::newRow(qPrintable(tag + "E-Firma")) << page << "AdvGlowButton29" << int(T::Portal);
        }
        QTest::newRow("Kody CPV,CPC") << "AdvPage6"
                                      << "AdvGlowButton50" << int(T::ProcurementCodes);
        QTest::newRow("Licytacje") << "AdvPage6"
                                   << "AdvGlowButton54" << int(T::ElectronicBidding);
        QTest::newRow("Aukcje") << "AdvPage6"
                                << "AdvGlowButton53" << int(T::ElectronicAuctions);
        QTest::newRow("Europejskie") << "AdvPage6"
                                     << "AdvGlowButton52" << int(T::EuropeanTenders);
        QTest::newRow("Polskie") << "AdvPage6"
                                 << "AdvGlowButton56" << int(T::ProcurementNotices);
    }
    void webLinkButtonsLoadTheirAddressOnTheBrowserSheet()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(int, target);
        program->gl.showSheet(0);
        button(page, name)->click();
        QCOMPARE(program->gl.browser()->requestedUrl(), links::webAddress(links::WebTarget(target)));
        QCOMPARE(program->gl.currentSheet(), 5);
    }

    void launcherButtonsStartTheirProgramUnderTheProgramFolder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        const QString kostra = "dodatki/KOSTRAZR/KOSTRAZR.exe", kalkulacje = "dodatki/kalkulacje/kalkulacje.exe";
        for (const char* page : {"AdvPage4", "AdvPage8"}) {
            const QString tag = QString::fromLatin1(page) + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "Terminarz")) << page << "AdvGlowButton36"
                                                         << "dodatki/terminarz/planorix.exe";
            QTest::newRow(qPrintable(tag + "Kalkulator")) << page << "AdvGlowButton46" << kostra;
            QTest::newRow(qPrintable(tag + "Faktury ZR")) << page << "AdvGlowButton47" << kostra;
        }
        QTest::newRow("AdvPage4 Kalkulacje ZR") << "AdvPage4"
                                                << "AdvGlowButton48" << kalkulacje;
        QTest::newRow("AdvPage4 Kostra ZR") << "AdvPage4"
                                            << "AdvGlowButton39" << kostra;
        QTest::newRow("AdvPage6 Wyceny") << "AdvPage6"
                                         << "AdvGlowButton48" << kalkulacje;
        QTest::newRow("AdvPage6 Kosztorysy") << "AdvPage6"
                                             << "AdvGlowButton39" << kostra;
    }
    void launcherButtonsStartTheirProgramUnderTheProgramFolder()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QString, program);
        shell->started.clear();
        this->program->gl.showSheet(0);
        button(page, name)->click();
        QCOMPARE(shell->started, QStringList{QDir::toNativeSeparators(dir.path() + QLatin1Char('/') + program)});
        QCOMPARE(this->program->gl.currentSheet(), 0);
    }

    void notepadStartsNothingFromTheProgramFolder()
    {
        shell->started.clear();
        for (const char* page : {"AdvPage4", "AdvPage8"})
            button(page, "AdvGlowButton37")->click();
        for (const QString& started : shell->started)
            QVERIFY2(!started.startsWith(dir.path()), qPrintable(started));
    }

    void sheetButtonsShowTheirSheet_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("filter");
        QTest::newRow("Dokumenty") << "AdvPage1"
                                   << "AdvToolBarButton11" << 0 << "";
        QTest::newRow("Samochody") << "AdvPage3"
                                   << "AdvGlowButton43" << 7 << "";
        QTest::newRow("CIT") << "AdvPage2"
                             << "AdvToolBarButton10" << 4 << "upper(patch) like 'CIT%'";
        QTest::newRow("PIT") << "AdvPage2"
                             << "AdvToolBarButton9" << 4 << "upper(patch) like 'PIT%'";
        QTest::newRow("UPL") << "AdvPage2"
                             << "AdvToolBarButton8" << 4 << "upper(patch) like 'UPL%'";
        QTest::newRow("UPO") << "AdvPage2"
                             << "AdvToolBarButton7" << 4 << "upper(patch) like 'UPO%'";
        QTest::newRow("VAT") << "AdvPage2"
                             << "AdvToolBarButton6" << 4 << "upper(patch) like 'VAT%'";
        QTest::newRow("INNE") << "AdvPage2"
                              << "AdvToolBarButton5" << 4 << "upper(patch) like 'INNE%'";
    }
    void sheetButtonsShowTheirSheet()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(int, sheet);
        QFETCH(QString, filter);
        program->gl.showSheet(8);
        button(page, name)->click();
        QCOMPARE(program->gl.currentSheet(), sheet);
        if (!filter.isEmpty()) {
            QCOMPARE(program->fdb.addekl.filter(), filter);
            QVERIFY(program->fdb.addekl.filtered());
            QVERIFY(program->fdb.addekl.recordCount() > 0);
        }
    }

    void myDocumentsShowsTheDownloadsSheet()
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Pobrane/Kadry")));
        program->gl.showSheet(0);
        button("AdvPage1", "AdvToolBarButton15")->click();
        QCOMPARE(program->gl.currentSheet(), 6);
        QCOMPARE(messages->messages, QStringList());
    }
};

WERANT_TEST_MAIN(RibbonWiringTest, werant::Application)
#include "tst_ribbon_wiring.moc"
