/*
 * Tests typed lists, kind selectors, derived leaves, computed values and container values on small
 * node families defined here. The probe family is the shared fixture: a probe's selector holds a
 * kind, classNameOf turns the kind into a class name, and the factory registered under that name
 * builds the node. Each test takes the system lock before it creates nodes, so nodes declared
 * after the lock are destroyed while it is still held. Every test but the one on type names ends
 * by discarding what is pending, so no change leaks into the next test.
 */
#include "param/computedvalue.h"
#include "param/derivedleaf_impl.h"
#include "param/derivedleafwithinput.h"
#include "param/flagleaf.h"
#include "param/kindselector.h"
#include "param/startup.h"
#include "param/typedlist.h"

#include "base/logger.h"

#include <QtTest>

#include <QPointer>

using namespace hmi::param;

// The families below are the tests' own, shaped like the model's.

namespace {

// --- a polymorphic family of two probe kinds ------------------------------------------------

class ProbeBase : public KindCodedNode<WedgeKind>
{
public:
    // The frequency starts at 5.0, a value the tests avoid writing, so a 2.25, 7.5 or 1.5 read
    // back later proves that it was carried over and is not the default.
    ProbeBase(Param* parent, const QString& name)
        : KindCodedNode<WedgeKind>(parent, name)
        , frequency(this, QStringLiteral("frequency"), 5.0)
        , kind(this, QStringLiteral("kind"), &classNameOf)
    {
    }
    static QString staticClassName() { return QStringLiteral("ProbeBase"); }
    QString typeTag() const override { return staticClassName(); }
    static QString classNameOf(const WedgeKind& kind);

    DoubleLeaf frequency;
    KindSelectorLeaf<WedgeKind> kind;
};

class FlatProbe : public ProbeBase
{
public:
    using ProbeBase::ProbeBase;
    // The code has to agree with the case in classNameOf that names this class: the selector of a
    // flat probe reads 0 and that of a curved one reads 1.
    int classCode() const override { return 0; }
    QString typeTag() const override { return QStringLiteral("FlatProbe"); }
};

class CurvedProbe : public ProbeBase
{
public:
    CurvedProbe(Param* parent, const QString& name)
        : ProbeBase(parent, name)
        , radius(this, QStringLiteral("radius"), 50.0)
    {
    }
    int classCode() const override { return 1; }
    QString typeTag() const override { return QStringLiteral("CurvedProbe"); }
    // Exists in the curved class alone, so reading a written radius back shows that the right
    // class was built. The default of 50.0 differs from the 7.0 the reading test writes.
    DoubleLeaf radius;
};

// Maps 0 to FlatProbe and 1 to CurvedProbe. The strings must equal the names the factories are
// registered under. Any other kind throws, which the selector test provokes with kind 2: there
// setValue returns false and the node stays in place.
QString ProbeBase::classNameOf(const WedgeKind& kind)
{
    switch (int(kind)) {
    case 0: return QStringLiteral("FlatProbe");
    case 1: return QStringLiteral("CurvedProbe");
    default:
        throw hmi::Exception(QStringLiteral("no probe class for ") + enumToString(kind), hmi::InternalError);
    }
}

// The lambda runs during static initialisation, so both factories are registered before a test
// asks for a class by name. The constant exists to give that call a place, and initTestCase checks
// it.
const bool registered = [] {
    KindRegistry<ProbeBase>::instance()->registerFactory(QStringLiteral("FlatProbe"), &createNode<FlatProbe>);
    KindRegistry<ProbeBase>::instance()->registerFactory(QStringLiteral("CurvedProbe"), &createNode<CurvedProbe>);
    return true;
}();

// New elements are flat probes; the family's base class answers no kind.
class ProbeList : public TypedList<ProbeBase>
{
public:
    using TypedList<ProbeBase>::TypedList;
    // Has to be a name registered above, because the list deals in class names and not in
    // constructors.
    QString newElementTypeName() const override { return QStringLiteral("FlatProbe"); }
};

// --- a derived leaf with an input: the input times two ----------------------------------------

class Doubled : public DerivedLeafWithInput<double>
{
public:
    using DerivedLeafWithInput<double>::DerivedLeafWithInput;
    // Mutable because recompute is const. The count lets a test tell a cached read from a new
    // computation.
    mutable int computations = 0;

protected:
    // The result leaves through store, as the return value is just a bool. An input of 4 stores 8.
    bool recompute() const override
    {
        ++computations;
        store(2 * input().value());
        return true;
    }
};

// A minimal class to instantiate FixedCodeNode with in plainSubclassNames.
class Definition : public Param
{
public:
    using Param::Param;
    static QString staticClassName() { return QStringLiteral("Definition"); }
};

} // namespace

class TestLeafFamilies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Sends the standard paths to test locations, so a run does not touch the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        // Several tests provoke refusals that are logged; below critical they would clutter the
        // output.
        hmi::setLogLevel(hmi::LogCritical);
        registerParamCore();
        QVERIFY(registered);
    }

    void typedListsHoldTheirClass()
    {
        ParamSysLocker locker;
        ProbeList none(nullptr, QStringLiteral("none"));
        QCOMPARE(none.elementCount(), 0);
        ProbeList two(nullptr, QStringLiteral("probes"));
        two.setMinimumCount(2);
        // setMinimumCount by itself states a bound. This call creates the missing elements, here
        // from 0 to 2.
        two.fillToMinimum();
        QCOMPARE(two.elementCount(), 2);
        QVERIFY(dynamic_cast<ProbeBase*>(two.children().first()));
        QVERIFY(two.typeName().startsWith(QStringLiteral("Param[param::ListParam]")));
        // Ends the transaction that created the two probes, so the failure below can come from the
        // stranger alone.
        QVERIFY(ParamSys::deliverNotifications());

        // A stranger adopted into the list is refused when the transaction is validated.
        auto* stranger = new Param(nullptr, QStringLiteral("stranger"));
        two.adoptElement(stranger);
        QString message = QStringLiteral("");
        // Adopting the stranger raised no error. The check reports it with a message, and the
        // delivery below fails and leaves the list with its two probes.
        QVERIFY(!two.checkCount(false, &message));
        // The stranger is named first, then its own type, then the list's element class.
        QVERIFY2(message.startsWith(QLatin1String("\"stranger\", a ")), qPrintable(message));
        QVERIFY2(message.endsWith(two.elementTypeName()), qPrintable(message));
        QVERIFY(!ParamSys::deliverNotifications());
        QCOMPARE(two.elementCount(), 2);

        // A file cannot bring in a class the list's registry does not know.
        XmlContext foreign;
        foreign.setContent("<probes xmlLevel=\"Persistent\"><a type=\"Param\"/><b type=\"Param\"/></probes>");
        QVERIFY_EXCEPTION_THROWN(foreign.restore(&two), hmi::Exception);
        // Drops whatever the interrupted restore left pending.
        ParamSys::discardPending();
    }

    void typedListAdmission_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("element class") << QStringLiteral("flat") << true;
        QTest::newRow("subclass") << QStringLiteral("curved") << true;
        // A null string equals none of the keys the test compares with, so no node is built and
        // admits receives a null pointer.
        QTest::newRow("null") << QString() << false;
        QTest::newRow("sibling class") << QStringLiteral("sibling") << false;
        QTest::newRow("refused by the filter") << QStringLiteral("filtered") << false;
        QTest::newRow("empty name") << QStringLiteral("unnamed") << false;
        QTest::newRow("name too long") << QStringLiteral("long") << false;
        // Together with the row above this pins the limit from both sides: the maximum length
        // passes and one character more does not.
        QTest::newRow("longest name") << QStringLiteral("longest") << true;
    }

    void typedListAdmission()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, admitted);
        ParamSysLocker locker;
        // The filter of this list refuses elements whose frequency is negative.
        struct PositiveList : ProbeList
        {
            using ProbeList::ProbeList;
            // The cast is valid for a ProbeBase only, so admits has to settle null and foreign
            // classes before it asks the filter: the sibling row hands in a DoubleLeaf. A
            // frequency of 0 passes, and so does the default 5.0.
            bool acceptsElement(const Param* node) const override
            {
                return static_cast<const ProbeBase*>(node)->frequency.value() >= 0;
            }
        } list(nullptr, QStringLiteral("probes"));
        const int longest = ProbeList::maximumElementNameLength;
        std::unique_ptr<Param> node;
        if (candidate == "flat")
            node = std::make_unique<FlatProbe>(nullptr, QStringLiteral("a"));
        else if (candidate == "curved")
            node = std::make_unique<CurvedProbe>(nullptr, QStringLiteral("b"));
        else if (candidate == "sibling")
            node = std::make_unique<DoubleLeaf>(nullptr, QStringLiteral("c"), 0.0);
        else if (candidate == "filtered") {
            auto probe = std::make_unique<FlatProbe>(nullptr, QStringLiteral("d"));
            // A flat probe is of the right class and has a valid name, so -1 leaves the filter as
            // the one reason for a refusal.
            probe->frequency.setValue(-1);
            node = std::move(probe);
        } else if (candidate == "unnamed") {
            node = std::make_unique<FlatProbe>(nullptr, QStringLiteral("e"));
            // Cleared after construction, so it is the list's check that meets the empty name and
            // not the constructor.
            node->setObjectName(QString());
        }
        else if (candidate == "long")
            node = std::make_unique<FlatProbe>(nullptr, QString(longest + 1, QLatin1Char('x')));
        else if (candidate == "longest")
            node = std::make_unique<FlatProbe>(nullptr, QString(longest, QLatin1Char('x')));
        // admits gets a plain pointer and the test keeps ownership. The node is declared after the
        // list and the lock, and is therefore destroyed before both.
        QCOMPARE(list.admits(node.get()), admitted);
        ParamSys::discardPending();
    }

    void retaggedReading()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        // The list chose this name. The document below uses it as the tag, so reading finds the
        // existing element and the count stays 1 instead of growing to 2.
        const QString first = list.appendElement()->objectName();
        XmlContext other;
        // arg replaces both places of %1, which keeps the opening and closing tags alike. The root
        // is named elsewhere on purpose, while the list is called probes.
        other.setContent(QStringLiteral("<elsewhere><%1><frequency value=\"7.5\"/></%1></elsewhere>").arg(first).toUtf8());
        const QDomElement element = other.document().documentElement();
        list.readXmlRetagged(element);
        QCOMPARE(element.tagName(), QStringLiteral("elsewhere")); // the caller's element is left as it was
        QCOMPARE(list.elementCount(), 1);
        QCOMPARE(list.element(0)->frequency.value(), 7.5);
        ParamSys::discardPending();
    }

    void kindSelectorsReplaceTheirNode()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement(QStringLiteral("FlatProbe"));
        // The probe to be replaced sits between two others, so looking at index 1 afterwards shows
        // that the new node took the old one's position and was not appended.
        auto* flat = static_cast<ProbeBase*>(list.appendElement(QStringLiteral("FlatProbe")));
        list.appendElement(QStringLiteral("FlatProbe"));
        flat->frequency.setValue(2.25);
        // Commits the three new elements first, so the replacement below is a transaction of its
        // own.
        QVERIFY(ParamSys::deliverNotifications());
        const QString name = flat->objectName();
        QCOMPARE(int(flat->kind.value()), 0);
        // Setting the kind the node already has is no change: the call returns false and nothing
        // is replaced.
        QVERIFY(!flat->kind.setValue(WedgeKind(0)));

        // A QPointer turns null when its object is destroyed, which makes the moment of deletion
        // visible. From the replacement on, the test reaches the new node through the list and not
        // through flat.
        QPointer<QObject> old = flat;
        QVERIFY(flat->kind.setValue(WedgeKind(1))); // the selector is gone when this returns
        QVERIFY(old); // kept until the transaction commits
        auto* curved = dynamic_cast<CurvedProbe*>(list.children().at(1));
        QVERIFY(curved);
        QCOMPARE(curved->objectName(), name);
        QCOMPARE(curved->frequency.value(), 2.25);
        QCOMPARE(int(curved->kind.value()), 1);
        // The commit is what finally destroys the replaced node.
        QVERIFY(ParamSys::deliverNotifications());
        QVERIFY(!old);

        // A kind without a class is logged and refused; the node stays.
        QVERIFY(!curved->kind.setValue(WedgeKind(2)));
        QCOMPARE(list.children().at(1), curved);
        // The abstract class answers no kind, and its selector stays dirty.
        ProbeBase abstract(nullptr, QStringLiteral("abstract"));
        abstract.kind.value();
        QVERIFY(abstract.kind.isDirty());
        QVERIFY(XmlContext(curved, XmlContext::Plain).text().contains("class=\"CurvedProbe\""));
        ParamSys::discardPending();
    }

    void kindCodedListsReadTheirClasses_data()
    {
        QTest::addColumn<int>("level");
        // addRow takes a printf format, hence the "%s" with the level's name as its argument.
        for (int level : {XmlContext::Plain, XmlContext::Persistent, XmlContext::StateCopy})
            QTest::addRow("%s", qPrintable(XmlContext::levelName(level))) << level;
    }
    void kindCodedListsReadTheirClasses()
    {
        QFETCH(int, level);
        ParamSysLocker locker;
        ProbeList written(nullptr, QStringLiteral("probes"));
        // Both written values differ from the defaults of 5.0 and 50.0, so a freshly built element
        // cannot pass for a restored one.
        static_cast<ProbeBase*>(written.appendElement(QStringLiteral("FlatProbe")))->frequency.setValue(1.5);
        static_cast<CurvedProbe*>(written.appendElement(QStringLiteral("CurvedProbe")))->radius.setValue(7.0);
        const XmlContext stored(&written, level);

        // Into an empty list, and over elements of the other kind.
        ProbeList empty(nullptr, QStringLiteral("probes"));
        // Holds the same two classes in reverse order. Restoring must therefore change the class
        // at both positions, and not merely fill in values.
        ProbeList swapped(nullptr, QStringLiteral("probes"));
        swapped.appendElement(QStringLiteral("CurvedProbe"));
        swapped.appendElement(QStringLiteral("FlatProbe"));
        for (ProbeList* read : {&empty, &swapped}) {
            // One stored context serves both lists, so a restore must not use it up.
            stored.restore(read);
            QCOMPARE(read->elementCount(), 2);
            QCOMPARE(read->children().at(0)->typeTag(), QStringLiteral("FlatProbe"));
            QCOMPARE(read->element(0)->frequency.value(), 1.5);
            auto* curved = dynamic_cast<CurvedProbe*>(read->children().at(1));
            QVERIFY(curved);
            QCOMPARE(curved->radius.value(), 7.0);
        }
        ParamSys::discardPending();
    }

    void derivedLeavesWithInput()
    {
        ParamSysLocker locker;
        Doubled doubled(nullptr, QStringLiteral("doubled"));
        QCOMPARE(doubled.childCount(), 2); // the stamp and the input
        // The first read computes from an input of 0 and brings the counter to 1.
        QCOMPARE(doubled.value(), 0.0);
        // Writing to the derived leaf sets its input, so 4 goes in and 8 comes out at the next
        // read.
        QVERIFY(doubled.setValue(4));
        QVERIFY(doubled.isDirty());
        QCOMPARE(doubled.value(), 8.0);
        QVERIFY(!doubled.setValue(4 + 1e-12)); // within the tolerance
        // One computation for 0.0 and one for 8.0. The write within the tolerance caused none.
        QCOMPARE(doubled.computations, 2);
        // A stored configuration keeps the input, never the derived value.
        const XmlContext stored(&doubled, XmlContext::Plain);
        QVERIFY(stored.text().contains("input"));
        // Moves the input away from 4, so the checks below can pass only if the restore brought it
        // back and the value was derived from it anew.
        doubled.setValue(1);
        stored.restore(&doubled);
        QCOMPARE(doubled.input().value(), 4.0);
        QCOMPARE(doubled.value(), 8.0);
        ParamSys::discardPending();
    }

    void computedValuesEmptyThemselves()
    {
        ParamSysLocker locker;
        IntLeaf source(nullptr, QStringLiteral("source"));
        ComputedValue<QList<int>> list(nullptr, QStringLiteral("list"));
        list.addSource(&source);
        list.refresh();
        // The value is filled in place after a refresh. The next refresh empties it again, so
        // whoever fills it has to do so after each one.
        list.valueRef() << 1 << 2;
        const QList<int> copy = list.value();
        source.setValue(1);
        QVERIFY(list.isDirty());
        list.refresh();
        QVERIFY(list.value().isEmpty());
        // The copy shares data implicitly, so emptying the list's own value leaves the two entries
        // in the copy.
        QCOMPARE(copy.size(), 2);
        ComputedValue<QMatrix4x4> matrix(nullptr, QStringLiteral("matrix"));
        matrix.refresh();
        // Emptied means default constructed, which for a matrix is the identity and not zeros.
        QVERIFY(matrix.value().isIdentity());
        QVERIFY(ParamSys::deliverNotifications());
        // A rolled-back derived node is recomputed, and renewed only when it changed.
        const quint64 serial = matrix.serial();
        matrix.revert();
        QVERIFY(matrix.isDirty());
        QCOMPARE(matrix.serial(), serial);
        // Marks the matrix as changed, so the second revert has something to undo and moves the
        // serial on, unlike the first.
        matrix.notifyObservers(true);
        matrix.revert();
        QVERIFY(matrix.serial() > serial);
        ParamSys::forgetPending(&matrix);
        ParamSys::discardPending();
    }

    void containerValues()
    {
        ParamSysLocker locker;
        ContainerParam<QVector<qint32>> table(nullptr, QStringLiteral("table"));
        QVERIFY(table.typeName().startsWith(Param::staticTypeName()));
        int notified = 0;
        struct Observer : Param
        {
            // In count(count) the outer name is the member and the inner one the parameter. The
            // member is a reference, so resetting notified in the test also resets what the
            // observer counts.
            Observer(int& count) : Param(nullptr, QStringLiteral("observer")), count(count) {}
            void dependencyChanged(Param*) override { ++count; }
            int& count;
        } observer(notified);
        observer.addDependency(&table);

        // Untouched: a rollback restores nothing and keeps the serial.
        const quint64 untouched = table.serial();
        table.revert();
        QCOMPARE(table.serial(), untouched);
        QVERIFY(table.value().isEmpty());

        // Committed: the saved copy shares the new value, and a rollback restores exactly it.
        QVERIFY(table.setValue({1, 2, 3}));
        QVERIFY(!table.setValue({1, 2, 3}));
        // Two writes but one notification: the second, equal value returned false and told nobody.
        QCOMPARE(notified, 1);
        table.commit();
        QCOMPARE(table.saved(), (QVector<qint32>{1, 2, 3}));
        // Equal data pointers prove that the commit made no deep copy. Writing {4} next detaches
        // the value and leaves the saved one at {1, 2, 3}.
        QCOMPARE(table.saved().constData(), table.value().constData());
        QVERIFY(table.setValue({4}));
        const quint64 changed = table.serial();
        // Cleared here so that the zero below speaks of the revert alone. The revert moves the
        // serial forward and not back, so a reader comparing serials notices that the value
        // changed.
        notified = 0;
        table.revert();
        QCOMPARE(table.value(), (QVector<qint32>{1, 2, 3}));
        QVERIFY(table.serial() > changed);
        QVERIFY(!table.isChanged());
        QCOMPARE(notified, 0);

        // A second value type: bytes.
        ContainerParam<QByteArray> bytes(nullptr, QStringLiteral("bytes"));
        QVERIFY(bytes.setValue("abc"));
        // These bytes were never committed, so the rollback goes back to the initial empty value.
        bytes.revert();
        QVERIFY(bytes.value().isEmpty());
        observer.removeDependency(&table);
        ParamSys::forgetPending(&table);
        ParamSys::forgetPending(&bytes);
        ParamSys::discardPending();
    }

    void plainSubclassNames()
    {
        ParamSysLocker locker;
        FlagLeaf flag(nullptr, QStringLiteral("flag"));
        QVERIFY(flag.typeName().startsWith(BoolValueLeaf::staticTypeName()));
        // Equal addresses show that the function returns one lasting string and does not build a
        // new one at each call.
        QCOMPARE(&FlagLeaf::staticTypeName(), &FlagLeaf::staticTypeName());
        FixedCodeNode<Definition> fixed(nullptr, QStringLiteral("fixed"));
        QCOMPARE(fixed.dataType(), 5);
        QVERIFY(!fixed.typeTag().contains(QLatin1String("hmi::")));
        QVERIFY(fixed.typeName().startsWith(QStringLiteral("Param[")));
        FlatProbe probe(nullptr, QStringLiteral("probe"));
        QCOMPARE(probe.kind.className(), QStringLiteral("param::KindSelectorLeaf<param::WedgeKind>"));
        // A type name is the base class's type name followed by the own class name in square
        // brackets. Neither part carries the outer hmi namespace in the class name checked above.
        QCOMPARE(probe.kind.typeName(), DerivedLeaf<WedgeKind>::staticTypeName() + QLatin1Char('[') + probe.kind.className()
                                            + QLatin1Char(']'));
    }
};

// Supplies a main with a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLeafFamilies)
#include "tst_leaffamilies.moc"
