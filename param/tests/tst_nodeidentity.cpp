// The members by which core node classes describe themselves: the texts of a list's
// count, the check a list runs when it is validated, a typed list's element by index,
// and a reference's type text.

#include "param/derivedleaf.h"
#include "param/deventry.h"
#include "param/listparam.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/typedlist.h"

#include <QtTest>

#include <functional>

using namespace hmi::param;

using ListFactory = std::function<ListParam*(Param* parent)>;
Q_DECLARE_METATYPE(ListFactory)

namespace {

// Records the flag of every count check it is asked for.
class RecordingList : public ListParam
{
public:
    using ListParam::ListParam;
    bool checkCount(bool checkAccess, QString* message) const override
    {
        checks << checkAccess;
        return ListParam::checkCount(checkAccess, message);
    }
    // Refuses itself, so the check with the list's acceptance fails.
    int validityMode(QString& message) const override
    {
        if (refusing)
            message += QStringLiteral("refused");
        return refusing ? 0 : ListParam::validityMode(message);
    }
    mutable QList<bool> checks;
    bool refusing = false;
};

} // namespace

class TestNodeIdentity : public QObject
{
    Q_OBJECT
private slots:
    void countTextsNameTheElementClass_data()
    {
        QTest::addColumn<ListFactory>("makeList");
        QTest::addColumn<QString>("elementClass");
        QTest::newRow("plain list") << ListFactory([](Param* parent) { return new ListParam(parent, QStringLiteral("list")); })
                                    << Param::typeTagName();
        QTest::newRow("typed list") << ListFactory([](Param* parent) {
            return new TypedList<DevEntry>(parent, QStringLiteral("list"));
        }) << DevEntry::staticClassName();
    }
    void countTextsNameTheElementClass()
    {
        QFETCH(ListFactory, makeList);
        QFETCH(QString, elementClass);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        ForwardingParam count(&owner, QStringLiteral("count"), makeList(&owner));
        QVERIFY2(count.longLabel().contains(elementClass), qPrintable(count.longLabel()));
        QVERIFY2(count.infoText().contains(elementClass), qPrintable(count.infoText()));
        QVERIFY(count.longLabel() != count.infoText());
        ParamSys::discardPending();
    }

    // Asked directly, a list also checks that it accepts itself; at the end of a
    // transaction only its count is checked.
    void listValidationChecks()
    {
        Param owner(nullptr, QStringLiteral("owner"));
        RecordingList* list = nullptr;
        {
            ParamSysLocker locker;
            list = new RecordingList(&owner, QStringLiteral("list"), 0, 2);
        }
        list->checks.clear();
        QString message = QStringLiteral("");
        QVERIFY(list->validate(message));
        QCOMPARE(list->checks, QList<bool>{true});

        list->refusing = true;
        QVERIFY(!list->validate(message));
        QVERIFY(message.contains(QLatin1String("refused")));
        list->checks.clear();
        {
            ParamSysLocker locker;
            list->appendElement();
        }
        QCOMPARE(list->checks, QList<bool>{false});
        QCOMPARE(list->elementCount(), 1); // accepted: its count is within the limits

        list->refusing = false;
        list->checks.clear();
        {
            ParamSysLocker locker;
            list->appendElement();
            list->appendElement();
        }
        QCOMPARE(list->checks, QList<bool>{false});
        QCOMPARE(list->elementCount(), 1); // three elements are too many: rolled back
        // Too few elements for a raised minimum: refused by its count.
        list->setMinimumCount(2);
        message = QStringLiteral("");
        QVERIFY(!list->validate(message));
        QVERIFY2(message.contains(QLatin1String("at least 2")), qPrintable(message));
    }

    // A typed list's element by index: the element there, or the not-found exception
    // (naming the list) for an index before the first or at or past the count.
    void elementByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("found");
        QTest::newRow("first") << 0 << "a";
        QTest::newRow("last") << 1 << "b";
        QTest::newRow("at the count") << 2 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void elementByIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, found);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        auto* list = new TypedList<DevEntry>(&owner, QStringLiteral("list"));
        new DevEntry(list, QStringLiteral("a"));
        new DevEntry(list, QStringLiteral("b"));
        if (!found.isEmpty()) {
            QCOMPARE(list->element(index)->objectName(), found);
            return;
        }
        try {
            list->element(index);
            QFAIL("no exception");
        } catch (const ParamNotFoundException& e) {
            QVERIFY(e.message().contains(list->path()));
        }
    }

    // A reference describes its value by its type code, a value leaf by its attribute
    // and value type.
    void typeDescriptions()
    {
        ParamSysLocker locker;
        Param container(nullptr, QStringLiteral("container"));
        ParamRef reference(nullptr, QStringLiteral("reference"), &container, true, true);
        TextLeaf text(nullptr, QStringLiteral("text"));
        const Leaf* asLeaf = &reference;
        QCOMPARE(asLeaf->attributeText(), QString::number(reference.dataType()));
        asLeaf = &text;
        QCOMPARE(asLeaf->attributeText(), QStringLiteral("Plain:QString"));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestNodeIdentity)
#include "tst_nodeidentity.moc"
