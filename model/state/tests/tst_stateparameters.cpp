// The state model's parameter classes: their stored names and type paths, the order in
// which each family's parts go (a measurement group's own values before its point's
// children), the flagged text that is its own holder and a notifying node's target.

#include "model/state/annotationmeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/encoderpositionnode.h"
#include "model/state/notifyingnode.h"
#include "model/state/pointleaves.h"
#include "model/state/stateparameters.h"
#include "param/noderef.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

using Names = std::function<QStringList()>;

// The strings are asked for when the returned function is called, not when the table row is built.
// The list holds the class name first and the type path second, the order storedNames compares
// them in.
template <typename Class>
Names namesOf()
{
    return [] { return QStringList{Class::staticClassName(), Class::staticTypeName()}; };
}

// Records, in order, the parts of a node as they go: its children (named by what they
// are) and the node itself. Below the first level (depth 2 and more) only named children
// are recorded, as "parent/child".
class DestructionRecorder : public QObject
{
public:
    // Call this before the node is deleted. It connects only to the children present at the time
    // of the call, so a child added later leaves no entry in the order.
    void watch(Param* node, int depth = 1)
    {
        // With depth 1 only direct children are recorded; depth 2 adds their named children.
        watchChildren(node, depth, QString());
        // QObject emits destroyed from its own destructor, after the destructors and members of
        // the derived classes have run. An entry placed before "node" therefore belongs to a part
        // that was already gone by then.
        connect(node, &QObject::destroyed, this, [this] { order << QStringLiteral("node"); });
    }
    QStringList order;

private:
    void watchChildren(Param* node, int depth, const QString& prefix)
    {
        for (Param* child : node->children()) {
            // Stamps and holders are told apart by their object names alone, a prefix for the one
            // and a suffix for the other. A name that matched both would count as a stamp.
            const bool stamp = child->objectName().startsWith(QLatin1String(stampPrefix));
            const bool holder = child->objectName().endsWith(QLatin1String(holderSuffix));
            // An empty prefix means the first level. Further down, stamps and holders are passed
            // over, since every value may bring its own and "stamp" or "holder" would not say
            // whose it was.
            if (!prefix.isEmpty() && (stamp || holder))
                continue;
            const QString role = stamp ? QStringLiteral("stamp")
                : holder               ? QStringLiteral("holder")
                                       : prefix + child->objectName();
            // The role becomes the prefix of the next level: child "levelTerms" at depth 2 calls
            // again with depth 1 and "levelTerms/", so its child "t" is recorded as
            // "levelTerms/t".
            if (depth > 1 && !stamp && !holder)
                watchChildren(child, depth - 1, role + QLatin1Char('/'));
            // The role is captured by value because the lambda runs long after this loop has
            // ended. The recorder is the connection's context, so the connection ends with it.
            connect(child, &QObject::destroyed, this, [this, role] { order << role; });
        }
    }
};

// Owner of nothing: the setter and the follower need one to be built.
class EmptyOwner final : public TargetLeafPair, public FollowedLeaves
{
public:
    virtual ~EmptyOwner() = default;
    DoubleLeaf* firstTarget() const override { return &m_first; }
    // Both targets are the same leaf. That is enough here, because the rows using this owner only
    // build and delete nodes and write nothing through it.
    DoubleLeaf* secondTarget() const override { return &m_first; }
    BoolValueLeaf* followSwitch() const override { return &m_switch; }
    IntLeaf* followedValue() const override { return &m_value; }

private:
    // The leaves are mutable because the const getters hand out non-const pointers to them. They
    // have no parent, so they live and die with the owner object.
    mutable DoubleLeaf m_first{nullptr, QStringLiteral("first")};
    mutable BoolValueLeaf m_switch{nullptr, QStringLiteral("switch")};
    mutable IntLeaf m_value{nullptr, QStringLiteral("value")};
};

using Maker = std::function<Param*(Param* parent, EmptyOwner* owner)>;

} // namespace

// A test data column can only hold a type known to the meta-type system. The declaration has to
// stand at global scope and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(Maker)

class TestStateParameters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // The stored names: a literal per class, and the type path of its base with the
    // class's own name added.
    void storedNames_data()
    {
        // Each row must stream its values in the order and with the exact types of these columns.
        QTest::addColumn<Names>("names");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeName");
        const QString text = QStringLiteral("Param[param::Leaf][param::ValueLeaf<QString>]");
        QTest::newRow("TextLeafBase") << namesOf<TextLeafBase>() << "StateModel::TextLeafBase"
                                      << text + "[StateModel::TextLeafBase]";
        QTest::newRow("FlaggedTextBase") << namesOf<FlaggedTextBase>() << "StateModel::FlaggedTextBase"
                                         << text + "[StateModel::FlaggedTextBase]";
        // The path names FlaggedTextBase as well as the leaf, one bracket for each level of
        // inheritance, so putting a class between the two would change the stored path.
        QTest::newRow("FlaggedTextLeaf") << namesOf<FlaggedTextLeaf>() << "StateModel::FlaggedTextLeaf"
                                         << text + "[StateModel::FlaggedTextBase][StateModel::FlaggedTextLeaf]";
        // The reference's path runs through the text value leaf, so it counts as a kind of text
        // leaf.
        QTest::newRow("ViewRefChild") << namesOf<ViewRefChild>() << "StateModel::ViewRefChild"
                                      << text + "[param::ParamRef][StateModel::ViewRefChild]";
        QTest::newRow("OwnerLeafSetter") << namesOf<OwnerLeafSetter>() << "StateModel::OwnerLeafSetter"
                                         << "Param[param::Leaf][param::ValueLeaf<double>][StateModel::OwnerLeafSetter]";
        QTest::newRow("FollowingIntLeaf") << namesOf<FollowingIntLeaf>() << "StateModel::FollowingIntLeaf"
                                          << "Param[param::Leaf][param::ValueLeaf<int>][StateModel::FollowingIntLeaf]";
        QTest::newRow("EncoderPositionNode") << namesOf<EncoderPositionNode>() << "StateModel::EncoderPositionNode"
                                             << "Param[StateModel::EncoderPositionNode]";
        QTest::newRow("EncoderPositionLeaf")
            << namesOf<EncoderPositionLeaf>() << "StateModel::EncoderPositionLeaf"
            << "Param[param::Leaf][param::CoordinateLeaf][StateModel::EncoderPositionLeaf]";
        QTest::newRow("SnappedPositionLeaf") << namesOf<SnappedPositionLeaf>() << "StateModel::SnappedPositionLeaf"
                                             << "Param[param::Leaf][param::ValueLeaf<double>]"
                                                "[param::DerivedLeaf<double>][StateModel::SnappedPositionLeaf]";
        QTest::newRow("PositionTransform") << namesOf<PositionTransform>() << "StateModel::PositionTransform"
                                           << "Param[param::DerivedParam][param::TransformSet]"
                                              "[StateModel::PositionTransform]";
        const QString intLeaf = QStringLiteral("Param[param::Leaf][param::ValueLeaf<int>]");
        // The stored name is a literal that differs from the C++ name: AnnotationKindLeafA is
        // stored as "AnnotationKindA". Renaming the class must leave the literal as it is.
        QTest::newRow("AnnotationKindLeafA") << namesOf<AnnotationKindLeafA>() << "StateModel::AnnotationKindA"
                                             << intLeaf + "[StateModel::AnnotationKindA]";
        QTest::newRow("AnnotationKindLeafB") << namesOf<AnnotationKindLeafB>() << "StateModel::AnnotationKindB"
                                             << intLeaf + "[StateModel::AnnotationKindB]";
        QTest::newRow("WorkerRunState") << namesOf<statedef::WorkerRunStateRow>() << "StateModel::WorkerRunState"
                                        << intLeaf + "[StateModel::WorkerRunState]";
        QTest::newRow("Width") << namesOf<cursordef::WidthRow>() << "StateModel::Width"
                               << "Param[param::Leaf][param::ValueLeaf<double>][StateModel::Width]";
        // A cursor node stands on a level of its own.
        QTest::newRow("CursorNodeBase") << namesOf<CursorNodeBase>() << "model::CursorNodeBase"
                                        << "Param[model::CursorNodeBase]";
        QTest::newRow("CursorNode") << namesOf<CursorNode>() << "model::CursorNode"
                                    << "Param[model::CursorNodeBase][model::CursorNode]";
        QTest::newRow("ChainX") << namesOf<pointdef::ChainXRow>() << "StateModel::ChainX"
                                << "Param[param::Leaf][param::ValueLeaf<double>][param::DerivedLeaf<double>]"
                                   "[StateModel::ChainX]";
    }
    void storedNames()
    {
        QFETCH(Names, names);
        QFETCH(QString, className);
        QFETCH(QString, typeName);
        // Both strings are compared in one go, the class name at index 0 and the type path at
        // index 1.
        QCOMPARE(names(), QStringList({className, typeName}));
    }

    // Each family's parts go derived part first, then the embedded stamp, then a
    // display holder that is not the leaf itself, then the node; never twice.
    void destructionOrder_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QStringList>("order");
        // Levels of children recorded; a base whose parts follow the class's own parts.
        QTest::addColumn<int>("depth");
        // An empty Maker means that the order column is already the whole expectation.
        QTest::addColumn<Maker>("base");
        // The lambda is wrapped in Maker because the streamed value must have the column's type; a
        // bare lambda has no meta-type.
        QTest::newRow("plain value") << Maker([](Param* parent, EmptyOwner* owner) -> Param* {
            return new FollowingIntLeaf(parent, QStringLiteral("follower"), owner);
        }) << QStringList{"node"} << 1 << Maker();
        QTest::newRow("plain value with holder") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            return new EncoderPositionLeaf(parent, QStringLiteral("position"), 2.0, true);
        }) << QStringList{"holder", "node"} << 1 << Maker();
        QTest::newRow("derived value with holder") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            auto* source = new EncoderPositionLeaf(parent, QStringLiteral("position"));
            // Only the snapped leaf is returned, so it alone is watched and deleted. Its source is
            // still there at that moment.
            return new SnappedPositionLeaf(source, QStringLiteral("snapped"), 0, source);
        }) << QStringList{"stamp", "holder", "node"} << 1 << Maker();
        QTest::newRow("node reference with holder") << Maker([](Param* parent, EmptyOwner* owner) -> Param* {
            return new NodeRef<double>(parent, QStringLiteral("proxy"), owner->firstTarget(), QString(), false,
                                       false, true);
        }) << QStringList{"stamp", "holder", "node"} << 1 << Maker();
        // Owned children go in the reverse order of their making.
        QTest::newRow("plain node") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            // Read backwards, the list gives the order of making: both positions, both snapped
            // positions, then the transform. So the transform and the snapped leaves are gone
            // before the positions.
            return new EncoderPositionNode(parent, QStringLiteral("position"));
        }) << QStringList{"positionTransform", "axis1SnappedPosition", "axis0SnappedPosition", "axis1Position",
                          "axis0Position", "node"} << 1 << Maker();
        QTest::newRow("text") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            return new TextLeafBase(parent, QStringLiteral("text"));
        }) << QStringList{"node"} << 1 << Maker();
        QTest::newRow("flagged text, its own holder") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            return new FlaggedTextLeaf(parent, QStringLiteral("flagged"));
        }) << QStringList{"node"} << 1 << Maker();
        QTest::newRow("reference") << Maker([](Param* parent, EmptyOwner*) -> Param* {
            return new ViewRefChild(parent, QStringLiteral("viewRef"));
        }) << QStringList{"node"} << 1 << Maker();
        // A measurement group: its terms' four values (the last made first) and the terms,
        // its three values, then its point's parts as a point alone gives them.
        QTest::newRow("measurement group")
            << Maker([](Param* parent, EmptyOwner*) -> Param* {
                   return new AnnotationMeasurements(parent, QStringLiteral("group"));
               })
            << QStringList{"levelTerms/t", "levelTerms/p", "levelTerms/s", "levelTerms/r", "levelTerms",
                           "beamLookupValue", "inputLevelDb", "inputLevel"}
            << 2 << Maker([](Param* parent, EmptyOwner*) -> Param* {
                   // The point's parts are not written out here. The test deletes a point alone,
                   // records what goes and appends it, so a new value in the point needs no change
                   // in this row.
                   return new CursorMeasurements(parent, QStringLiteral("point"));
               });
    }
    void destructionOrder()
    {
        QFETCH(Maker, make);
        QFETCH(QStringList, order);
        QFETCH(int, depth);
        QFETCH(Maker, base);
        test::PrefsTree tree; // display holders find the unit system there
        ParamSysLocker locker;
        // The owner is declared before the nodes are made and outlives them, as they may hold a
        // pointer to it or its leaves. It is destroyed while the locker is still held.
        EmptyOwner owner;
        if (base) {
            Param* alone = base(&tree.root, &owner);
            DestructionRecorder recorder;
            recorder.watch(alone, depth);
            ParamSys::deliverNotifications();
            delete alone;
            QVERIFY(!recorder.order.isEmpty());
            // Only this row's fetched copy grows. For the measurement group, its eight own entries
            // are followed by the point's, whose closing "node" stands for the group itself.
            order += recorder.order;
        }
        Param* node = make(&tree.root, &owner);
        DestructionRecorder recorder;
        recorder.watch(node, depth);
        ParamSys::deliverNotifications();
        delete node;
        // Comparing whole lists catches a missing part, an extra one and a changed order alike.
        QCOMPARE(recorder.order, order);
        ParamSys::deliverNotifications();
    }

    // A notifying node sends its target at each announcement, the one it holds then.
    void notifyingNodeAnnouncesItsTarget()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        auto* node = new TargetNotifyingNode(&owner, QStringLiteral("target"), 4);
        // The spy must exist before the first announcement, as it records only what is emitted
        // after its making.
        QSignalSpy spy(node, &NotifyingNode::signalTarget);
        node->announceTarget();
        node->setTarget(-7);
        node->announceTarget();
        // Two signals for two announcements: setTarget in between sends none.
        QCOMPARE(spy.count(), 2);
        // The spy keeps the argument as it was sent, so the first entry is still 4 after the
        // target became -7.
        QCOMPARE(spy.at(0).at(0).value<qint32>(), 4);
        QCOMPARE(spy.at(1).at(0).value<qint32>(), -7);
        ParamSys::deliverNotifications();
    }

    void flaggedTextIsItsOwnHolder()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        // The text is on the stack below its parent and is therefore destroyed first. In the other
        // order the parent would go while its child still existed.
        FlaggedTextLeaf text(&owner, QStringLiteral("title"));
        // A fresh text is null, which is stricter than empty: a QString set to "" would fail here.
        QVERIFY(text.value().isNull());
        QVERIFY(text.snapshotValue().isNull());
        QCOMPARE(text.holder(), &text);
        // Being its own holder, the leaf needs no holder child. This is why its row in the
        // destruction order lists only "node".
        QCOMPARE(text.childCount(), 0);
        QVERIFY(text.flag());
        QVERIFY(text.isSelfActive());
        text.setFlag(false);
        QVERIFY(!text.isSelfActive());
        // The label is not the object name, which is "title" here.
        QCOMPARE(text.shortLabel(), QStringLiteral("Text"));
        ParamSys::deliverNotifications();
    }
};

QTEST_GUILESS_MAIN(TestStateParameters)
#include "tst_stateparameters.moc"
