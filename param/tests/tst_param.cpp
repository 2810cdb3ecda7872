/*
 * Builds small trees of named nodes and checks lookup by name, moving, destruction, texts,
 * defaults and identities. The tests take the ParamSysLocker before they build their first node,
 * so the stack nodes are destroyed, children first, while the lock is still held. Lookups go
 * through a cache in the parent, and several tests rename, attach or delete nodes between two
 * lookups to see whether the cached answer or a new scan replies. Two subclasses log the hooks and
 * destructors that run on them, and a third overrides one text to see which others follow.
 */
#include "param/param.h"
#include "param/paramsys.h"

#include <QtTest>

#include <functional>

using namespace hmi::param;

using NodeOperation = std::function<void(Param& node, Param& source)>;
// A test table holds its cells by meta type, so the function type has to be declared here before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(NodeOperation)

namespace {
// Records the structure hooks it receives.
class HookRecorder : public Param
{
public:
    using Param::Param;
    // The name is read during the call, so a child needs its name before its parent is told: a
    // child built with parent a and name "c" must log "added c" from within its constructor.
    void childAdded(Param* child) override { events << QStringLiteral("added ") + child->objectName(); }
    void childRemoved(Param* child) override { events << QStringLiteral("removed ") + child->objectName(); }
    QStringList events;
};

// Records the order in which nodes are destroyed.
class Tracked : public Param
{
public:
    Tracked(Param* parent, const QString& name, QStringList* log)
        : Param(parent, name)
        , m_log(log)
    {
    }
    // Runs before the base destructor, so the name can still be read and the node is logged ahead
    // of the children that the base class deletes. The log is not owned and has to outlive the
    // node.
    ~Tracked() override { *m_log << objectName(); }

private:
    QStringList* m_log;
};

// Replaces label() alone, which shows whether the long and alternative labels and the Qt property
// reach it through the virtual call.
class LabelOnly : public Param
{
public:
    using Param::Param;
    QString label() const override { return QStringLiteral("custom"); }
};
} // namespace

class TestParam : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        // A null QString and an empty literal are different in Qt: the null name is replaced by
        // "unnamed", the empty one is kept as given.
        Param unnamed(&root, QString());
        Param empty(&root, QStringLiteral(""));
        QCOMPARE(unnamed.objectName(), QStringLiteral("unnamed"));
        QVERIFY(empty.objectName().isEmpty()); // not the default name
        QCOMPARE(root.children(), (QList<Param*>{&unnamed, &empty}));
        QCOMPARE(unnamed.parentParam(), &root);
        QVERIFY(unnamed.serial() > 0 && empty.serial() > unnamed.serial());
        QVERIFY(!unnamed.isChanged());
    }

    void childLookupCachesHitsAndMisses()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Param a(&root, QStringLiteral("a"));
        QCOMPARE(root.child(QStringLiteral("a")), &a);
        QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("b")), ParamNotFoundException);

        // A renamed child stays findable through the cached hit; a cached miss is
        // answered without scanning, so a child renamed to the missing name is not seen.
        a.setObjectName(QStringLiteral("b"));
        // The cached hit is returned without comparing names again, so asking for "a" yields a
        // node that is now called "b".
        QCOMPARE(root.child(QStringLiteral("a")), &a);
        QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("b")), ParamNotFoundException);
        QCOMPARE(root.tryChild(QStringLiteral("b")), nullptr); // the same cached miss, without throwing
        QVERIFY(!root.hasChild(QStringLiteral("b")));
        // Attaching a child of the missing name forgets the miss.
        Param b(&root, QStringLiteral("b"));
        // With the miss forgotten the children are scanned in order, and the renamed node,
        // attached earlier, comes before the new one.
        QCOMPARE(root.child(QStringLiteral("b")), &a); // the first child of that name
        QCOMPARE(root.tryChild(QStringLiteral("b")), &a);
        try {
            root.child(QStringLiteral("zzz"));
            QFAIL("no exception");
        } catch (const ParamNotFoundException& e) {
            QCOMPARE(e.code(), 2);
            QCOMPARE(e.node(), &root);
            QCOMPARE(e.name(), QStringLiteral("zzz"));
        }
    }

    // Hits and misses share one cache. With target and 99 misses it holds 100 entries and target
    // is still there; asking for it makes it the newest. The next loop adds 101 more misses,
    // numbers 99 to 199, and pushes it out. The limit the test accepts is therefore 100 or 101
    // entries.
    void cacheEvictsLeastRecentlyUsed()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Param target(&root, QStringLiteral("target"));
        QCOMPARE(root.child(QStringLiteral("target")), &target);
        target.setObjectName(QStringLiteral("renamed")); // only a rescan notices
        for (int i = 0; i < 99; ++i)
            QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("miss%1").arg(i)), ParamNotFoundException);
        QCOMPARE(root.child(QStringLiteral("target")), &target); // still cached, now most recent
        for (int i = 99; i < 200; ++i)
            QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("miss%1").arg(i)), ParamNotFoundException);
        QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("target")), ParamNotFoundException); // evicted: rescanned
    }

    void findChildSearchesBreadthThenDepth()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Param first(&root, QStringLiteral("first"));
        Param second(&root, QStringLiteral("second"));
        Param deep(&first, QStringLiteral("inner"));
        Param deeper(&deep, QStringLiteral("x"));
        Param shallow(&second, QStringLiteral("x"));
        // The search checks the direct children, then goes through one child's whole subtree
        // before the next. The hit three levels down, below first, therefore beats the one two
        // levels down, below second.
        QCOMPARE(root.findChild(QStringLiteral("x"), -1), &deeper); // first child's subtree first
        // With a limit of 1 the search goes one level below the direct children: first has only
        // "inner" there, so second's child answers.
        QCOMPARE(root.findChild(QStringLiteral("x"), 1), &shallow);
        // A limit of 0 looks at direct children alone, and a failed search gives null instead of
        // throwing.
        QCOMPARE(root.findChild(QStringLiteral("x"), 0), nullptr);
        Param direct(&root, QStringLiteral("x"));
        QCOMPARE(root.findChild(QStringLiteral("x"), -1), &direct);
    }

    void findInAncestors()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Param section(&root, QStringLiteral("section"));
        Param sibling(&root, QStringLiteral("units"));
        Param leaf(&section, QStringLiteral("leaf"));
        QCOMPARE(leaf.findInAncestors(QStringLiteral("section"), 0), &section);
        // The walk up matches children of an ancestor as well as ancestors: "units" is only a
        // sibling of the leaf's parent, and the root has no parent that could list it, yet both
        // are found.
        QCOMPARE(leaf.findInAncestors(QStringLiteral("units"), 0), &sibling);
        QCOMPARE(leaf.findInAncestors(QStringLiteral("root"), 0), &root);
        try {
            leaf.findInAncestors(QStringLiteral("nothing"), -1);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 3);
        }
        QVERIFY(leaf.isSelfOrAncestor(&leaf) && leaf.isSelfOrAncestor(&root));
        QVERIFY(!leaf.isSelfOrAncestor(&sibling) && !leaf.isSelfOrAncestor(nullptr));
        QCOMPARE(leaf.root(), &root);
        // The argument is the value the count starts from, and each ancestor adds one: 0 + 2 for
        // the leaf, 5 + 0 for the root.
        QCOMPARE(leaf.depth(0), 2);
        QCOMPARE(root.depth(5), 5);
        QCOMPARE(leaf.path(), QStringLiteral("/section/leaf"));
    }

    void reparentingCallsHooksOnce()
    {
        ParamSysLocker locker;
        HookRecorder a(nullptr, QStringLiteral("a"));
        HookRecorder b(nullptr, QStringLiteral("b"));
        Param child(&a, QStringLiteral("c"));
        // Setting the parent it already has must not detach and attach the child again, so no
        // second event appears.
        child.setParent(&a);
        QCOMPARE(a.events, QStringList{QStringLiteral("added c")});
        // Plants a cached miss for "c" in b, which the move has to clear for the later lookup to
        // succeed.
        QVERIFY_EXCEPTION_THROWN(b.child(QStringLiteral("c")), ParamNotFoundException);
        child.setParent(&b);
        QCOMPARE(a.events, (QStringList{QStringLiteral("added c"), QStringLiteral("removed c")}));
        QCOMPARE(b.child(QStringLiteral("c")), &child); // the cached miss was forgotten
        child.setParent(nullptr);
        QCOMPARE(b.childCount(), 0);
    }

    void destructionDeletesChildrenLastFirst()
    {
        ParamSysLocker locker;
        QStringList log;
        Param root(nullptr, QStringLiteral("root"));
        auto* parent = new Tracked(&root, QStringLiteral("parent"), &log);
        new Tracked(parent, QStringLiteral("one"), &log);
        new Tracked(parent, QStringLiteral("two"), &log);
        new Tracked(parent, QStringLiteral("three"), &log);
        // Puts the node into root's cache, so that the last lookup also proves that deletion drops
        // the cached pointer.
        QCOMPARE(root.child(QStringLiteral("parent")), parent);
        delete parent;
        // The node's own destructor body runs first; its children then go last-first.
        QCOMPARE(log, (QStringList{QStringLiteral("parent"), QStringLiteral("three"), QStringLiteral("two"),
                                   QStringLiteral("one")}));
        QCOMPARE(root.childCount(), 0);
        QVERIFY_EXCEPTION_THROWN(root.child(QStringLiteral("parent")), ParamNotFoundException);
    }

    void moveChildToEnd()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Param a(&root, QStringLiteral("a"));
        Param b(&root, QStringLiteral("b"));
        Param stranger(nullptr, QStringLiteral("s"));
        root.moveChildToEnd(&b);
        QCOMPARE(root.children(), (QList<Param*>{&a, &b}));
        root.moveChildToEnd(&a);
        QCOMPARE(root.children(), (QList<Param*>{&b, &a}));
        try {
            root.moveChildToEnd(&stranger);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 5);
        }
        QCOMPARE(root.children(), (QList<Param*>{&b, &a}));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << QStringLiteral("gain") << QStringLiteral("gain");
        QTest::newRow("separators") << QStringLiteral("gate_start_a") << QStringLiteral("gate start a");
        // Of the two leading underscores one is dropped and the other turned into a space.
        QTest::newRow("one leading underscore") << QStringLiteral("__hidden") << QStringLiteral(" hidden");
    }
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        ParamSysLocker locker;
        const Param node(nullptr, name);
        QCOMPARE(node.label(), label);
        QCOMPARE(node.longLabel(), label);
        QCOMPARE(node.shortLabel(), label);
        QCOMPARE(node.altLabel(), label);
    }

    void textsComeFromTheKeyedTable()
    {
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("n"));
        node.setTextKey(QStringLiteral("thickness"));
        QCOMPARE(node.label(), QStringLiteral("Thickness"));
        QVERIFY(!node.infoText().isEmpty());
        QVERIFY(!node.noteText().isEmpty());
        // The table has no note for "gain"; the answer must be empty and not the note of the
        // former key.
        node.setTextKey(QStringLiteral("gain"));
        QVERIFY(node.noteText().isEmpty());
        node.setTextKey(QString());
        QVERIFY(node.textKey().isNull());
        QVERIFY(node.infoText().isEmpty());
        QCOMPARE(node.label(), QStringLiteral("n"));
        node.setEncodedText(QStringLiteral("Gate A"));
        QCOMPARE(node.label(), QStringLiteral("Gate A"));

        const LabelOnly custom(nullptr, QStringLiteral("x"));
        QCOMPARE(custom.longLabel(), QStringLiteral("custom"));
        QCOMPARE(custom.altLabel(), QStringLiteral("custom"));
        QCOMPARE(custom.property("label").toString(), QStringLiteral("custom"));
    }

    void plainNodeDefaults()
    {
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("n"));
        QCOMPARE(node.dataType(), 0);
        QCOMPARE(node.kind(), 0);
        QCOMPARE(node.version(), 1);
        QVERIFY(!node.toVariant().isValid());
        QVERIFY(!node.setFromVariant(5));
        QVERIFY(node.isValid() && node.isEditable() && node.isActive());
        QCOMPARE(node.typeTag(), Param::typeTagName());
        QCOMPARE(Param::typeTagName().size(), 5);
        QCOMPARE(Param::kindName(3), QStringLiteral("List"));
        QVERIFY(Param::kindName(9).isEmpty());
        node.setEnabled(false);
        QVERIFY(!node.isActive());
        node.setFlags(Param::ModeOne | Param::EditableAction);
        QCOMPARE(int(node.flags()), 0x104);
    }

    // Nodes that never stored anything share what they read: what one node stores, caches
    // or links stays its own, and a node made before or after reads its own defaults.
    void storedStateStaysWithItsNode_data()
    {
        QTest::addColumn<NodeOperation>("operation");
        QTest::newRow("text key") << NodeOperation([](Param& node, Param&) {
            node.setTextKey(QStringLiteral("thickness"));
        });
        QTest::newRow("label") << NodeOperation([](Param& node, Param&) {
            node.setEncodedText(QStringLiteral("Shown"));
        });
        // A QVERIFY that fails in here returns from the lambda alone; the failure is recorded, but
        // the calling test goes on.
        QTest::newRow("derived label") << NodeOperation([](Param& node, Param&) { QVERIFY(!node.label().isEmpty()); });
        QTest::newRow("flags") << NodeOperation([](Param& node, Param&) { node.setFlags(Param::Advanced); });
        QTest::newRow("cached miss") << NodeOperation([](Param& node, Param&) {
            QVERIFY(!node.tryChild(QStringLiteral("ghost")));
        });
        QTest::newRow("child") << NodeOperation([](Param& node, Param&) {
            new Param(&node, QStringLiteral("ghost"));
        });
        QTest::newRow("dependency") << NodeOperation([](Param& node, Param& source) { node.addDependency(&source); });
        // Lifting node's protection must not lift that of the others, which the test protects
        // afterwards and expects to stay protected.
        QTest::newRow("protection") << NodeOperation([](Param& node, Param&) {
            node.setProtectionMode(Param::Protected);
            node.unprotectForTransaction();
        });
    }
    void storedStateStaysWithItsNode()
    {
        QFETCH(NodeOperation, operation);
        ParamSysLocker locker;
        Param source(nullptr, QStringLiteral("source"));
        // One node is made before the operation and one after, since shared state could leak into
        // existing nodes as well as into later ones. The underscores in the names make the derived
        // label differ from the name: "made_before" reads "made before".
        Param before(nullptr, QStringLiteral("made_before"));
        Param node(nullptr, QStringLiteral("first_node"));
        operation(node, source);
        Param after(nullptr, QStringLiteral("made_after"));
        for (Param* other : {&before, &after}) {
            QCOMPARE(other->label(), other->objectName().replace(QLatin1Char('_'), QLatin1Char(' ')));
            QVERIFY(other->textKey().isNull());
            QVERIFY(other->infoText().isEmpty());
            QCOMPARE(other->flags(), Param::Flags(Param::NoFlags));
            QVERIFY(other->children().isEmpty());
            QVERIFY(!other->tryChild(QStringLiteral("ghost")));
            QVERIFY(other->dependencies().isEmpty());
            other->setProtectionMode(Param::Protected);
            QVERIFY(other->isWriteProtected());
        }
        // Empties the queue while the nodes are still alive, so that nothing the operation queued
        // is delivered when the lock ends.
        ParamSys::discardPending();
    }

    // Identities are unique and resolve to their node only while it lives, also when a
    // new node takes the place of one that was deleted.
    void identitiesResolveOnlyLiveNodes()
    {
        ParamSysLocker locker;
        auto* first = new Param(nullptr, QStringLiteral("first"));
        Param second(nullptr, QStringLiteral("second"));
        const quint64 firstIdentity = first->identity();
        const quint64 secondIdentity = second.identity();
        QVERIFY(firstIdentity != 0 && secondIdentity != 0 && firstIdentity != secondIdentity);
        QCOMPARE(first->identity(), firstIdentity);
        QCOMPARE(Param::liveNode(firstIdentity), first);
        QCOMPARE(Param::liveNode(secondIdentity), &second);
        delete first;
        QCOMPARE(Param::liveNode(firstIdentity), nullptr);
        // A node made after the deletion must get a new number, and the old number must not start
        // to find it.
        Param third(nullptr, QStringLiteral("third"));
        QVERIFY(third.identity() != firstIdentity);
        QCOMPARE(Param::liveNode(firstIdentity), nullptr);
        QCOMPARE(Param::liveNode(third.identity()), &third);
        QCOMPARE(Param::liveNode(0), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestParam)
#include "tst_param.moc"
