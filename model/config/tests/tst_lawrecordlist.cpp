/*
 * Tests how a scan's record list is stored, checked and summarised, and what becomes of values
 * derived from it when a source does not allow them. Records go in through update(),
 * replaceRecords() or read(); the list is then measured against the law count, and corrections and
 * summary ranges follow from it. The list also depends on the capture state: when that falls from
 * 1 to 0 the records are thrown away, so reading stored records must end the capture without
 * losing them. Invalid states are looked at under a ParamSysLocker, since its release takes them
 * back.
 */
#include "model/config/configsubnode.h"
#include "model/config/lawrecordlist.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "paramfixture.h"

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// The fields differ from record to record, so a lost or swapped one shows in a comparison. Three
// records give scalars 0, 1, 2, short fields 100 to 102 and int fields 0, 7, 14; later tests count
// on these numbers.
LawRecordVector someRecords(int count)
{
    LawRecordVector records;
    for (int i = 0; i < count; ++i) {
        StVectorPair r;
        r.scalar = i;
        r.shortField = qint16(100 + i);
        r.intField = 7 * i;
        r.first = {double(i), 0.25, 0};
        r.second = {double(i), 0.25, 12.5};
        records.append(r);
    }
    return records;
}

// A scan's holder with a capture state and a record list tied to it.
struct ScanFixture
{
    explicit ScanFixture(QString kind = QStringLiteral("Kind1"), int laws = 3)
        : kind(std::move(kind))
        , laws(laws)
    {
    }
    Param holder{nullptr, QStringLiteral("scan")};
    IntLeaf state{&holder, QStringLiteral("levelCaptureState"), 0};
    QString kind;
    int laws;
    // Kind and law count are read through the fixture's address, so both are declared before the
    // list, and a fixture must not be copied or moved: the functions would go on reading the old
    // object.
    LawRecordList list{&holder, QStringLiteral("levelRecords"), &state,
                       {[this] { return kind; }, [this] { return laws; }}};

    QDomElement stored()
    {
        XmlContext context(&holder, XmlContext::Persistent);
        return list.toXml(context);
    }
};

} // namespace

class TestLawRecordList : public ParamFixture
{
    Q_OBJECT

private slots:

    void readKeepsRecordsWhateverTheCaptureState_data()
    {
        QTest::addColumn<int>("stateBefore");
        QTest::newRow("capture ended") << 0;
        QTest::newRow("capture running") << 1;
    }
    void readKeepsRecordsWhateverTheCaptureState()
    {
        QFETCH(int, stateBefore);
        ScanFixture written;
        written.list.update([](LawRecordVector& records) { records = someRecords(3); });
        const QDomElement element = written.stored();

        ScanFixture scan;
        scan.state.setValue(stateBefore);
        scan.list.read(element);
        // With a capture running, ending it would normally clear the list; read() has to leave
        // state 0 and the three records whichever state it found.
        QCOMPARE(scan.state.value(), 0);
        QCOMPARE(scan.list.records(), someRecords(3));

        // A capture that ends later still throws its records away.
        scan.state.setValue(1);
        QCOMPARE(scan.list.records().size(), 3);
        scan.state.setValue(0);
        QVERIFY(scan.list.records().isEmpty());
    }

    // Loading a file reads the list as its own read does: the capture has ended, the
    // records stay. A copy within the process keeps the state it copies.
    void loaderEndsTheCapture_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("state");
        QTest::newRow("file") << int(XmlContext::Persistent) << 0;
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << 1;
    }
    void loaderEndsTheCapture()
    {
        QFETCH(int, level);
        ScanFixture written;
        written.state.setValue(1);
        written.list.update([](LawRecordVector& records) { records = someRecords(3); });
        const QByteArray text = XmlContext(&written.holder, level).text();

        ScanFixture scan;
        XmlContext read;
        // The loader is given nothing but the text, so whether the capture counts as ended must
        // follow from the level the text was written at.
        read.setContent(text);
        read.restore(&scan.holder);
        QTEST(scan.state.value(), "state");
        QCOMPARE(scan.list.records(), someRecords(3));
    }

    // Corrections of a list that does not fit the scan's laws would be applied to the
    // wrong laws: there are none while it is invalid.
    void correctionsOfAnInvalidListAreEmpty()
    {
        ScanFixture scan(QStringLiteral("Kind1"), 3);
        CorrectionList corrections(&scan.holder, QStringLiteral("corrections"), {&scan.list},
                                   [&scan](QVector<double>& values, QString&) {
                                       for (const StVectorPair& record : scan.list.records())
                                           values << record.scalar;
                                       // Answers true for a list of any length, so the empty
                                       // result below comes from the list's validity and not from
                                       // this function.
                                       return true;
                                   });
        ParamSysLocker locker;
        scan.list.update([](LawRecordVector& records) { records = someRecords(3); });
        QCOMPARE(corrections.corrections(), (QVector<double>{0.0, 1.0, 2.0}));
        scan.list.update([](LawRecordVector& records) { records = someRecords(2); });
        QVERIFY(!scan.list.isValid());
        QVERIFY(corrections.corrections().isEmpty());
        QVERIFY(corrections.errorText().isEmpty());
        scan.list.update([](LawRecordVector& records) { records = someRecords(3); });
        QCOMPARE(corrections.corrections(), (QVector<double>{0.0, 1.0, 2.0}));
    }

    void storedUnderTheScanKind()
    {
        ScanFixture written;
        written.list.update([](LawRecordVector& records) { records = someRecords(2); });
        const QDomElement element = written.stored();
        QCOMPARE(element.attribute("scanKind"), QString("Kind1"));

        ScanFixture other(QStringLiteral("Kind2"));
        other.list.update([](LawRecordVector& records) { records = someRecords(1); });
        // Records belong to the kind they were written for: a Kind1 element read by a Kind2 scan
        // leaves no records.
        other.list.read(element);
        QVERIFY(other.list.records().isEmpty());
    }

    void sizeMustMatchTheLawCount()
    {
        ScanFixture scan(QStringLiteral("Kind1"), 16);
        QString message;
        // Empty passes despite the 16 laws; a list that has records needs one for each law, so 15
        // fail and 16 pass.
        QVERIFY(scan.list.validate(message));
        {
            // Released, the transaction refuses the list and takes it back.
            ParamSysLocker locker;
            scan.list.update([](LawRecordVector& records) { records = someRecords(15); });
            QVERIFY(!scan.list.validate(message));
            QVERIFY(!message.isEmpty());
        }
        QVERIFY(scan.list.records().isEmpty());
        scan.list.update([](LawRecordVector& records) { records = someRecords(16); });
        QCOMPARE(scan.list.records().size(), 16);
        QVERIFY(scan.list.validate(message));
    }

    void emptyChangesStillStamp()
    {
        ScanFixture scan(QStringLiteral("Kind1"), 2);
        const quint64 before = scan.list.serial();
        scan.list.update([](LawRecordVector& records) { clearLevelRange(records, 0, 4); });
        // Clearing a range of an empty list changes no record, yet the serial rises: the update
        // itself is what gets stamped.
        QVERIFY(scan.list.serial() > before);
        QVERIFY(scan.list.records().isEmpty());

        const quint64 stamped = scan.list.serial();
        // Neither the given list nor the function's answer holds a record, so nothing is stored
        // and the serial stays.
        scan.list.replaceRecords({}, [](const LawRecordVector& current) { return current; });
        QCOMPARE(scan.list.serial(), stamped);
        // An empty answer from the function does not empty the list: the two given records are
        // stored instead.
        scan.list.replaceRecords(someRecords(2), [](const LawRecordVector&) { return LawRecordVector(); });
        QCOMPARE(scan.list.records().size(), 2);
        // An answer with records is stored as it is, here the two in swapped order.
        scan.list.replaceRecords(someRecords(2), [](const LawRecordVector& current) { return current.mid(1) + current.mid(0, 1); });
        QCOMPARE(scan.list.records(), someRecords(2).mid(1) + someRecords(2).mid(0, 1));
    }

    // The summaries follow the records through their chain of sources.
    void recordSummaries()
    {
        Param holder(nullptr, QStringLiteral("scan"));
        ConfigSubNode node(&holder, QStringLiteral("thirdCapture"), {[] { return QStringLiteral("Kind1"); }, [] { return 3; }});
        QStringList keys;
        for (Param* child : node.children())
            keys << child->objectName();
        QCOMPARE(keys, (QStringList{"records", "summary", "firstRange", "secondRange", "thirdRange", "flag", "setting",
                                    "valueA", "valueB"}));
        QCOMPARE(node.setting().value(), ConfigSubNode::settingDefault);
        QCOMPARE(node.thirdRange().values(), (SummaryRange::Pair{0, 0}));

        LawRecordVector records = someRecords(3);
        // The lowest value now sits in the middle of 0, -4, 14, so a range taken from the first
        // and last record alone would be wrong.
        records[1].intField = -4;
        node.records().update([&records](LawRecordVector& stored) { stored = records; });
        QCOMPARE(node.secondRange().values(), (SummaryRange::Pair{-4, 14}));
        // The upper end is the spread of the int fields, 14 - (-4) = 18, and the lower end is 0.
        QCOMPARE(node.thirdRange().values(), (SummaryRange::Pair{0, 18}));
        const SummaryRange::Pair levels = node.firstRange().values();
        QCOMPARE(levels[0], rawToLevelValue(100));
        QCOMPARE(levels[1], rawToLevelValue(102));
    }

    // A zero reference gives no level correction: the list is empty and invalid with its
    // reason, never a list of infinities.
    void levelCorrectionsNode()
    {
        ScanFixture scan;
        DoubleLeaf reference(&scan.holder, QStringLiteral("referenceLevel"), 20.0);
        CorrectionList corrections(&scan.holder, QStringLiteral("levelCorrections"), {&scan.list, &reference},
                                   [&](QVector<double>& list, QString& error) {
                                       return levelCorrections(scan.list.records(), reference.value(), list, error);
                                   });
        scan.list.update([](LawRecordVector& records) { records = someRecords(3); });
        QCOMPARE(corrections.corrections().size(), 3);
        QVERIFY(std::isfinite(corrections.corrections().at(0)));
        {
            ParamSysLocker locker;
            // The locker keeps the zero reference in place long enough to read its effect before
            // the change is taken back.
            reference.setValue(0.0);
            QVERIFY(corrections.corrections().isEmpty());
            QVERIFY(!corrections.errorText().isEmpty());
            QString message(QLatin1String(""));
            QVERIFY(!corrections.validate(message));
            // Unlike an invalid record list, which leaves the corrections without an error text, a
            // zero reference is turned down by the correction function itself, so validation
            // reports the reason it gave.
            QCOMPARE(message, corrections.errorText());
        }
        // Released, the change is refused and the corrections are those of the old reference.
        QCOMPARE(reference.value(), 20.0);
        QCOMPARE(corrections.corrections().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestLawRecordList)
#include "tst_lawrecordlist.moc"
