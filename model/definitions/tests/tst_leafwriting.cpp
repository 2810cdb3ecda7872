// How leaves write themselves at each level of detail (constant leaves, derived leaves,
// linked values), and the decimals an input takes from the leaf it feeds.

#include "model/definitions/leafwriting.h"
#include "model/definitions/parameterclasses.h"
#include "param/derivedleaf.h"
#include "param/derivedleafwithinput.h"
#include "param/startup.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QtTest>

#include <functional>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

class PlainDerived : public DerivedLeaf<double>
{
public:
    using DerivedLeaf::DerivedLeaf;

protected:
    bool recompute() const override
    {
        store(3.0);
        return true;
    }
};

using LinkedValue = LinkedValueNode<DoubleLeaf>;

// A node whose flag leaf withholds the values linked with its children.
class FlagOwnerNode : public Param, public FlagLeafOwner
{
public:
    using Param::Param;
    const ValueLeaf<bool>* flagLeaf() const override { return &flag; }
    BoolValueLeaf flag{this, QStringLiteral("flag"), false};
    DoubleLeaf target{this, QStringLiteral("target"), 1.0};
};

// An input-transform leaf showing three decimals.
class ThreeDecimalInput : public DerivedLeafWithInput<double>
{
public:
    using DerivedLeafWithInput::DerivedLeafWithInput;
    int decimals() const override { return 3; }

protected:
    bool recompute() const override
    {
        store(input().value());
        return true;
    }
};

// The element of a node in the document of its parent at a level: null when absent.
QDomElement writtenElement(Param* parent, const QString& name, int level)
{
    XmlContext context(parent, level);
    return context.document().elementsByTagName(name).item(0).toElement();
}

int exceptionCode(const std::function<void()>& action, QString* message = nullptr)
{
    try {
        action();
    } catch (const Exception& error) {
        if (message)
            *message = error.message();
        return error.code();
    }
    return -1;
}

} // namespace

class TestLeafWriting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // Stored files hold no constant leaf (nor a derived one, whose plain element is empty);
    // state copies hold the constant's value, where a derived leaf is still written plain;
    // an unlinked value is written with its value everywhere.
    void writingLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("constant"); // 0 absent, 1 plain, 2 with its value
        QTest::addColumn<int>("derived");
        QTest::addColumn<int>("linked");
        QTest::newRow("plain") << int(XmlContext::Plain) << 0 << 0 << 2;
        QTest::newRow("persistent") << int(XmlContext::Persistent) << 0 << 0 << 2;
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << 2 << 1 << 2;
        QTest::newRow("diagnostic") << int(XmlContext::Diagnostic) << 2 << 2 << 2;
    }
    void writingLevels()
    {
        QFETCH(int, level);
        QFETCH(int, constant);
        QFETCH(int, derived);
        QFETCH(int, linked);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        parameterclass::GainStepLimit constantLeaf(&owner, QStringLiteral("constantLeaf"), 1.0);
        PlainDerived derivedLeaf(&owner, QStringLiteral("derivedLeaf"));
        LinkedValue linkedLeaf(&owner, QStringLiteral("linkedLeaf"), 2.0);
        const QString value = QLatin1String(xml::valueAttribute);
        const auto form = [&](const QString& name) {
            const QDomElement element = writtenElement(&owner, name, level);
            return element.isNull() ? 0 : element.hasAttribute(value) ? 2 : 1;
        };
        QCOMPARE(form(constantLeaf.objectName()), constant);
        QCOMPARE(form(derivedLeaf.objectName()), derived);
        QCOMPARE(form(linkedLeaf.objectName()), linked);
    }

    // While the linked node's parent has its flag set, the value is not written at any
    // level; without it, or once the linked node is gone, it is written with its value.
    void linkedValueFollowsTheFlag()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        auto* flagOwner = new FlagOwnerNode(&owner, QStringLiteral("flagOwner"));
        LinkedValue linkedLeaf(&owner, QStringLiteral("linkedLeaf"), 2.0);
        linkedLeaf.setLinkedNode(&flagOwner->target);
        const QString name = linkedLeaf.objectName();
        for (int level = XmlContext::ExternalFile; level <= XmlContext::Diagnostic; ++level) {
            flagOwner->flag.setValue(false);
            QVERIFY(!writtenElement(&owner, name, level).isNull());
            flagOwner->flag.setValue(true);
            QVERIFY2(writtenElement(&owner, name, level).isNull(), qPrintable(XmlContext::levelName(level)));
        }
        delete flagOwner;
        QVERIFY(!linkedLeaf.linkedNode());
        QVERIFY(writtenElement(&owner, name, XmlContext::Persistent).hasAttribute(QLatin1String(xml::valueAttribute)));
        ParamSys::discardPending();
    }

    // A parent without a flag leaf withholds nothing; a linked node without a parent is
    // a fault that writing reports (code 3, naming the node).
    void linkedNodeWithoutParent()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        Param plainParent(nullptr, QStringLiteral("plainParent"));
        DoubleLeaf target(&plainParent, QStringLiteral("target"), 0.0);
        LinkedValue linkedLeaf(&owner, QStringLiteral("linkedLeaf"), 2.0);
        linkedLeaf.setLinkedNode(&target);
        QVERIFY(!writtenElement(&owner, linkedLeaf.objectName(), XmlContext::Persistent).isNull());

        DoubleLeaf orphan(nullptr, QStringLiteral("orphanTarget"), 0.0);
        linkedLeaf.setLinkedNode(&orphan);
        QString message;
        QCOMPARE(exceptionCode([&] { XmlContext context(&owner, XmlContext::Persistent); }, &message), int(ValueError));
        QVERIFY2(message.contains(orphan.objectName()), qPrintable(message));
    }

    // An input shows the decimals of the leaf it feeds; one without a parent cannot tell
    // (code 3), one under a node that is no leaf keeps its own.
    void inputDecimals()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        ThreeDecimalInput window(&owner, QStringLiteral("window"));
        QCOMPARE(window.input().decimals(), 3);
        QCOMPARE(window.input().rounded(1.23456), 1.235);

        ParentDecimals<DoubleLeaf> orphan(nullptr, QStringLiteral("orphanInput"), 0.0);
        QString message;
        QCOMPARE(exceptionCode([&] { orphan.decimals(); }, &message), int(ValueError));
        QVERIFY2(message.contains(orphan.objectName()), qPrintable(message));

        ParentDecimals<DoubleLeaf> underNode(&owner, QStringLiteral("underNode"), 0.0);
        QCOMPARE(underNode.decimals(), DoubleLeaf(nullptr, QStringLiteral("plain"), 0.0).decimals());
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestLeafWriting)
#include "tst_leafwriting.moc"
