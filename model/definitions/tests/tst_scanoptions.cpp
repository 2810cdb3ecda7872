// The scan's option node and the indexed value node: the option node's children in
// place order with the count's range, the three indexed values numbered and started by
// their places, and the option node written and read back (its list elements are made
// again by their stored class name).

#include "model/definitions/scanoptiondefinitions.h"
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

// Finds the list by its definition row, not by its position in the node. The place counts from 0
// and must exist in the list; an element of another class gives null.
IndexedValueNode* indexedAt(ScanOptionNode& node, int place)
{
    auto* list = static_cast<ListParam*>(node.definition(ScanOptionDefinitions::ValueList));
    return dynamic_cast<IndexedValueNode*>(list->children().at(place));
}

} // namespace

// Builds a fresh ScanOptionNode in each test under the root of one preference tree, which is made
// once before the first test and released after the last. The nodes live on the stack and are gone
// when their test ends, so the tests share the tree but no option values. Children are reached
// through their definition rows, and the last test passes a changed node through XML into a new
// one.
class TestScanOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        // Made after the core is registered, and before any test needs its root as a parent.
        m_tree = std::make_unique<test::PrefsTree>();
    }
    void cleanupTestCase() { m_tree.reset(); }

    // The range is 0 to 3; the refused rows lie one step outside each end.
    void optionCount_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("3") << 3 << true;
        QTest::newRow("4") << 4 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void optionCount()
    {
        QFETCH(int, value);
        QFETCH(bool, accepted);
        ParamSysLocker locker;
        ScanOptionNode node(&m_tree->root, QStringLiteral("option"));
        QCOMPARE(node.childCount(), 10);
        auto* count = dynamic_cast<IntLeaf*>(node.definition(ScanOptionDefinitions::OptionCount));
        QVERIFY(count);
        // The row used for the lookup says nothing about the position, so the place is checked on
        // its own: index 5, the sixth of ten children.
        QCOMPARE(node.children().indexOf(count), 5);
        QCOMPARE(count->value(), 2);
        QCOMPARE(count->step(), 1);
        count->setValue(value);
        QString message;
        // The count has to hold the refused value for this check, so setting 4 must not clamp it
        // to 3.
        QCOMPARE(count->checkRange(message) == 2, accepted);
    }

    // Each place is numbered from 1 in its title and starts at its own constant; a place
    // beyond the three starts like the first.
    void indexedValues_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<double>("initial");
        QTest::newRow("first") << 0 << IndexedValueDefinitions::firstDefault;
        QTest::newRow("second") << 1 << IndexedValueDefinitions::secondDefault;
        QTest::newRow("third") << 2 << IndexedValueDefinitions::thirdDefault;
    }
    void indexedValues()
    {
        QFETCH(int, place);
        QFETCH(double, initial);
        ParamSysLocker locker;
        ScanOptionNode node(&m_tree->root, QStringLiteral("option"));
        auto* list = static_cast<ListParam*>(node.definition(ScanOptionDefinitions::ValueList));
        QCOMPARE(list->childCount(), IndexedValueList::elementCount);
        IndexedValueNode* element = indexedAt(node, place);
        QVERIFY(element);
        // Names count from 1 and the index from 0: place 2 is indexedValue3 with index 2.
        QCOMPARE(element->objectName(), QStringLiteral("indexedValue%1").arg(place + 1));
        QCOMPARE(element->value.index(), place);
        QCOMPARE(element->value.value(), initial);
        QCOMPARE(element->value.defaultValue(), initial);
        const QString number = QString::number(place + 1);
        // The number in the title follows the place, so the third value's title ends in 3; the
        // check for %1 further down shows that the placeholder was filled in.
        QVERIFY(element->value.shortLabel().endsWith(number));
        QCOMPARE(element->value.longLabel(), element->value.shortLabel());
        QVERIFY(!element->value.shortLabel().contains(QLatin1String("%1")));
        QCOMPARE(element->value.defaultForIndex(5), IndexedValueDefinitions::firstDefault);
        QString message;
        QCOMPARE(element->value.checkRange(message), 2);
    }

    void writtenAndReadBack()
    {
        // Outlives the block that fills it. The block ends the first node and its locker before a
        // second node of the same name is made under the same root.
        QByteArray written;
        {
            ParamSysLocker locker;
            ScanOptionNode node(&m_tree->root, QStringLiteral("option"));
            // The third value and the count leave their defaults, so a restore that did nothing
            // would be noticed; the second value stays untouched for comparison.
            indexedAt(node, 2)->value.setValue(33.0);
            static_cast<IntLeaf*>(node.definition(ScanOptionDefinitions::OptionCount))->setValue(3);
            written = XmlContext(&node, XmlContext::Persistent).text();
        }
        ParamSysLocker locker;
        ScanOptionNode fresh(&m_tree->root, QStringLiteral("option"));
        XmlContext read;
        read.setContent(written);
        read.restore(&fresh);
        QCOMPARE(indexedAt(fresh, 2)->value.value(), 33.0);
        // The untouched element must still have its own place's default after the list is made
        // again, not that of the first place.
        QCOMPARE(indexedAt(fresh, 1)->value.value(), IndexedValueDefinitions::secondDefault);
        QCOMPARE(static_cast<IntLeaf*>(fresh.definition(ScanOptionDefinitions::OptionCount))->value(), 3);
        // Writing the restored node again must give the same bytes, which also covers the children
        // not compared singly.
        QCOMPARE(XmlContext(&fresh, XmlContext::Persistent).text(), written);
    }

private:
    // Parent of every option node here, so it has to outlive them.
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestScanOptions)
#include "tst_scanoptions.moc"
