/*
 * Checks that registries turn type names into nodes: a creator is registered under a name, found
 * again by that name, and called with a parent and a node name. Gate and TimedGate serve as a
 * small class family for the registry that KindRegistry keeps for a class, while other tests build
 * local registries to try duplicates, unknown names and nested creation. Failures arrive as
 * hmi::Exception, and the tests tell them apart by code: 3 for a duplicate name, 5 for a type that
 * cannot be created.
 */
#include "param/param.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"

#include <QtTest>

using namespace hmi::param;

namespace {
class Gate : public Param
{
public:
    using Param::Param;
    static QString staticClassName() { return QStringLiteral("Gate"); }
    QString className() const override { return staticClassName(); }
};

// Overrides className() but not staticClassName(), so TimedGate::staticClassName() still answers
// "Gate" while an instance answers "TimedGate".
class TimedGate : public Gate
{
public:
    using Gate::Gate;
    QString className() const override { return QStringLiteral("TimedGate"); }
};

// A creator receives just a parent and a name, so createWithChild reaches its registry through
// this pointer, which must be set before it runs.
TypeRegistry* nestedRegistry = nullptr;

// Creates a further node through the registry that created it.
Param* createWithChild(Param* parent, const QString& name)
{
    Param* node = new Param(parent, name);
    nestedRegistry->create(node, QStringLiteral("inner"), QStringLiteral("Plain"));
    return node;
}

// Returns the code of the hmi::Exception that f throws, or 0 when f returns normally. Exceptions
// of other types pass through to the test.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const hmi::Exception& e) {
        return e.code();
    }
    return 0;
}
} // namespace

class TestTypeRegistry : public QObject
{
    Q_OBJECT
private slots:
    void kindRegistryHoldsItsOwnClass()
    {
        ParamSysLocker locker;
        TypeRegistry* gates = KindRegistry<Gate>::instance();
        // Repeated calls must hand out the same registry, or creators registered through one call
        // would be missing in the next.
        QCOMPARE(gates, KindRegistry<Gate>::instance());
        QCOMPARE(gates->name(), QStringLiteral("Gate"));
        gates->registerFactory(QStringLiteral("TimedGate"), &createNode<TimedGate>);
        // A second name for the same creator is no duplicate, since names are what must be unique.
        // Data that uses the older name still yields a TimedGate.
        gates->registerFactory(QStringLiteral("LegacyTimedGate"), &createNode<TimedGate>);
        QVERIFY(gates->findCreator(QStringLiteral("LegacyTimedGate")) == gates->findCreator(QStringLiteral("TimedGate")));
        QVERIFY(!gates->findCreator(QStringLiteral("Unknown")));

        Param parent(nullptr, QStringLiteral("parent"));
        Param* gate = gates->create(&parent, QStringLiteral("a"), QStringLiteral("LegacyTimedGate"));
        QCOMPARE(gate->parentParam(), &parent);
        QCOMPARE(gate->objectName(), QStringLiteral("a"));
        QCOMPARE(gate->className(), QStringLiteral("TimedGate"));
        // "Gate" was not registered by this test: the registry knows the class it was made for
        // from the start.
        QCOMPARE(gates->create(&parent, QStringLiteral("b"), QStringLiteral("Gate"))->className(), QStringLiteral("Gate"));
    }

    void duplicatesAreRefused()
    {
        TypeRegistry one(QStringLiteral("one"));
        TypeRegistry two(QStringLiteral("two"));
        one.registerFactory(QStringLiteral("Gate"), &createNode<Gate>);
        QCOMPARE(codeOf([&] { one.registerFactory(QStringLiteral("Gate"), &createNode<TimedGate>); }), 3);
        // The refused call must leave the first creator in place, not replace it and then throw.
        QVERIFY(one.findCreator(QStringLiteral("Gate")) == &createNode<Gate>);
        // Names are unique per registry, so the same name in another one is accepted. The check is
        // that this line does not throw.
        two.registerFactory(QStringLiteral("Gate"), &createNode<TimedGate>);
    }

    void unknownTypesAreInternalErrors()
    {
        ParamSysLocker locker;
        TypeRegistry empty(QStringLiteral("empty"));
        try {
            // A null parent and an empty name must still give a readable message, with a
            // placeholder for each beside the type name and the registry's name.
            empty.create(nullptr, QString(), QStringLiteral("Gate"));
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 5);
            QVERIFY(e.message().contains(QLatin1String("(no parent)")));
            QVERIFY(e.message().contains(QLatin1String("(no name)")));
            QVERIFY(e.message().contains(QLatin1String("Gate")));
            QVERIFY(e.message().contains(QLatin1String("empty")));
        }
        // A null creator can be registered; it fails at create() with the same code as an unknown
        // name.
        empty.registerFactory(QStringLiteral("Null"), nullptr);
        QCOMPARE(codeOf([&] { empty.create(nullptr, QStringLiteral("x"), QStringLiteral("Null")); }), 5);
    }

    // The outer create() is still running when its creator calls create() again, so the registry
    // must allow re-entry on the same thread.
    void creatorsMayCreateThroughTheSameRegistry()
    {
        ParamSysLocker locker;
        TypeRegistry registry(QStringLiteral("nested"));
        nestedRegistry = &registry;
        registry.registerFactory(QStringLiteral("Plain"), &createNode<Param>);
        registry.registerFactory(QStringLiteral("WithChild"), &createWithChild);
        Param parent(nullptr, QStringLiteral("parent"));
        Param* node = registry.create(&parent, QStringLiteral("outer"), QStringLiteral("WithChild"));
        QCOMPARE(node->child(QStringLiteral("inner"))->parentParam(), node);
    }

    void plainNodesAndClassesOfOtherLibraries()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        Param* plain = paramRegistry()->create(&parent, QStringLiteral("p"), Param::typeTagName());
        QCOMPARE(plain->typeName(), Param::staticTypeName());
        QCOMPARE(paramRegistry()->name(), Param::typeTagName());
        // Registered by a library this test never calls into.
        Param* elsewhere = paramRegistry()->create(&parent, QStringLiteral("e"), QStringLiteral("RegisteredElsewhere"));
        QCOMPARE(elsewhere->className(), QStringLiteral("RegisteredElsewhere"));
    }
};

QTEST_GUILESS_MAIN(TestTypeRegistry)
#include "tst_typeregistry.moc"
