// The item map node on a file's scan: the lazy refresh (an axis change survives a later
// change of another watched value), the mode resets, the stored form at levels 2 and 4,
// the summary text, the curves' notifications and a node without a scan.
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/snappingcurve.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;

namespace {

// Builds a ScanItemMapBase of its own on the file's first scan entry, sharing one axis with the
// test. The constructor takes the lock itself, so each test here creates it before taking its own
// lock.
struct NodeScan
{
    explicit NodeScan(FileNode* file, const QString& name = QStringLiteral("testCurves"))
    {
        ParamSysLocker locker;
        entry = dynamic_cast<ScanEntry*>(file->config()->scans()->children().first());
        scan = scanOf(entry);
        // The range, 0 to 40, is set before the axis and the node exist, so these writes cannot
        // reach the node as changes.
        scan->rangeStart().setValue(0.0);
        scan->range().setValue(40.0);
        axis = QSharedPointer<ScanAxisMapping>::create(entry);
        node = new ScanItemMapBase(entry, name, mode(), axis, QSharedPointer<SnappingCurveFactory>::create());
    }
    // Valid only once scan is set: the constructor already calls it to pass the mode leaf to the
    // node.
    ValueLeaf<qint32>* mode() const { return scan->childAs<ValueLeaf<qint32>>(17); }
    ScanEntry* entry = nullptr;
    ScanNode* scan = nullptr;
    QSharedPointer<ScanAxisMapping> axis;
    ScanItemMapBase* node = nullptr;
};

// Takes the lock itself, so callers leave their own lock scope first. The level picks what is
// written: the diagnostic form carries type attributes that the persistent one leaves out.
QByteArray storedForm(Param* node, int level)
{
    ParamSysLocker locker;
    XmlContext context(node, level);
    // A QDomElement shares its node with the document, so the attributes removed here are gone
    // from what context.bytes writes.
    QDomElement element = context.document().documentElement();
    // The document's own attributes (level, maker) are not the node's.
    element.removeAttribute(QLatin1String(xml::levelAttribute));
    element.removeAttribute(QLatin1String(xml::processAttribute));
    return context.bytes(-1);
}

} // namespace

class TestItemMapParam : public Fixture
{
    Q_OBJECT

private slots:
    void anAxisChangeSurvivesALaterChange()
    {
        NodeScan s(addFile());
        double position = 0.0;
        {
            ParamSysLocker locker;
            position = s.axis->valueAt(20);
            s.node->addItem(0)->insertPoint({position, 20, 10.0});
            s.node->refreshIfNeeded();
            QVERIFY(!s.node->isRefreshPending());
        }
        {
            ParamSysLocker locker;
            s.scan->rangeStart().setValue(5.0);
        }
        {
            // The gain only notifies; it must not clear what the axis change asked for.
            ParamSysLocker locker;
            s.scan->childAs<ValueLeaf<double>>(38)->setValue(12.0);
        }
        ParamSysLocker locker;
        // The flags are read first because item() below carries out the pending refresh, which
        // moves the point to its new index and clears the axis flag.
        QVERIFY(s.node->isRefreshPending());
        QVERIFY(s.node->isAxisDirty());
        const int index = s.axis->indexOf(position);
        // Were the index still 20, the next comparison would pass without any refresh.
        QVERIFY(index != 20);
        QCOMPARE(s.node->item(0)->points().first().index, index);
        QVERIFY(!s.node->isAxisDirty());
    }

    void modeResets_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("reset");
        QTest::newRow("0 resets") << 0 << true;
        QTest::newRow("1 keeps") << 1 << false;
        QTest::newRow("2 resets") << 2 << true;
        QTest::newRow("3 keeps") << 3 << false;
    }
    void modeResets()
    {
        QFETCH(int, mode);
        QFETCH(bool, reset);
        NodeScan s(addFile());
        {
            ParamSysLocker locker;
            // Puts the mode on another value first, 1 for the row of mode 0 and 0 for the others,
            // so the last write is a real change in every row.
            s.mode()->setValue(mode == 0 ? 1 : 0);
        }
        {
            ParamSysLocker locker;
            // Added after the first mode change, so a missing item at the end is due to the second
            // one alone.
            s.node->addItem(4)->insertPoint({1.0, 2, 10.0});
        }
        {
            ParamSysLocker locker;
            s.mode()->setValue(mode);
        }
        ParamSysLocker locker;
        QCOMPARE(s.node->contains(4), !reset);
    }

    void storedFormReadsBackEqual()
    {
        FileNode* file = addFile();
        NodeScan s(file);
        {
            ParamSysLocker locker;
            for (int id : {1, 5}) {
                MapItemHandle item = s.node->addItem(id);
                // The first amplitude differs by item, 31 for id 1 and 35 for id 5, so mixed-up
                // items would show.
                item->insertPoint({s.axis->valueAt(10), 10, 30.0 + id});
                item->insertPoint({s.axis->valueAt(30), 30, 12.5});
            }
        }
        const QByteArray written = storedForm(s.node, XmlContext::Persistent);
        QVERIFY(written.contains("beamId=\"5\""));
        QVERIFY(!written.contains("type="));
        QVERIFY(storedForm(s.node, XmlContext::Diagnostic).contains("type="));

        // A node on a second file starts without these items, so what it holds afterwards comes
        // from the XML.
        NodeScan back(addFile());
        {
            ParamSysLocker locker;
            XmlContext context(s.node, XmlContext::Persistent);
            back.node->fromXml(context.document().documentElement());
        }
        QCOMPARE(storedForm(back.node, XmlContext::Persistent), written);
        ParamSysLocker locker;
        // Positions are stored to six digits: the indices and amplitudes come back.
        const AxisPointList read = back.node->item(5)->points();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).index, 10);
        QCOMPARE(read.at(1).index, 30);
        QCOMPARE(read.at(0).value, 35.0);
        // The samples were built again after reading.
        QCOMPARE(back.node->item(5).staticCast<SampledCurve>()->samples().at(10), 35.0);
    }

    void summaryText_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("points");
        // The number of points written in brackets, while counted says whether the beams other
        // than 0 are summed up as a number. Beam 0 with 20 points lists 16; one further beam is
        // not counted, two are.
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("counted");
        QTest::newRow("no beam 0") << QList<int>{3, 4, 5} << 2 << 0 << true;
        QTest::newRow("beam 0 alone, 20 points") << QList<int>{0} << 20 << 16 << false;
        QTest::newRow("beam 0 and one more") << QList<int>{0, 2} << 3 << 3 << false;
        QTest::newRow("beam 0 and two more") << QList<int>{0, 2, 3} << 3 << 3 << true;
    }
    void summaryText()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, points);
        QFETCH(int, listed);
        QFETCH(bool, counted);
        NodeScan s(addFile());
        ParamSysLocker locker;
        for (int id : ids) {
            MapItemHandle item = s.node->addItem(id);
            for (int k = 0; k < points; ++k)
                item->insertPoint({0.5 * k, 2 * k, 1.0 + k});
        }
        const QString text = s.node->summaryText().toString();
        QCOMPARE(text.count(QLatin1Char('(')), listed);
        QVERIFY(!text.endsWith(QLatin1String(", ")));
        QCOMPARE(text.contains(QLatin1String(" more beams")), counted);
        // Beam 0 is not part of the number: ids 0, 2, 3 give 2, while 3, 4, 5 give 3.
        if (counted)
            QVERIFY(text.contains(QString::number(ids.size() - (ids.first() == 0 ? 1 : 0))));
    }

    void aCurveThatLostItsPointsGoes()
    {
        NodeScan s(addFile());
        ParamSysLocker locker;
        MapItemHandle item = s.node->addItem(3);
        // The shared pointer keeps the curve alive when the node drops item 3 during removePoint.
        auto curve = item->curve().staticCast<SnappingCurve>();
        curve->insertPoint(1.0, 4, 10.0);
        // Taken after the insertion, so only the removal can account for the higher serial.
        const quint64 serial = s.node->serial();
        curve->removePoint(0);
        QVERIFY(!s.node->contains(3));
        QVERIFY(s.node->serial() > serial);
        // The limit itself is already no valid id and yields a null handle.
        QVERIFY(!s.node->addItem(ItemMap::itemIdLimit));
    }

    void workBufferAndConstruction()
    {
        NodeScan s(addFile());
        ParamSysLocker locker;
        WorkBufferRecord* records = s.node->workBufferData();
        records[ItemMap::itemIdLimit - 1].bytes[WorkBufferRecord::size - 1] = 7;
        // Both calls give the same storage, but workBuffer() also clears it: the 7 written to the
        // last byte of the last record reads 0 afterwards.
        QCOMPARE(s.node->workBuffer(), records);
        QCOMPARE(records[ItemMap::itemIdLimit - 1].bytes[WorkBufferRecord::size - 1], 0);
        try {
            ScanItemMapBase orphan(nullptr, QStringLiteral("orphan"), nullptr, s.axis,
                                   QSharedPointer<SnappingCurveFactory>::create());
            QFAIL("a curve set without a scan is refused");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestItemMapParam)
#include "tst_itemmapparam.moc"
