// Linked values: how two chains join, how a change travels along a chain (and not back),
// a damaged chain that loops, links refused across scans, the placed flags kept, and
// the link records of a point.

#include "cursortestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <QtTest>

using namespace cursortest;

namespace {

// A linkable value that stores what it is given, held within its own limits.
class StoringLeaf : public LinkableDoubleLeaf
{
public:
    StoringLeaf(Param* parent, const QString& name, double highest = 1e9)
        : LinkableDoubleLeaf(parent, name)
        , m_highest(highest)
    {
    }
    bool setValue(const double& value) override
    {
        ParamSysLocker locker;
        const double taken = std::min(value, m_highest);
        if (storedValue() == taken)
            return false;
        storedValue() = taken;
        ++sets;
        dependencyChanged(this);
        return true;
    }
    bool linksAcrossScans() const override { return true; }
    int sets = 0;

protected:
    bool recompute() const override { return true; }

private:
    double m_highest;
};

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

} // namespace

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
};

QTEST_GUILESS_MAIN(TestValueLinks)
#include "tst_valuelinks.moc"
