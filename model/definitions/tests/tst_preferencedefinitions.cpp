// The preference definitions: the annotation column groups and flags, the integer
// preferences' limits, the migrated report mode, shared remarks and the start-up reference.

#include "model/definitions/annotationcolumns.h"
#include "model/definitions/preferencedefinitions.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::model::prefs;
using namespace hmi::param;

// Checks preference nodes built directly in each test, without a whole preference tree. The tests
// open with a ParamSysLocker and declare their nodes after it, so the nodes are destroyed while
// the locker still exists. Those that change or keep nodes deliver notifications last, with the
// nodes still alive. The integer limits and the report mode migration are driven by data rows, the
// rest by fixed expectations.
class TestPreferenceDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // Every column shows in a new section: each flag is true, its saved copy still false,
    // and its texts come from the label table under its own name: a title of its own (not
    // the name) and a definition. The groups' labels title the table's grouped headers.
    void columnsAllShownAtFirst()
    {
        // Declared before the columns so that it is destroyed after them; the other tests keep the
        // same order.
        ParamSysLocker locker;
        AnnotationColumns columns(nullptr, QStringLiteral("annotationColumns"));
        QStringList groups;
        QStringList groupLabels;
        QStringList labels;
        QVector<int> flagCounts;
        int flags = 0;
        for (Param* group : columns.children()) {
            groups << group->className();
            groupLabels << group->label();
            QVERIFY(!group->infoText().isEmpty());
            flagCounts << group->childCount();
            QCOMPARE(group->kind(), 2);
            for (Param* child : group->children()) {
                // The cast gives null for a child of another class, and the check then stops the
                // test with that child's name.
                auto* flag = dynamic_cast<ColumnFlag*>(child);
                QVERIFY2(flag, qPrintable(child->objectName()));
                QVERIFY(flag->value());
                QVERIFY(!flag->snapshotValue());
                QCOMPARE(flag->textKey(), flag->objectName());
                // The whole word is compared: 0x57 is 64 + 16 + 4 + 2 + 1, so an extra bit fails
                // just as a missing one does.
                QCOMPARE(flag->flags(), Param::Flags(0x57));
                QCOMPARE(flag->defaultValue(), true);
                QVERIFY2(!flag->label().isEmpty() && flag->label() != flag->objectName(),
                         qPrintable(flag->objectName()));
                QVERIFY2(!flag->infoText().isEmpty(), qPrintable(flag->objectName()));
                labels << flag->label();
                ++flags;
            }
        }
        QCOMPARE(groupLabels, QStringList({"General", "Box", "Evaluation", "Bounds and box value"}));
        // One title per column, so that no two headers read alike.
        labels.removeDuplicates();
        // Two equal titles among the 34 flags would leave 33 labels here.
        QCOMPARE(labels.size(), flags);
        // Groups are compared in child order; the numbers in the class names (3, 1, 4) do not
        // follow that order.
        QCOMPARE(groups, QStringList({"RootSection::AnnotationColumnList", "RootSection::OptionGroup3",
                                      "RootSection::OptionGroup1", "RootSection::OptionGroup4"}));
        // The counts add up to the total checked next: 6 + 8 + 10 + 10 = 34.
        QCOMPARE(flagCounts, QVector<int>({6, 8, 10, 10}));
        QCOMPARE(flags, 34);
        QCOMPARE(columns.kind(), 2);
        QCOMPARE(columns.children().at(3)->dataType(), 2);
        ParamSys::deliverNotifications();
    }

    void numberedColumns()
    {
        ParamSysLocker locker;
        // Declared before the list, so that the child on the stack is destroyed before its parent.
        Param owner(nullptr, QStringLiteral("owner"));
        AnnotationColumnList list(&owner, QStringLiteral("generalColumns"));
        // Only the numbered flags count: the list has six children, but viewName and cursorType
        // stand before the four.
        QCOMPARE(list.count(), 4);
        QStringList names;
        for (Param* child : list.children())
            names << child->objectName();
        QCOMPARE(names, QStringList({"viewName", "cursorType", "customColumn1", "customColumn2", "customColumn3",
                                     "customColumn4"}));
        // Element i is child 2 + i, so element 0 is customColumn1. A further fixed column in front
        // would shift this offset.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(list.element(i)->objectName(), names.at(2 + i));
        // An index outside 0 to 3 answers the first numbered flag instead of failing.
        QCOMPARE(list.element(7), list.element(0));
        QCOMPARE(list.element(-1), list.element(0));

        // Beyond four, the flags are plain and start false.
        list.addNumberedFlags(1);
        // Index 4 was out of range with four flags and would have answered element 0; with five it
        // reaches the new one.
        QCOMPARE(list.count(), 5);
        QCOMPARE(list.element(4)->objectName(), QString::fromLatin1(extraColumnName));
        QVERIFY(!list.element(4)->value());
        QCOMPARE(list.element(4)->label(), QStringLiteral("Further user text"));
        // Code that casts the children to ColumnFlag gets null for such an added flag.
        QVERIFY(!dynamic_cast<ColumnFlag*>(list.element(4)));
        ParamSys::deliverNotifications();
    }

    // Records the children's names as they are destroyed, to pin the order in which the list takes
    // itself down.
    void numberedColumnsGoFirst()
    {
        // Lives outside the block because the handlers write to it while the list is being
        // destroyed at the block's end. Each handler holds its own copy of the name and so needs
        // nothing from the dying child.
        QStringList destroyed;
        {
            ParamSysLocker locker;
            AnnotationColumnList list(nullptr, QStringLiteral("generalColumns"));
            for (Param* child : list.children())
                connect(child, &QObject::destroyed, this,
                        [&destroyed, name = child->objectName()] { destroyed << name; });
            ParamSys::deliverNotifications();
        }
        // All six children must go, the numbered ones first and in ascending order; the order of
        // the other two is left open.
        QCOMPARE(destroyed.size(), 6);
        QCOMPARE(destroyed.mid(0, 4), QStringList({"customColumn1", "customColumn2", "customColumn3",
                                                   "customColumn4"}));
    }

    // Takes both ends of each range and the values just outside: 1 to 100 for the detail, 1 to 50
    // for the repeat count and 0 to 2 for the mesh display.
    void integerLimits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("detail 30") << int(P::SceneDetailLevel) << 30 << true;
        QTest::newRow("detail 1") << int(P::SceneDetailLevel) << 1 << true;
        QTest::newRow("detail 100") << int(P::SceneDetailLevel) << 100 << true;
        QTest::newRow("detail 0") << int(P::SceneDetailLevel) << 0 << false;
        QTest::newRow("detail 101") << int(P::SceneDetailLevel) << 101 << false;
        QTest::newRow("repeat 1") << int(P::PartRepeatCount) << 1 << true;
        QTest::newRow("repeat 50") << int(P::PartRepeatCount) << 50 << true;
        QTest::newRow("repeat 0") << int(P::PartRepeatCount) << 0 << false;
        QTest::newRow("repeat 51") << int(P::PartRepeatCount) << 51 << false;
        QTest::newRow("mesh display 0") << int(P::PartMeshDisplay) << 0 << true;
        QTest::newRow("mesh display 2") << int(P::PartMeshDisplay) << 2 << true;
        QTest::newRow("mesh display 3") << int(P::PartMeshDisplay) << 3 << false;
        QTest::newRow("mesh display -1") << int(P::PartMeshDisplay) << -1 << false;
    }

    void integerLimits()
    {
        QFETCH(int, row);
        QFETCH(int, value);
        QFETCH(bool, accepted);
        ParamSysLocker locker;
        std::unique_ptr<IntLeaf> leaf;
        // A row matching neither test is built as PartRepeatCount, so a further preference in the
        // data needs its own branch here and its default in the comparison below.
        if (row == P::SceneDetailLevel)
            leaf.reset(new SceneDetailLevel(nullptr, QStringLiteral("sceneDetailLevel")));
        else if (row == P::PartMeshDisplay)
            leaf.reset(new PartMeshDisplay(nullptr, QStringLiteral("partMeshDisplay")));
        else
            leaf.reset(new PartRepeatCount(nullptr, QStringLiteral("partRepeatCount")));
        QCOMPARE(leaf->defaultValue(), row == P::SceneDetailLevel ? 30 : 1);
        // The value is set unchecked: the refused rows need 101, for example, to stay in the leaf
        // until checkRange sees it.
        leaf->setValue(value);
        QString message(QLatin1String(""));
        // A result of 2 means accepted. The message must agree with it: empty when accepted,
        // filled when refused.
        QCOMPARE(leaf->checkRange(message) == 2, accepted);
        QCOMPARE(message.isEmpty(), accepted);
        // Puts a valid value back before notifications are delivered, so that none goes out with a
        // refused value in the leaf.
        leaf->setValue(leaf->defaultValue());
        ParamSys::deliverNotifications();
    }

    // Older report modes are read through an upgraded copy; the element is left as it was.
    void reportModeMigration_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // Below version 3 the old texts are translated, off to 0 and on to 1, while a text already
        // in the current form, Value2, still reads as 2.
        QTest::newRow("version 1, first old text") << "1" << "off" << 0;
        QTest::newRow("version 2, second old text") << "2" << "on" << 1;
        QTest::newRow("version 0, current text") << "0" << "Value2" << 2;
        // The same text "on" that gives 1 in version 2 gives 0 here, since from version 3 on it is
        // no longer translated.
        QTest::newRow("version 3 is read as it is") << "3" << "on" << 0;
        QTest::newRow("version 4 is read as it is") << "4" << "Value1" << 1;
    }

    void reportModeMigration()
    {
        QFETCH(QString, version);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        ParamSysLocker locker;
        ReportMode mode(nullptr, QStringLiteral("reportMode"));
        QCOMPARE(mode.version(), 3);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("reportMode"));
        element.setAttribute(QStringLiteral("version"), version);
        element.setAttribute(QStringLiteral("value"), stored);
        // The element must hang in the document, or the text taken before and after reading would
        // not contain it.
        document.appendChild(element);
        const QString before = document.toString();
        mode.fromXml(element);
        QCOMPARE(int(mode.value()), expected);
        QCOMPARE(document.toString(), before);
        ParamSys::deliverNotifications();
    }

    void sharedRemarks()
    {
        ParamSysLocker locker;
        QCOMPARE(ReportSection1(nullptr, QStringLiteral("a")).noteText(),
                 ReportSection2(nullptr, QStringLiteral("b")).noteText());
        QCOMPARE(DefaultPalette(nullptr, QStringLiteral("c")).noteText(),
                 DefaultDepthPalette(nullptr, QStringLiteral("d")).noteText());
        // Guards the comparisons above: if every remark were empty, they would pass but this one
        // would fail.
        QVERIFY(ReportSection1(nullptr, QStringLiteral("a")).noteText()
                != ReportSection3(nullptr, QStringLiteral("e")).noteText());
    }

    void startupReference()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("prefs"));
        // Stands before the reference that points to it, so it is destroyed later.
        DoubleLeaf source(nullptr, QStringLiteral("source"), 4.5);
        StartupReference reference(&owner, QStringLiteral("startupReference"), &source);
        QCOMPARE(reference.rangeMaximum(), reference.maximum());
        QCOMPARE(reference.value(), 4.5);
        XmlContext context(&owner, XmlContext::Persistent);
        // The owner is the document's root element and the reference a child of it. Were the child
        // not written, a null element would come back and its empty attribute would fail the
        // comparison.
        const QDomElement element = context.document().documentElement().firstChildElement(QStringLiteral("startupReference"));
        QCOMPARE(element.attribute(QStringLiteral("value")), QStringLiteral("4.5"));
        ParamSys::deliverNotifications();
    }
};

// Runs on a core application without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestPreferenceDefinitions)
#include "tst_preferencedefinitions.moc"
