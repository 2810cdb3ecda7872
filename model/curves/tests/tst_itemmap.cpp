// The item map of snapping curves on a file's scan: interpolated items between and
// around key items (anchors, weights, blended points), switching interpolation, new and
// removed keys, the stored form (round trip, skipped children, what stops reading, ids
// outside the work buffer) and re-indexing after the axis changed.
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/itemmap.h"
#include "model/curves/snappingcurve.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;

namespace {

// The axis is shared between the struct and the map, while the map belongs to the struct alone.
// Tests can therefore ask the axis for positions and indices that the map uses too.
struct MapScan
{
    explicit MapScan(FileNode* file)
    {
        ParamSysLocker locker;
        auto* entry = dynamic_cast<ScanEntry*>(file->config()->scans()->children().first());
        scan = scanOf(entry);
        scan->rangeStart().setValue(0.0);
        scan->range().setValue(40.0);
        axis = QSharedPointer<ScanAxisMapping>::create(entry);
        map = std::make_unique<ItemMap>(axis, QSharedPointer<SnappingCurveFactory>::create(), nullptr);
    }
    // A key curve of two points whose amplitudes tell the id apart.
    void addKey(int id)
    {
        // Each position is taken from the axis at the same index, so the two agree until the axis
        // changes.
        map->addItemWithPoints(id, {{axis->valueAt(10), 10, 10.0 * (id + 1)}, {axis->valueAt(20), 20, 5.0 * (id + 1)}});
    }
    ScanNode* scan = nullptr;
    QSharedPointer<ScanAxisMapping> axis;
    std::unique_ptr<ItemMap> map;
};

// Side 0 is the key on the left and side 1 the one on the right. -1 can stand for a missing anchor
// because the map refuses negative ids.
int anchorId(const MapItemHandle& item, int side)
{
    return item->anchor(side) ? item->anchor(side)->id() : -1;
}

int errorLines(const QByteArray& log)
{
    return QString::fromLocal8Bit(log).count(QStringLiteral("ERROR "));
}

// Elements of different documents cannot be compared as such, so they are compared as text written
// with the same indentation.
QByteArray elementText(const QDomElement& element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, 1);
    return text.toUtf8();
}

} // namespace

class TestItemMap : public Fixture
{
    Q_OBJECT

private slots:
    void interpolationBetweenAndAroundKeys()
    {
        MapScan s(addFile());
        ParamSysLocker locker;
        // The number of items interpolation fills up to. At least 8 are needed so that key 6 has
        // an item to its right.
        const int n = s.axis->count3();
        QVERIFY(n >= 8);
        s.addKey(2);
        s.addKey(6);
        s.map->setInterpolation(true);
        QCOMPARE(s.map->ids().size(), n);
        // Between two keys the weight is the way covered from the left one: (3 - 2) / (6 - 2) =
        // 0.25. With no key on the left it is 1.0, with none on the right 0.0, so the one anchor
        // there counts in full.
        const struct
        {
            int id;
            int left;
            int right;
            double weight;
        } rows[] = {{0, -1, 2, 1.0}, {1, -1, 2, 1.0}, {3, 2, 6, 0.25}, {4, 2, 6, 0.5},
                    {5, 2, 6, 0.75}, {7, 6, -1, 0.0}, {n - 1, 6, -1, 0.0}};
        for (const auto& row : rows) {
            const MapItemHandle item = s.map->itemRef(row.id);
            QVERIFY(item->isInterpolated());
            QCOMPARE(anchorId(item, 0), row.left);
            QCOMPARE(anchorId(item, 1), row.right);
            QCOMPARE(item->weight(), row.weight);
        }
        // Blended points: id 3 lies a quarter of the way from key 2 (30, 15) to key 6 (70, 35).
        QCOMPARE(s.map->item(3)->points().at(0).value, 40.0);
        QCOMPARE(s.map->item(3)->points().at(1).value, 20.0);
        // Outside the keys nothing is extrapolated: the points of the nearest key are repeated.
        QCOMPARE(s.map->item(0)->points(), s.map->item(2)->points());
        QCOMPARE(s.map->item(n - 1)->points(), s.map->item(6)->points());

        // Switching off drops the interpolated items and keeps the keys, so switching on again can
        // rebuild the rest from them.
        s.map->setInterpolation(false);
        QList<int> ids = s.map->ids();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<int>({2, 6}));
        s.map->setInterpolation(true);
        QCOMPARE(s.map->ids().size(), n);
    }

    void aNewKeyReanchorsItsRunOnly()
    {
        MapScan s(addFile());
        ParamSysLocker locker;
        s.addKey(2);
        s.addKey(6);
        s.map->setInterpolation(true);
        // An interpolated item anchors nobody: its neighbours keep the key items.
        s.map->reanchorAround(4);
        QCOMPARE(anchorId(s.map->itemRef(3), 1), 6);
        QCOMPARE(anchorId(s.map->itemRef(5), 0), 2);
        // The interpolated item becomes a key, but its neighbours are not touched by this;
        // reanchorAround() has to follow.
        s.map->addItem(4);
        QVERIFY(!s.map->itemRef(4)->isInterpolated());
        // Reanchoring asks the axis, which interpolates nothing: the run keeps its anchors.
        QCOMPARE(anchorId(s.map->itemRef(3), 1), 6);
        // Now that 4 is a key, item 3 lies halfway between 2 and 4, and item 5 halfway between 4
        // and 6. Item 1 is beyond key 2 and keeps its anchor.
        s.map->reanchorAround(4);
        QCOMPARE(anchorId(s.map->itemRef(3), 0), 2);
        QCOMPARE(anchorId(s.map->itemRef(3), 1), 4);
        QCOMPARE(s.map->itemRef(3)->weight(), 0.5);
        QCOMPARE(anchorId(s.map->itemRef(5), 0), 4);
        QCOMPARE(anchorId(s.map->itemRef(5), 1), 6);
        QCOMPARE(s.map->itemRef(5)->weight(), 0.5);
        QCOMPARE(anchorId(s.map->itemRef(1), 1), 2);
    }

    void keysWithoutPointsAndRemovals()
    {
        MapScan s(addFile());
        ParamSysLocker locker;
        const int n = s.axis->count3();
        // A key may exist without points, so hasNoPoints() can be true for a map that is not
        // empty.
        QVERIFY(s.map->addItem(1));
        QVERIFY(s.map->hasNoPoints());
        s.addKey(4);
        QVERIFY(!s.map->hasNoPoints());
        s.map->setInterpolation(true);
        // The empty key is gone, filled again by interpolation.
        QVERIFY(s.map->itemRef(1)->isInterpolated());
        // A removed interpolated item is filled in again while a key is left. Once the last key
        // goes, there is nothing to interpolate from and the whole map empties.
        s.map->removeItem(2);
        QCOMPARE(s.map->ids().size(), n);
        s.map->removeItem(4);
        QVERIFY(s.map->isEmpty());
        // Ids outside the work buffer are refused.
        QVERIFY(!s.map->addItem(-1));
        // The limit is itself the first id refused.
        QVERIFY(!s.map->addItem(ItemMap::itemIdLimit));
        QVERIFY(!s.map->addItemWithPoints(2000000000, {{0, 1, 1.0}}));
        QVERIFY(s.map->isEmpty());
    }

    void storedFormRoundTrip()
    {
        MapScan s(addFile());
        ParamSysLocker locker;
        s.addKey(2);
        s.addKey(6);
        s.map->setInterpolation(true);
        QDomDocument document;
        const QDomElement written = s.map->writeXml(document, QStringLiteral("curves"));
        // Only the two keys are written, though the map holds n items by now.
        QCOMPARE(written.childNodes().size(), 2);

        // Made while the test already holds the lock, so the constructor takes it a second time
        // within the same thread.
        MapScan back(addFile());
        // Interpolation is not restored from the element: it is switched on here beforehand, and
        // reading keeps it and fills the gaps between the keys.
        back.map->setInterpolation(true);
        back.map->readXml(written);
        QVERIFY(back.map->interpolation());
        QCOMPARE(back.map->ids().size(), s.map->ids().size());
        QDomDocument again;
        QCOMPARE(elementText(back.map->writeXml(again, QStringLiteral("curves"))), elementText(written));
    }

    void whatStopsReading_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("errors");
        const QString list = QStringLiteral("<axisPoints beamId=\"%1\"><point><position>%2</position>"
                                            "<value>5</value></point></axisPoints>");
        const QString a = list.arg(1).arg(1.0);
        const QString b = list.arg(3).arg(2.0);
        QTest::newRow("a skipped child") << QStringLiteral("<m>%1<comment/>%2</m>").arg(a, b) << QList<int>{1, 3} << 0;
        QTest::newRow("another tag stops, logged")
            << QStringLiteral("<m>%1\n<other/>%2</m>").arg(a, b) << QList<int>{1} << 1;
        QTest::newRow("text stops, logged") << QStringLiteral("<m>%1 text %2</m>").arg(a, b) << QList<int>{1} << 1;
        // Here and for the empty list, reading ends without a log line; what was read before
        // stays, and the list with id 3 is lost.
        QTest::newRow("an id that is no number stops")
            << QStringLiteral("<m>%1%2%3</m>").arg(a, list.arg(QStringLiteral("x")).arg(1.0), b) << QList<int>{1} << 0;
        QTest::newRow("an empty list stops")
            << QStringLiteral("<m>%1<axisPoints beamId=\"2\"/>%2</m>").arg(a, b) << QList<int>{1} << 0;
        // Each of the two ids is logged, but reading goes on to the list with id 3.
        QTest::newRow("ids outside the work buffer skipped, logged")
            << QStringLiteral("<m>%1%2%3%4</m>").arg(a, list.arg(2000000000).arg(1.0), list.arg(-4).arg(1.0), b)
            << QList<int>{1, 3} << 2;
        QTest::newRow("no children") << QStringLiteral("<m/>") << QList<int>{} << 0;
    }
    void whatStopsReading()
    {
        QFETCH(QString, xml);
        QFETCH(QList<int>, ids);
        QFETCH(int, errors);
        MapScan s(addFile());
        ParamSysLocker locker;
        // This key is in none of the expected lists: reading replaces what the map held, even when
        // the element has no children.
        s.addKey(7);
        QDomDocument document;
        QVERIFY(document.setContent(xml));
        // Errors must be let through before reading starts, or there would be no lines to count.
        setLogLevel(LogError);
        CaptureStream log(stderr);
        s.map->readXml(document.documentElement());
        const QByteArray text = log.text();
        // Set back before the checks, because a failing QCOMPARE leaves the function at once and
        // would skip it.
        setLogLevel(LogCritical);
        QList<int> read = s.map->ids();
        std::sort(read.begin(), read.end());
        QCOMPARE(read, ids);
        QCOMPARE(errorLines(text), errors);
        QVERIFY(!s.map->interpolation());
    }

    void reindexAfterTheAxisChanged()
    {
        MapScan s(addFile());
        ParamSysLocker locker;
        // Taken before the range moves: the position is what the point keeps, while its index
        // depends on where the axis starts.
        const double position = s.axis->valueAt(20);
        s.map->addItemWithPoints(0, {{position, 20, 10.0}});
        s.scan->rangeStart().setValue(5.0);
        const int index = s.axis->indexOf(position);
        // If the index had stayed at 20, the comparison below would pass without any re-indexing.
        QVERIFY(index != 20);
        s.map->reindex();
        QCOMPARE(s.map->item(0)->points().first().index, index);
    }
};

QTEST_GUILESS_MAIN(TestItemMap)
#include "tst_itemmap.moc"
