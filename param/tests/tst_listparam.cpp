/*
 * Tests a list parameter that keeps its elements in order through transactions: appending,
 * removing, reordering, renaming, changing types and reading from XML. Small probe classes serve
 * as elements, and a list subclass creates them by type name through a shared registry. Changes
 * are made while a ParamSysLocker is held; they are committed by a delivery or when the locker's
 * scope ends, and undone by discarding them first. The tests then compare order, object identity,
 * lifetimes, name lookup and the list's serial with what they expect.
 */
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

using namespace hmi::param;

namespace {

// Basic element with a single numeric child. The child starts at 5.0, so a test that stores
// another value can tell state that was carried over from a freshly built element.
class Probe : public Param
{
public:
    Probe(Param* parent, const QString& name)
        : Param(parent, name)
        , frequency(this, QStringLiteral("frequency"), 5.0)
    {
    }
    // Serves both as this class's tag and as the element type of ProbeList, so an append that
    // names no type yields an element whose tag is "Probe".
    static QString staticClassName() { return QStringLiteral("Probe"); }
    QString typeTag() const override { return staticClassName(); }
    DoubleLeaf frequency;
};

// Derives from Probe so that frequency exists in both classes, which lets a change of type carry
// its value across.
class PhasedProbe : public Probe
{
public:
    PhasedProbe(Param* parent, const QString& name)
        : Probe(parent, name)
        , elements(this, QStringLiteral("elements"), 64)
    {
    }
    // Without this override the inherited tag would be "Probe", and the type comparisons could not
    // tell the two classes apart.
    QString typeTag() const override { return QStringLiteral("PhasedProbe"); }
    IntLeaf elements;
};

// Its reading fails with something other than the common exception.
class Broken : public Probe
{
public:
    using Probe::Probe;
    // Has its own tag and factory, so an element of this class can be created normally and fails
    // only when its state is read.
    QString typeTag() const override { return QStringLiteral("Broken"); }
    void fromXml(const QDomElement&) override { throw std::runtime_error("broken element"); }
};

// List of probes with a minimum of 0, so it starts empty and each test decides what it holds; only
// the maximum can be chosen.
class ProbeList : public ListParam
{
public:
    ProbeList(Param* parent, const QString& name, uint maximum = noMaximum)
        : ListParam(parent, name, 0, maximum)
    {
    }
    QString elementTypeName() const override { return Probe::staticClassName(); }
    TypeRegistry* elementRegistry() const override { return registry(); }

    // One registry shared by all probe lists. The function-local static builds it on the first
    // call, with its factories registered before any list can use it, and it stays alive until the
    // process ends.
    static TypeRegistry* registry()
    {
        static TypeRegistry* const r = [] {
            auto* created = new TypeRegistry(QStringLiteral("Probe"));
            created->registerFactory(QStringLiteral("Probe"), &createNode<Probe>);
            created->registerFactory(QStringLiteral("PhasedProbe"), &createNode<PhasedProbe>);
            // The elements made under this name still report "PhasedProbe" as their tag, so the
            // type written in a document can differ from the tag of the element it describes.
            created->registerFactory(QStringLiteral("PaProbe"), &createNode<PhasedProbe>); // an alias
            created->registerFactory(QStringLiteral("Broken"), &createNode<Broken>);
            return created;
        }();
        return r;
    }
};

QStringList namesOf(const ListParam& list)
{
    QStringList names;
    for (const Param* element : list.children())
        names << element->objectName();
    return names;
}

// Asks each element through the virtual typeTag, so the result shows the classes really created,
// in list order.
QStringList typesOf(const ListParam& list)
{
    QStringList types;
    for (const Param* element : list.children())
        types << element->typeTag();
    return types;
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot of the
// same name. The class has no fields; every test builds its own lists. Pending changes are held
// behind the static ParamSys calls, so a test has to deliver them, discard them or let a locker
// scope commit them before it ends.
class TestListParam : public QObject
{
    Q_OBJECT
private slots:
    void constructionFillsTheMinimum()
    {
        // Declared before the lists and therefore destroyed after them. This is why tests laid out
        // this way end with an explicit delivery or discard, while their lists still exist.
        ParamSysLocker locker;
        ListParam none(nullptr, QStringLiteral("none"));
        QCOMPARE(none.elementCount(), 0);
        QVERIFY(none.isPending()); // notified once even when empty
        ListParam two(nullptr, QStringLiteral("two"), 2);
        QCOMPARE(two.elementCount(), 2);
        // A plain ListParam fills its minimum with plain Param nodes, as it has no element type of
        // its own.
        QCOMPARE(two.children().first()->typeTag(), Param::typeTagName());
        ParamSys::deliverNotifications();
    }

    // Checks numbers relative to the first name handed out, so it does not depend on where the
    // counting starts.
    void uniqueNamesCountUp()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        const QString first = list.appendElement()->objectName();
        const QString second = list.appendElement()->objectName();
        QVERIFY(first.startsWith(QLatin1String("Probe")));
        // "Probe" has five characters, so mid(5) is the number: "Probe007" gives 7. The size of 8
        // checked below is those five plus three digits.
        QCOMPARE(second.mid(5).toInt(), first.mid(5).toInt() + 1);
        QCOMPARE(first.size(), 8); // at least three digits
        // A clashing name is skipped.
        const int next = second.mid(5).toInt() + 1;
        // If second is "Probe002", next is 3 and this node takes "Probe003", so the following
        // append has to come out as "Probe004".
        auto* clash = new Param(nullptr, QStringLiteral("Probe%1").arg(next, 3, 10, QLatin1Char('0')));
        list.adoptElement(clash);
        const QString third = list.appendElement()->objectName();
        QCOMPARE(third.mid(5).toInt(), next + 1);
        list.removeElement(clash);
        // So is the name an element takes when it is renamed.
        list.children().first()->setObjectName(QStringLiteral("Probe%1").arg(next + 2, 3, 10, QLatin1Char('0')));
        // Continuing with next as 3: the first element was renamed to "Probe005", the number due
        // after "Probe004", so this append has to give "Probe006".
        QCOMPARE(list.appendElement()->objectName().mid(5).toInt(), next + 3);
        // The clashing node stood between second and third; with it removed, third moves up to
        // index 2.
        QCOMPARE(list.elementNamed(third), list.children().at(2));
        ParamSys::deliverNotifications();
    }

    void rollbackRestoresElementsAndOrder()
    {
        ProbeList list(nullptr, QStringLiteral("probes"));
        QStringList committedNames;
        {
            // Nothing is discarded in this scope, so its end commits the three elements that the
            // rollback must later bring back.
            ParamSysLocker locker;
            list.appendElement();
            list.appendElement(QStringLiteral("PhasedProbe"));
            list.appendElement();
        }
        committedNames = namesOf(list);
        Param* kept = list.children().at(1);
        // A QPointer turns null when its object is destroyed, so it can be tested safely after the
        // element may be gone.
        QPointer<QObject> removed = list.children().at(0);
        {
            ParamSysLocker locker;
            list.removeElement(list.children().at(0));
            QVERIFY(removed); // a committed element lives until the transaction ends
            list.appendElement(QStringLiteral("PhasedProbe"));
            list.sortElements();
            // Has to run before the locker's scope ends, since that would commit the removal, the
            // append and the sort.
            ParamSys::discardPending();
        }
        QCOMPARE(namesOf(list), committedNames);
        QVERIFY(removed);
        QCOMPARE(list.children().at(1), kept);
        // The lookup by name must give the very object that was removed, not a new one with the
        // same name.
        QCOMPARE(static_cast<QObject*>(list.child(committedNames.at(0))), removed.data());
        {
            ParamSysLocker locker;
            list.removeElement(list.children().at(0));
        }
        QVERIFY(!removed); // deleted when the removal was committed
        QCOMPARE(list.elementCount(), 2);
    }

    // A script of transactions separated by '|'; one that starts with '!' is rolled
    // back. Operations: a appends, f removes the first element, m the middle one, l the
    // last one; r moves the first element to the end, e the one before the last; s takes
    // the snapshot the program's callers take before a change. The list starts with five
    // committed elements.
    void transactionsKeepOrderAndLifetimes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("one removal each, from the end") << QStringLiteral("l|l|l");
        QTest::newRow("one removal each, from the front") << QStringLiteral("f|f|f");
        QTest::newRow("one removal each, from the middle") << QStringLiteral("m|m|m");
        QTest::newRow("one operation each, mixed") << QStringLiteral("a|f|a|m|l|a");
        QTest::newRow("several in one") << QStringLiteral("afm|la");
        QTest::newRow("an append removed at once") << QStringLiteral("aal|l");
        QTest::newRow("rollback after single operations") << QStringLiteral("f|a|!fma");
        QTest::newRow("rollback of a clear from the front") << QStringLiteral("!fffff");
        // The first transaction brings the list to six elements, so six removals empty it before
        // the rollback.
        QTest::newRow("rollback of a clear from the end") << QStringLiteral("a|!llllll");
        QTest::newRow("commits after a rollback") << QStringLiteral("!fa|m|a|f");
        QTest::newRow("emptied, then filled") << QStringLiteral("lllll|a|a|f");
        // The first five f operations remove the committed elements, which live on until the end;
        // the later ones hit elements appended in the same transaction, which are deleted at once.
        QTest::newRow("long transaction") << QStringLiteral("aaaaaaaaaaffffffffmmmmlaaa|fl");
        // With elements 0 1 2 3 4, r gives 1 2 3 4 0 and e then gives 1 2 3 0 4. The order has
        // changed although the last element is the same as before.
        QTest::newRow("a reorder that keeps the last element") << QStringLiteral("re|a|!fa|l");
        QTest::newRow("reorders after changes") << QStringLiteral("are|fre|!ree|e");
        QTest::newRow("snapshots, one operation each") << QStringLiteral("sa|sl|sf|!sa|sm");
        QTest::newRow("snapshot, reorder, rollback") << QStringLiteral("sre|!sre|sal");
    }

    // Runs each script against the real list and against a plain QList that models it, and
    // compares the two after each removal or reorder and again after each transaction.
    void transactionsKeepOrderAndLifetimes()
    {
        QFETCH(QString, script);
        ProbeList list(nullptr, QStringLiteral("probes"));
        {
            ParamSysLocker locker;
            for (int i = 0; i < 5; ++i)
                list.appendElement();
        }
        // Taken after the scope above has committed. From here on it is the model of the last
        // committed state, and a rollback must return to it.
        QList<Param*> committed = list.children();
        for (QString transaction : script.split(QLatin1Char('|'))) {
            const bool rollback = transaction.startsWith(QLatin1Char('!'));
            if (rollback)
                transaction.remove(0, 1);
            // The model starts each transaction from the committed order and takes every operation
            // alongside the list.
            QList<Param*> expected = committed;
            QList<QPointer<QObject>> removedCommitted;
            {
                ParamSysLocker locker;
                for (QChar operation : transaction) {
                    if (operation == QLatin1Char('a')) {
                        expected << list.appendElement();
                        continue;
                    }
                    if (operation == QLatin1Char('s')) {
                        list.snapshotElements();
                        continue;
                    }
                    if (operation == QLatin1Char('r') || operation == QLatin1Char('e')) {
                        // Taking the element before the last needs at least two elements; with
                        // five, e takes index 3.
                        Param* moved = expected.takeAt(operation == QLatin1Char('r') ? 0 : expected.size() - 2);
                        expected << moved;
                        list.moveChildToEnd(moved);
                        QCOMPARE(list.children(), expected);
                        continue;
                    }
                    // With five elements m takes index 2, and with four also index 2. The scripts
                    // must not remove from an empty list, as takeAt would then be out of range.
                    const int at = operation == QLatin1Char('f')   ? 0
                                   : operation == QLatin1Char('m') ? expected.size() / 2
                                                                   : expected.size() - 1;
                    Param* element = expected.takeAt(at);
                    // Decided before the removal, because an element added in this transaction is
                    // destroyed by it and its pointer may then only be compared, not followed.
                    const bool wasCommitted = committed.contains(element);
                    QPointer<QObject> watched(element);
                    // A null argument removes the last element, so l covers that form of the call
                    // and f and m the one that names an element.
                    list.removeElement(operation == QLatin1Char('l') ? nullptr : element);
                    // A committed element lives until the transaction ends; a new one goes at once.
                    QCOMPARE(bool(watched), wasCommitted);
                    if (wasCommitted)
                        removedCommitted << watched;
                    QCOMPARE(list.children(), expected);
                }
                // The discard comes inside the locker's scope; without it, leaving the scope
                // commits the transaction.
                if (rollback)
                    ParamSys::discardPending();
            }
            if (rollback) {
                // Pointers are compared, so a rollback has to restore the same objects in the same
                // order, including those removed, which must still be alive.
                QCOMPARE(list.children(), committed);
                for (const QPointer<QObject>& element : removedCommitted)
                    QVERIFY(element);
            } else {
                QCOMPARE(list.children(), expected);
                for (const QPointer<QObject>& element : removedCommitted)
                    QVERIFY(!element);
                // Only a commit moves the baseline; after a rollback the next transaction starts
                // from the old one.
                committed = expected;
            }
            // Checked after both outcomes: the committed elements and the lookup by name must
            // agree with the model even when the transaction was undone.
            QCOMPARE(list.committedElements(), committed);
            for (Param* element : committed)
                QCOMPARE(list.elementNamed(element->objectName()), element);
        }
    }

    // A document from elsewhere is read by position, its tags standing for the elements'
    // names only while it is read: afterwards, and after a failed read, it is unchanged.
    void readingLeavesTheDocumentAsItWas_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fails");
        // The third element has no type attribute and is expected to become a Probe, the list's
        // own element type.
        QTest::newRow("read") << QByteArray("<probes xmlLevel=\"Persistent\"><x type=\"Probe\"><frequency value=\"2\"/>"
                                            "</x><y type=\"PhasedProbe\"/><z/></probes>")
                              << false;
        // The failure comes at the second element, after the first has been read, so the document
        // must be put back from a reading that stopped half way.
        QTest::newRow("failed") << QByteArray("<probes xmlLevel=\"Persistent\"><x type=\"Probe\"/><y type=\"Broken\"/>"
                                              "</probes>")
                                << true;
    }

    void readingLeavesTheDocumentAsItWas()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fails);
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement();
        XmlContext context;
        context.setContent(text);
        // Taken from the context and not from the raw input, so a difference in how the XML is
        // formatted when written out cannot fail the comparison.
        const QByteArray before = context.text();
        if (fails) {
            QVERIFY_EXCEPTION_THROWN(context.restore(&list), std::runtime_error);
        } else {
            context.restore(&list);
            QCOMPARE(typesOf(list), (QStringList{QStringLiteral("Probe"), QStringLiteral("PhasedProbe"),
                                                 QStringLiteral("Probe")}));
            // The tag x is not the name of the element already in the list; the two are matched by
            // position, and the value 2 replaces the default of 5.0.
            QCOMPARE(static_cast<Probe*>(list.children().at(0))->frequency.value(), 2.0);
        }
        QCOMPARE(context.text(), before);
        ParamSys::discardPending();
    }

    // An element is found under the name it takes, however it is renamed, and no longer
    // under the one it had.
    void renamedElementsAreFoundUnderTheirNewName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("setObjectName") << QStringLiteral("setter");
        QTest::newRow("property") << QStringLiteral("property");
    }

    void renamedElementsAreFoundUnderTheirNewName()
    {
        QFETCH(QString, how);
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        for (int i = 0; i < 3; ++i)
            list.appendElement();
        Param* element = list.children().at(1);
        const QString oldName = element->objectName();
        // Without this lookup the rename could come before there is an index, and the test would
        // not show that an existing entry is moved.
        QCOMPARE(list.elementNamed(oldName), element); // the index is built
        if (how == QLatin1String("setter"))
            element->setObjectName(QStringLiteral("renamed"));
        else
            QVERIFY(element->setProperty("objectName", QStringLiteral("renamed")));
        QCOMPARE(element->objectName(), QStringLiteral("renamed"));
        QCOMPARE(list.elementNamed(QStringLiteral("renamed")), element);
        QCOMPARE(list.elementNamed(oldName), nullptr);
        // Its old name is free again, and removing it forgets it under the new one.
        QCOMPARE(list.addElement(oldName, QString())->objectName(), oldName);
        list.removeElement(element);
        QCOMPARE(list.elementNamed(QStringLiteral("renamed")), nullptr);
        // Three elements were appended, one was added and one removed, which leaves three.
        QCOMPARE(list.elementCount(), 3);
        ParamSys::discardPending();
    }

    // A rename the list is not told of (QObject's own setter) leaves no entry behind that
    // a later lookup would follow to a deleted element.
    void renamesBehindTheListsBackLeaveNoStaleEntry()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        for (int i = 0; i < 3; ++i)
            list.appendElement();
        Param* element = list.children().at(1);
        const QString oldName = element->objectName();
        QCOMPARE(list.elementNamed(oldName), element);
        // QObject's setter is not virtual, so calling it through the base pointer bypasses the one
        // in Param.
        static_cast<QObject*>(element)->setObjectName(QStringLiteral("hidden"));
        // The entry was made under the old name, yet the lookup must notice that the element no
        // longer has it.
        QCOMPARE(list.elementNamed(oldName), nullptr);
        list.removeElement(element); // never committed: deleted at once
        QCOMPARE(list.elementNamed(QStringLiteral("hidden")), nullptr);
        QCOMPARE(list.elementNamed(oldName), nullptr);
        QCOMPARE(list.addElement(oldName, QString())->objectName(), oldName);
        // The reused name must lead to the new element at the end, not to the deleted one that had
        // it before.
        QCOMPARE(list.elementNamed(oldName), list.children().last());
        ParamSys::discardPending();
    }

    // A caller's snapshot costs no copy of the list; the serial still moves exactly when
    // the elements differ from the snapshot at the commit.
    void snapshotSerialFollowsTheElements()
    {
        ProbeList list(nullptr, QStringLiteral("probes"));
        {
            ParamSysLocker locker;
            for (int i = 0; i < 4; ++i)
                list.appendElement();
        }
        Param* first = list.children().at(0);
        Param* second = list.children().at(1);
        // Runs one change between a snapshot and a commit and reports whether the serial moved.
        // The delivery at the end finishes the pending work, so each call starts afresh.
        const auto serialMoves = [&](const std::function<void()>& change) {
            ParamSysLocker locker;
            const quint64 before = list.serial();
            list.snapshotElements();
            change();
            list.commitElements();
            const bool moved = list.serial() != before;
            ParamSys::deliverNotifications();
            return moved;
        };
        // Two moves back to the order of the snapshot change nothing.
        QVERIFY(!serialMoves([&] {
            // With elements A B C D the six moves give B C D A, B C A D, B C D A, C D A B, D A B C
            // and finally A B C D, the order of the snapshot.
            list.moveChildToEnd(first);
            list.moveChildToEnd(list.children().at(2));
            list.moveChildToEnd(list.children().at(2));
            list.moveChildToEnd(list.children().at(0));
            list.moveChildToEnd(list.children().at(0));
            list.moveChildToEnd(list.children().at(0));
        }));
        QCOMPARE(list.children().at(0), first);
        QVERIFY(serialMoves([&] { list.moveChildToEnd(second); }));
        QCOMPARE(list.committedElements(), list.children());
        // A node made with the list as its parent is an element added.
        QVERIFY(serialMoves([&] { new Probe(&list, QStringLiteral("made")); }));
        QCOMPARE(list.committedElements(), list.children());
        QVERIFY(!serialMoves([] {}));
    }

    void serialRenewsOnlyOnRealChange()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement();
        // Clears the pending state left by the append, so that the isPending check below can only
        // be met by the commit.
        ParamSys::deliverNotifications();
        const quint64 before = list.serial();
        list.snapshotElements();
        list.commitElements();
        QCOMPARE(list.serial(), before);
        QVERIFY(list.isPending()); // observers are told anyway
        // Sorting a single element cannot change the order, so the serial has to stay.
        list.sortElements();
        QCOMPARE(list.serial(), before);
        list.appendElement();
        // The append moves the serial by itself, with no snapshot or commit around it.
        QVERIFY(list.serial() > before);
        ParamSys::deliverNotifications();
    }

    void changeElementTypeKeepsPositionAndState()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement();
        auto* middle = static_cast<Probe*>(list.appendElement());
        list.appendElement();
        // Differs from the default of 5.0, so finding it in the replacement proves that the state
        // was carried over.
        middle->frequency.setValue(2.25);
        // Copied before the change, because middle is replaced by another object and is not used
        // again.
        const QString name = middle->objectName();
        Param* replaced = list.changeElementType(middle, QStringLiteral("PhasedProbe"));
        QCOMPARE(list.children().indexOf(replaced), 1);
        QCOMPARE(replaced->objectName(), name);
        QCOMPARE(static_cast<PhasedProbe*>(replaced)->frequency.value(), 2.25);
        // Asking for the type an element already has returns that same element.
        QCOMPARE(list.changeElementType(replaced, QStringLiteral("PhasedProbe")), replaced);
        QCOMPARE(typesOf(list), (QStringList{QStringLiteral("Probe"), QStringLiteral("PhasedProbe"), QStringLiteral("Probe")}));
        QVERIFY_EXCEPTION_THROWN(list.changeElementType(replaced, QStringLiteral("NoSuchProbe")), hmi::Exception);
        // A node without a parent is not an element of the list, so its type change is refused
        // even though the type itself is known.
        Param stranger(nullptr, QStringLiteral("stranger"));
        QVERIFY_EXCEPTION_THROWN(list.changeElementType(&stranger, QStringLiteral("PhasedProbe")), hmi::Exception);
        ParamSys::deliverNotifications();
    }

    void failedTypeChangeKeepsTheOldElement()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement();
        auto* middle = static_cast<Probe*>(list.appendElement());
        list.appendElement();
        middle->frequency.setValue(2.25);
        // Delivers the setup first, so the failed change starts from a settled list.
        QVERIFY(ParamSys::deliverNotifications());
        const QStringList names = namesOf(list);

        // The new class cannot read the old state.
        QVERIFY_EXCEPTION_THROWN(list.changeElementType(middle, QStringLiteral("Broken")), std::runtime_error);
        QCOMPARE(namesOf(list), names);
        // The same object must still stand at its position, be found by its name and hold its
        // value, so a failure may not leave a half-built replacement behind.
        QCOMPARE(list.children().at(1), middle);
        QCOMPARE(list.elementNamed(names.at(1)), middle);
        QCOMPARE(middle->frequency.value(), 2.25);
        QVERIFY(ParamSys::deliverNotifications());
        QCOMPARE(typesOf(list), (QStringList{QStringLiteral("Probe"), QStringLiteral("Probe"), QStringLiteral("Probe")}));
    }

    void diagnosticDocumentsReadBackTheirElements()
    {
        ParamSysLocker locker;
        ProbeList written(nullptr, QStringLiteral("probes"));
        static_cast<Probe*>(written.appendElement())->frequency.setValue(1.0);
        static_cast<Probe*>(written.appendElement(QStringLiteral("PhasedProbe")))->frequency.setValue(2.0);
        QVERIFY(ParamSys::deliverNotifications());
        // Written while both elements are present; the second document is taken after the removal
        // but before the commit, when the removed element still exists.
        const XmlContext whole(&written, XmlContext::Diagnostic);
        written.removeElement(written.children().first()); // kept until the commit, written as removed
        const XmlContext withRemoved(&written, XmlContext::Diagnostic);

        ProbeList read(nullptr, QStringLiteral("probes"));
        whole.restore(&read);
        QCOMPARE(typesOf(read), (QStringList{QStringLiteral("Probe"), QStringLiteral("PhasedProbe")}));
        // Reads into the list that already holds both elements. The one written as removed must
        // not come back, which leaves only the PhasedProbe with 2.0.
        withRemoved.restore(&read);
        QCOMPARE(typesOf(read), QStringList{QStringLiteral("PhasedProbe")});
        QCOMPARE(static_cast<Probe*>(read.children().first())->frequency.value(), 2.0);
        ParamSys::discardPending();
    }

    void readingXmlReconcilesTheList()
    {
        ParamSysLocker locker;
        ProbeList written(nullptr, QStringLiteral("probes"));
        static_cast<Probe*>(written.appendElement())->frequency.setValue(1.0);
        static_cast<Probe*>(written.appendElement(QStringLiteral("PhasedProbe")))->frequency.setValue(2.0);
        static_cast<Probe*>(written.appendElement())->frequency.setValue(3.0);
        const XmlContext three(&written, XmlContext::Persistent);

        ProbeList read(nullptr, QStringLiteral("probes"));
        // Starts with one element, so the reading has to extend a list that is not empty to the
        // three elements of the document.
        read.appendElement();
        three.restore(&read);
        QCOMPARE(typesOf(read), typesOf(written));
        QCOMPARE(static_cast<Probe*>(read.children().at(2))->frequency.value(), 3.0);

        // Each call removes the last element, so only the first, with 1.0, is left for the next
        // document.
        written.removeElement(nullptr);
        written.removeElement(nullptr);
        XmlContext(&written, XmlContext::Persistent).restore(&read);
        QCOMPARE(read.elementCount(), 1);
        QCOMPARE(static_cast<Probe*>(read.children().at(0))->frequency.value(), 1.0);

        // An alias of the element's class keeps the element.
        ProbeList aliased(nullptr, QStringLiteral("probes"));
        Param* phased = aliased.appendElement(QStringLiteral("PhasedProbe"));
        XmlContext alias;
        alias.setContent("<probes xmlLevel=\"Persistent\"><x type=\"PaProbe\"/></probes>");
        alias.restore(&aliased);
        // The same object must survive: "PaProbe" and "PhasedProbe" create the same class,
        // although the two names differ as text.
        QCOMPARE(aliased.children().first(), phased);
        ParamSys::deliverNotifications();
    }

    void readingFailuresReachTheCaller()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        list.appendElement();
        XmlContext broken;
        broken.setContent("<probes xmlLevel=\"Persistent\"><a type=\"Probe\"/><b type=\"Broken\"/></probes>");
        QVERIFY_EXCEPTION_THROWN(broken.restore(&list), std::runtime_error);
        QVERIFY(list.isPending());
        XmlContext unknown;
        unknown.setContent("<probes xmlLevel=\"Persistent\"><a type=\"Nothing\"/></probes>");
        // A plain ListParam, so that refusing an unknown type is checked without the probe
        // registry.
        ListParam plain(nullptr, QStringLiteral("probes"));
        QVERIFY_EXCEPTION_THROWN(unknown.restore(&plain), hmi::Exception);
        // A type written like a path part is only a name: unknown, and refused.
        XmlContext pathLike;
        pathLike.setContent("<probes xmlLevel=\"Persistent\"><a type=\"@Probe\"/><b type=\"~.\"/></probes>");
        QVERIFY_EXCEPTION_THROWN(pathLike.restore(&plain), hmi::Exception);
        ParamSys::discardPending();
    }

    void countLimits()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"), 1);
        QVERIFY(list.resize(5));
        // With a maximum of 1 the growth passes 1 and 2 and stops at 3, the first count above 2,
        // although 5 was asked for.
        QCOMPARE(list.elementCount(), 3); // stops past twice the maximum
        QString message = QStringLiteral("");
        QVERIFY(!list.checkCount(false, &message));
        QVERIFY(message.contains(QLatin1String("3")));
        // A null string stays null: the check still fails but writes no text. Passing no string at
        // all is allowed too.
        QString none;
        QVERIFY(!list.checkCount(false, &none));
        QVERIFY(none.isNull());
        QVERIFY(!list.checkCount(false, nullptr));
        QVERIFY(!ParamSys::pendingValid()); // the delivery asks the same check
        // Back at the maximum of 1 the count is valid again, and the delivery goes through.
        list.resize(1);
        QVERIFY(list.checkCount(false, &message));
        QVERIFY(ParamSys::deliverNotifications());
    }

    void refusals()
    {
        ParamSysLocker locker;
        ProbeList list(nullptr, QStringLiteral("probes"));
        // Null stands for the last element, and an empty list has none, so the call throws.
        QVERIFY_EXCEPTION_THROWN(list.removeElement(nullptr), hmi::Exception);
        // An add without a name is refused with a null result and not with an exception.
        QCOMPARE(list.addElement(QString(), QStringLiteral("Probe")), nullptr);
        Param stranger(nullptr, QStringLiteral("stranger"));
        // Gives the list an element, so the next refusal is due to the stranger and not to an
        // empty list.
        list.appendElement();
        QVERIFY_EXCEPTION_THROWN(list.removeElement(&stranger), hmi::Exception);
        // Already has another parent, so the list may not adopt it. Being declared after stranger
        // it is destroyed first, which keeps its parent from deleting an object on the stack.
        Param owned(&stranger, QStringLiteral("owned"));
        QVERIFY_EXCEPTION_THROWN(list.adoptElement(&owned), hmi::Exception);
        QVERIFY_EXCEPTION_THROWN(list.adoptElement(nullptr), hmi::Exception);
        ParamSys::deliverNotifications();
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestListParam)
#include "tst_listparam.moc"
