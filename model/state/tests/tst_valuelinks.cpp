// Linked values: how two chains join, how a change travels along a chain (and not back),
// a damaged chain that loops, links refused across scans, the placed flags kept, the
// link records of a point and of leaves outside cursors, the kind each point value
// names, and a chain losing a leaf, alike for the three double classes.

#include "cursortestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <QtTest>

using namespace cursortest;

#include <functional>

namespace {

// A linkable value that stores what it is given, held within its own limits.
template <typename Base>
class StoringLeafOf : public Base
{
public:
    StoringLeafOf(Param* parent, const QString& name, double highest = 1e9)
        : Base(parent, name)
        , m_highest(highest)
    {
    }
    bool setValue(const double& value) override
    {
        ParamSysLocker locker;
        const double taken = std::min(value, m_highest);
        if (this->storedValue() == taken)
            return false;
        this->storedValue() = taken;
        ++sets;
        this->dependencyChanged(this);
        return true;
    }
    bool linksAcrossScans() const override { return true; }
    int sets = 0;

protected:
    bool recompute() const override { return true; }

private:
    double m_highest;
};
using StoringLeaf = StoringLeafOf<LinkableDoubleLeaf>;

struct Leaves
{
    explicit Leaves(int count, double highest = 1e9)
        : owner(nullptr, QStringLiteral("owner"))
    {
        for (int i = 0; i < count; ++i)
            leaves.append(new StoringLeaf(&owner, QStringLiteral("leaf%1").arg(i), highest));
    }
    StoringLeaf* operator[](int i) const { return leaves[i]; }
    QVector<LinkableDoubleLeaf*> chainOf(int i) const { return leaves[i]->chain(); }

    Param owner;
    QVector<StoringLeaf*> leaves;
};

// The records one scene gives: the cursors 7 (two points) and 9 (one point) on one scan.
using RecordMaker = std::function<LinkRecords(CursorNode* seven, CursorNode* nine)>;
// A linkable value of a cursor's point.
using LeafOf = std::function<Param*(CursorMeasurements* point)>;

LinkableDoubleLeaf& scanX(CursorMeasurements* point)
{
    return point->scanPoint->linkableValueOf(0);
}

// Three leaves of one double class linked a ↔ b ↔ c; the middle one, then the last one,
// goes; a leaf linked to itself goes without touching another.
template <typename Base>
void chainLosesLeaves()
{
    using Leaf = StoringLeafOf<Base>;
    ParamSysLocker locker;
    Param owner(nullptr, QStringLiteral("owner"));
    auto* a = new Leaf(&owner, QStringLiteral("a"));
    auto* b = new Leaf(&owner, QStringLiteral("b"));
    auto* c = new Leaf(&owner, QStringLiteral("c"));
    c->setValue(3.0);
    linkValueTo<double>(b, c);
    linkValueTo<double>(a, b);
    QCOMPARE(a->value(), 3.0);
    QCOMPARE(a->chain().size(), 3);
    delete b;
    QCOMPARE(a->nextLinked(), c);
    QCOMPARE(c->previousLinked(), a);
    c->setValue(4.0);
    QCOMPARE(a->value(), 4.0);
    delete c;
    QCOMPARE(a->nextLinked(), nullptr);
    QCOMPARE(a->chain().size(), 1);
    a->setPreviousLinked(a);
    a->setNextLinked(a);
    delete a;
    QCOMPARE(owner.childCount(), 0);
}

} // namespace

Q_DECLARE_METATYPE(RecordMaker)
Q_DECLARE_METATYPE(LeafOf)
Q_DECLARE_METATYPE(LinkRecords)

class TestValueLinks : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // a ↔ b and c ↔ d linked with linkValueTo(b, d) give a ↔ b ↔ c ↔ d, b (and its chain)
    // taking d's value; a change then reaches every leaf; linking within a chain, or to
    // itself, changes nothing.
    void chainsJoin()
    {
        ParamSysLocker locker;
        Leaves l(4);
        l[0]->setValue(1.0);
        l[1]->setValue(2.0);
        l[2]->setValue(3.0);
        l[3]->setValue(4.0);
        linkValueTo<double>(l[0], l[1]);
        QCOMPARE(l[0]->value(), 2.0);
        QCOMPARE(l.chainOf(1), (QVector<LinkableDoubleLeaf*>{l[0], l[1]}));
        linkValueTo<double>(l[2], l[3]);
        linkValueTo<double>(l[1], l[3]);
        const QVector<LinkableDoubleLeaf*> joined{l[0], l[1], l[2], l[3]};
        QCOMPARE(l.chainOf(0), joined);
        QCOMPARE(l.chainOf(3), joined);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(l[i]->value(), 4.0);

        l[2]->setValue(7.0);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(l[i]->value(), 7.0);

        const int before = l[0]->sets;
        linkValueTo<double>(l[0], l[0]);
        linkValueTo<double>(l[0], l[3]);
        QCOMPARE(l.chainOf(0), joined);
        QCOMPARE(l[0]->sets, before);
        QCOMPARE(l[0]->previousLinked(), nullptr);
        QCOMPARE(l[3]->nextLinked(), nullptr);
    }

    // A neighbour that holds the value lower does not send its own value back.
    void changeDoesNotComeBack()
    {
        ParamSysLocker locker;
        Leaves l(3);
        auto* low = new StoringLeaf(&l.owner, QStringLiteral("low"), 5.0);
        linkValueTo<double>(l[0], l[1]);
        linkValueTo<double>(low, l[0]);
        linkValueTo<double>(l[2], low);
        l[0]->setValue(8.0);
        QCOMPARE(l[0]->value(), 8.0);
        QCOMPARE(l[1]->value(), 8.0);
        QCOMPARE(low->value(), 5.0);
        // Beyond the lower one, the value it holds travels on.
        QCOMPARE(l[2]->value(), 5.0);
    }

    // A chain whose links loop is walked once: reading it, passing a change along it and
    // linking to it end.
    void damagedChainIsWalkedOnce()
    {
        ParamSysLocker locker;
        Leaves l(4);
        l[0]->setNextLinked(l[1]);
        l[1]->setPreviousLinked(l[0]);
        l[1]->setNextLinked(l[2]);
        l[2]->setPreviousLinked(l[1]);
        l[2]->setNextLinked(l[0]);
        l[0]->setPreviousLinked(l[2]);
        QCOMPARE(l.chainOf(1).size(), 3);
        l[1]->setValue(6.0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(l[i]->value(), 6.0);
        linkValueTo<double>(l[3], l[1]);
        QCOMPARE(l[3]->value(), 6.0);
    }

    // Points of cursors on two scans are not linked (one log line); the placed flag of a
    // cursor whose point takes a linked value stays as it was; the records of a point's
    // links name both cursors and points.
    void pointsOfCursors()
    {
        Scene scene = makeScene();
        CursorNode* first = addCursor(scene, 1, 1, 7);
        CursorNode* second = addCursor(scene, 1, 1, 9);
        ParamSysLocker locker;
        ScanNode* otherScan = scantest::addScan(scene.file->config(), 2);
        ScanValuesRecord::attach(otherScan);
        auto* otherView = new ViewNode(scene.worker->itemsC, QStringLiteral("view2"));
        otherView->setScan(otherScan->entry());
        CursorNode* elsewhere = addCursor(scene, 1, 1, 11, QStringLiteral("view2"));

        LinkableDoubleLeaf& x1 = first->point(0)->scanPoint->linkableValueOf(0);
        LinkableDoubleLeaf& x2 = second->point(0)->scanPoint->linkableValueOf(0);
        LinkableDoubleLeaf& x3 = elsewhere->point(0)->scanPoint->linkableValueOf(0);
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        linkValueTo(&x1, &x3);
        const QByteArray logged = errors.text();
        setLogLevel(LogCritical + 1);
        QCOMPARE(logged.count('\n'), 1);
        QVERIFY(logged.contains("different scans"));
        QCOMPARE(x1.chain().size(), 1);

        second->point(0)->setPosition(1.5, 0.0, 5.0);
        first->placed.setValue(false);
        linkValueTo(&x1, &x2);
        QCOMPARE(first->point(0)->position().value3, 1.5);
        QVERIFY(!first->placed.value());
        second->point(0)->setPosition(2.5, 0.0, 5.0);
        QCOMPARE(first->point(0)->position().value3, 2.5);
        QVERIFY(!first->placed.value());

        LinkRecords records;
        first->point(0)->scanPoint->collectLinkRecords(records);
        QVERIFY(records.isEmpty());
        second->point(0)->scanPoint->collectLinkRecords(records);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].cursorId, 9);
        QCOMPARE(records[0].pointIndex, 0);
        QCOMPARE(records[0].linkedCursorId, 7);
        QCOMPARE(records[0].linkedPointIndex, 0);
        // The frame's coordinates are not linkable: no records.
        first->point(0)->framePoint->collectLinkRecords(records);
        QCOMPARE(records.size(), 1);
    }

    // The link of a leaf to its previous leaf (the partner of a link is the one that
    // records it) is recorded with both cursors' numbers,
    // both points' places in their lists (-1 for a point outside the list) and the
    // leaf's kind; not for a leaf without a link, for two points of one cursor, or for a
    // leaf without a point or whose point belongs to no cursor, and nothing is thrown.
    void linkRecords_data()
    {
        QTest::addColumn<RecordMaker>("make");
        QTest::addColumn<LinkRecords>("expected");
        QTest::newRow("unlinked") << RecordMaker([](CursorNode* seven, CursorNode*) {
            LinkRecords records;
            scanX(seven->point(0)).linkChangeRecords(records);
            return records;
        }) << LinkRecords();
        QTest::newRow("two points of one cursor") << RecordMaker([](CursorNode* seven, CursorNode*) {
            linkValueTo(&scanX(seven->point(1)), &scanX(seven->point(0)));
            LinkRecords records;
            scanX(seven->point(0)).linkChangeRecords(records);
            scanX(seven->point(1)).linkChangeRecords(records);
            return records;
        }) << LinkRecords();
        QTest::newRow("two cursors") << RecordMaker([](CursorNode* seven, CursorNode* nine) {
            linkValueTo(&scanX(nine->point(0)), &scanX(seven->point(1)));
            LinkRecords records;
            scanX(nine->point(0)).linkChangeRecords(records);
            scanX(seven->point(1)).linkChangeRecords(records);
            return records;
        }) << LinkRecords{{7, 1, 9, 0, 6}};
        QTest::newRow("linked point outside the list") << RecordMaker([](CursorNode* seven, CursorNode* nine) {
            linkValueTo(seven->auxiliaryPointA.pathIndex, nine->point(0)->pathIndex);
            LinkRecords records;
            seven->auxiliaryPointA.pathIndex->linkChangeRecords(records);
            nine->point(0)->pathIndex->linkChangeRecords(records);
            return records;
        }) << LinkRecords{{9, 0, 7, -1, 0}};
        QTest::newRow("point of no cursor") << RecordMaker([](CursorNode* seven, CursorNode*) {
            Param holder(nullptr, QStringLiteral("holder"));
            auto* loose = new CursorMeasurements(&holder, QStringLiteral("loose"));
            LinkableDoubleLeaf& leaf = scanX(loose);
            leaf.setPreviousLinked(&scanX(seven->point(0)));
            scanX(seven->point(0)).setNextLinked(&leaf);
            LinkRecords records;
            leaf.linkChangeRecords(records);
            return records;
        }) << LinkRecords();
        QTest::newRow("leaf without a point") << RecordMaker([](CursorNode* seven, CursorNode*) {
            StoringLeaf leaf(nullptr, QStringLiteral("alone"));
            linkValueTo<double>(&leaf, &scanX(seven->point(0)));
            LinkRecords records;
            leaf.linkChangeRecords(records);
            return records;
        }) << LinkRecords();
    }
    void linkRecords()
    {
        QFETCH(RecordMaker, make);
        QFETCH(LinkRecords, expected);
        Scene scene = makeScene();
        CursorNode* seven = addCursor(scene, 1, 2, 7);
        CursorNode* nine = addCursor(scene, 1, 1, 9);
        ParamSysLocker locker;
        QCOMPARE(make(seven, nine), expected);
    }

    // Each linkable value of a point answers its own kind, the name the link records and
    // a refused link give.
    void pointValueKinds_data()
    {
        QTest::addColumn<LeafOf>("leafOf");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("pathIndex") << LeafOf([](CursorMeasurements* p) -> Param* { return p->pathIndex; }) << 0
                                   << "path index";
        QTest::newRow("stepIndex") << LeafOf([](CursorMeasurements* p) -> Param* { return p->stepIndex; }) << 1
                                   << "step index";
        QTest::newRow("unitScaledValue")
            << LeafOf([](CursorMeasurements* p) -> Param* { return p->unitScaledValue; }) << 2 << "unit-scaled value";
        QTest::newRow("pointY") << LeafOf([](CursorMeasurements* p) -> Param* { return p->pointY; }) << 3
                                << "view y position";
        QTest::newRow("xIndex") << LeafOf([](CursorMeasurements* p) -> Param* { return p->xIndex; }) << 4 << "x index";
        QTest::newRow("yIndex") << LeafOf([](CursorMeasurements* p) -> Param* { return p->yIndex; }) << 5 << "y index";
        for (int axis = 0; axis < 3; ++axis) {
            QTest::newRow(qPrintable(QStringLiteral("scan axis %1").arg(axis)))
                << LeafOf([axis](CursorMeasurements* p) -> Param* { return p->scanPoint->source(axis); }) << 6 + axis
                << QStringLiteral("scan %1").arg(QLatin1Char("xyz"[axis]));
        }
        QTest::newRow("pathDistance") << LeafOf([](CursorMeasurements* p) -> Param* { return p->pathDistance; }) << 9
                                      << "path distance";
    }
    void pointValueKinds()
    {
        QFETCH(LeafOf, leafOf);
        QFETCH(int, kind);
        QFETCH(QString, name);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1, 7);
        ParamSysLocker locker;
        Param* leaf = leafOf(cursor->point(0));
        int answered = -1;
        if (auto* value = dynamic_cast<LinkableDoubleLeaf*>(leaf))
            answered = value->linkedValueKind();
        else if (auto* index = dynamic_cast<LinkableIntLeaf*>(leaf))
            answered = index->linkedValueKind();
        QCOMPARE(answered, kind);
        QCOMPARE(linkedValueKindNames().at(kind), name);
        QCOMPARE(hmi::param::enumToString(hmi::param::LinkKind(kind)), name);
    }

    // The three double classes keep their chains alike when a leaf goes; the third one
    // also reads its stored value without the lock.
    void chainsLoseLeaves()
    {
        chainLosesLeaves<LinkableDoubleLeaf>();
        chainLosesLeaves<LinkableDoubleLeafB>();
        chainLosesLeaves<LinkableDoubleLeafC>();
        ParamSysLocker locker;
        StoringLeafOf<LinkableDoubleLeafC> leaf(nullptr, QStringLiteral("c"));
        leaf.setValue(2.5);
        QCOMPARE(leaf.storedCopy(3), 2.5);
    }
};

QTEST_GUILESS_MAIN(TestValueLinks)
#include "tst_valuelinks.moc"
