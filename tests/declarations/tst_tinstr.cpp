// The instructions window: topic buttons, the panel each shows, and links that go to the system's browser.
#include "declarations/tinstr.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "widgets/program_style.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>

using namespace werant;
using namespace werant::documents;

namespace {

struct Link {
    QString href;
    QString text;
    QColor color;
    int position;
};

// Every link of a panel, with the colour it is drawn in and where its text starts.
QList<Link> linksOf(QTextBrowser* panel)
{
    QList<Link> links;
    for (QTextBlock block = panel->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            const QColor color = format.foreground().style() == Qt::NoBrush ? panel->palette().color(QPalette::Link)
                                                                            : format.foreground().color();
            links.append({format.anchorHref(), fragment.fragment().text(), color, fragment.fragment().position()});
        }
    }
    return links;
}

}  // namespace

class TinstrTest : public QObject {
    Q_OBJECT

    static QString visiblePanel(Tinstr& instr)
    {
        QString shown;
        for (QTextBrowser* panel : {instr.HTMLaplik(), instr.HTMlform(), instr.HTMLwtyczka()}) {
            if (panel->isVisible())
                shown += panel->objectName();
        }
        return shown;
    }
    static QString pressed(Tinstr& instr)
    {
        QString down;
        for (QPushButton* button : {instr.AdvGlowButton3(), instr.AdvGlowButton1(), instr.AdvGlowButton4()}) {
            if (button->isChecked())
                down += button->objectName().mid(13);
        }
        return down;
    }

private slots:
    void windowHasTitleTabCaptionsAndNames()
    {
        Tinstr instr;
        QCOMPARE(instr.windowTitle(), QString("Instrukcje pomocnicze do e-deklaracji"));
        // Its parts are made when the window is first opened.
        QVERIFY(instr.findChild<QTabWidget*>() == nullptr);
        instr.show();
        auto* tabs = instr.findChild<QTabWidget*>();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QString("Instrukcje"));
        QCOMPARE(instr.findChild<QPushButton*>("AdvGlowButton3")->text(),
                 QString("Aplikacja e-Deklaracje Desktop umożliwiająca złożenie formularzy elektronicznych bez "
                         "podpisu kwalifikowanego "));
        QCOMPARE(instr.findChild<QPushButton*>("AdvGlowButton1")->text(),
                 QString("Formularze interaktywne dla dokumentów składanych drogą elektroniczną"));
        QCOMPARE(instr.findChild<QPushButton*>("AdvGlowButton4")->text(),
                 QString("Wtyczka (plug-in) niezbędna przy składaniu dokumentów bezpośrednio z formularzy "
                         "interaktywnych"));
        QCOMPARE(instr.findChild<QPushButton*>("AdvGlowButton2")->text(), QString("Ok"));
        for (const char* name : {"HTMLaplik", "HTMlform", "HTMLwtyczka"}) {
            auto* panel = instr.findChild<QTextBrowser*>(name);
            QVERIFY2(panel && !panel->accessibleName().isEmpty(), name);
        }
        for (QPushButton* button : instr.findChildren<QPushButton*>())
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY(instr.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(instr.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void topicButtonsShowTheirPanel_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("panel");
        QTest::newRow("second") << QStringList{"1"} << "1"
                                << "HTMlform";
        QTest::newRow("another releases the first") << QStringList{"3", "4"} << "4"
                                                    << "HTMLwtyczka";
        QTest::newRow("pressed one clicked again keeps its panel") << QStringList{"1", "1"} << ""
                                                                   << "HTMlform";
        QTest::newRow("back to the first") << QStringList{"4", "1", "3"} << "3"
                                           << "HTMLaplik";
    }
    void topicButtonsShowTheirPanel()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, down);
        QFETCH(QString, panel);
        Tinstr instr;
        instr.show();
        for (const QString& button : clicks)
            QTest::mouseClick(instr.findChild<QPushButton*>("AdvGlowButton" + button), Qt::LeftButton);
        QCOMPARE(pressed(instr), down);
        QCOMPARE(visiblePanel(instr), panel);
    }

    void panelsHoldTheirTopicsAndRedWebLinks_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("linkTexts");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("application") << "HTMLaplik"
                                     << QStringList{"kliknij tutaj", "Instrukcja aplikacji e-Deklaracje Desktop"}
                                     << QStringList{"5.0.2", "PIT-36L", "VAT-7K", "8.1.4", "2.0", "9.0.115", "Linux"};
        QTest::newRow("forms") << "HTMlform"
                               << QStringList{"UPL-1", "OPL-1", "stronie producenta", "Wtyczka (plug-in) v.3.0.0"}
                               << QStringList{"informacje ogólne", "Instrukcje", "3.0.0"};
        QTest::newRow("plug-in") << "HTMLwtyczka" << QStringList{"Aby pobrać wtyczkę kliknij tu"}
                                 << QStringList{"wersja 1.1", "2013"};
    }
    void panelsHoldTheirTopicsAndRedWebLinks()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, linkTexts);
        QFETCH(QStringList, words);
        Tinstr instr;
        instr.show();
        auto* browser = instr.findChild<QTextBrowser*>(panel);
        const QString text = browser->toPlainText();
        for (const QString& word : words)
            QVERIFY2(text.contains(word), qPrintable(word));
        const QList<Link> links = linksOf(browser);
        QStringList texts;
        for (const Link& link : links) {
            texts.append(link.text);
            const QUrl url(link.href);
            QVERIFY2(url.isValid() && url.scheme() == "https" && !url.host().isEmpty(), qPrintable(link.href));
            // Red, dark enough to read on white.
            QCOMPARE(link.color, widgets::ProgramStyle::accent(widgets::Accent::InstructionLink));
            QCOMPARE(link.color.hslHue(), 0);
            QCOMPARE(link.color.hslSaturation(), 255);
        }
        for (const QString& wanted : linkTexts)
            QVERIFY2(texts.contains(wanted), qPrintable(wanted));
    }

    void clickedLinkOpensInSystemBrowserNotInPanel()
    {
        test::ShellRecorder shell;
        Tinstr instr;
        instr.resize(900, 700);
        instr.show();
        instr.AdvGlowButton4Click();
        QTextBrowser* panel = instr.HTMLwtyczka();
        QVERIFY(QTest::qWaitForWindowExposed(&instr));
        const QList<Link> links = linksOf(panel);
        QVERIFY(!links.isEmpty());
        const Link& link = links.last();
        QTextCursor cursor(panel->document());
        cursor.setPosition(link.position + 1);
        const QPoint inside = panel->cursorRect(cursor).center();
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, inside);
        QCOMPARE(shell.opened, QList<QUrl>{QUrl(link.href)});
        QVERIFY(panel->source().isEmpty());
        QVERIFY(panel->toPlainText().contains("wersja 1.1"));
    }

    void okCloses()
    {
        Tinstr instr;
        instr.show();
        QTest::mouseClick(instr.findChild<QPushButton*>("AdvGlowButton2"), Qt::LeftButton);
        QVERIFY(!instr.isVisible());
        QCOMPARE(instr.result(), int(QDialog::Accepted));
    }
};

WERANT_TEST_MAIN(TinstrTest, QApplication)
#include "tst_tinstr.moc"
