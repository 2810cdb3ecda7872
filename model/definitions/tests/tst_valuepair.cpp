// The value pair node (its code and its value, both flagged 0x42, the value starting at
// its default, the node's type code 0, written and read back), the configuration's
// option node and its first setting (its highest value), and the nodes created by their
// stored names when a list is read.

#include "model/definitions/valuepairdefinitions.h"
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

namespace {

// The persistent text of a node that fill prepared, read back into a fresh node of the
// same name, which check examines beside the text.
template <typename Node, typename Fill, typename Check>
void readBack(Param* parent, const QString& name, Fill fill, Check check)
{
    QByteArray written;
    {
        ParamSysLocker locker;
        Node node(parent, name);
        fill(node);
        written = XmlContext(&node, XmlContext::Persistent).text();
    }
    ParamSysLocker locker;
    Node fresh(parent, name);
    XmlContext read;
    read.setContent(written);
    read.restore(&fresh);
    check(fresh, written);
}

} // namespace

class TestValuePair : public QObject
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
        readBack<ValuePairNode>(
            &m_tree->root, QStringLiteral("pair"),
            [](ValuePairNode& node) { static_cast<IntLeaf*>(node.children().at(1))->setValue(7); },
            [](ValuePairNode& fresh, const QByteArray& written) {
                QCOMPARE(static_cast<IntLeaf*>(fresh.children().at(1))->value(), 7);
                QCOMPARE(XmlContext(&fresh, XmlContext::Persistent).text(), written);
            });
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
        ConfigOptionsNode node(&m_tree->root, QStringLiteral("options"));
        QCOMPARE(node.childCount(), 1);
        auto* level = dynamic_cast<configoption::OptionLevel*>(node.children().at(0));
        QVERIFY(level);
        QCOMPARE(level, &node.optionLevel());
        QCOMPARE(level->maximum(), ConfigOptionDefinitions::levelMaximum);
        QCOMPARE(int(level->flags()), 0x6);
        QCOMPARE(level->longLabel(), level->shortLabel());
        level->setValue(value);
        QString message;
        QCOMPARE(level->checkRange(message) == 2, accepted);
    }

    // A list holding the nodes known by stored name reads them back into their classes.
    void nodesCreatedByName()
    {
        const QStringList classNames = {ValuePairNode::staticClassName(), ConfigSetNode::staticClassName()};
        readBack<ListParam>(
            &m_tree->root, QStringLiteral("nodes"),
            [&](ListParam& list) {
                for (const QString& className : classNames)
                    QCOMPARE(list.appendElement(className)->className(), className);
            },
            [](ListParam& list, const QByteArray&) {
                QCOMPARE(list.childCount(), 2);
                QVERIFY(dynamic_cast<ValuePairNode*>(list.children().at(0)));
                auto* set = dynamic_cast<ConfigSetNode*>(list.children().at(1));
                QVERIFY(set);
                QCOMPARE(set->kind(), ConfigSetNode::setKind);
                QCOMPARE(set->version(), 1);
            });
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestValuePair)
#include "tst_valuepair.moc"
