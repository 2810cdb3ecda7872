// The scan helpers that live in a file's configuration: the point-table item maps, the
// scan text reference and the description builder's default sources.

#include "model/config/descriptionbuilder.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/pointtableitemmaps.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scantextref.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

#include <limits>
#include <stdexcept>

using namespace documenttest;

namespace {

// Needs a configuration with at least one scan entry, since first() may not be called on an empty
// list.
Param* firstEntry(ConfigNode* config)
{
    return config->scans()->children().first();
}

// A scan entry with the beam set-up and the sampled map its scan made; effective count 1,
// so that the tables neither spread nor trim their points.
struct SampledScan
{
    explicit SampledScan(ConfigNode* config)
    {
        // This lock ends with the constructor; the tests take their own after it.
        ParamSysLocker locker;
        entry = firstEntry(config);
        scan = scanOf(entry);
        setup = &beamSetupOf(entry);
        map = pointTableOf(*scan);
        // Stops the test at once, as the tests go on to use the map without checking it.
        if (!map)
            throw std::logic_error("the scan made no point table");
        scan->countSelector().setValue(ScanPresetEnum(0));
        // Start 2 and range 10 give the positions 2 .. 12 that sampledRefresh expects.
        scan->rangeStart().setValue(2.0);
        scan->range().setValue(10.0);
    }
    // These point into the configuration's tree, which owns the nodes; the struct deletes nothing.
    Param* entry = nullptr;
    ScanNode* scan = nullptr;
    BeamSetupNode* setup = nullptr;
    ScanPointTableParam* map = nullptr;
};

// The fill byte marks what a table writer has left alone, which untouched() checks later.
QByteArray filled(int records)
{
    return QByteArray(records * pointTableRecordSize, char(0xEE));
}

PointTableEntry entryAt(const QByteArray& table, int record, int entry)
{
    return unpackPointEntry(
        reinterpret_cast<const unsigned char*>(table.constData() + record * pointTableRecordSize + entry * pointTableEntrySize));
}

// Looks from the given entry to the end of that one record, so 0 checks the whole record and 3
// checks what follows three written entries.
bool untouched(const QByteArray& table, int record, int fromEntry)
{
    const int start = record * pointTableRecordSize + fromEntry * pointTableEntrySize;
    const int end = (record + 1) * pointTableRecordSize;
    return table.mid(start, end - start) == QByteArray(end - start, char(0xEE));
}

// Item ids and points of the test's own.
class TestItemSource : public PathItemSource
{
public:
    quintptr handle() const override { return 77; }
    // An item without a list gives an empty vector.
    QVector<int> pointIds(int itemId) const override { return ids.value(itemId); }
    bool startsAtOrigin(int itemId) const override { return atOrigin.contains(itemId); }
    int currentItem() const override { return current; }
    bool keyMatches(int itemId) const override { return !stale.contains(itemId); }
    // Collects the calls, so a test can tell that nothing was reported from a report of false.
    void availabilityChanged(bool available) override { changes << available; }

    // Public, because the tests change the answers between two calls on the same path node.
    QMap<int, QVector<int>> ids;
    QSet<int> atOrigin;
    QSet<int> stale;
    int current = -1;
    QList<bool> changes;
};

} // namespace

class TestScanItemMaps : public Fixture
{
    Q_OBJECT

private slots:
    void sampledRefresh()
    {
        SampledScan sampled(addFile()->config());
        ParamSysLocker locker(false);
        sampled.setup->scale.setValue(3.0);
        // Mode 2 asks for the sampling. The refresh does it on the next read, then sets the mode
        // to 1 and the condition to true.
        sampled.setup->mode.setValue(2);
        QVERIFY(sampled.map->isRefreshPending());
        // Reading the items is what runs the pending refresh.
        const QMap<int, CurveHandle> items = sampled.map->items();
        QCOMPARE(items.keys(), QList<int>({0}));
        // Eleven positions over the range 2 .. 12, each at its axis index with 3·p.
        QMap<int, double> expected;
        for (int i = 0; i < ScanPointTableParam::sampledPoints; ++i)
            expected.insert(sampled.map->condition().indexOf(2.0 + i), 3.0 * (2.0 + i));
        // Compares by axis index, so the order of the points in the item does not matter.
        QMap<int, double> actual;
        for (const AxisPoint& point : items.value(0)->points())
            actual.insert(point.index, point.value);
        QCOMPARE(actual, expected);
        QCOMPARE(sampled.setup->mode.value(), 1);
        QVERIFY(sampled.setup->condition.value());
        QVERIFY(!sampled.map->isRefreshPending());
        // Its own writes do not make the map dirty again; a source's change does.
        sampled.map->items();
        QVERIFY(!sampled.map->isRefreshPending());
        sampled.scan->rangeStart().setValue(4.0);
        QVERIFY(sampled.map->isRefreshPending());
        // The range plays no part in whether the map applies; the selector leaf set below decides
        // that.
        QVERIFY(!sampled.map->isApplicable());
        sampled.setup->idSet.setValue(3);
        QVERIFY(sampled.map->isApplicable());
    }

    void refreshLeavesTheCallersTransaction()
    {
        SampledScan sampled(addFile()->config());
        // A leaf of the scan that serves as the caller's unfinished change while the refresh runs.
        Param* leaf = sampled.scan->child(36);
        ParamSysLocker locker(false);
        // Starts from an empty transaction, so what is pending later comes from this test and the
        // refresh.
        ParamSys::discardPending();
        sampled.setup->mode.setValue(2);
        sampled.scan->childAs<DoubleLeaf>(36)->setValue(17.0);
        QVERIFY(ParamSys::isChangePending(leaf));
        sampled.map->items();
        // The caller's change is still its own: neither committed nor rolled back.
        QVERIFY(ParamSys::isChangePending(leaf));
        // The refresh has itself written this leaf, and that write stays pending with the
        // caller's.
        QVERIFY(ParamSys::isChangePending(&sampled.setup->mode));
        QCOMPARE(sampled.scan->childAs<DoubleLeaf>(36)->value(), 17.0);
        // Rolling back now must still bring the old 0.0 back, which would fail had the refresh
        // committed.
        ParamSys::discardPending();
        QCOMPARE(sampled.scan->childAs<DoubleLeaf>(36)->value(), 0.0);
    }

    void pointTables()
    {
        SampledScan sampled(addFile()->config());
        ParamSysLocker locker(false);
        // Gets a waiting refresh done first, since a refresh makes the items again and could take
        // the points added below with it.
        sampled.map->items();
        sampled.map->addItem(0)->curve()->clear();
        CurveHandle many = sampled.map->addItem(1)->curve();
        // The indexes run 3, 5, .. 41 and the values 0, 0.5, .. 9.5, which is four points more
        // than a record can hold.
        for (int i = 0; i < 20; ++i)
            many->insertAtIndex(3 + 2 * i, 0.5 * i);
        CurveHandle few = sampled.map->addItem(2)->curve();
        few->insertAtIndex(1, -2.0);
        few->insertAtIndex(5, 1.0);
        few->insertAtIndex(9, 500.0);
        CurveHandle early = sampled.map->addItem(3)->curve();
        early->insertAtIndex(0, 1.0);
        early->insertAtIndex(4, 1.0);

        // The record number is the item id here, so the ids 0 to 3 need four records.
        QByteArray table = filled(4);
        QVERIFY(sampled.map->pointTable(reinterpret_cast<unsigned char*>(table.data()), table.size()));
        QVERIFY(untouched(table, 0, 0)); // no points
        QVERIFY(untouched(table, 3, 0)); // first index below 1
        // Twenty points: sixteen entries, the first at position 0 with the first value.
        const PointTableEntry first = entryAt(table, 1, 0);
        QCOMPARE(first.position, 0);
        QCOMPARE(first.valueBits, 0);
        QCOMPARE(first.flag, 1);
        QCOMPARE(first.slope, 0.0);
        // Entry k has position 3 + 2k, up to 33 for entry 15. That last entry still has a slope,
        // because the item goes on with a seventeenth point.
        for (int k = 1; k < pointTableEntryCount; ++k) {
            const PointTableEntry entry = entryAt(table, 1, k);
            QCOMPARE(entry.position, 3 + 2 * k);
            QCOMPARE(entry.valueBits, int(std::round(0.5 * k * ScanPointTableParam::valueScale)));
            QCOMPARE(entry.flag, 1);
            QCOMPARE(entry.slope, 0.5 / 2.0 * ScanPointTableParam::slopeScale);
        }
        // Three points: three entries, the last without slope, values clamped into 11 bits.
        QCOMPARE(entryAt(table, 2, 0).valueBits, pointValueBits(-20));
        QCOMPARE(entryAt(table, 2, 1).position, 5);
        // The slope is worked out from the points' own values, so it uses 500 although the value
        // stored in the next entry is clamped.
        QCOMPARE(entryAt(table, 2, 1).slope, (500.0 - 1.0) / 4.0 * ScanPointTableParam::slopeScale);
        QCOMPARE(entryAt(table, 2, 2).position, 9);
        QCOMPARE(entryAt(table, 2, 2).valueBits, pointValueHighest);
        QCOMPARE(entryAt(table, 2, 2).slope, 0.0);
        QVERIFY(untouched(table, 2, 3));

        // Positions below the axis' current index are stored as 0.
        sampled.scan->childAs<DoubleLeaf>(48)->setValue(6.0);
        QVERIFY(sampled.map->pointTable(reinterpret_cast<unsigned char*>(table.data()), table.size()));
        // The current index is now 6: 5 - 6 would be negative and becomes 0, and 9 - 6 gives 3.
        QCOMPARE(entryAt(table, 2, 1).position, 0);
        QCOMPARE(entryAt(table, 2, 2).position, 3);
    }

    // A value that is no finite number has no packed form: no table, nothing written.
    void nonFiniteValuesAreRefused_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteValuesAreRefused()
    {
        QFETCH(double, value);
        SampledScan sampled(addFile()->config());
        ParamSysLocker locker(false);
        CurveHandle item = sampled.map->addItem(1)->curve();
        item->insertAtIndex(2, 1.0);
        item->insertAtIndex(5, value);
        item->insertAtIndex(7, 2.0);
        QByteArray table = filled(2);
        QVERIFY(!sampled.map->pointTable(reinterpret_cast<unsigned char*>(table.data()), table.size()));
        // The point at index 2 is finite and comes first, yet it was not written either, so the
        // values are checked before the table is touched.
        QCOMPARE(table, filled(2));
        // Inserting at an index that is taken replaces its value, which makes the item usable
        // again.
        item->insertAtIndex(5, 1.5);
        QVERIFY(sampled.map->pointTable(reinterpret_cast<unsigned char*>(table.data()), table.size()));
    }

    void tooSmallTablesAreRefused()
    {
        SampledScan sampled(addFile()->config());
        ParamSysLocker locker(false);
        CurveHandle item = sampled.map->addItem(1)->curve();
        item->insertAtIndex(2, 1.0);
        item->insertAtIndex(5, 2.0);
        QByteArray table = filled(2);
        // Item 1 is the second record, so two full records are needed; one byte less must be
        // refused without a partial write.
        QByteArray shorter = table.left(2 * pointTableRecordSize - 1);
        QVERIFY(!sampled.map->pointTable(reinterpret_cast<unsigned char*>(shorter.data()), shorter.size()));
        QCOMPARE(shorter, filled(2).left(shorter.size()));
        QVERIFY(!sampled.map->pointTable(nullptr, 0));
        QVERIFY(sampled.map->pointTable(reinterpret_cast<unsigned char*>(table.data()), table.size()));
        QCOMPARE(entryAt(table, 1, 1).position, 5);
    }

    void pathTables()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* entry = firstEntry(config);
        BeamSetupNode* setup = &beamSetupOf(entry);
        scanOf(entry)->countSelector().setValue(ScanPresetEnum(1)); // stride 2
        auto source = QSharedPointer<TestItemSource>::create();
        // The entry is the parent and owns the node, so the test does not delete it.
        auto* path = new PathGeometryNodeEx(entry, QStringLiteral("pathGeometry"), source);
        QVector<int> ids;
        for (int i = 1; i <= 20; ++i)
            ids << 10 * i;
        // Item 4 has more ids than a record has entries, and item 6 has a negative id behind an
        // origin entry.
        source->ids = {{4, ids}, {6, {5, -3}}};
        source->atOrigin = {6};
        path->addItem(4);
        path->addItem(6);
        QByteArray table = filled(2);
        // Success returns the table's own address and refusal a null pointer.
        QCOMPARE(path->pointTables(reinterpret_cast<unsigned char*>(table.data()), table.size()),
                 reinterpret_cast<unsigned char*>(table.data()));
        for (int k = 0; k < pointTableEntryCount; ++k) {
            // An id is multiplied by the stride: the first is 10 * 2 = 20. Records are filled in
            // the order of the items here, so item 4 is record 0, not record 4.
            QCOMPARE(entryAt(table, 0, k).position, 20 * (k + 1));
            QCOMPARE(entryAt(table, 0, k).valueBits, 120 * (k + 1) % 2048);
        }
        // The bits are not held at 1023 as pointValueBits would do; 120 * 16 = 1920 uses the full
        // 11 bits.
        QCOMPARE(entryAt(table, 0, 15).valueBits, 1920);
        QCOMPARE(entryAt(table, 1, 0).position, 0);
        QCOMPARE(entryAt(table, 1, 0).valueBits, 0);
        QCOMPARE(entryAt(table, 1, 1).position, 10);
        // The value goes by the entry's place and not by the id: the second entry has 2 * 120 =
        // 240, as in record 0.
        QCOMPARE(entryAt(table, 1, 1).valueBits, 240);
        // The id -3 would give a negative position, which is stored as 0.
        QCOMPARE(entryAt(table, 1, 2).position, 0);
        QVERIFY(untouched(table, 1, 3));
        QVERIFY(!path->pointTables(reinterpret_cast<unsigned char*>(table.data()), table.size() - 1));

        // Availability follows the condition; a rebuild drops stale items while available;
        // the source's current item is selected.
        source->current = 6;
        source->stale = {4};
        path->requestRebuild();
        path->sync();
        // The condition is still false, so nothing is reported and the stale item 4 survives the
        // rebuild.
        QVERIFY(source->changes.isEmpty());
        QVERIFY(path->contains(4));
        QVERIFY(path->isSelected(6));
        setup->condition.setValue(true);
        path->requestRebuild();
        path->sync();
        QCOMPARE(source->changes, QList<bool>({true}));
        QVERIFY(!path->contains(4));
        source->current = 9;
        // No rebuild is requested here: a plain sync is enough to follow the current item, and 9
        // is not in the map, so the selection is cleared.
        path->sync();
        QVERIFY(!path->isSelected(6));
    }

    // A refresh drops the points the scan's axis no longer reaches, on the first read and
    // after a change of the scan.
    void pathItemsKeepToTheAxis()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* entry = firstEntry(config);
        auto* path = new PathGeometryNodeEx(entry, QStringLiteral("pathGeometry"), QSharedPointer<TestItemSource>::create());
        const int count = path->source()->count();
        // Makes sure that 2 and count - 1 are two different indexes below.
        QVERIFY(count > 3);
        CurveHandle item = path->addItem(4)->curve();
        // The last valid index is count - 1, so two of these points lie on the axis and two beyond
        // it.
        for (int index : {2, count - 1, count, count + 5})
            item->insertAtIndex(index, 1.0);
        QCOMPARE(path->items().value(4)->size(), 2);
        QCOMPARE(item->points().last().index, count - 1);
        item->insertAtIndex(count + 1, 2.0);
        // No refresh is pending after the first read, so the point beyond the axis is kept for
        // now.
        QCOMPARE(path->items().value(4)->size(), 3);
        // A change of the scan makes the map dirty, and the next read drops the point again.
        scanOf(entry)->countSelector().setValue(ScanPresetEnum(1));
        QVERIFY(path->isRefreshPending());
        QCOMPARE(path->items().value(4)->size(), 2);
        ParamSys::discardPending();
    }

    // The path geometry's map is stored under its base class's name and version 5.
    void pathGeometryIsStoredWithItsVersion()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* entry = firstEntry(config);
        new BeamSetupNode(entry, QLatin1String(BeamSetupNode::childName));
        auto* path = new PathGeometryNodeEx(entry, QStringLiteral("pathGeometry"),
                                            QSharedPointer<TestItemSource>::create());
        QCOMPARE(path->className(), QStringLiteral("model::PathGeometryNode"));
        QCOMPARE(path->typeName(), Param::staticTypeName() + QStringLiteral("[model::PathGeometryNode]"));
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(path, XmlContext::Persistent).text()));
        QCOMPARE(document.documentElement().attribute(QStringLiteral("version")), QStringLiteral("5"));
        ParamSys::discardPending();
    }

    // The point maps make their items again on every refresh: a saved configuration holds
    // each as a bare element (the sampled map of version 1 without a version attribute,
    // the path geometry with its version 5), however many points they hold, and reads
    // back alike.
    void pointMapsAreStoredWithoutTheirItems()
    {
        ConfigNode* config = addFile()->config();
        QByteArray written;
        QString tableText;
        {
            SampledScan sampled(config);
            ParamSysLocker locker(false);
            sampled.setup->mode.setValue(2);
            // The map does hold points, so the bare element checked below is not just that of an
            // empty map.
            QCOMPARE(sampled.map->items().value(0)->size(), ScanPointTableParam::sampledPoints);
            // On a file of its own: no configuration reads a path geometry back yet.
            auto* path = new PathGeometryNodeEx(firstEntry(addFile()->config()), QStringLiteral("pathGeometry"),
                                                QSharedPointer<TestItemSource>::create());
            path->addItem(4)->curve()->insertAtIndex(2, 1.0);
            const QList<QPair<Param*, QString>> maps{{sampled.map, QString()}, {path, QStringLiteral("5")}};
            for (const auto& entry : maps) {
                Param* map = entry.first;
                const QString& version = entry.second;
                QDomDocument document;
                QVERIFY(document.setContent(XmlContext(map, XmlContext::Persistent).text()));
                const QDomElement element = document.documentElement();
                QCOMPARE(element.tagName(), map->objectName());
                QCOMPARE(element.attribute(QStringLiteral("version")), version);
                // Besides the context's own level attribute.
                QCOMPARE(element.attributes().count(), version.isEmpty() ? 1 : 2);
                QVERIFY(!element.hasChildNodes());
            }
            // The pending changes are committed before the configuration is written and read into
            // another one.
            ParamSys::commitPending();
            tableText = XmlContext(sampled.map, XmlContext::Persistent).text();
            written = XmlContext(config, XmlContext::Persistent).text();
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        ScanPointTableParam* read = pointTableOf(*scanOf(firstEntry(fresh)));
        QVERIFY(read);
        QCOMPARE(XmlContext(read, XmlContext::Persistent).text(), tableText);
    }

    void mapsNeedAScan()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // The scan's path node has a scan above it but no beam set-up of its own.
        Param* pathNode = scanOf(firstEntry(config))->child(86);
        for (Param* parent : {static_cast<Param*>(nullptr), static_cast<Param*>(config), pathNode}) {
            try {
                // When a constructor throws, the language frees the memory of the new expression,
                // so nothing is left to delete.
                new ScanPointTableParam(parent, QStringLiteral("pointTable"));
                QFAIL("a map without a scan and a beam set-up was made");
            } catch (const Exception& error) {
                QCOMPARE(error.code(), int(ValueError));
            }
        }
        ParamSys::discardPending();
    }

    // Every kind of scan makes its beam set-up and its sampled map below its entry, the
    // map reading that scan; the set-up's values are stored with the configuration and
    // read back.
    void scansMakeTheirPointTable_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    void scansMakeTheirPointTable()
    {
        QFETCH(int, kind);
        ConfigNode* stored = addFile()->config();
        QByteArray written;
        {
            ParamSysLocker locker(false);
            // The scan has to be the configuration's first entry, because the read-back below
            // finds it that way.
            ScanNode* scan = scantest::onlyScanOfKind(stored, kind);
            QVERIFY(scan);
            QCOMPARE(int(scan->kind().value()), kind);
            Param* entry = scan->entry();
            QVERIFY(entry);
            ScanPointTableParam* map = pointTableOf(*scan);
            QVERIFY(map);
            QCOMPARE(map->parentParam(), entry);
            BeamSetupNode& setup = beamSetupOf(entry);
            QCOMPARE(setup.parentParam(), entry);
            QCOMPARE(map->selector(), static_cast<Param*>(&setup.idSet));
            // The map has to read this very scan, not merely one of the same kind.
            QCOMPARE(&map->condition().scan(), scan);
            // Made once: asked again, the scan gives the same map.
            QCOMPARE(ensurePointTable(*scan), map);
            QVERIFY(!map->isApplicable());
            setup.idSet.setValue(3);
            QVERIFY(map->isApplicable());
            // The sampled refresh runs over this scan's range.
            setup.scale.setValue(2.0);
            setup.mode.setValue(2);
            QVERIFY(map->isRefreshPending());
            const QMap<int, CurveHandle> items = map->items();
            QCOMPARE(items.keys(), QList<int>({0}));
            QVERIFY(!items.value(0)->points().isEmpty());
            QCOMPARE(setup.mode.value(), 1);
            QVERIFY(setup.condition.value());
            ParamSys::commitPending();
            written = XmlContext(stored, XmlContext::Persistent).text();
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        ScanNode* scan = scanOf(firstEntry(fresh));
        QVERIFY(scan);
        QVERIFY(pointTableOf(*scan));
        BeamSetupNode& setup = beamSetupOf(scan->entry());
        QCOMPARE(setup.idSet.value(), 3);
        QCOMPARE(setup.scale.value(), 2.0);
        // The mode was set to 2, but the refresh had turned it into 1 before the configuration was
        // written.
        QCOMPARE(setup.mode.value(), 1);
        QVERIFY(setup.condition.value());
    }

    // --- the scan text reference -------------------------------------------------------------

    void textFollowsTheProbe()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* entry = firstEntry(config);
        const ModelTypeRow& registration = scanTextRefRegistration();
        QCOMPARE(QLatin1String(registration.key), QLatin1String("model::ScanTextRef"));
        // Makes the node from its type key through the registry, so the registration is tested
        // along with the class.
        Param* node = registration.registry()->create(entry, QStringLiteral("bandText"), QLatin1String(registration.key));
        auto* reference = dynamic_cast<ScanTextRef*>(node);
        QVERIFY(reference);
        QVERIFY(reference->isBound());
        // The text comes from the probe that the scan refers to, so the test changes the frequency
        // there and not on the reference.
        auto* frequency = dynamic_cast<DoubleLeaf*>(scanOf(entry)->probeRef().target()->child(QStringLiteral("frequency")));
        QVERIFY(frequency);
        frequency->setValue(5.0e6);
        QCOMPARE(ScanTextRef::text(reference), QStringLiteral("band05MHz"));
        frequency->setValue(0.75e6); // on a shared bound: the first band in name order
        QCOMPARE(ScanTextRef::text(reference), QStringLiteral("band00_5MHz"));
        frequency->setValue(100.0e6);
        // No band covers this frequency, which gives an empty text and no exception.
        QCOMPARE(ScanTextRef::text(reference), QString());

        // The band goes into the element only on request, and only when there is one.
        reference->setBandRequest(QLatin1String(ScanTextRef::bandMarker));
        XmlContext context;
        // The band is requested, but at 100 MHz there is none, so the attribute must be left out
        // rather than written empty.
        QVERIFY(!reference->toXml(context).hasAttribute(QLatin1String(ScanTextRef::bandAttribute)));
        frequency->setValue(10.0e6);
        QDomElement element = reference->toXml(context);
        QCOMPARE(element.attribute(QLatin1String(ScanTextRef::bandAttribute)), QStringLiteral("band10MHz"));
        reference->setBandRequest(QString());
        QVERIFY(!reference->toXml(context).hasAttribute(QLatin1String(ScanTextRef::bandAttribute)));
        // The element holds the band name of the time it was written. Reading it restores the
        // request marker and not that name, so the band is worked out anew from the probe.
        reference->fromXml(element);
        QCOMPARE(reference->bandRequest(), QLatin1String(ScanTextRef::bandMarker));
        ParamSys::discardPending();
    }

    void textOfAnotherNodeIsRefused()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // A null node gets the same refusal as one of another class.
        for (Param* node : {static_cast<Param*>(config), static_cast<Param*>(nullptr)}) {
            try {
                ScanTextRef::text(node);
                QFAIL("a text was read from a node of another class");
            } catch (const Exception& error) {
                QCOMPARE(error.code(), int(WrongTypeError));
            }
        }
    }

    // --- the description's default sources ------------------------------------------------------

    void describesTheConfiguration()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            InspectionNode* inspection = config->inspection();
            inspection->inspectionName()->setValue(QStringLiteral("<info1><info4>"));
            // The outer blanks are trimmed, and the underscore in the next text is removed so that
            // it cannot pass for a separator.
            inspection->infoTextLeaf(1)->setValue(QStringLiteral(" weld "));
            inspection->infoTextLeaf(4)->setValue(QStringLiteral("pipe_7"));
            // Mode 2 adds the part's shape, which the value 1 below makes convex.
            inspection->inspectionMode()->setValue(InspectionFirstEnum(2));
            config->part()->shape()->setValue(PartEnum(1));
        }
        // Given just the file, the builder finds its nodes in the configuration through its
        // default sources.
        QCOMPARE(DescriptionBuilder(file).build(QString()), QStringLiteral("weld_pipe7_partConvex"));
        {
            ParamSysLocker locker(false);
            config->inspection()->inspectionName()->setValue(QLatin1String(DescriptionBuilder::markerText));
            config->inspection()->inspectionMode()->setValue(InspectionFirstEnum(1));
            config->inspection()->entryCount()->setValue(42);
        }
        // The marker gives the file's object name, and mode 1 adds the entry count padded to four
        // digits.
        QCOMPARE(DescriptionBuilder(file).build(QString()), file->objectName() + QStringLiteral("_0042"));
    }
};

// Runs without a GUI application; the moc output follows because the test class is declared in
// this source file.
QTEST_GUILESS_MAIN(TestScanItemMaps)
#include "tst_scanitemmaps.moc"
