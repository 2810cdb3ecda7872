// The configuration's node classes known by their stored names (the top-level types and
// their node class: created by name, stored and read back into their classes with their
// versions, their type paths over their base levels), the top-level types' computed value
// and the file's computed flags.

#include "model/definitions/modelnodedefinitions.h"
#include "model/document/modeltypes.h"
#include "param/listparam.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

class TestModelNodeDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        registerModelTypes();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    void cleanupTestCase() { m_tree.reset(); }

    // A list holding the top-level types and their node class by class name writes those
    // names and reads each back into its class, with its version.
    void typesReadBackIntoTheirClasses()
    {
        const QStringList classNames = {modelnode::TopLevelTypeA::staticClassName(),
                                        modelnode::TopLevelTypeB::staticClassName(),
                                        modelnode::TopLevelTypeC::staticClassName(),
                                        modelnode::RegisteredNodeA::staticClassName()};
        const QList<int> versions = {1, 2, 1, 1};
        QByteArray written;
        {
            ParamSysLocker locker;
            ListParam list(&m_tree->root, QStringLiteral("types"));
            for (const QString& className : classNames)
                QCOMPARE(list.appendElement(className)->className(), className);
            written = XmlContext(&list, XmlContext::Persistent).text();
        }
        for (const QString& className : classNames)
            QVERIFY2(written.contains("\"" + className.toLatin1() + "\""), written.constData());
        ParamSysLocker locker;
        ListParam fresh(&m_tree->root, QStringLiteral("types"));
        XmlContext read;
        read.setContent(written);
        read.restore(&fresh);
        QCOMPARE(fresh.childCount(), classNames.size());
        for (int i = 0; i < classNames.size(); ++i) {
            const Param* element = fresh.children().at(i);
            QCOMPARE(element->className(), classNames.at(i));
            QCOMPARE(element->version(), versions.at(i));
        }
        QVERIFY(dynamic_cast<const modelnode::TopLevelTypeC*>(fresh.children().at(2)));
        QVERIFY(dynamic_cast<const modelnode::TopLevelTypeA*>(fresh.children().at(2)));
    }

    // The third type's path holds the first type's name between the two base levels and
    // its own; the node class has base levels of its own.
    void typePathsRunThroughTheirLevels()
    {
        const QString levels = Param::staticTypeName()
                               + QStringLiteral("[ConfigTypes::TopLevelBase][ConfigTypes::TopLevelLevel]");
        QCOMPARE(modelnode::TopLevelTypeB::staticTypeName(), levels + QStringLiteral("[ConfigTypes::TopLevelTypeB]"));
        QCOMPARE(modelnode::TopLevelTypeC::staticTypeName(),
                 levels + QStringLiteral("[ConfigTypes::TopLevelTypeA][ConfigTypes::TopLevelTypeC]"));
        QCOMPARE(modelnode::RegisteredNodeA::staticTypeName(),
                 Param::staticTypeName()
                     + QStringLiteral("[ConfigTypes::RegisteredBase][ConfigTypes::RegisteredLevel]"
                                      "[ConfigTypes::RegisteredNodeA]"));
        const QString flags = KeptDerivedLeaf<bool>::staticTypeName() + QStringLiteral("[FileFlags::FlagBase]");
        QCOMPARE(modelnode::FileFlag1::staticTypeName(), flags + QStringLiteral("[FileFlags::Flag1]"));
        QCOMPARE(modelnode::FileFlag3::staticTypeName(), flags + QStringLiteral("[FileFlags::Flag3]"));
    }

    // The computed value is named, titled and described by one text and keeps two decimals.
    void auxiliaryValueTextsAndDecimals()
    {
        ParamSysLocker locker;
        modelnode::AuxValue value(&m_tree->root, QStringLiteral("aux"));
        QCOMPARE(value.label(), QStringLiteral("Auxiliary value"));
        QCOMPARE(value.shortLabel(), value.label());
        QCOMPARE(value.infoText(), value.label());
        QCOMPARE(value.rounded(1.23456), 1.23);
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestModelNodeDefinitions)
#include "tst_modelnodedefinitions.moc"
