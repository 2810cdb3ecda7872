// The version-gated leaves: left out of stored files, written like ordinary leaves into
// state copies and diagnostics, and named by stored literals per instance.

#include "model/definitions/versionedleaf.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Writes the parent at the given level and returns the first element with the leaf's name. When
// the leaf was left out, the list is empty, its item 0 is a null node and the result is a null
// element, which callers test with isNull.
QDomElement writtenElement(Param* parent, const QString& name, int level)
{
    XmlContext context(parent, level);
    return context.document().elementsByTagName(name).item(0).toElement();
}

} // namespace

class TestVersionedLeaf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void writtenFromTheStateCopyLevelOn_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << int(XmlContext::Plain) << false;
        QTest::newRow("persistent") << int(XmlContext::Persistent) << false;
        // The boundary lies between Persistent and StateCopy; the rows on either side of it fix
        // where writing begins.
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << true;
        QTest::newRow("diagnostic") << int(XmlContext::Diagnostic) << true;
    }

    void writtenFromTheStateCopyLevelOn()
    {
        QFETCH(int, level);
        QFETCH(bool, written);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        VersionedViewKindLeaf kind(&owner, QStringLiteral("kind"), ViewTypeEnum(7));
        VersionedPlotMarkLeaf mark(&owner, QStringLiteral("mark"), ViewLeafEnum(4));
        // The control: an ungated leaf with the same value as kind. It has to be written at each
        // level, so a missing kind or mark is due to the gate and not to a document that came out
        // empty.
        ValueLeaf<ViewTypeEnum> ordinary(&owner, QStringLiteral("ordinary"), ViewTypeEnum(7));
        const QDomElement ordinaryElement = writtenElement(&owner, ordinary.objectName(), level);
        QVERIFY(!ordinaryElement.isNull());
        const QString value = QLatin1String(xml::valueAttribute);
        for (const Leaf* leaf : std::initializer_list<const Leaf*>{&kind, &mark}) {
            const QDomElement element = writtenElement(&owner, leaf->objectName(), level);
            QCOMPARE(!element.isNull(), written);
            if (written)
                QCOMPARE(element.attribute(value), leaf->toString());
        }
        // Gating must not alter the form of the value: kind and the ordinary leaf both hold 7, so
        // their value attributes have to match.
        if (written)
            QCOMPARE(writtenElement(&owner, kind.objectName(), level).attribute(value), ordinaryElement.attribute(value));
    }

    void namesAreStoredLiteralsPerInstance()
    {
        ParamSysLocker locker;
        // Names come from the class and not from the tree, so leaves without a parent are enough
        // here.
        VersionedViewKindLeaf first(nullptr, QStringLiteral("first"));
        VersionedViewKindLeaf second(nullptr, QStringLiteral("second"));
        VersionedPlotMarkLeaf mark(nullptr, QStringLiteral("mark"));
        QCOMPARE(first.className(), QStringLiteral("model::VersionedLeaf<param::ValueLeaf<param::ViewTypeEnum>>"));
        QCOMPARE(mark.className(), QStringLiteral("model::VersionedLeaf<param::ValueLeaf<param::ViewLeafEnum>>"));
        // The type path is the base's own path followed by the class name in square brackets;
        // readers that know the base's path still find it at the start.
        QCOMPARE(first.typeName(),
                 ValueLeaf<ViewTypeEnum>::staticTypeName() + QStringLiteral("[") + first.className() + QStringLiteral("]"));
        QVERIFY(mark.typeName().startsWith(ValueLeaf<ViewLeafEnum>::staticTypeName()));
        QVERIFY(mark.typeName().endsWith(QStringLiteral("[") + mark.className() + QStringLiteral("]")));
        // Built once: every leaf of an instance hands out copies of one name.
        QVERIFY(first.typeName().isSharedWith(second.typeName()));
        QVERIFY(first.className().isSharedWith(second.className()));
        QVERIFY(first.typeName() != mark.typeName());
        for (const Leaf* leaf : std::initializer_list<const Leaf*>{&first, &mark}) {
            // Version and attribute are fixed by the class template, so both instances have to
            // give the same answers whatever enumeration they hold.
            QCOMPARE(leaf->version(), 2);
            QCOMPARE(leaf->attribute(), int(Leaf::PlainLeaf));
        }
    }
};

QTEST_GUILESS_MAIN(TestVersionedLeaf)
#include "tst_versionedleaf.moc"
