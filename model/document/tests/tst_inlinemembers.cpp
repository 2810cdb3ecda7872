// What the classes' member order and small members give: the order in which leaves,
// their parts and a configuration go; the file's "needs saving" flag; the flag that
// follows the scan list.

#include "documentfixture.h"

#include "model/config/scanentry.h"
#include "model/config/scanlistfollower.h"
#include "model/config/scannode.h"
#include "model/definitions/cursordefinitions.h"
#include "param/derivedleafwithinput.h"
#include "param/leafclasses.h"
#include "param/noderef.h"

#include <QFile>

#include <functional>

using namespace documenttest;

namespace {

// Records, by role, the order in which a node's parts and the node itself go.
class DestructionRecorder : public QObject
{
public:
    void watch(Param* node, const QString& role)
    {
        connect(node, &QObject::destroyed, this, [this, role] { order << role; });
    }
    // The node, and each child by its role (a stamp, a holder, or its name).
    void watchParts(Param* node)
    {
        for (Param* child : node->children()) {
            const QString name = child->objectName();
            watch(child, name.startsWith(QLatin1String(stampPrefix)) ? QStringLiteral("stamp")
                      : name.endsWith(QLatin1String(holderSuffix))   ? QStringLiteral("holder")
                                                                     : name);
        }
        watch(node, QStringLiteral("node"));
    }
    QStringList order;
};

// A leaf that is its own display holder.
class SelfHeldLeaf : public DoubleLeaf
{
public:
    SelfHeldLeaf(Param* parent, const QString& name)
        : DoubleLeaf(parent, name)
    {
        adoptHolder(this);
    }
};

// Only its parts matter here.
class CursorCountLeaf : public TwoReferenceIntLeaf
{
public:
    using TwoReferenceIntLeaf::TwoReferenceIntLeaf;

protected:
    bool recompute() const override { return hasInputs(); }
};

class DoubledLeaf : public DerivedLeafWithInput<double>
{
public:
    using DerivedLeafWithInput::DerivedLeafWithInput;

protected:
    bool recompute() const override
    {
        store(2.0 * input().value());
        return true;
    }
};

class CountingFollower : public ScanListFollower
{
public:
    using ScanListFollower::ScanListFollower;

protected:
    bool recompute() const override
    {
        store(true);
        return true;
    }
};

using Maker = std::function<Param*(Param* parent, Param* first, Param* second)>;

// How often source is among the nodes that node depends on.
int dependencyCount(const Param& node, Param* source)
{
    return int(node.dependencies().count(source));
}

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestInlineMembers : public Fixture
{
    Q_OBJECT
private slots:
    // Each family goes most derived part first: an input, then the embedded stamp, then a
    // display holder that is not the leaf itself, then the node; nothing twice.
    void leafFamiliesGoInMemberOrder_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("value leaf") << Maker([](Param* parent, Param*, Param*) -> Param* {
            return new DoubleLeaf(parent, QStringLiteral("leaf"));
        }) << QStringList{"node"};
        QTest::newRow("value leaf with holder") << Maker([](Param* parent, Param*, Param*) -> Param* {
            return new LengthLeaf(parent, QStringLiteral("length"), 2.0, true);
        }) << QStringList{"holder", "node"};
        QTest::newRow("value leaf that is its own holder") << Maker([](Param* parent, Param*, Param*) -> Param* {
            return new SelfHeldLeaf(parent, QStringLiteral("self"));
        }) << QStringList{"node"};
        QTest::newRow("absolute difference") << Maker([](Param* parent, Param* first, Param* second) -> Param* {
            return new AbsoluteDifference2(parent, QStringLiteral("difference"), first, second);
        }) << QStringList{"stamp", "node"};
        QTest::newRow("derived leaf with input") << Maker([](Param* parent, Param*, Param*) -> Param* {
            return new DoubledLeaf(parent, QStringLiteral("doubled"), true);
        }) << QStringList{"input", "stamp", "holder", "node"};
        QTest::newRow("node reference with holder") << Maker([](Param* parent, Param* first, Param*) -> Param* {
            return new NodeRef<double>(parent, QStringLiteral("proxy"), first, QString(), false, false, true);
        }) << QStringList{"stamp", "holder", "node"};
        QTest::newRow("two-reference leaf") << Maker([](Param* parent, Param* first, Param* second) -> Param* {
            return new CursorCountLeaf(parent, QStringLiteral("count"), first, second);
        }) << QStringList{"stamp", "node"};
        QTest::newRow("difference leaf") << Maker([](Param* parent, Param* first, Param* second) -> Param* {
            return new CursorDifferenceA(parent, QStringLiteral("dx"), QStringLiteral("dx"), first, second);
        }) << QStringList{"stamp", "node"};
    }

    void leafFamiliesGoInMemberOrder()
    {
        QFETCH(Maker, make);
        QFETCH(QStringList, order);
        ParamSysLocker locker;
        // Display holders find the unit settings from the tree's root.
        Param owner(FilesSection::instance()->parentParam(), QStringLiteral("owner"));
        DoubleLeaf first(&owner, QStringLiteral("first"), 3.0);
        DoubleLeaf second(&owner, QStringLiteral("second"), 1.0);
        Param* node = make(&owner, &first, &second);
        DestructionRecorder recorder;
        recorder.watchParts(node);
        ParamSys::deliverNotifications();
        delete node;
        QCOMPARE(recorder.order, order);
        ParamSys::deliverNotifications();
    }

    // The configuration's list elements go last to first, then its children last to
    // first (the scans were moved to the end when the configuration was built).
    void configurationGoesLastToFirst()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            config->scans()->appendElement(QString());
        }
        DestructionRecorder recorder;
        QStringList expected;
        {
            ParamSysLocker locker;
            QCOMPARE(config->scans()->elementCount(), 2);
            QCOMPARE(config->children().last(), config->scans());
            for (Param* child : config->children()) {
                recorder.watch(child, child->objectName());
                expected.prepend(child->objectName());
            }
            for (Param* element : config->scans()->children()) {
                recorder.watch(element, element->objectName());
                expected.prepend(element->objectName());
            }
        }
        closeAllFiles();
        QCOMPARE(recorder.order, expected);
    }

    void fileNeedsSavingUntilWrittenAndAfterAnEdit()
    {
        FileNode* file = addFile();
        // Never written: nothing at its path, unchanged or not.
        QVERIFY(file->unsavedLeaf()->value());
        file->saveAs(pathOf(QStringLiteral("saved.vlcfg")), true);
        QVERIFY(!file->unsavedLeaf()->value());
        DoubleLeaf& thickness = *file->config()->part()->thickness();
        const double saved = thickness.value();
        {
            ParamSysLocker locker(false);
            thickness.setValue(saved + 1.0);
        }
        QCoreApplication::processEvents();
        QVERIFY(file->unsavedLeaf()->value());
        // Undone back to the saved state, it needs no saving.
        QVERIFY(ParamSys::undo(file->config()));
        QCOMPARE(thickness.value(), saved);
        QCoreApplication::processEvents();
        QVERIFY(!file->unsavedLeaf()->value());
        // A file whose path has gone needs saving again.
        QVERIFY(QFile::remove(pathOf(QStringLiteral("saved.vlcfg"))));
        file->markUnsavedDirty();
        QVERIFY(file->unsavedLeaf()->value());
    }

    // Over an empty list the follower is only invalidated; over scans its stamp watches
    // each scan's two element children once, however often the list changes.
    void scanListFollowerWatchesEachScanOnce()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ScanListNode* scans = config->scans();
        CountingFollower* follower = nullptr;
        {
            ParamSysLocker locker(false);
            follower = new CountingFollower(config, QStringLiteral("follower"), QStringLiteral("Scans"),
                                            config->hasData(), scans);
            while (scans->elementCount() > 0)
                scans->removeElement(scans->children().last());
        }
        {
            ParamSysLocker locker(false);
            QVERIFY(follower->value());
            QCOMPARE(follower->stamp().dependencies().size(), 0);
            QCOMPARE(follower->label(), QStringLiteral("Scans"));
            const quint64 serial = follower->serial();
            scans->appendElement(QString());
            QVERIFY(follower->isDirty());
            QVERIFY(follower->serial() > serial);
        }
        for (int change = 0; change < 3; ++change) {
            ParamSysLocker locker(false);
            scans->appendElement(QString());
        }
        ParamSysLocker locker;
        QCOMPARE(scans->elementCount(), 4);
        QVERIFY(follower->value());
        for (Param* element : scans->children()) {
            ScanNode* scan = scanOf(element);
            QVERIFY(scan);
            for (int number : ScanListFollower::watchedChildren)
                QCOMPARE(dependencyCount(follower->stamp(), scan->child(number)), 1);
        }
        QCOMPARE(follower->stamp().dependencies().size(), 8);
        // A watched child's change reaches the follower.
        auto* element = scanOf(scans->children().first())->childAs<IntLeaf>(ScanListFollower::watchedChildren[0]);
        element->setValue(element->value() + 1);
        QVERIFY(follower->isDirty());
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestInlineMembers)
#include "tst_inlinemembers.moc"
