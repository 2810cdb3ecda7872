// The value pair node (its code and its value, both flagged 0x42, the value starting at
// its default, the node's type code 0, written and read back) and the first setting of
// the configuration's option node (its highest value).

#include "model/definitions/valuepairdefinitions.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

class TestValuePair : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    void cleanupTestCase() { m_tree.reset(); }

    void pairChildren()
    {
        ParamSysLocker locker;
        ValuePairNode node(&m_tree->root, QStringLiteral("pair"));
        QCOMPARE(node.typeCode(), 0);
        QCOMPARE(node.className(), QStringLiteral("model::ValuePairNode"));
        QCOMPARE(node.childCount(), 2);
        auto* code = dynamic_cast<DerivedLeaf<qint32>*>(node.children().at(0));
        auto* value = dynamic_cast<IntLeaf*>(node.children().at(1));
        QVERIFY(code);
        QVERIFY(value);
        QVERIFY(dynamic_cast<valuepair::PairCode*>(code));
        QVERIFY(dynamic_cast<valuepair::PairValue*>(value));
        QCOMPARE(int(code->flags()), 0x42);
        QCOMPARE(int(value->flags()), 0x42);
        QCOMPARE(value->defaultValue(), ValuePairDefinitions::valueDefault);
        QCOMPARE(value->value(), ValuePairDefinitions::valueDefault);
        // The code has no rule of its own: a read keeps what was stored.
        QCOMPARE(code->value(), 0);
        QVERIFY(code->isValid());
        QVERIFY(!code->shortLabel().isEmpty());
        QVERIFY(code->shortLabel() != value->shortLabel());
    }

    void pairWrittenAndReadBack()
    {
        QByteArray written;
        {
            ParamSysLocker locker;
            ValuePairNode node(&m_tree->root, QStringLiteral("pair"));
            static_cast<IntLeaf*>(node.children().at(1))->setValue(7);
            written = XmlContext(&node, XmlContext::Persistent).text();
        }
        ParamSysLocker locker;
        ValuePairNode fresh(&m_tree->root, QStringLiteral("pair"));
        XmlContext read;
        read.setContent(written);
        read.restore(&fresh);
        QCOMPARE(static_cast<IntLeaf*>(fresh.children().at(1))->value(), 7);
        QCOMPARE(XmlContext(&fresh, XmlContext::Persistent).text(), written);
    }

    void optionLevel_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
    }
    void optionLevel()
    {
        QFETCH(int, value);
        QFETCH(bool, accepted);
        ParamSysLocker locker;
        Param node(&m_tree->root, QStringLiteral("options"));
        ConfigOptionDefinitions::table.createChildren(&node);
        QCOMPARE(node.childCount(), 1);
        auto* level = dynamic_cast<configoption::OptionLevel*>(node.children().at(0));
        QVERIFY(level);
        QCOMPARE(level->maximum(), ConfigOptionDefinitions::levelMaximum);
        QCOMPARE(int(level->flags()), 0x6);
        QCOMPARE(level->longLabel(), level->shortLabel());
        level->setValue(value);
        QString message;
        QCOMPARE(level->checkRange(message) == 2, accepted);
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestValuePair)
#include "tst_valuepair.moc"
