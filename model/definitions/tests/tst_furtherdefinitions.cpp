// The shared definitions and node classes: the file subtree's flag, the transform node,
// the counted leaf over a list, the identified node classes, and a node that answers
// the list kind without being a list.

#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/nodeclasses.h"
#include "param/derivedleaf.h"
#include "param/listparam.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Answers a kind the tree core acts on without being of the class that usually does;
// refuses itself while its value is negative.
class OddKindNode : public Param
{
public:
    OddKindNode(Param* parent, const QString& name, int kind)
        : Param(parent, name)
        , value(this, QStringLiteral("value"))
        , m_kind(kind)
    {
    }
    int kind() const override { return m_kind; }
    bool validate(QString& message) const override
    {
        if (value.value() >= 0)
            return true;
        message += QStringLiteral("negative");
        return false;
    }
    IntLeaf value;

private:
    int m_kind;
};

// Reverts the transaction it is part of.
class Refusing : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    int checkRange(QString& message) const override
    {
        if (!message.isNull())
            message += QStringLiteral("refused");
        return 0;
    }
};

} // namespace

class TestFurtherDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void subtreeFlagRefusesTrue_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("kept");
        QTest::newRow("false passes") << false << true;
        QTest::newRow("true is refused") << true << false;
    }

    void subtreeFlagRefusesTrue()
    {
        QFETCH(bool, value);
        QFETCH(bool, kept);
        Param owner(nullptr, QStringLiteral("file"));
        FileSubtreeFlag* flag = nullptr;
        {
            ParamSysLocker locker;
            flag = new FileSubtreeFlag(&owner, QStringLiteral("subtree"));
        }
        QSignalSpy messages(ParamSys::instance(), &ParamSys::signalStatusMessage);
        {
            ParamSysLocker locker;
            QVERIFY(flag->setValue(true));
            if (!value)
                QVERIFY(flag->setValue(false));
        }
        QVERIFY(!flag->value());
        QCOMPARE(messages.count(), kept ? 0 : 1);
        if (!kept)
            QVERIFY(messages.at(0).at(0).toString().contains(QLatin1String("cannot be switched on")));
        QCOMPARE(flag->className(), QStringLiteral("FileSubtree::WriteFlag"));
        QVERIFY(flag->typeName().startsWith(FlagLeaf::staticTypeName() + QLatin1Char('[')));
    }

    void transformNodeAppliesToNothing()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("probe"));
        TransformNode frame(&owner, QStringLiteral("frame"));
        IntLeaf offset(&frame, QStringLiteral("offset"));
        QVERIFY(!frame.isActive());
        QVERIFY(!frame.isEditable());
        QVERIFY(!frame.isChildActive(&offset));
        QVERIFY(!offset.isActive());
        QVERIFY(frame.typeName().startsWith(DerivedParam::staticTypeName()));
        QVERIFY(frame.typeName().endsWith(QLatin1String("[param::TransformSet][model::TransformNode]")));
        ParamSys::deliverNotifications();
    }

    // The count over a list answers the list's limits as they are now; a list without
    // a maximum leaves the count unlimited, so adding elements is never refused.
    void forwardedCountLimits_data()
    {
        QTest::addColumn<uint>("minimumCount");
        QTest::addColumn<uint>("maximumCount");
        QTest::addColumn<int>("added");
        QTest::addColumn<qint32>("expectedMinimum");
        QTest::addColumn<qint32>("expectedMaximum");
        QTest::addColumn<int>("expectedCount");
        const qint32 unlimited = std::numeric_limits<qint32>::max();
        QTest::newRow("no maximum") << 0u << ListParam::noMaximum << 3 << 0 << unlimited << 3;
        QTest::newRow("minimum 2") << 2u << ListParam::noMaximum << 1 << 2 << unlimited << 3;
        QTest::newRow("within a maximum") << 0u << 3u << 2 << 0 << 3 << 2;
        QTest::newRow("beyond the maximum") << 0u << 3u << 4 << 0 << 3 << 0;
    }

    void forwardedCountLimits()
    {
        QFETCH(uint, minimumCount);
        QFETCH(uint, maximumCount);
        QFETCH(int, added);
        QFETCH(qint32, expectedMinimum);
        QFETCH(qint32, expectedMaximum);
        QFETCH(int, expectedCount);
        Param owner(nullptr, QStringLiteral("config"));
        ListParam* list = nullptr;
        ForwardingParam* count = nullptr;
        {
            ParamSysLocker locker;
            list = new ListParam(&owner, QStringLiteral("probes"), minimumCount, maximumCount);
            count = new ForwardingParam(&owner, QStringLiteral("probeCount"), list);
        }
        QCOMPARE(list->elementCount(), int(minimumCount));
        QCOMPARE(count->minimum(), expectedMinimum);
        QCOMPARE(count->maximum(), expectedMaximum);
        {
            ParamSysLocker locker;
            for (int i = 0; i < added; ++i)
                list->appendElement();
            QCOMPARE(count->value(), int(minimumCount) + added);
        }
        QCOMPARE(list->elementCount(), expectedCount);
        QCOMPARE(count->value(), expectedCount);

        // The limits follow the list.
        list->setMinimumCount(minimumCount + 1);
        QCOMPARE(count->minimum(), expectedMinimum + 1);
    }

    // A node of the list kind that is no list (a probe is one), and nodes of the owner,
    // leaf, deferred-revert and reference kinds that are plain nodes: validated, written,
    // read back and rolled back like any plain node.
    void kindWithoutItsClass_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("list kind") << int(Param::ListKind);
        QTest::newRow("owner kind") << 1;
        QTest::newRow("leaf kind") << int(Leaf::ValueKind);
        QTest::newRow("deferred revert kind") << int(Param::DeferredRevertKind);
        QTest::newRow("reference kind") << 8;
    }

    void kindWithoutItsClass()
    {
        QFETCH(int, kind);
        Param root(nullptr, QStringLiteral("root"));
        OddKindNode* node = nullptr;
        Refusing* refusing = nullptr;
        {
            ParamSysLocker locker;
            node = new OddKindNode(&root, QStringLiteral("odd"), kind);
            refusing = new Refusing(&root, QStringLiteral("refusing"));
            node->value.setValue(7);
        }
        QCOMPARE(node->value.value(), 7);

        // Save and reload into a fresh tree.
        XmlContext saved(&root, XmlContext::Persistent);
        Param copy(nullptr, QStringLiteral("root"));
        OddKindNode* copied = nullptr;
        {
            ParamSysLocker locker;
            copied = new OddKindNode(&copy, QStringLiteral("odd"), kind);
            new Refusing(&copy, QStringLiteral("refusing"));
        }
        saved.restore(&copy);
        QCOMPARE(copied->value.value(), 7);

        // Its own refusal is asked of the node itself.
        {
            ParamSysLocker locker;
            node->value.setValue(-1);
            node->notifyObservers();
        }
        QCOMPARE(node->value.value(), 7);

        // Rolled back with a refusal elsewhere.
        {
            ParamSysLocker locker;
            node->value.setValue(9);
            node->notifyObservers();
            refusing->setValue(1);
        }
        QCOMPARE(node->value.value(), 7);
        QCOMPARE(refusing->value(), 0);
    }

    void identifiedNodes()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        FileNodeBase file(&owner, QStringLiteral("file"));
        ElementMaskBase mask(&owner, QStringLiteral("mask"));
        QCOMPARE(file.kind(), nodeClassKind);
        QCOMPARE(mask.kind(), nodeClassKind);
        QCOMPARE(file.className(), QStringLiteral("model::FileNodeBase"));
        QCOMPARE(file.typeTag(), file.className());
        QCOMPARE(file.typeName(), Param::staticTypeName() + QLatin1String("[model::FileNodeBase]"));
        QVERIFY(file.firstText().isEmpty() && file.secondText().isEmpty());

        // The shared object goes with its last holder.
        std::weak_ptr<void> watch;
        {
            SharedLinkNode first(&owner, QStringLiteral("first"));
            {
                SharedLinkNode second(&owner, QStringLiteral("second"));
                auto object = std::make_shared<int>(5);
                watch = object;
                first.setShared(object);
                second.setShared(object);
            }
            QVERIFY(!watch.expired());
        }
        QVERIFY(watch.expired());
    }
};

QTEST_GUILESS_MAIN(TestFurtherDefinitions)
#include "tst_furtherdefinitions.moc"
