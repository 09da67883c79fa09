// Mnemonics for a window's captions: one letter each, never twice, typeable with Alt on any keyboard.
#include "support/test_main.h"
#include "widgets/mnemonics.h"

#include <QCoreApplication>

using namespace werant;

// Each row gives captions, the letters already taken by buttons and the captions expected back,
// where "&" marks the chosen letter and "&&" a literal ampersand.
class MnemonicsTest : public QObject {
    Q_OBJECT

private slots:
    void eachCaptionGetsALetterOfItsOwn_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("first letters") << QStringList{"Marka", "Model"} << "" << QStringList{"&Marka", "M&odel"};
        QTest::newRow("a later word's first letter before a letter inside a word")
            << QStringList{"Nr rejestracyjny", "Nr silnika"} << "" << QStringList{"&Nr rejestracyjny", "Nr &silnika"};
        QTest::newRow("letters the buttons hold are left to them")
            << QStringList{"Opis", "Akumulator"} << "oa" << QStringList{"O&pis", "A&kumulator"};
        QTest::newRow("a Polish letter is skipped: Alt does not type it everywhere")
            << QStringList{"Ład", "Łąka"} << "" << QStringList{"Ł&ad", "Łą&ka"};
        // Letters are compared without case, so "A" finds "a" already used and gets no mnemonic.
        QTest::newRow("case does not make a letter new") << QStringList{"a", "A"} << "" << QStringList{"&a", "A"};
        QTest::newRow("an ampersand shows as itself") << QStringList{"OC & AC"} << "" << QStringList{"&OC && AC"};
        // "r" is taken, so "Rata" gets its second letter, while the digits mark the first two
        // captions.
        QTest::newRow("digits count") << QStringList{"1 rata", "2 rata", "Rata"} << "r"
                                      << QStringList{"&1 rata", "&2 rata", "R&ata"};
        // The third "ab" finds both its letters used by the first two captions and is returned
        // unmarked.
        QTest::newRow("nothing left: no mnemonic")
            << QStringList{"ab", "ba", "ab"} << "" << QStringList{"&ab", "&ba", "ab"};
    }
    void eachCaptionGetsALetterOfItsOwn()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, taken);
        QFETCH(QStringList, marked);
        QCOMPARE(widgets::withMnemonics(captions, taken), marked);
    }
};

WERANT_TEST_MAIN(MnemonicsTest, QCoreApplication)
#include "tst_mnemonics.moc"
