// Value records and their sources: comparison, sharing, replacing a source, and the
// source a file's scan gives its views and cursors.

#include "model/config/tests/scantestsupport.h"
#include "model/config/tofddepthsource.h"
#include "model/document/partvaluesource.h"
#include "model/document/valuerecord.h"
#include "model/state/scanvaluesrecord.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

class TestValueRecord : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void comparison()
    {
        ValueRecordPtr a = makeValueRecord();
        ValueRecordPtr b = makeValueRecord();
        QCOMPARE(a->kind(), int(ValueRecord::NoSource));
        QVERIFY(*a == *b);
        b->setSegment(Vector2(0, 0), Vector2(1, 2));
        QVERIFY(*a != *b);

        // Same kind, flag and value within the tolerance: the sources decide.
        a->setSegment(Vector2(0, 0), Vector2(1, 2));
        a->setValue(1.0);
        b->setValue(1.0 + 1e-12);
        QVERIFY(*a == *b);
        b->setSegment(Vector2(0, 0), Vector2(1, 3));
        QVERIFY(*a != *b);
        b->setValue(1.1);
        b->setSegment(Vector2(0, 0), Vector2(1, 2));
        QVERIFY(*a != *b);
        b->setValue(1.0);
        b->setFlag(true);
        QVERIFY(*a != *b);

        // Same kind without sources on one side only.
        ValueRecord withSource;
        withSource.setSegment(Vector2(0, 0), Vector2(1, 1));
        ValueRecord without;
        QVERIFY(!without.sameSource(withSource.source().data()));
        QVERIFY(!withSource.sameSource(nullptr));
        QVERIFY(without.sameSource(nullptr));
    }

    void sharingAndReplacing()
    {
        ValueRecordPtr a = makeValueRecord();
        a->setSegment(Vector2(0, 1), Vector2(2, 5));
        QCOMPARE(a->valueAt(1.0), 3.0);
        QCOMPARE(a->valueAt2(5.0), 2.0);
        QCOMPARE(a->valueAt3(0.0), 2.0);
        ValueRecordPtr clone = cloneValueRecord(a);
        QWeakPointer<ValueSource> source = a->source();
        releaseValueSourcePtr(a);
        QVERIFY(a.isNull());
        QVERIFY(!source.isNull());
        QCOMPARE(clone->valueAt(2.0), 5.0);

        QTest::ignoreMessage(QtWarningMsg, "A value record's source is replaced");
        clone->setSegment(Vector2(0, 0), Vector2(1, 1));
        QCOMPARE(clone->kind(), int(ValueRecord::SegmentKind));
        QVERIFY(source.isNull());

        ValueRecord assigned;
        assigned.assign(*clone);
        QCOMPARE(assigned.source(), clone->source());
        assigned.reset();
        QCOMPARE(assigned.kind(), int(ValueRecord::NoSource));
        QVERIFY(assigned.isEmpty());
        QCOMPARE(assigned.valueAt(3.0), 0.0);
        QCOMPARE(assigned.valueAt2(3.0), 0.0);
        QCOMPARE(assigned.valueAt3(3.0), 0.0);
    }

    // A line scan gives the segment of its line, another scan its depth source; a name
    // that names nothing keeps the record's source.
    void fileSources()
    {
        FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ScanNode* scan = scantest::addScan(file->config(), 2);
        ScanValuesRecord* values = ScanValuesRecord::attach(scan);
        const QString fileId = file->objectName();
        const QString scanId = scan->entry()->objectName();
        values->intMember(ScanValuesRecord::Kind).setValue(3);
        values->doubleMember(ScanValuesRecord::LineStart).setValue(10.0);
        values->doubleMember(ScanValuesRecord::LineEnd).setValue(30.0);
        ValueRecordPtr record = makeValueRecord();
        makeFileValueSource2(record, fileId, scanId, false);
        QCOMPARE(record->kind(), int(ValueRecord::SegmentKind));
        QCOMPARE(record->valueAt(0.5), 20.0);

        values->intMember(ScanValuesRecord::Kind).setValue(0);
        values->doubleMember(ScanValuesRecord::SamplePeriod).setValue(0.01);
        values->doubleMember(ScanValuesRecord::Velocity).setValue(5.9);
        values->doubleMember(ScanValuesRecord::Separation).setValue(20.0);
        QTest::ignoreMessage(QtWarningMsg, "A value record's source is replaced");
        makeFileValueSource2(record, fileId, scanId, false);
        QVERIFY(record->isScan());
        QVERIFY(dynamic_cast<const TofdDepthSource*>(record->source().data()));

        const QSharedPointer<ValueSource> kept = record->source();
        QVERIFY_EXCEPTION_THROWN(makeFileValueSource2(record, fileId, QStringLiteral("noScan"), false), Exception);
        QVERIFY_EXCEPTION_THROWN(record->setScanSource(QStringLiteral("noFile"), scanId, false), Exception);
        QCOMPARE(record->source(), kept);
    }

    // A TOFD pair's scale, as its rulers read it: the depth of the point midway under the
    // pair whose straight rays have a trace position's path, 0 before the lateral wave; the
    // position of a depth back; the depth's change per position. The window runs from 5 to
    // 15.23 us at 5.92 mm/us (a 50 mm pair's lateral wave at 8.45 us, a 25 mm plate's back
    // wall at 11.94 us). Other records, and factors that are no display factor, give none.
    void pairDepthScale_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("separation");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("pitch-catch pair") << 0 << 50.0 << 1.0 << true;
        QTest::newRow("in inches") << 0 << 50.0 << 1.0 / 25.4 << true;
        QTest::newRow("pulse-echo") << 0 << 0.0 << 1.0 << false;
        QTest::newRow("line scan") << 3 << 50.0 << 1.0 << false;
        QTest::newRow("no factor") << 0 << 50.0 << 0.0 << false;
        QTest::newRow("factor no number") << 0 << 50.0 << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void pairDepthScale()
    {
        QFETCH(int, kind);
        QFETCH(double, separation);
        QFETCH(double, factor);
        QFETCH(bool, scaled);
        const double start = 5.0;
        const double window = 10.23;
        const double velocity = 5.92;
        FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ScanNode* scan = scantest::addScan(file->config(), 2);
        ScanValuesRecord* values = ScanValuesRecord::attach(scan);
        values->intMember(ScanValuesRecord::Kind).setValue(kind);
        values->doubleMember(ScanValuesRecord::LineStart).setValue(0.0);
        values->doubleMember(ScanValuesRecord::LineEnd).setValue(40.0);
        values->doubleMember(ScanValuesRecord::SamplePeriod).setValue(window);
        values->doubleMember(ScanValuesRecord::TimeOffset).setValue(start);
        values->doubleMember(ScanValuesRecord::Velocity).setValue(velocity);
        values->doubleMember(ScanValuesRecord::Separation).setValue(separation);
        ValueRecordPtr record = makeValueRecord();
        makeFileValueSource2(record, file->objectName(), scan->entry()->objectName(), false);
        const ValueRecordPtr scale = makePairDepthScale(record, factor);
        QCOMPARE(bool(scale), scaled);
        if (!scale)
            return;

        const auto depthAt = [&](double position) {
            const double path = velocity * (start + window * position);
            return path > separation ? factor * 0.5 * std::sqrt(path * path - separation * separation) : 0.0;
        };
        const double lateralWave = (separation / velocity - start) / window;
        const double backWall = (2.0 * std::hypot(separation / 2.0, 25.0) / velocity - start) / window;
        QVERIFY(qAbs(scale->valueAt(backWall) - 25.0 * factor) < 1e-9);
        QVERIFY(qAbs(scale->valueAt2(25.0 * factor) - backWall) < 1e-9);
        QVERIFY(qAbs(scale->valueAt2(0.0) - lateralWave) < 1e-9);
        const double step = 1e-6;
        for (double position = 0.0; position <= 1.0; position += 0.05) {
            const QString at = QString::number(position);
            const double depth = scale->valueAt(position);
            QVERIFY2(qAbs(depth - depthAt(position)) < 1e-9, qPrintable(at));
            QVERIFY2(std::isfinite(scale->valueAt3(position)), qPrintable(at));
            if (position < lateralWave) {
                QCOMPARE(depth, 0.0);
                QCOMPARE(scale->valueAt3(position), 0.0);
                continue;
            }
            QVERIFY2(qAbs(scale->valueAt2(depth) - position) < 1e-9, qPrintable(at));
            const double slope = (depthAt(position + step) - depthAt(position - step)) / (2.0 * step);
            QVERIFY2(qAbs(scale->valueAt3(position) - slope) < 1e-4 * slope, qPrintable(at));
        }

        // Sources of the same scale compare equal; another factor or a segment do not.
        QVERIFY(scale->sameSource(makePairDepthScale(record, factor)->source().data()));
        QVERIFY(!scale->sameSource(makePairDepthScale(record, 2.0 * factor)->source().data()));
        const SegmentValueSource segment(Vector2(0, 0), Vector2(1, 40));
        QVERIFY(!scale->sameSource(&segment));
    }

    // A pipe wall of 20 mm on a radius of 100 mm and a beam at 30 degrees: the depths of a
    // beam going down to the inner wall and back up come out as the path run along it.
    void partSourceUnfoldsDepths()
    {
        const double angle = 30.0 * M_PI / 180.0;
        const PartValueSource source(20, 100, angle, 0, 50, 1.5, 2.5);
        QCOMPARE(source.valueAt(12.0), 0.0);
        QCOMPARE(source.valueAt2(25.0), 0.5);
        QCOMPARE(source.valueAt3(0.0), 50.0);
        const double leg = 24.1526;
        const QVector<double> paths = source.list({0, 10, 20, 10, 0});
        const QVector<double> expected{0, 11.7694, leg, 2 * leg - 11.7694, 2 * leg};
        QCOMPARE(paths.size(), expected.size());
        for (int i = 0; i < paths.size(); ++i)
            QVERIFY2(qAbs(paths[i] - expected[i]) < 1e-4, qPrintable(QString::number(paths[i])));
        // Deeper than the wall: the depths stand.
        QCOMPARE(source.list({0, 25}), (QVector<double>{0, 25}));

        QVERIFY(source.equals(&source));
        const PartValueSource otherValue(20, 100, angle, 0, 50, 1.5, 3.5);
        QVERIFY(!source.equals(&otherValue));
        const SegmentValueSource segment(Vector2(0, 0), Vector2(1, 50));
        QVERIFY(!source.equals(&segment));

        // A record without a part source answers zeros and its depths.
        ValueRecord record;
        record.setSegment(Vector2(0, 0), Vector2(1, 50));
        QCOMPARE(record.partSourceValue1(), 0.0);
        QCOMPARE(record.sourceList({1, 2}), (QVector<double>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestValueRecord)
#include "tst_valuerecord.moc"
