/*
 * Checks references that pick one element of a container by name, and the bindings that make other
 * nodes depend on the element picked. A reference resolves its name to a target, and binding paths
 * are followed from that target to the nodes a bound node should depend on. When the name or the
 * container's content changes, the target and these dependencies have to move together. Changes
 * made under a ParamSysLocker are validated when it is released, and a refusal restores the
 * earlier state, so many tests use a small block to choose the moment of that check. Each test
 * gets a fresh root and list.
 */
#include "param/bindingregistry.h"
#include "param/listparam.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "testnodes.h"

#include <QtTest>

using namespace hmi::param;
using hmi::param::test::IntNode;

namespace {

// An element with a value and a nested list, so paths below a target can lead to a
// leaf and to a list node.
class Element : public Param
{
public:
    // The two member nodes take this element as parent, so the paths "gain" and "sub" resolve
    // below it. They are part of the object, and C++ destroys them before the Param base.
    Element(Param* parent, const QString& name)
        : Param(parent, name)
        , gain(this, QStringLiteral("gain"))
        , sub(this, QStringLiteral("sub"))
    {
    }
    static const QString& staticClassName()
    {
        static const QString name = QStringLiteral("Element");
        return name;
    }
    IntNode gain;
    ListParam sub;
};

// Related to Element only through Param, which makes it the wrong-class candidate for ElementRef.
class Other : public Param
{
public:
    using Param::Param;
    static const QString& staticClassName()
    {
        static const QString name = QStringLiteral("Other");
        return name;
    }
};

// Refuses elements whose name starts with "x".
class ElementRef : public TypedRef<Element>
{
public:
    using TypedRef<Element>::TypedRef;
    bool acceptsTypedTarget(Element* candidate) const override
    {
        // The name is tested first and the base rule still has to agree, so the override can only
        // narrow the choice. The candidate is dereferenced at once and must not be null.
        return !candidate->objectName().startsWith(QLatin1Char('x')) && TypedRef<Element>::acceptsTypedTarget(candidate);
    }
};

// Counts the changes that reach it from its sources.
class Listener : public Param
{
public:
    using Param::Param;
    void dependencyChanged(Param* source) override
    {
        // Recorded before the base class reacts. The same source can appear more than once, and
        // the pointers are meant for comparison only, since a recorded node may be gone later.
        heard.append(source);
        Param::dependencyChanged(source);
    }
    QList<Param*> heard;
};

} // namespace

class TestParamRef : public QObject
{
    Q_OBJECT

private:
    Param* m_root = nullptr;
    ListParam* m_list = nullptr;

    Element* add(const QString& name)
    {
        ParamSysLocker locker;
        // The element goes in through its constructor's parent argument rather than through
        // adoptElement.
        return new Element(m_list, name);
    }
    // Adds through the list, so the list announces the change.
    Element* append(const QString& name)
    {
        ParamSysLocker locker;
        auto* element = new Element(nullptr, name);
        m_list->adoptElement(element);
        return element;
    }
    static bool dependsOn(const Param* dependent, Param* source)
    {
        // Looks at the dependent's own list of sources, so the direction matters: the first node
        // listens to the second.
        return dependent->dependencies().contains(source);
    }

private slots:
    // Runs once before the first test, so the core registration is in place when init creates
    // nodes.
    void initTestCase() { registerParamCore(); }

    void init()
    {
        m_root = new Param(nullptr, QStringLiteral("root"));
        m_list = new ListParam(m_root, QStringLiteral("list"));
    }
    void cleanup()
    {
        // References and bound nodes that a test puts on the stack under m_root are already
        // destroyed here, because they go out of scope when the test function returns.
        delete m_root;
        m_root = nullptr;
    }

    void startsAtFirstElementUnlessEmptyAllowed()
    {
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
        // The fourth argument allows an empty reference: with false it takes the first element at
        // once, with true it stays null until a name is set.
        ParamRef first(m_root, QStringLiteral("r1"), m_list, false, false);
        ParamRef empty(m_root, QStringLiteral("r2"), m_list, true, false);
        QCOMPARE(first.value(), QStringLiteral("a"));
        QCOMPARE(first.target()->objectName(), QStringLiteral("a"));
        QVERIFY(empty.value().isNull());
        QVERIFY_EXCEPTION_THROWN(empty.target(), ParamNotFoundException);

        auto* emptyList = new ListParam(m_root, QStringLiteral("none"));
        ParamRef onEmpty(m_root, QStringLiteral("r3"), emptyList, false, false);
        QVERIFY(onEmpty.value().isNull());
        QString message = QStringLiteral("");
        QCOMPARE(onEmpty.checkRange(message), 2); // nothing to choose from
    }

    void choicesAndDefaultFollowTheAcceptanceRule()
    {
        new Other(m_list, QStringLiteral("other"));
        add(QStringLiteral("xray"));
        add(QStringLiteral("probe"));
        ElementRef ref(m_root, QStringLiteral("ref"), m_list, true, false);
        // Unfiltered, all three elements are offered. With the rule applied, "other" falls out by
        // class and "xray" by name, so "probe" becomes the default although it was added last.
        QCOMPARE(namedValueNames(ref.values(false)).size(), 3);
        const NamedValueList accepted = ref.values(true);
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.first().second.toString(), QStringLiteral("probe"));
        QCOMPARE(ref.defaultChildName(), QStringLiteral("probe"));
        QVERIFY(ref.isAcceptableName(QStringLiteral("probe")));
        QVERIFY(!ref.isAcceptableName(QStringLiteral("xray")));
        QVERIFY(!ref.isAcceptableName(QStringLiteral("missing")));

        // A wrong-class target is refused when the transaction is validated.
        QSignalSpy status(ParamSys::instance(), &ParamSys::signalStatusMessage);
        {
            ParamSysLocker locker;
            // Setting the name succeeds while the lock is held; the refusal comes at the closing
            // brace, which sends one message and puts back the null value.
            QVERIFY(ref.setChildName(QStringLiteral("other")));
        }
        QCOMPARE(status.count(), 1);
        QVERIFY(ref.value().isNull());

        ParamRef missing(m_root, QStringLiteral("m"), m_list, false, false);
        QString message = QStringLiteral("");
        ParamSysLocker locker; // kept open: the refusal would restore the old name
        missing.setChildName(QStringLiteral("ghost"));
        // An unknown name gives 0 and a message that contains it, unlike the 2 given when there is
        // nothing to choose from.
        QCOMPARE(missing.checkRange(message), 0);
        QVERIFY(message.contains(QStringLiteral("ghost")));
    }

    void followsRemovalAndRecreationOfItsElement()
    {
        Element* a = append(QStringLiteral("a"));
        append(QStringLiteral("b"));
        // An empty reference is acceptable here, so the removal is not refused.
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, true, false);
        // The reference may be empty and therefore starts without a target, so the name has to be
        // set before the binding can reach an element.
        ref.setChildName(QStringLiteral("a"));
        Listener bound(m_root, QStringLiteral("bound"));
        ref.bindPaths(&bound, {QStringLiteral("gain")});
        // A binding makes the node depend on the target itself as well as on what its paths lead
        // to.
        QVERIFY(dependsOn(&bound, a));
        QVERIFY(dependsOn(&bound, &a->gain));
        {
            ParamSysLocker locker;
            m_list->removeElement(a);
            QVERIFY_EXCEPTION_THROWN(ref.target(), ParamNotFoundException);
            QCOMPARE(ref.tryTarget(), nullptr);
            QVERIFY(ref.value().isNull());
            // The value becomes null but the requested name is kept; this is what lets the
            // reference find a later element called "a".
            QCOMPARE(ref.requestedName(), QStringLiteral("a"));
        }
        Element* again = append(QStringLiteral("a"));
        QCOMPARE(ref.value(), QStringLiteral("a"));
        QCOMPARE(ref.target(), again);
        QCOMPARE(ref.tryTarget(), again);
        // The bindings follow to the new object without another bindPaths call. Compare with again
        // and not with a, which stands for the removed element.
        QVERIFY(dependsOn(&bound, again));
        QVERIFY(dependsOn(&bound, &again->gain));

        // Removal and re-adding may already have been heard, so the list is emptied to leave only
        // the effect of setValue.
        bound.heard.clear();
        again->gain.setValue(5);
        QVERIFY(bound.heard.contains(&again->gain));
    }

    void targetIsCachedUntilTheContainerChanges()
    {
        Element* a = add(QStringLiteral("a"));
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
        // This first call fills the cache that the next steps rely on.
        QCOMPARE(ref.target(), a);
        // Moved away behind the list's back: the list's serial did not move, so the
        // cached node is still answered.
        Param elsewhere(nullptr, QStringLiteral("elsewhere"));
        {
            ParamSysLocker locker;
            a->setParent(&elsewhere);
        }
        QCOMPARE(ref.target(), a);
        {
            ParamSysLocker locker;
            // A new serial makes the cached target stale. The name is then looked up again in the
            // list, where "a" no longer is, so target() throws.
            m_list->setSerial(nextSerial());
        }
        QVERIFY_EXCEPTION_THROWN(ref.target(), ParamNotFoundException);
    }

    // A plain container's serial does not move when a child goes: the cached target
    // must not outlive the node.
    void deletedTargetOfAPlainContainerIsNeverAnswered()
    {
        auto* container = new Param(m_root, QStringLiteral("plain"));
        Param* a = nullptr;
        {
            ParamSysLocker locker;
            a = new Param(container, QStringLiteral("a"));
            // A second child shows that the reference does not slip to a neighbour when its own
            // target is deleted, although it may not be empty.
            new Param(container, QStringLiteral("b"));
        }
        ParamRef ref(m_root, QStringLiteral("ref"), container, false, false);
        QCOMPARE(ref.target(), a);
        {
            ParamSysLocker locker;
            delete a;
        }
        QVERIFY_EXCEPTION_THROWN(ref.target(), ParamNotFoundException);
        {
            ParamSysLocker locker;
            // Same name, new object: the reference finds it without being set again, so a failed
            // lookup must not be final.
            a = new Param(container, QStringLiteral("a"));
        }
        QCOMPARE(ref.target(), a);
    }

    void retargetingMovesBindingDependencies()
    {
        Element* a = add(QStringLiteral("a"));
        Element* b = add(QStringLiteral("b"));
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
        Param bound(m_root, QStringLiteral("bound"));
        // "nowhere" matches no child of the element; such a path is passed over and does not stop
        // the other two from being bound.
        ref.bind(&bound, {{QStringLiteral("gain")}, {QStringLiteral("sub")}, {QStringLiteral("nowhere")}});
        QVERIFY(dependsOn(&bound, &ref));
        QVERIFY(dependsOn(&bound, &a->gain));
        QVERIFY(dependsOn(&bound, &a->sub));
        QVERIFY(dependsOn(&ref, &a->sub)); // a list below the target also reaches the reference

        QVERIFY(ref.setChildName(QStringLiteral("b")));
        // Every link to the old element has to go, including the reference's own link to the list;
        // a leftover would keep reporting changes of an element no longer chosen.
        QVERIFY(!dependsOn(&bound, a) && !dependsOn(&bound, &a->gain) && !dependsOn(&ref, &a->sub));
        QVERIFY(dependsOn(&bound, b) && dependsOn(&bound, &b->gain) && dependsOn(&ref, &b->sub));

        // Rolled back: the reference and its bindings return to the committed element.
        QSignalSpy status(ParamSys::instance(), &ParamSys::signalStatusMessage);
        IntNode refuse(m_root, QStringLiteral("refuse"));
        {
            ParamSysLocker locker;
            ref.setChildName(QStringLiteral("a"));
            // The value -2 is refused by validation. Both changes are in one transaction, so the
            // valid change of the reference is undone with it.
            refuse.setValue(-2);
        }
        QCOMPARE(status.count(), 1);
        QCOMPARE(ref.value(), QStringLiteral("b"));
        QVERIFY(dependsOn(&bound, &b->gain) && !dependsOn(&bound, &a->gain));
    }

    void bindingsCombineAndComeApart()
    {
        Element* a = add(QStringLiteral("a"));
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
        ParamRef twin(m_root, QStringLiteral("twin"), m_list, false, false);
        Param bound(m_root, QStringLiteral("bound"));

        ref.bind(&bound, {{QStringLiteral("gain")}});
        ref.bind(&bound, {{QStringLiteral("sub")}});
        // A second bind for the same node replaces the earlier paths: "gain" is gone and only
        // "sub" is left.
        QCOMPARE(BindingRegistry::paths(&ref, &bound), QList<QStringList>{{QStringLiteral("sub")}});

        // Two bindings imply the same dependency: it goes only with the second.
        twin.bind(&bound, {{QStringLiteral("sub")}});
        ref.unbind(&bound);
        // Both references point at "a", so the link to its list is wanted twice. Removing it with
        // the first unbind would cut off the binding of twin.
        QVERIFY(dependsOn(&bound, &a->sub));
        twin.unbind(&bound);
        QVERIFY(!dependsOn(&bound, &a->sub));
        QVERIFY(!BindingRegistry::hasReference(&ref));

        ref.bind(&bound, {{QStringLiteral("gain")}, {QStringLiteral("sub")}});
        ref.unbindPaths(&bound, {{QStringLiteral("sub")}});
        QCOMPARE(BindingRegistry::paths(&ref, &bound), QList<QStringList>{{QStringLiteral("gain")}});
        QVERIFY(dependsOn(&bound, &a->gain));
        QVERIFY(!dependsOn(&bound, &a->sub));
        // Taking away the last path ends the binding, and the registry then drops the reference
        // too.
        ref.unbindPaths(&bound, {{QStringLiteral("gain")}});
        QVERIFY(!BindingRegistry::hasReference(&ref));
    }

    void destroyedReferenceLeavesItsDependencies()
    {
        Element* a = add(QStringLiteral("a"));
        Param bound(m_root, QStringLiteral("bound"));
        {
            ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
            ref.bind(&bound, {{QStringLiteral("gain")}});
        }
        // The end of a reference does not undo the dependencies it created, unlike unbind, which
        // removes those no other binding needs.
        QVERIFY(dependsOn(&bound, &a->gain));
    }

    void destroyedBoundNodeIsForgotten()
    {
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
        auto* bound = new Param(m_root, QStringLiteral("bound"));
        ref.bind(bound, {{QStringLiteral("gain")}});
        delete bound;
        QVERIFY(ref.setChildName(QStringLiteral("b"))); // must not touch the dead node
        // The deleted node was the only one bound, so nothing may be left under this reference.
        QVERIFY(!BindingRegistry::hasReference(&ref));
    }

    void valueSetByTextRetargets()
    {
        add(QStringLiteral("a"));
        Element* b = add(QStringLiteral("b"));
        ParamRef ref(m_root, QStringLiteral("ref"), m_list, false, false);
        // Resolves "a" first, so that the check after the text is set also proves that the cached
        // target was replaced.
        QCOMPARE(ref.target()->objectName(), QStringLiteral("a"));
        QVERIFY(ref.setFromString(QStringLiteral("b")));
        QCOMPARE(ref.target(), b);
        QCOMPARE(ref.requestedName(), QStringLiteral("b"));

        // Read before its container is known: the name waits for it.
        ParamRef late(m_root, QStringLiteral("late"));
        // Without a container the text is accepted and kept, whereas setChildName returns false in
        // that state.
        QVERIFY(late.setFromString(QStringLiteral("b")));
        late.setContainer(m_list);
        QCOMPARE(late.target(), b);
        ParamRef unnamed(m_root, QStringLiteral("unnamed"));
        unnamed.setContainer(m_list);
        // No name was waiting, so setting the container picks the first element.
        QCOMPARE(unnamed.value(), QStringLiteral("a"));
    }

    void pathsAndChildLookups()
    {
        // Empty parts from leading, doubled and trailing slashes are dropped: "/a//b/" becomes a
        // and b.
        QCOMPARE(ParamRef::splitParamPaths({QStringLiteral("/a//b/"), QStringLiteral("c")}),
                 (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}}));
        add(QStringLiteral("a"));
        QVERIFY(m_list->hasChild(QStringLiteral("a")));
        QVERIFY(!m_list->hasChild(QStringLiteral("b")));
        QCOMPARE(m_list->childAt(0)->objectName(), QStringLiteral("a"));
        // With one child the only valid index is 0; an index past the end throws instead of
        // returning null.
        QVERIFY_EXCEPTION_THROWN(m_list->childAt(1), ParamNotFoundException);
    }

    void withoutContainer()
    {
        ParamRef ref(m_root, QStringLiteral("ref"));
        QVERIFY(!ref.setChildName(QStringLiteral("x")));
        QVERIFY(ref.value().isNull());
        QVERIFY_EXCEPTION_THROWN(ref.target(), ParamNotFoundException);
        QString message = QStringLiteral("");
        // The same code 2 as for an empty list, since there is no element to choose in either
        // case.
        QCOMPARE(ref.checkRange(message), 2);
        Param bound(m_root, QStringLiteral("bound"));
        ref.bind(&bound, {{QStringLiteral("gain")}});
        // A bind without a container registers nothing.
        QVERIFY(!BindingRegistry::hasReference(&ref));
    }

    void typeNamesNestTheirBases()
    {
        // ElementRef declares no type name of its own, so an inherited one answers. A type name
        // begins with that of its base, which lets a prefix test recognise derived types.
        QVERIFY(ElementRef::staticTypeName().startsWith(ParamRef::staticTypeName()));
        QVERIFY(ParamRef::staticTypeName().startsWith(TextLeaf::staticTypeName()));
    }
};

QTEST_GUILESS_MAIN(TestParamRef)
#include "tst_paramref.moc"
