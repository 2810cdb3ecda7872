#include "param/listparam.h"
#include "param/noderef.h"
#include "param/paramsys.h"

#include <QtTest>

#include <cmath>

using namespace hmi::param;

namespace {
// Counts how often its value is read.
class CountedLeaf : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    int value() const override
    {
        ++reads;
        return IntLeaf::value();
    }
    QString label() const override { return QStringLiteral("Gain"); }
    QString shortLabel() const override { return QStringLiteral("G"); }
    mutable int reads = 0;
};

// A setting with limits, default and step of its own, and a rule of its own: no odd
// whole numbers.
class Setting : public DoubleLeaf
{
public:
    using DoubleLeaf::DoubleLeaf;
    double minimum() const override { return 2; }
    double maximum() const override { return 254; }
    double rangeMinimum() const override { return 4; }
    double rangeMaximum() const override { return 200; }
    double defaultValue() const override { return 10; }
    double step() const override { return 0.5; }
    int decimals() const override { return 1; }
    bool accepts(const double& value) const override
    {
        return DoubleLeaf::accepts(value) && std::fmod(value, 2.0) != 1.0;
    }
};

using IntRef = NodeRef<qint32>;
using DoubleRef = NodeRef<double>;
} // namespace

class TestNodeRef : public QObject
{
    Q_OBJECT
private slots:
    void readsAreCachedUntilTheSourceChanges()
    {
        ParamSysLocker locker;
        CountedLeaf source(nullptr, QStringLiteral("source"), 5);
        IntRef proxy(nullptr, QStringLiteral("proxy"), &source);
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&proxy);
        QVERIFY(proxy.isDirty());
        QCOMPARE(proxy.value(), 5);
        QCOMPARE(proxy.value(), 5);
        QCOMPARE(source.reads, 1);
        ParamSys::deliverNotifications();
        source.setValue(7);
        QVERIFY(watcher.isPending()); // told at once, before any read
        QCOMPARE(proxy.value(), 7);
        ParamSys::deliverNotifications();
    }

    void writesAndDescriptionsGoToTheSource()
    {
        ParamSysLocker locker;
        CountedLeaf source(nullptr, QStringLiteral("source"));
        source.setFlags(Param::ModeTwo);
        IntRef plain(nullptr, QStringLiteral("plain"), &source);
        IntRef labelled(nullptr, QStringLiteral("labelled"), &source, QStringLiteral("Amplification"), true);
        IntRef emptyLabel(nullptr, QStringLiteral("empty"), &source, QStringLiteral(""));
        QVERIFY(plain.setValue(3));
        QCOMPARE(source.value(), 3);
        QVERIFY(labelled.setValue(4)); // read-only only changes the editable answer
        QCOMPARE(labelled.value(), 4);
        QVERIFY(!labelled.isEditable());
        QVERIFY(plain.isEditable());
        QCOMPARE(plain.label(), QStringLiteral("Gain"));
        QCOMPARE(labelled.label(), QStringLiteral("Amplification"));
        QCOMPARE(labelled.longLabel(), QStringLiteral("Amplification"));
        QCOMPARE(labelled.altLabel(), QStringLiteral("Amplification"));
        QCOMPARE(labelled.shortLabel(), QStringLiteral("G"));
        QVERIFY(emptyLabel.label().isEmpty());
        QCOMPARE(plain.flags(), Param::Flags(Param::ModeTwo));
        QCOMPARE(plain.attribute(), int(Leaf::ReferenceAttribute));
        ParamSys::deliverNotifications();
    }

    void limitsAndChecksAreTheSources()
    {
        ParamSysLocker locker;
        Setting source(nullptr, QStringLiteral("source"), 10);
        DoubleRef proxy(nullptr, QStringLiteral("proxy"), &source, QStringLiteral("Setting"), true, false);
        QCOMPARE(proxy.minimum(), 2.0);
        QCOMPARE(proxy.maximum(), 254.0);
        QCOMPARE(proxy.rangeMinimum(), 4.0);
        QCOMPARE(proxy.rangeMaximum(), 200.0);
        QCOMPARE(proxy.defaultValue(), 10.0);
        QCOMPARE(proxy.step(), 0.5);
        QCOMPARE(proxy.classMaximum(), source.classMaximum());
        for (const double candidate : {2.0, 254.0, 10.5, 300.0, 1.0, 7.0, 256.0})
            QCOMPARE(proxy.accepts(candidate), source.accepts(candidate));
        QVERIFY(!proxy.accepts(300));
        QVERIFY(!proxy.accepts(7)); // the source's own rule, not only its limits
        for (const bool rangeLimits : {false, true})
            QCOMPARE(proxy.traits(rangeLimits).value<Leaf::Traits>(), source.traits(rangeLimits).value<Leaf::Traits>());
        const auto editor = proxy.property("traits").value<Leaf::Traits>();
        QCOMPARE(editor.value(0).toDouble(), 2.0);
        QCOMPARE(editor.value(1).toDouble(), 254.0);
        QCOMPARE(editor.value(2).toDouble(), 10.0);
        QCOMPARE(editor.value(3).toDouble(), 0.5);

        // Retargeted, it answers for the new source.
        DoubleLeaf plain(nullptr, QStringLiteral("plain"));
        proxy.setSource(&plain);
        QCOMPARE(proxy.maximum(), plain.maximum());
        QVERIFY(proxy.accepts(300));
        ParamSys::discardPending();
    }

    void retargeting()
    {
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"), 1);
        IntLeaf b(nullptr, QStringLiteral("b"), 2);
        IntRef proxy(nullptr, QStringLiteral("proxy"), &a);
        QCOMPARE(proxy.value(), 1);
        ParamSys::deliverNotifications();
        const quint64 serial = proxy.serial();
        proxy.setSource(&a);
        QVERIFY(!proxy.isPending());
        QCOMPARE(proxy.sourcePath(), a.path());
        proxy.setSource(&b);
        QVERIFY(proxy.isDirty());
        QVERIFY(proxy.serial() > serial);
        QVERIFY(!a.observers().contains(&proxy));
        QCOMPARE(proxy.sourcePath(), b.path());
        QCOMPARE(proxy.value(), 2);
        // A change of the former source no longer reaches the proxy.
        a.setValue(10);
        QVERIFY(!proxy.isDirty());
        // The source's answer is the proxy's: false for an equal value.
        QVERIFY(!proxy.setValue(2));
        QVERIFY(proxy.setValue(3));
        QCOMPARE(b.value(), 3);
        ParamSys::deliverNotifications();
    }

    void proxiesLeaveWithTheirSource()
    {
        ParamSysLocker locker;
        ListParam sources(nullptr, QStringLiteral("sources"));
        auto* source = new IntLeaf(nullptr, QStringLiteral("gain"));
        sources.adoptElement(source);
        ListParam published(nullptr, QStringLiteral("published"));
        // Several observers of one source that remove themselves while its removal is
        // being announced, with an ordinary observer after them.
        QPointer<QObject> first = new IntRef(nullptr, QStringLiteral("first"), source, QString(), true, true);
        QPointer<QObject> second = new IntRef(nullptr, QStringLiteral("second"), source, QString(), true, true);
        published.adoptElement(static_cast<Param*>(static_cast<IntRef*>(first.data())));
        published.adoptElement(static_cast<Param*>(static_cast<IntRef*>(second.data())));
        auto* staying = new IntRef(&published, QStringLiteral("staying"), source, QString(), false, false);
        source->setValue(5);
        ParamSys::deliverNotifications();
        QCOMPARE(published.elementCount(), 3);
        QCOMPARE(staying->value(), 5);

        sources.removeElement(source);
        QCOMPARE(published.elementCount(), 1);
        QCOMPARE(published.children().first(), staying);
        QVERIFY(!staying->isDirty()); // a proxy that stays is not disturbed by the removal
        ParamSys::deliverNotifications(); // the committed proxies are deleted with the removal
        QVERIFY(!first && !second);
        QCOMPARE(staying->value(), 5); // keeps the last value of the source that went
        QVERIFY(!staying->source());
        QVERIFY(staying->sourcePath().endsWith(QStringLiteral("gain"))); // and says what it stood for
    }

    // A proxy that is itself being removed stays in its list when its source goes
    // too; writing answers what the source's setter answers.
    void blockedProxyStaysAndWritesAnswerAsTheSource()
    {
        ParamSysLocker locker;
        ListParam sources(nullptr, QStringLiteral("sources"));
        auto* source = new IntLeaf(nullptr, QStringLiteral("gain"), 1);
        sources.adoptElement(source);
        ListParam published(nullptr, QStringLiteral("published"));
        auto* proxy = new IntRef(nullptr, QStringLiteral("proxy"), source, QString(), false, true);
        published.adoptElement(proxy);
        QVERIFY(!proxy->setValue(1)); // unchanged: the source stores nothing
        QVERIFY(proxy->setValue(2));
        QCOMPARE(source->value(), 2);
        ParamSys::deliverNotifications();
        proxy->prepareRemoval();
        sources.removeElement(source);
        QCOMPARE(published.elementCount(), 1);
        proxy->unblockSubtree();
        ParamSys::deliverNotifications();
        QVERIFY(!proxy->source());
    }

    // A proxy removed together with its source, the source written first: the removal of
    // their common ancestor leaves the proxy where it is, so that taking the removal back
    // gives the subtree back whole.
    void removalTakenBackKeepsProxiesOfRemovedSources()
    {
        ParamSysLocker locker;
        ListParam groups(nullptr, QStringLiteral("groups"));
        auto* group = new Param(nullptr, QStringLiteral("group"));
        auto* source = new IntLeaf(group, QStringLiteral("gain"), 7);
        auto* published = new ListParam(group, QStringLiteral("published"));
        auto* proxy = new IntRef(nullptr, QStringLiteral("proxy"), source, QString(), false, true);
        published->adoptElement(proxy);
        groups.adoptElement(group);
        QVERIFY(ParamSys::deliverNotifications());

        groups.removeElement(group);
        QCOMPARE(published->elementCount(), 1); // the removed subtree is left as it was
        ParamSys::discardPending();
        QCOMPARE(groups.elementCount(), 1);
        QCOMPARE(published->elementCount(), 1);
        QCOMPARE(published->children().first(), proxy);
        QCOMPARE(proxy->source(), source);
        source->setValue(8);
        QVERIFY(ParamSys::deliverNotifications());
        QCOMPARE(proxy->value(), 8);
    }

    // A proxy without a source answers like one whose source is gone, and takes a
    // source again.
    void proxiesWithoutASource()
    {
        ParamSysLocker locker;
        IntLeaf source(nullptr, QStringLiteral("source"), 3);
        IntRef empty(nullptr, QStringLiteral("empty"), nullptr);
        QCOMPARE(empty.value(), 0);
        QVERIFY(!empty.setValue(1));
        IntRef proxy(nullptr, QStringLiteral("proxy"), &source);
        QCOMPARE(proxy.value(), 3);
        ParamSys::deliverNotifications();
        const quint64 serial = proxy.serial();
        proxy.setSource(nullptr);
        QVERIFY(proxy.serial() > serial);
        QVERIFY(proxy.dependencies() == QVector<Param*>({&proxy.stamp()}));
        QVERIFY(!source.observers().contains(&proxy));
        QCOMPARE(proxy.value(), 3);
        QCOMPARE(proxy.maximum(), IntLeaf(nullptr, QStringLiteral("plain")).maximum());
        proxy.setSource(&source);
        source.setValue(4);
        QCOMPARE(proxy.value(), 4);
        ParamSys::deliverNotifications();
    }

    void nearestTypedLookup()
    {
        class Settings : public Param
        {
        public:
            using Param::Param;
        };
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        Settings higher(&root, QStringLiteral("units"));
        Param branch(&root, QStringLiteral("branch"));
        Param wrong(&branch, QStringLiteral("units"));
        Param deep(&branch, QStringLiteral("deep"));
        Settings deepest(&deep, QStringLiteral("display"));
        Param leaf(&deep, QStringLiteral("leaf"));

        QCOMPARE(leaf.nearestAs<Settings>(QStringLiteral("display")), &deepest); // a sibling first
        QCOMPARE(deepest.nearestAs<Param>(QStringLiteral("deep")), &deep);       // the parent by name
        QVERIFY_EXCEPTION_THROWN(branch.nearestAs<Settings>(QStringLiteral("display"), 0), hmi::Exception);
        QCOMPARE(branch.nearestAs<Settings>(QStringLiteral("display"), -1), &deepest);
        try {
            leaf.nearestAs<Settings>(QStringLiteral("units"));
            QFAIL("no exception");
        } catch (const ParamTypeMismatch<Settings>& e) {
            QCOMPARE(e.code(), 5); // the first match decides, though a Settings lies higher up
            QVERIFY(e.message().contains(wrong.path()));
        }
        try {
            root.nearestAs<Settings>(QStringLiteral("units"));
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestNodeRef)
#include "tst_noderef.moc"
