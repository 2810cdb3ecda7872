/*
 * Checks the node of a third range that stands outside a scan: the order of its children, the
 * modes it reads from stored forms, the modes it offers, and an option flag that a switch clears.
 * Each test hangs the node under a plain Param on the stack, so no configuration document is
 * needed. Stored forms reach a leaf as a parsed element through fromXml, and the leaf's value is
 * compared afterwards. The tests that write values hold a ParamSysLocker while they do so.
 */
#include "model/config/thirdrangenode.h"
#include "param/paramsys.h"

#include "paramfixture.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// The third range outside a scan: its stored readers and its switch.
class TestThirdRangeNode : public ParamFixture
{
    Q_OBJECT

private slots:

    void membersInOrder()
    {
        Param holder(nullptr, QStringLiteral("scan"));
        ThirdRangeNode node(&holder, QStringLiteral("thr"));
        QStringList keys;
        // Children whose names begin with the stamp prefix are left out, so the list holds the
        // fourteen named leaves and fails when one is added, renamed or moved.
        for (Param* child : node.children())
            if (!child->objectName().startsWith(QLatin1String(LinkedLeaf::stampNamePrefix)))
                keys << child->objectName();
        QCOMPARE(keys, QStringList({"forcedFlag", "heapFlag", "rangeCMode", "optionFlag", "offsetValue", "flagB",
                                    "flagC", "levelA", "levelB", "linkedState", "limitA", "limitB", "limitC",
                                    "limitD"}));
        QCOMPARE(node.rangeCMode.value(), 2);
        QCOMPARE(node.forcedFlag.value(), 0);
        QCOMPARE(node.linkedState->scanOwner(), &holder);
    }

    void firstVersionModeIsConverted_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("mode");
        // In version 1 the word Legacy becomes mode 1 and an unknown word mode 2, which is also
        // the mode a new node starts with.
        QTest::newRow("legacy word") << R"(<rangeCMode version="1" value="Legacy"/>)" << 1;
        QTest::newRow("unknown name") << R"(<rangeCMode version="1" value="Sideways"/>)" << 2;
        QTest::newRow("first version, a mode") << R"(<rangeCMode version="1" value="0"/>)" << 0;
        QTest::newRow("current version") << R"(<rangeCMode version="2" value="1"/>)" << 1;
    }
    void firstVersionModeIsConverted()
    {
        QFETCH(QString, element);
        QFETCH(int, mode);
        Param holder(nullptr, QStringLiteral("scan"));
        ThirdRangeNode node(&holder, QStringLiteral("thr"));
        QDomDocument document;
        QVERIFY(document.setContent(element));
        const QString before = document.toString();
        ParamSysLocker locker;
        // Start from a mode other than the expected one, so that a read which stores nothing
        // fails: 1 where 0 is expected, 0 where 1 or 2 is.
        node.rangeCMode.setValue(mode == 0 ? 1 : 0);
        node.rangeCMode.fromXml(document.documentElement());
        QCOMPARE(node.rangeCMode.value(), mode);
        QCOMPARE(document.toString(), before);
    }

    // Mode 1 stays readable and valid where a configuration holds it, but is not offered.
    void modeOneIsKeptNotOffered()
    {
        Param holder(nullptr, QStringLiteral("scan"));
        ThirdRangeNode node(&holder, QStringLiteral("thr"));
        ParamSysLocker locker;
        const auto modes = [](const NamedValueList& list) {
            QList<int> numbers;
            for (const NamedValue& entry : list)
                numbers << entry.second.toInt();
            return numbers;
        };
        QCOMPARE(modes(node.rangeCMode.values(false)), QList<int>({0, 1, 2}));
        QCOMPARE(modes(node.rangeCMode.values(true)), QList<int>({0, 2}));
        QVERIFY(node.rangeCMode.setValue(1));
        QString message;
        QCOMPARE(node.rangeCMode.checkRange(message), 2);
    }

    void optionFlagFollowsTheSwitch()
    {
        Param holder(nullptr, QStringLiteral("scan"));
        IntLeaf switchLeaf(&holder, QStringLiteral("switch"), 0);
        ThirdRangeNode node(&holder, QStringLiteral("thr"), nullptr, &switchLeaf);
        ParamSysLocker locker;
        QVERIFY(node.optionFlag.setValue(true));
        // The change of the switch is passed on by hand: at 0 the flag stays set, at 3 it is
        // cleared.
        node.optionFlag.dependencyChanged(&switchLeaf);
        QVERIFY(node.optionFlag.value());
        switchLeaf.setValue(3);
        node.optionFlag.dependencyChanged(&switchLeaf);
        QVERIFY(!node.optionFlag.value());

        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral(R"(<optionFlag version="1" value="Always"/>)")));
        switchLeaf.setValue(0);
        node.optionFlag.fromXml(document.documentElement());
        QVERIFY(node.optionFlag.value());
    }
};

QTEST_GUILESS_MAIN(TestThirdRangeNode)
#include "tst_thirdrangenode.moc"
