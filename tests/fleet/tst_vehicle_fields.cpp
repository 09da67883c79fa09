// What the vehicle window's fields take from and give back to the columns of `auta`, without a window.
#include "fleet/vehicle_fields.h"
#include "support/test_main.h"

using namespace werant::fleet;

class VehicleFieldsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a declared column type with the length declaredTextLength must give. Only
    // VARCHAR, NVARCHAR and CHAR with a number in parentheses yield that number, whatever the case
    // and the blanks inside the parentheses. TEXT, a NUMERIC precision, INTEGER, an empty type and
    // a length beyond int range all give 0; for example, 99999999999 is far above 2147483647.
    void textLengthComesOnlyFromTextTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("length");
        QTest::newRow("varchar") << "VARCHAR(20)" << 20;
        QTest::newRow("lower case with blanks") << "varchar ( 15 )" << 15;
        QTest::newRow("nvarchar") << "NVARCHAR(40)" << 40;
        QTest::newRow("char") << "CHAR(3)" << 3;
        QTest::newRow("text without length") << "TEXT" << 0;
        QTest::newRow("numeric precision is no length") << "NUMERIC(10,2)" << 0;
        QTest::newRow("integer") << "INTEGER" << 0;
        QTest::newRow("no declared type") << "" << 0;
        QTest::newRow("absurd length") << "VARCHAR(99999999999)" << 0;
    }
    void textLengthComesOnlyFromTextTypes()
    {
        QFETCH(QString, declared);
        QFETCH(int, length);
        QCOMPARE(declaredTextLength(declared), length);
    }

    // Stored dates arrive as ISO text, with or without a time after a blank or a T, or as a QDate.
    // Null, empty text, a word that is no date and a day the calendar lacks (30 February) must all
    // come back as an invalid QDate.
    void registrationDateIsReadFromStoredForms_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("date");
        QTest::newRow("iso text") << QVariant("2014-03-07") << QDate(2014, 3, 7);
        QTest::newRow("with time") << QVariant("2014-03-07 00:00:00") << QDate(2014, 3, 7);
        QTest::newRow("with T") << QVariant("2014-03-07T12:30:00") << QDate(2014, 3, 7);
        QTest::newRow("a date") << QVariant(QDate(2001, 12, 31)) << QDate(2001, 12, 31);
        QTest::newRow("null") << QVariant() << QDate();
        QTest::newRow("empty") << QVariant("") << QDate();
        QTest::newRow("not a date") << QVariant("wczoraj") << QDate();
        QTest::newRow("impossible day") << QVariant("2014-02-30") << QDate();
    }
    void registrationDateIsReadFromStoredForms()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, date);
        QCOMPARE(storedDate(stored), date);
    }

    // typedDate reads day, month and a four-digit year, with leading zeros optional and
    // surrounding blanks ignored. Eight digits without dots are split as dd, MM, yyyy: "15022024"
    // is 15 February 2024, but "20240215" gives day 20 and month 24 and is refused. The 2023 leap
    // day, month 13, a two-digit year and the ISO form are refused too.
    void typedDateTakesThePolishForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dd.MM.yyyy") << "15.02.2024" << QDate(2024, 2, 15);
        QTest::newRow("no leading zeros") << "5.2.2024" << QDate(2024, 2, 5);
        QTest::newRow("no dots") << "15022024" << QDate(2024, 2, 15);
        QTest::newRow("blanks around") << " 15.02.2024 " << QDate(2024, 2, 15);
        QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "29.02.2023" << QDate();
        QTest::newRow("month 13") << "01.13.2024" << QDate();
        QTest::newRow("two-digit year") << "15.02.24" << QDate();
        QTest::newRow("iso form is not typed") << "2024-02-15" << QDate();
        QTest::newRow("digits run together wrongly") << "20240215" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedDateTakesThePolishForm()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(typedDate(typed), date);
    }

    // shownDate writes a readable stored value as dd.MM.yyyy and drops any time. It shows null as
    // empty text and passes text that is no date through unchanged.
    void storedDateShowsInThePolishForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso text") << QVariant("2014-03-07") << "07.03.2014";
        QTest::newRow("with time") << QVariant("2014-03-07 10:00:00") << "07.03.2014";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("not a date stays as it stands") << QVariant("wczoraj") << "wczoraj";
    }
    void storedDateShowsInThePolishForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(shownDate(stored), shown);
    }

    // dateValue stores a date as yyyy-MM-dd text and an invalid date as null, and storedDate reads
    // that text back to the same day. storedText turns a null QString into a null value.
    // displayText shows null as empty text and a number as its digits.
    void dateAndTextRoundTrip()
    {
        QCOMPARE(dateValue(QDate(2014, 3, 7)), QVariant("2014-03-07"));
        QVERIFY(dateValue(QDate()).isNull());
        QCOMPARE(storedDate(dateValue(QDate(1999, 1, 2))), QDate(1999, 1, 2));
        QVERIFY(storedText(QString()).isNull());
        QCOMPARE(storedText("WX 1234"), QVariant("WX 1234"));
        QCOMPARE(displayText(QVariant()), QString());
        QCOMPARE(displayText(QVariant(qlonglong(2010))), QString("2010"));
    }

    // The column names are lower-cased first, so missingVehicleColumns must match them regardless
    // of case; the two removed columns are then reported in upper case.
    void missingColumnsAreNamedRegardlessOfCase()
    {
        QStringList all;
        for (const VehicleField& field : vehicleFields())
            all.append(field.column.toLower());
        QVERIFY(missingVehicleColumns(all).isEmpty());
        all.removeAll("nrkarty");
        all.removeAll("uwagi");
        QCOMPARE(missingVehicleColumns(all), (QStringList{"NRKARTY", "UWAGI"}));
        // PRZEBIEG is only shown in the list and id only set on add: neither is a field.
        QVERIFY(!missingVehicleColumns(all).contains("PRZEBIEG"));
    }
};

// A QCoreApplication is enough because these tests create no widget.
WERANT_TEST_MAIN(VehicleFieldsTest, QCoreApplication)
#include "tst_vehicle_fields.moc"
