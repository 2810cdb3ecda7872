// The node classes of the "dev" subtree: children and defaults, teardown order, the
// upgrades of older XML forms, and the operations that read the subtree.

#include "param/deventry.h"
#include "param/flagsandvalues.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"
#include "testnodes.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::param;

using Factory = std::function<Param*()>;
using Expectations = QList<QPair<QString, QVariant>>;
// Qt Test stores column values in QVariant, so addColumn and QFETCH need both types known to the
// meta-type system. The aliases are needed too: the comma inside QPair<QString, QVariant> would
// otherwise split the macro argument.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Expectations)

namespace {

// Returns a creator rather than a node, so a data function can name a class without building
// anything. The node comes into being when the test calls the factory, after it has set up its
// ParamSysLocker. It has no parent, so the caller owns it.
template <typename T>
Factory make()
{
    return [] { return new T(nullptr, QStringLiteral("node")); };
}

// Keeps the order of children(), so a comparison with a literal list checks the order as well as
// the names.
QStringList childNames(const Param* node)
{
    QStringList names;
    for (const Param* c : node->children())
        names << c->objectName();
    return names;
}

// Goes down one child per path segment: "blockA/table/maxTime" takes three steps from node. Each
// step uses the result of the one before, so a path must name existing children the whole way.
Param* at(Param* node, const QString& path)
{
    for (const QString& name : path.split(QLatin1Char('/')))
        node = node->child(name);
    return node;
}

// Answers a QVariant so that one Expectations list can mix texts, numbers and flags.
QVariant valueAt(Param* node, const QString& path)
{
    return at(node, path)->toVariant();
}

// Records the names (relative to root, two levels deep) in the order the nodes go.
class TeardownLog : public QObject
{
public:
    // Watches the children of root but not root itself, so root's own end leaves no entry.
    // Children added after construction are not seen.
    explicit TeardownLog(Param* root)
    {
        watch(root, QString(), 2);
    }
    QStringList order;

private:
    // With depth 2, a block's own members are logged as "blockB/rows", while nodes one level
    // further down, such as those inside blockB/table, leave no entry. The tests that check
    // neighbouring entries rely on this.
    void watch(Param* node, const QString& prefix, int depth)
    {
        for (Param* c : node->children()) {
            const QString name = prefix + c->objectName();
            // The name is put together now and captured by value, because destroyed is emitted
            // from the QObject destructor, when the derived parts of the node are already gone.
            // Using this as the context ends the connection together with the log.
            connect(c, &QObject::destroyed, this, [this, name] { order << name; });
            if (depth > 1)
                watch(c, name + QLatin1Char('/'), depth - 1);
        }
    }
};

// Adds a child at run time, deletes node and answers the names (two levels deep) in the
// order the nodes went.
QStringList teardownOrder(Param* node)
{
    // The extra child must exist before the log is built, or it would not be watched. It is a heap
    // object handed to node as parent, so it goes when node goes and shows where run-time children
    // stand in the order.
    new Param(node, QStringLiteral("extra"));
    TeardownLog log(node);
    // Takes over the node passed in: callers hand in a fresh heap object and must not use it
    // afterwards. The log is still alive here and receives the signals during the delete.
    delete node;
    return log.order;
}

// Keeps the names without a slash: from "tags", "blockB/firmware", "blockB" it leaves "tags" and
// "blockB", in the same order.
QStringList topLevel(const QStringList& names)
{
    return names.filter(QRegularExpression(QStringLiteral("^[^/]+$")));
}

// Checks the code and not just the type, since Exception carries different errors. QFAIL and
// QCOMPARE return from this helper alone: the failure is recorded, but the calling test carries on
// with its next statement.
void verifyThrowsCode(const std::function<void()>& action, int code)
{
    try {
        action();
        QFAIL("nothing was thrown");
    } catch (const Exception& e) {
        QCOMPARE(e.code(), code);
    }
}

// Reads XML text into an existing node. What the text does not mention is left to the node's own
// restore rules, which is what the upgrade tests look at.
void readDocument(Param* node, const QByteArray& text)
{
    XmlContext context;
    context.setContent(text);
    context.restore(node);
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a _data partner runs once per row of that
// partner, and the row name appears in the failure report. The nodes are built inside the tests,
// each time with a ParamSysLocker declared first.
class TestDevNodes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test and its data, so the core types are
    // registered by the time a test creates or restores nodes.
    void initTestCase()
    {
        registerParamCore();
    }

    // A child that is added, renamed or moved in one of these classes has to be changed here too.
    // For a derived class the children of the base come first: FlagsAndListWithTexts repeats the
    // three of FlagsAndList and then adds title and note.
    void childrenInDeclarationOrder_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("children");
        // Shared by two rows, because NamedDevRecord is expected to have exactly the children of
        // DevRecord.
        const QStringList record{"deviceName", "model", "serialNumber", "gain", "active", "kind",
                                 "calibrated", "offset", "range", "channel", "note"};
        QTest::newRow("DevEntry") << make<DevEntry>() << "param::DevEntry"
                                  << QStringList{"startup", "comment", "settings", "records", "units",
                                                 "namedRecords", "interfaces", "offline", "ranges", "host",
                                                 "origin", "dataVersion", "dataFolder"};
        QTest::newRow("DevEntrySettings") << make<DevEntrySettings>() << "param::DevEntrySettings"
                                          << QStringList{"enabled", "mode"};
        QTest::newRow("DevRecord") << make<DevRecord>() << "param::DevRecord" << record;
        QTest::newRow("NamedDevRecord") << make<NamedDevRecord>() << "param::NamedDevRecord" << record;
        QTest::newRow("NetworkInterfaceEntry")
            << make<NetworkInterfaceEntry>() << "param::NetworkInterfaceEntry"
            << QStringList{"interfaceName", "hardwareAddress", "address", "up", "humanName"};
        QTest::newRow("UnitEntry") << make<UnitEntry>() << "param::UnitEntry"
                                   << QStringList{"fileName", "title", "reserve", "startDelay", "stopDelay",
                                                  "settleTime", "channelCount", "boardCount", "blockA", "blockB",
                                                  "tags", "limits", "state", "description", "dataVersion",
                                                  "firmware", "memory", "hardwareId"};
        QTest::newRow("UnitBlock") << make<UnitBlock>() << "param::UnitBlock"
                                   << QStringList{"rows", "columns", "enabled", "gainMax", "lowLimit", "highLimit",
                                                  "scale", "channelMap", "channels", "sampleTime", "table", "tags",
                                                  "limits", "cellCount", "headroom", "counters", "firmware"};
        QTest::newRow("UnitCounters") << make<UnitCounters>() << "param::UnitCounters"
                                      << QStringList{"firstCount", "firstTime", "secondCount", "secondTime"};
        QTest::newRow("ValuePair") << make<ValuePair>() << "param::ValuePair" << QStringList{"key", "value"};
        QTest::newRow("FlagsAndList") << make<FlagsAndList>() << "param::FlagsAndList"
                                      << QStringList{"enabled", "visible", "items"};
        QTest::newRow("FlagsAndListWithTexts") << make<FlagsAndListWithTexts>() << "param::FlagsAndListWithTexts"
                                               << QStringList{"enabled", "visible", "items", "title", "note"};
        QTest::newRow("FlagsAndValues") << make<FlagsAndValues>() << "param::FlagsAndValues"
                                        << QStringList{"enabled", "locked", "low", "middle", "high"};
        QTest::newRow("RangeEntry") << make<RangeEntry>() << "param::RangeEntry"
                                    << QStringList{"low", "high", "enabled", "alarm", "rangeName", "ordered"};
        // The empty lists are expectations as well: these two classes start without children. A
        // UnitListElement gets its children later through addLimit.
        QTest::newRow("TextItem") << make<TextItem>() << "param::TextItem" << QStringList{};
        QTest::newRow("UnitListElement") << make<UnitListElement>() << "param::UnitListElement" << QStringList{};
    }
    void childrenInDeclarationOrder()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, className);
        QFETCH(QStringList, children);
        ParamSysLocker locker;
        // Declared after the locker on purpose: locals are destroyed in reverse order, so the node
        // is gone before the locker is released.
        std::unique_ptr<Param> node(factory());
        QCOMPARE(childNames(node.get()), children);
        // The stored type of list elements and the registry key.
        QCOMPARE(node->className(), className);
        QCOMPARE(node->typeTag(), className);
    }

    void ownRegistriesCreateTheirClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("DevEntry") << DevEntry::staticClassName();
        QTest::newRow("UnitEntry") << UnitEntry::staticClassName();
        QTest::newRow("DevRecord") << DevRecord::staticClassName();
        QTest::newRow("NetworkInterfaceEntry") << NetworkInterfaceEntry::staticClassName();
        QTest::newRow("FlagsAndList") << FlagsAndList::staticClassName();
        QTest::newRow("ValuePair") << ValuePair::staticClassName();
        QTest::newRow("TextItem") << TextItem::staticClassName();
    }
    // Rows carry just the class name, and the test looks up the registry whose name matches. That
    // checks the name of the registry, the class it creates and the parent it sets in one pass.
    void ownRegistriesCreateTheirClass()
    {
        QFETCH(QString, className);
        ParamSysLocker locker;
        Param list(nullptr, QStringLiteral("list"));
        // The registry is named by the class and holds the class's own creator.
        QList<TypeRegistry*> registries{KindRegistry<DevEntry>::instance(), KindRegistry<UnitEntry>::instance(),
                                        KindRegistry<DevRecord>::instance(),
                                        KindRegistry<NetworkInterfaceEntry>::instance(),
                                        KindRegistry<FlagsAndList>::instance(), KindRegistry<ValuePair>::instance(),
                                        KindRegistry<TextItem>::instance()};
        // Stays null when no registry bears the name. The QVERIFY below then ends the test before
        // the pointer is used.
        TypeRegistry* registry = nullptr;
        for (TypeRegistry* r : registries)
            if (r->name() == className)
                registry = r;
        QVERIFY(registry);
        // The node is created with list as its parent and goes with it, so there is nothing to
        // delete here.
        Param* node = registry->create(&list, QStringLiteral("made"), className);
        QCOMPARE(node->className(), className);
        QCOMPARE(node->parentParam(), &list);
    }

    // Lists selected children by path, not the full set; a path with a slash reaches into a nested
    // node, as "table/minTime" or "blockB/rows" does. Bounds and times are taken from devdefaults,
    // so a changed constant does not break the rows.
    void defaults_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<Expectations>("expected");
        QTest::newRow("UnitBlock") << make<UnitBlock>()
                                   << Expectations{{"rows", 1u}, {"columns", 1u}, {"enabled", false},
                                                   {"gainMax", devdefaults::upperBound},
                                                   {"lowLimit", devdefaults::lowerBound},
                                                   {"highLimit", devdefaults::upperBound}, {"scale", 1.0},
                                                   {"channelMap", "in=0,out=1"},
                                                   {"sampleTime", double(devdefaults::sampleTime)},
                                                   {"table/minTime", double(devdefaults::sampleTime)},
                                                   {"table/minRatio", double(devdefaults::lowRatio)},
                                                   {"table/maxTime", double(devdefaults::longTime)},
                                                   {"table/reference", double(devdefaults::reserveBytes)},
                                                   {"table/maxRatio", double(devdefaults::highRatio)},
                                                   {"cellCount", 1}, {"headroom", 0.0}};
        QTest::newRow("UnitEntry") << make<UnitEntry>()
                                   << Expectations{{"reserve", double(devdefaults::reserveBytes)},
                                                   {"memory", devdefaults::upperBound}, {"state", 0},
                                                   {"dataVersion", 0u}, {"blockB/rows", 1u}};
        QTest::newRow("FlagsAndValues") << make<FlagsAndValues>()
                                        << Expectations{{"low", devdefaults::lowerBound}, {"middle", 0.0},
                                                        {"high", devdefaults::upperBound}};
        QTest::newRow("DevEntrySettings")
            << make<DevEntrySettings>() << Expectations{{"enabled", true}, {"mode", 2u}};
    }
    void defaults()
    {
        QFETCH(Factory, factory);
        QFETCH(Expectations, expected);
        ParamSysLocker locker;
        std::unique_ptr<Param> node(factory());
        for (const auto& [path, value] : expected)
            QCOMPARE(valueAt(node.get(), path), value);
    }

    // Pins the literal value because the default is a single-precision constant held in a double
    // leaf. 0.02 as a float becomes 0.019999999552965164 when widened. Turning the constant into a
    // double would change the stored default and fail here.
    void singlePrecisionDefaultsAreWidened()
    {
        ParamSysLocker locker;
        UnitBlock block(nullptr, QStringLiteral("block"));
        QCOMPARE(block.sampleTime.value(), 0.019999999552965164);
        QVERIFY(block.sampleTime.value() != 0.02);
    }

    void startupFlagFollowsTheEntryName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startup");
        QTest::newRow("startup entry") << QString::fromLatin1(DevEntry::startupEntryName) << true;
        QTest::newRow("other entry") << QStringLiteral("spare") << false;
    }
    // The entry derives its startup flag from the name given to the constructor. The host checks
    // run for both rows because they do not depend on that name. Just the end of the host value is
    // compared; the part before the suffix is left open.
    void startupFlagFollowsTheEntryName()
    {
        QFETCH(QString, name);
        QFETCH(bool, startup);
        ParamSysLocker locker;
        DevEntry entry(nullptr, name);
        QCOMPARE(entry.startup.value(), startup);
        QVERIFY(entry.host->value().endsWith(DevEntry::hostSuffix()));
        QVERIFY(entry.host->isWriteProtected());
        QCOMPARE(entry.host->label(), QStringLiteral("Host"));
    }

    // A refused write shows in two ways: setValue answers false, and the old value stays. Both are
    // checked, as a caller may look at either.
    void fixedSettingsRefuseWrites()
    {
        ParamSysLocker locker;
        DevEntrySettings settings(nullptr, QStringLiteral("settings"));
        QVERIFY(!settings.enabled.setValue(false));
        QVERIFY(!settings.mode.setValue(0));
        QCOMPARE(settings.enabled.value(), true);
        QCOMPARE(settings.mode.value(), 2u);
    }

    // The observer depends on the pair list, not on the changed leaf, so a call proves that the
    // list passed the change on. The count is exact: a second notification for one change would
    // fail as well as a missing one.
    void valuePairsHearTheBlockLimits_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("calls");
        QTest::newRow("high limit") << "highLimit" << 1;
        QTest::newRow("scale") << "scale" << 1;
        QTest::newRow("low limit") << "lowLimit" << 0;
    }
    void valuePairsHearTheBlockLimits()
    {
        QFETCH(QString, changed);
        QFETCH(int, calls);
        ParamSysLocker locker;
        UnitBlock block(nullptr, QStringLiteral("block"));
        test::CountingNode observer(nullptr, QStringLiteral("observer"));
        observer.addDependency(&block.table.pairs);
        static_cast<DoubleLeaf*>(block.child(changed))->setValue(7.0);
        QCOMPARE(observer.calls, calls);
    }

    // The pair list reacts to highLimit and scale of the block around it, so a table without a
    // parent block cannot be built. The error comes from the constructor, which is why the
    // construction itself sits in the lambda.
    void valuePairListNeedsItsBlock()
    {
        ParamSysLocker locker;
        verifyThrowsCode([] { UnitBlockTable table(nullptr, QStringLiteral("table")); }, ValueError);
    }

    // cellCount is rows times columns, here 3 * 4 = 12, and channels is the parsed form of
    // channelMap. Both are read straight after the write, so they have to be up to date by the
    // time setValue returns.
    void derivedChildrenFollowTheirSources()
    {
        ParamSysLocker locker;
        UnitBlock block(nullptr, QStringLiteral("block"));
        // The default map is "in=0,out=1", hence channel 1 for "out".
        QCOMPARE(block.channels->channel(QStringLiteral("out")), 1);
        block.rows.setValue(3);
        block.columns.setValue(4);
        QCOMPARE(block.cellCount->value(), 12);
        // The blank after the comma is tolerated. The new map replaces the old one instead of
        // adding to it, so "out" is unknown afterwards and gives -1.
        block.channelMap.setValue(QStringLiteral("a=5, b=6"));
        QCOMPARE(block.channels->channel(QStringLiteral("b")), 6);
        QCOMPARE(block.channels->channel(QStringLiteral("out")), -1);
        // One malformed part voids the whole map: even the well-formed "a=5" is no longer found.
        block.channelMap.setValue(QStringLiteral("a=5,broken"));
        QCOMPARE(block.channels->channel(QStringLiteral("a")), -1);
    }

    // With low at 5, the default high lies below it, yet the range counts as valid until it is
    // enabled. Raising high to 6 makes the enabled range valid again.
    void reversedEnabledRangeIsInvalid()
    {
        ParamSysLocker locker;
        RangeEntry range(nullptr, QStringLiteral("range"));
        range.low.setValue(5.0);
        QVERIFY(range.isValid()); // not enabled
        range.enabled.setValue(true);
        QString message = QStringLiteral("");
        QVERIFY(!range.validate(message));
        // The message has to contain the path of the node, so that a reader can find the range
        // among many.
        QVERIFY2(message.contains(range.path()), qPrintable(message));
        range.high.setValue(6.0);
        QVERIFY(range.isValid());
    }

    // C++ destroys members in reverse order of declaration, so firmware goes first and rows last.
    // The children held by pointer follow after the members, also last first: extra, which was
    // added at run time, then cellCount, then channels. Moving a member, or turning it into a
    // pointer, changes this list.
    void blockTeardownGoesFromLastMemberToFirst()
    {
        ParamSysLocker locker;
        QCOMPARE(topLevel(teardownOrder(new UnitBlock(nullptr, QStringLiteral("block")))), (QStringList{"firmware", "counters", "headroom", "limits", "tags", "table", "sampleTime",
                                        "channelMap", "scale", "highLimit", "lowLimit", "gainMax", "enabled",
                                        "columns", "rows", "extra", "cellCount", "channels"}));
    }

    // The outer list follows the same rule as for a single block: members in reverse, then extra
    // and description. The checks below then place the members of the two blocks within that
    // sequence.
    void entryTeardownTearsNestedBlocksDownInBetween()
    {
        ParamSysLocker locker;
        const QStringList order = teardownOrder(new UnitEntry(nullptr, QStringLiteral("entry")));
        QCOMPARE(topLevel(order), (QStringList{"hardwareId", "memory", "firmware", "dataVersion", "state", "limits", "tags",
                                        "blockB", "blockA", "boardCount", "channelCount", "settleTime", "stopDelay",
                                        "startDelay", "reserve", "title", "fileName", "extra", "description"}));
        // Each block's own members go, last first, before the block itself and after the member before it.
        const int tags = order.indexOf(QStringLiteral("tags"));
        // blockB is the next member to go after tags, and its own last member, firmware, is the
        // first part of it to disappear.
        QCOMPARE(order.at(tags + 1), QStringLiteral("blockB/firmware"));
        // channels is the last child a block loses, so its entry stands directly before that of
        // the block. The extra child was added to the outer node and does not come in between.
        QCOMPARE(order.indexOf(QStringLiteral("blockB")) - 1, order.indexOf(QStringLiteral("blockB/channels")));
        QVERIFY(order.indexOf(QStringLiteral("blockA/rows")) < order.indexOf(QStringLiteral("blockA")));
        QVERIFY(order.indexOf(QStringLiteral("blockB")) < order.indexOf(QStringLiteral("blockA/firmware")));
    }

    // A derived destructor finishes before the base destructor starts, so note and title go before
    // the three children of FlagsAndList. The run-time child outlives them all.
    void derivedClassMembersGoBeforeTheBase()
    {
        ParamSysLocker locker;
        QCOMPARE(topLevel(teardownOrder(new FlagsAndListWithTexts(nullptr, QStringLiteral("node")))),
                 (QStringList{"note", "title", "items", "visible", "enabled", "extra"}));
    }

    // The presets differ from what an upgrade writes, so each row shows who set a value: headroom
    // 1 or firstCount 5 means untouched, headroom 100 or firstCount 0 means the upgrade wrote it.
    // Headroom is filled in for versions 1 and 2, and the counters are reset for versions 1 to 3.
    void unitDescriptionsAreUpgraded_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Expectations>("expected");
        // Preset before reading: blockA/counters/firstCount 5, blockB/headroom 1.
        QTest::newRow("version 1 (no version)")
            << QByteArray("<unit><fileName value=\"u.kdu\"/>"
                          "<rxRows value=\"4\"/><rxColumns value=\"8\"/><rxGain value=\"30\"/><txGain value=\"40\"/>"
                          "<txLow value=\"5\"/><txHigh value=\"50\"/><rxLow value=\"6\"/><rxHigh value=\"60\"/>"
                          "<txChannels value=\"a=1\"/><rxChannels value=\"b=2\"/>"
                          "<txTable><minTime value=\"0.5\"/></txTable><rxTable><maxTime value=\"7\"/></rxTable>"
                          "<fwVersion value=\"1.2\"/><txFwVersion value=\"3.4\"/><state value=\"offline\"/></unit>")
            << Expectations{{"fileName", "u.kdu"},         {"title", "Acquisition unit"}, {"channelCount", 16},
                            {"blockA/rows", 4u},           {"blockA/columns", 8u},        {"blockA/gainMax", 30.0},
                            {"blockA/lowLimit", 6.0},      {"blockA/highLimit", 60.0},    {"blockA/channelMap", "b=2"},
                            {"blockA/table/maxTime", 7.0}, {"blockA/firmware", "1.2"},    {"blockB/gainMax", 40.0},
                            {"blockB/lowLimit", 5.0},      {"blockB/highLimit", 50.0},    {"blockB/channelMap", "a=1"},
                            {"blockB/table/minTime", 0.5}, {"blockB/firmware", "3.4"},    {"firmware", "1.2"},
                            {"state", 2},                  {"blockA/headroom", 100.0},    {"blockB/headroom", 100.0},
                            {"blockA/counters/firstCount", 0u}};
        // An explicit version 1 is treated like a missing one, but a state that is already a
        // number is kept as it is.
        QTest::newRow("version 1, state in the current form")
            << QByteArray("<unit version=\"1\"><state value=\"1\"/></unit>")
            << Expectations{{"state", 1}, {"title", "Acquisition unit"}, {"blockB/headroom", 100.0}};
        // The blocks exist in this form, so nothing is renamed, and no title is supplied either.
        // Both blocks lack a headroom and get 100, even blockB, which is an empty element.
        QTest::newRow("version 2") << QByteArray("<unit version=\"2\"><blockA><rows value=\"3\"/></blockA><blockB/></unit>")
                                   << Expectations{{"blockA/rows", 3u},
                                                   {"blockA/headroom", 100.0},
                                                   {"blockB/headroom", 100.0},
                                                   {"blockA/counters/firstCount", 0u},
                                                   {"title", ""}};
        // The headroom in the document wins, and blockB, which the document leaves out, keeps its
        // preset 1. The counters of blockA are still reset from 5 to 0.
        QTest::newRow("version 3") << QByteArray("<unit version=\"3\"><blockA><headroom value=\"7\"/></blockA></unit>")
                                   << Expectations{{"blockA/headroom", 7.0},
                                                   {"blockB/headroom", 1.0},
                                                   {"blockA/counters/firstCount", 0u}};
        // The current version is read without an upgrade: the old name rxRows is ignored, so rows
        // stays at its default 1, and the preset count of 5 survives.
        QTest::newRow("version 4") << QByteArray("<unit version=\"4\"><blockA><headroom value=\"7\"/></blockA>"
                                                 "<rxRows value=\"9\"/></unit>")
                                   << Expectations{{"blockA/headroom", 7.0},
                                                   {"blockB/headroom", 1.0},
                                                   {"blockA/rows", 1u},
                                                   {"blockA/counters/firstCount", 5u},
                                                   {"title", ""}};
        // A version above the current one is not upgraded either. blockA is present but has no
        // headroom, and its value stays at the default 0 instead of becoming 100.
        QTest::newRow("version 5") << QByteArray("<unit version=\"5\"><rxRows value=\"9\"/><blockA/></unit>")
                                   << Expectations{{"blockA/rows", 1u},
                                                   {"blockA/headroom", 0.0},
                                                   {"blockB/headroom", 1.0},
                                                   {"blockA/counters/firstCount", 5u}};
    }
    void unitDescriptionsAreUpgraded()
    {
        QFETCH(QByteArray, document);
        QFETCH(Expectations, expected);
        ParamSysLocker locker;
        UnitEntry entry(nullptr, QStringLiteral("unit"));
        // Set before the restore, because restoring into an existing node must leave alone what
        // neither the document nor an upgrade mentions.
        entry.blockA.counters.firstCount.setValue(5);
        entry.blockB.headroom.setValue(1.0);
        XmlContext context;
        context.setContent(document);
        // The text is compared before and after, since an upgrade rewrites elements on the way in.
        // That work must not show in the document the context holds.
        const QByteArray before = context.text();
        context.restore(&entry);
        QCOMPARE(context.text(), before);
        for (const auto& [path, value] : expected)
            QCOMPARE(valueAt(&entry, path), value);
    }

    // Changes something at several depths, among them a nested block, a list of pairs and a list
    // of limits, writes the unit and reads it into a fresh one. The version attribute is checked
    // because a wrong number would send the document through the upgrades when it is read.
    void unitEntryRoundTrip()
    {
        ParamSysLocker locker;
        UnitEntry written(nullptr, QStringLiteral("unit"));
        written.title.setValue(QStringLiteral("Bench unit"));
        written.blockB.counters.secondTime.setValue(2.5);
        written.blockA.table.pairs.addElement(QStringLiteral("p"), QString());
        static_cast<ValuePair*>(written.blockA.table.pairs.first())->value.setValue(9);
        written.limits.addElement(QStringLiteral("limit"), QString());
        written.limits.first()->addLimit(QStringLiteral("mode1"), QStringLiteral("40"));
        const XmlContext document(&written, XmlContext::Plain);
        QCOMPARE(document.document().documentElement().attribute(QStringLiteral("version")), QStringLiteral("4"));

        UnitEntry read(nullptr, QStringLiteral("unit"));
        document.restore(&read);
        // List elements read anew get names of their own; everything else reads back as written.
        QCOMPARE(read.title.value(), QStringLiteral("Bench unit"));
        QCOMPARE(read.blockB.counters.secondTime.value(), 2.5);
        // The pair is looked up by its key, which was left at its default, and not by the name
        // "p". The lookup therefore works although the element has a new name after reading.
        QCOMPARE(read.blockA.table.pairs.valueFor(0), 9);
        QCOMPARE(read.limits.elementCount(), 1);
        QCOMPARE(static_cast<LimitText*>(read.limits.first()->child(QStringLiteral("mode1")))->value(),
                 QStringLiteral("40"));
        QCOMPARE(read.blockA.headroom.value(), 0.0); // a current document is not upgraded
    }

    // A missing middle is computed in whole numbers as low plus half the distance, rounded towards
    // low: 10 and 15 give 10 + 2 = 12, but 15 and 10 give 15 - 2 = 13. A middle in the document is
    // kept, even 7 below a low of 10.
    void flagsAndValuesGetAMiddle_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<double>("middle");
        QTest::newRow("10 and 15") << QByteArray("<n><low value=\"10\"/><high value=\"15\"/></n>") << 12.0;
        QTest::newRow("15 and 10") << QByteArray("<n><low value=\"15\"/><high value=\"10\"/></n>") << 13.0;
        QTest::newRow("with a middle") << QByteArray("<n><low value=\"10\"/><middle value=\"7\"/></n>") << 7.0;
        QTest::newRow("no bounds") << QByteArray("<n/>") << 505.0;
        // The expected 7 is what 0 and 15 give: the bound that is not a whole number counts as 0
        // in the computation.
        QTest::newRow("not whole") << QByteArray("<n><low value=\"10.5\"/><high value=\"15\"/></n>") << 7.0;
        // The distance here is 4294967295, too large for a 32-bit int. Half of it, 2147483647,
        // added to -2147483648 gives -1, so the computation has to avoid overflow in between.
        QTest::newRow("opposite extremes")
            << QByteArray("<n><low value=\"-2147483648\"/><high value=\"2147483647\"/></n>") << -1.0;
    }
    void flagsAndValuesGetAMiddle()
    {
        QFETCH(QByteArray, document);
        QFETCH(double, middle);
        ParamSysLocker locker;
        FlagsAndValues node(nullptr, QStringLiteral("n"));
        readDocument(&node, document);
        QCOMPARE(node.middle.value(), middle);
    }

    // State 1 marks a live unit. The first live one is preferred, so states 2, 1, 1 give index 1;
    // without a live unit the first in the list is taken, whatever its state. The -1 is a marker
    // of this test for the exception expected from an empty list.
    void preferredUnit_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("preferred");
        QTest::newRow("live units") << QList<int>{2, 1, 1} << 1;
        QTest::newRow("no live unit") << QList<int>{0, 2} << 0;
        QTest::newRow("empty") << QList<int>{} << -1;
    }
    void preferredUnit()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, preferred);
        ParamSysLocker locker;
        UnitList units(nullptr, QStringLiteral("units"));
        for (int state : states)
            static_cast<UnitEntry*>(units.appendElement())->state.setValue(state);
        // There is no element to compare with in this row, so the test ends after checking the
        // exception.
        if (preferred < 0) {
            QVERIFY_EXCEPTION_THROWN(units.preferredUnit(), ParamNotFoundException);
            return;
        }
        QCOMPARE(units.preferredUnit(), units.children().at(preferred));
    }

    // A key without a pair gives 0, so a caller cannot tell it apart from a pair whose value is 0.
    void valueFor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("first") << 1 << 10;
        QTest::newRow("second") << 2 << 20;
        QTest::newRow("none") << 3 << 0;
    }
    void valueFor()
    {
        QFETCH(int, key);
        QFETCH(int, value);
        ParamSysLocker locker;
        UnitBlock block(nullptr, QStringLiteral("block"));
        // The second key is off by half the tolerance and must still be found under 2, since keys
        // are doubles and are not compared exactly.
        const double keys[] = {1.0, 2.0 + devdefaults::pairKeyTolerance / 2};
        for (int i = 0; i < 2; ++i) {
            auto* pair = static_cast<ValuePair*>(block.table.pairs.appendElement());
            pair->key.setValue(keys[i]);
            pair->value.setValue(10 * (i + 1));
        }
        QCOMPARE(block.table.pairs.valueFor(key), value);
    }

    // The result is the sum of the counts divided by the rate, times the scale, plus the first
    // time: (3 + 5) / 2 = 4 scales, and 10 more in the second row.
    void elapsed_data()
    {
        QTest::addColumn<uint>("firstCount");
        QTest::addColumn<uint>("secondCount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("firstTime");
        QTest::addColumn<double>("elapsed");
        const double scale = double(devdefaults::elapsedScale);
        QTest::newRow("3 and 5 at 2") << 3u << 5u << 2.0 << 0.0 << 4 * scale;
        QTest::newRow("after a first time") << 3u << 5u << 2.0 << 10.0 << 4 * scale + 10;
        // The counts are added as unsigned 32-bit numbers: 0xFFFFFFFF + 2 wraps to 1, which at
        // rate 1 gives a single scale. Adding them in a wider type would break this row.
        QTest::newRow("sum wraps at 32 bits") << 0xFFFFFFFFu << 2u << 1.0 << 0.0 << scale;
    }
    void elapsed()
    {
        QFETCH(uint, firstCount);
        QFETCH(uint, secondCount);
        QFETCH(double, rate);
        QFETCH(double, firstTime);
        QFETCH(double, elapsed);
        ParamSysLocker locker;
        UnitCounters counters(nullptr, QStringLiteral("counters"));
        counters.firstCount.setValue(firstCount);
        counters.secondCount.setValue(secondCount);
        counters.firstTime.setValue(firstTime);
        // The second time has no part in the elapsed value; it is set for the two checks of
        // secondValueIf, which answers it or 0 depending on the flag.
        counters.secondTime.setValue(3.5);
        QCOMPARE(counters.elapsed(rate), elapsed);
        QCOMPARE(counters.secondValueIf(true), 3.5);
        QCOMPARE(counters.secondValueIf(false), 0.0);
    }

    // A limit counts if its key equals the text built from the settings, and it can lower the
    // result but not raise it: 40 applies, whereas 4000 leaves the upper bound in place. A text
    // that is no number is ignored instead of raising an error.
    void limitedValue_data()
    {
        QTest::addColumn<QString>("limitKey");
        QTest::addColumn<QString>("limitText");
        QTest::addColumn<double>("limited");
        QTest::newRow("no limit for the key") << "mode3probeP1" << "40" << devdefaults::upperBound;
        QTest::newRow("lower limit") << "mode2probeP1" << "40" << 40.0;
        QTest::newRow("higher limit") << "mode2probeP1" << "4000" << devdefaults::upperBound;
        QTest::newRow("no number") << "mode2probeP1" << "forty" << devdefaults::upperBound;
    }
    void limitedValue()
    {
        QFETCH(QString, limitKey);
        QFETCH(QString, limitText);
        QFETCH(double, limited);
        ParamSysLocker locker;
        UnitBlock block(nullptr, QStringLiteral("block"));
        auto* element = static_cast<UnitListElement*>(block.limits.appendElement());
        element->addLimit(limitKey, limitText);
        Param settings(nullptr, QStringLiteral("settings"));
        // The key strings the name and value of each child together in child order: mode, 2,
        // probe, P1. Swapping these two lines would give another key. Both leaves are stack
        // objects with settings as parent, so they must be declared after it and go before it.
        IntLeaf mode(&settings, QStringLiteral("mode"), 2);
        TextLeaf probe(&settings, QStringLiteral("probe"), QStringLiteral("P1"));
        QCOMPARE(UnitListElement::keyText(&settings), QStringLiteral("mode2probeP1"));
        QCOMPARE(element->limitedValue(1.0, &settings), limited);
    }

    // Covers two ways of having no block: an element whose list belongs to a UnitEntry, and an
    // element without a parent. Both must end in a ValueError, not in a result without limits.
    void limitedValueNeedsABlock()
    {
        ParamSysLocker locker;
        Param settings(nullptr, QStringLiteral("settings"));
        UnitEntry entry(nullptr, QStringLiteral("entry"));
        auto* inEntry = static_cast<UnitListElement*>(entry.limits.appendElement());
        UnitListElement alone(nullptr, QStringLiteral("alone"));
        for (UnitListElement* element : {inEntry, &alone})
            verifyThrowsCode([&] { element->limitedValue(1.0, &settings); }, ValueError);
    }

    // Each accessor needs an element to answer from, and an empty list makes it throw instead of
    // returning null. Callers may therefore use the result unchecked but have to expect the
    // exception.
    void firstElementsOfEmptyListsThrow()
    {
        ParamSysLocker locker;
        DevEntry entry(nullptr, QStringLiteral("entry"));
        QVERIFY_EXCEPTION_THROWN(entry.records.firstFlag(), ParamNotFoundException);
        QVERIFY_EXCEPTION_THROWN(entry.namedRecords.namedChild(), ParamNotFoundException);
        QVERIFY_EXCEPTION_THROWN(entry.interfaces.first(), ParamNotFoundException);

        // firstFlag reads the calibrated flag of the first record, so setting that flag is enough
        // to make it true.
        static_cast<DevRecord*>(entry.records.appendElement())->calibrated.setValue(true);
        QVERIFY(entry.records.firstFlag());
        // Another element is put in front first, which shows that namedChild picks by the name
        // primaryName and not by position.
        entry.namedRecords.appendElement();
        Param* primary = entry.namedRecords.addElement(QLatin1String(DevNamedList::primaryName), QString());
        QCOMPARE(entry.namedRecords.namedChild(), primary);
    }
};

// Supplies a main with a QCoreApplication, so the tests run without a display. The moc file has to
// be included after the class because a Q_OBJECT class defined in a .cpp file has no header for
// moc to process.
QTEST_GUILESS_MAIN(TestDevNodes)
#include "tst_devnodes.moc"
