// The path lists of the configuration panel and the list editors over files the model
// makes: their sizes and shapes, that every entry names a node of a new configuration,
// which entries follow a probe or a scan, and the panel flags they register, whose
// values the settings keep.

#include "model/document/tests/documentfixture.h"

#include "model/config/encodersetupnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/fileconfigitemmodel.h"
#include "ui/branding.h"
#include "widgets/panelflagleaf.h"
#include "widgets/itemdata.h"
#include "widgets/panelpathlists.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <functional>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

using Builder = std::function<QStringList(FileNode*, QVector<bool>*)>;

// The lock covers only the lookup, and the pointer is used after it is released, so it is good
// only while the file keeps that element. An element of another type comes back as null from the
// cast.
ProbeNode* probeAt(FileNode* file, int index)
{
    ParamSysLocker locker;
    return dynamic_cast<ProbeNode*>(file->config()->probes()->childAt(uint(index)));
}

// Goes through scanOf() where probeAt() uses a cast. As there, the lock ends with the call, so a
// caller must not hold the result across a removal of that scan.
ScanNode* scanAt(FileNode* file, int index)
{
    ParamSysLocker locker;
    return scanOf(file->config()->scans()->childAt(uint(index)));
}

// Every builder with the size of its list and the number of flags it registers.
struct BuilderRow
{
    const char* name;
    Builder build;
    // Counts the child entries, those with a leading '>', as well as the groups. The scan list's
    // 105 is 19 groups and 86 children.
    int entries;
    // Holds for a file whose option list is still empty. Some builders share flags: the rows add
    // up to 48, but the inspection list registers the two report flags and the one extra flag
    // again, so one file run through the whole table ends with 45.
    int flags;
};

// The lambdas bring builders with different arguments to one shape: most take the file's name, the
// probe, wedge and scan builders take a node, and the first-file builder ignores the file it is
// handed. That last one meets the expected flag count only when the test's file is the first one
// open. The order of the rows matters too, as pinnedFlagNames() follows it.
const QVector<BuilderRow>& builders()
{
    static const QVector<BuilderRow> rows{
        {"report", [](FileNode* f, QVector<bool>* c) { return reportOptionPaths(f->objectName(), c); }, 24, 2},
        {"inspection extra", [](FileNode* f, QVector<bool>* c) { return buildInspectionExtraPaths(f->objectName(), c); }, 4, 1},
        {"inspection", [](FileNode* f, QVector<bool>* c) { return buildInspectionTabPaths(f->objectName(), c); }, 45, 6},
        {"part", [](FileNode* f, QVector<bool>* c) { return buildPartTabPaths(f->objectName(), c); }, 52, 4},
        {"geometry", [](FileNode* f, QVector<bool>* c) { return buildGeometryTabPaths(f->objectName(), c); }, 46, 7},
        {"encoder", [](FileNode* f, QVector<bool>* c) { return buildEncoderTabPaths(f->objectName(), c); }, 33, 3},
        {"file options", [](FileNode* f, QVector<bool>* c) { return buildFileOptionPaths(f->objectName(), c); }, 9, 1},
        {"first file options", [](FileNode*, QVector<bool>* c) { return buildFirstFileOptionPaths(c); }, 23, 4},
        {"probe", [](FileNode* f, QVector<bool>* c) { return buildProbePaths(probeAt(f, 0), c); }, 29, 3},
        {"wedge", [](FileNode* f, QVector<bool>* c) { return buildWedgePaths(probeAt(f, 0), c); }, 25, 3},
        {"scan", [](FileNode* f, QVector<bool>* c) { return buildScanPaths(scanAt(f, 0), c); }, 105, 14},
    };
    return rows;
}

// Counts whatever is in the option list, not only flags. It can stand for the number of registered
// flags because a new file's list starts at 0, which encoderListOfAFileNotOpenIsEmpty() checks.
int optionCount(FileNode* file)
{
    ParamSysLocker locker;
    return file->optionList()->elementCount();
}

// Asks hasChild() first, so a name that was never registered gives null without a call to child().
// An option that is not a panel flag gives null as well.
PanelFlagLeaf* flagOf(FileNode* file, const QString& name)
{
    ParamSysLocker locker;
    return file->optionList()->hasChild(name) ? dynamic_cast<PanelFlagLeaf*>(file->optionList()->child(name))
                                              : nullptr;
}

// A leading '>' marks an entry as a child of the group before it, so the entries without it are
// the groups.
QStringList topLevel(const QStringList& paths)
{
    QStringList tops;
    for (const QString& path : paths) {
        if (!path.startsWith(QLatin1Char('>')))
            tops << path;
    }
    return tops;
}

// The flag names, in the order the builders of builders() register them.
QStringList pinnedFlagNames()
{
    // These are 45 names for 48 registrations, because the report flags and inspectionLimits come
    // up again in the inspection list and keep their first place. A new flag belongs at the
    // position where its builder registers it, not at the end.
    return {"reportAnnotation", "reportDefinition", "inspectionLimits", "inspectionDevice", "inspectionScanValues",
            "inspectionSpans", "partMaterial", "partIdentification", "partShape", "partFeatures", "geometryPart",
            "probeGeometry0", "probeGeometry1", "probeGeometry2", "probeGeometry3", "probeGeometry4",
            "probeGeometry5", "encoderSetup", "encoderScanAxis", "encoderIndexAxis", "fileState", "workerState",
            "system", "position", "checks", "probeIdentification", "probeSettings", "probeGeometry",
            "wedgeIdentification", "wedgeSettings", "wedgeGeometry", "scanChannels", "scanMode", "scanSecondProbe",
            "scanAcquisition", "scanExtent", "scanRange", "scanLimits", "scanPoints", "scanElements", "scanPaths",
            "scanRates", "scanSwitches", "scanAlternative", "scanWedge"};
}

// The positions (from 0) at which two lists differ.
QList<int> differingEntries(const QStringList& a, const QStringList& b)
{
    // Looks only at the length both lists have in common, so surplus entries of the longer list go
    // unreported. The callers pass two lists of the same builder, which are equally long.
    QList<int> positions;
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            positions << i;
    }
    return positions;
}

// Both ends are included: range(5, 7) gives 5, 6, 7. A first number above the last gives an empty
// list.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int i = first; i <= last; ++i)
        numbers << i;
    return numbers;
}

// Passes an empty class name, which leaves the probe's class to the list. The result is null if
// the new element is not a ProbeNode.
ProbeNode* addProbe(FileNode* file)
{
    ParamSysLocker locker(false);
    return dynamic_cast<ProbeNode*>(file->config()->probes()->appendElement(QString()));
}

// The node an entry of the file's list names, or null.
Param* resolvedNode(FileNode* file, const QString& entry)
{
    // A new model is made for each call, so nodes added or renamed since the last call are seen.
    // The '>' is cut off because it belongs to the list's notation and not to the path. The
    // returned node belongs to the file, so it outlives this local model.
    FileConfigItemModel model(file);
    bool found = false;
    const QModelIndex index = model.indexForPath(entry.startsWith(QLatin1Char('>')) ? entry.mid(1) : entry, &found);
    ParamSysLocker locker;
    return found && index.isValid() ? model.nodeForIndex(index) : nullptr;
}

} // namespace

// Each test makes its own files through the fixture and reads and writes flags in a settings
// folder of its own. The tests compare what a builder returns with what it leaves behind: the
// flags in the file's option list and the values in the settings.
class TestPanelPathLists : public Fixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_settings;

private slots:
    void init()
    {
        // This init() hides the fixture's, and Qt Test calls only this one, so the fixture has to
        // be set up by hand.
        Fixture::init();
        // Assigning a new folder deletes the one of the test before, so a flag value stored by one
        // test cannot become the starting value in the next. The folder must exist before the two
        // setPath() calls, which take their path from it and act on settings objects made
        // afterwards.
        m_settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    }

    void listsHaveTheirSizes_data()
    {
        // The column carries the row's index in builders() and not the row, because a column's
        // type has to be known to Qt's meta-type system. everyEntryResolvesInANewConfiguration()
        // uses the same rows.
        QTest::addColumn<int>("builder");
        for (int i = 0; i < builders().size(); ++i)
            QTest::newRow(builders().at(i).name) << i;
    }
    void listsHaveTheirSizes()
    {
        QFETCH(int, builder);
        const BuilderRow& row = builders().at(builder);
        FileNode* file = addFile();
        QVector<bool> conditional;
        const QStringList paths = row.build(file, &conditional);
        QCOMPARE(paths.size(), row.entries);
        // The builder fills one bool per entry, and everyEntryResolvesInANewConfiguration() reads
        // both lists by the same index, so their sizes must agree.
        QCOMPARE(conditional.size(), paths.size());
        QCOMPARE(optionCount(file), row.flags);
        // A list never begins with a child entry.
        QVERIFY(!paths.first().startsWith(QLatin1Char('>')));
        // A second run finds its flags again.
        QCOMPARE(row.build(file, nullptr), paths);
        // An unchanged count shows that the second run added no duplicates. That run also passed
        // null for the conditional list, which a builder has to accept.
        QCOMPARE(optionCount(file), row.flags);
    }

    // Every entry names a node of a configuration the model makes, but those its table
    // marks as found only in some configurations.
    void everyEntryResolvesInANewConfiguration_data() { listsHaveTheirSizes_data(); }
    void everyEntryResolvesInANewConfiguration()
    {
        QFETCH(int, builder);
        FileNode* file = addFile();
        QVector<bool> conditional;
        const QStringList paths = builders().at(builder).build(file, &conditional);
        // The model is made after the builder has run, so the flags the builder registered are
        // already nodes of the tree when their entries are looked up.
        FileConfigItemModel model(file);
        QStringList unresolved;
        for (int i = 0; i < paths.size(); ++i) {
            if (conditional.at(i))
                continue;
            const QString path = paths.at(i).startsWith(QLatin1Char('>')) ? paths.at(i).mid(1) : paths.at(i);
            bool found = false;
            const QModelIndex index = model.indexForPath(path, &found);
            // Collects every failing entry before the check, so one run shows them all. The number
            // is the position counted from 1: the entry at index 8 is printed as 9.
            if (!found || !index.isValid())
                unresolved << QString::number(i + 1) + QLatin1Char(':') + path;
        }
        QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(QLatin1Char('\n'))));
    }

    void scanListHasNineteenGroups()
    {
        FileNode* file = addFile();
        const QStringList paths = buildScanPaths(scanAt(file, 0));
        QCOMPARE(topLevel(paths).size(), 19);
        // The groups and their children together must give the 105 entries the table states for
        // the scan list; a change to a group's size has to be made in both places.
        QCOMPARE(paths.size() - topLevel(paths).size(), 86);
    }

    void inspectionListHoldsTheExtraAndReportLists_data()
    {
        QTest::addColumn<bool>("openFile");
        QTest::newRow("open file") << true;
        QTest::newRow("no file of that id") << false;
    }
    void inspectionListHoldsTheExtraAndReportLists()
    {
        QFETCH(bool, openFile);
        const QString fileId = openFile ? addFile()->objectName() : QString();
        const QStringList paths = buildInspectionTabPaths(fileId);
        QCOMPARE(paths.size(), 45);
        // The 28 entries are the 4 extra ones followed by the 24 of the report list. The
        // inspection list's own entries are 0 to 6 before them and 35 to 44 after them, 45 in all.
        QCOMPARE(paths.mid(7, 28), buildInspectionExtraPaths(fileId) + reportOptionPaths(fileId));
    }

    void encoderModeTwoAddsTheNinthEntry()
    {
        FileNode* file = addFile();
        const QStringList before = buildEncoderTabPaths(file->objectName());
        QCOMPARE(before.size(), 33);
        {
            ParamSysLocker locker(false);
            QVERIFY(file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(2)));
        }
        const QStringList after = buildEncoderTabPaths(file->objectName());
        QCOMPARE(after.size(), 34);
        QStringList without = after;
        // Index 8 is the ninth entry. Taking it out must give back the old list exactly, so mode 2
        // may insert one entry but must not move or change the other 33.
        without.removeAt(8);
        QCOMPARE(without, before);
        QVERIFY(!before.contains(after.at(8)));
    }

    // Unlike the inspection list, which keeps its 45 entries without a file, the encoder list
    // depends on the file's mode and comes back empty. The file that is open must not receive the
    // flags in its place.
    void encoderListOfAFileNotOpenIsEmpty()
    {
        FileNode* file = addFile();
        QVERIFY(buildEncoderTabPaths(QStringLiteral("noSuchFile")).isEmpty());
        QCOMPARE(optionCount(file), 0);
    }

    // The function returns the name it was given in each of the three cases here: a new flag, a
    // repeated one and a file that is not open. The returned name therefore does not tell whether
    // a flag was made.
    void registeringTwiceKeepsTheFirstFlag()
    {
        FileNode* file = addFile();
        QCOMPARE(registerPanelFlag(file->objectName(), QStringLiteral("twice"), QStringLiteral("First"), true),
                 QStringLiteral("twice"));
        QCOMPARE(registerPanelFlag(file->objectName(), QStringLiteral("twice"), QStringLiteral("Second"), false),
                 QStringLiteral("twice"));
        QCOMPARE(optionCount(file), 1);
        PanelFlagLeaf* flag = flagOf(file, QStringLiteral("twice"));
        QVERIFY(flag);
        // The label and the default of the second call are both dropped. Had the second call won,
        // the label would be Second and the value false.
        QCOMPARE(flag->label(), QStringLiteral("First"));
        QCOMPARE(flag->value(), true);
        // A file that is not open gets nothing and says nothing.
        QCOMPARE(registerPanelFlag(QStringLiteral("noSuchFile"), QStringLiteral("other"), QString(), true),
                 QStringLiteral("other"));
    }

    void flagsStartFromTheSettings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing stored, default false") << QVariant() << false << false;
        QTest::newRow("nothing stored, default true") << QVariant() << true << true;
        QTest::newRow("stored true over default false") << QVariant(true) << false << true;
        QTest::newRow("stored false over default true") << QVariant(false) << true << false;
    }
    void flagsStartFromTheSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const QString key = PanelFlagLeaf::settingsKey(QStringLiteral("started"));
        // The value has to be stored before the flag is registered, because the flag takes its
        // starting value from the settings when it is made. An invalid QVariant stands for a key
        // that was never written, so that row leaves the settings empty.
        if (stored.isValid())
            hmi::ui::VlSettings().setValue(key, stored);
        FileNode* file = addFile();
        registerPanelFlag(file->objectName(), QStringLiteral("started"), QStringLiteral("Started"), defaultValue);
        QCOMPARE(flagOf(file, QStringLiteral("started"))->value(), expected);
        // A flag that starts true writes true (once more); one that starts false writes nothing.
        QCOMPARE(hmi::ui::VlSettings().value(key), expected ? QVariant(true) : stored);
    }

    void flagChangesAreStoredForEveryFile()
    {
        FileNode* first = addFile();
        FileNode* second = addFile();
        const QString key = PanelFlagLeaf::settingsKey(QStringLiteral("shared"));
        registerPanelFlag(first->objectName(), QStringLiteral("shared"), QStringLiteral("Shared"), false);
        registerPanelFlag(second->objectName(), QStringLiteral("shared"), QStringLiteral("Shared"), false);
        PanelFlagLeaf* flag = flagOf(first, QStringLiteral("shared"));
        QVERIFY(flag->setValue(true));
        QCOMPARE(hmi::ui::VlSettings().value(key), QVariant(true));
        // The other file's flag keeps its value until it is made again.
        QCOMPARE(flagOf(second, QStringLiteral("shared"))->value(), false);
        // The third file's flag is registered with the default false but starts true, because the
        // first file's change was stored under the key that flags of this name share.
        FileNode* third = addFile();
        registerPanelFlag(third->objectName(), QStringLiteral("shared"), QStringLiteral("Shared"), false);
        QCOMPARE(flagOf(third, QStringLiteral("shared"))->value(), true);

        // The same value again changes nothing and writes nothing.
        hmi::ui::VlSettings().remove(key);
        // The key was removed just before, so a write would bring it back. setValue() must return
        // false and the key must stay absent.
        QVERIFY(!flag->setValue(true));
        QVERIFY(!hmi::ui::VlSettings().contains(key));
    }

    // The names the settings keep the flags under live in the users' settings.
    void storedNamesArePinned()
    {
        QCOMPARE(QString(PanelFlagLeaf::settingsKeyPrefix), QStringLiteral("ConfigPanel/"));
        FileNode* file = addFile();
        // All builders run on one file in table order, so the option list collects the flags in
        // the order they are first registered. The comparison below covers that order as well as
        // the names.
        for (const BuilderRow& row : builders())
            row.build(file, nullptr);
        QStringList names;
        {
            ParamSysLocker locker;
            for (Param* flag : file->optionList()->children())
                names << flag->objectName();
        }
        QCOMPARE(names, pinnedFlagNames());
    }

    // Lists of two probes differ only in the entries taken from the probe node.
    void probeListsDifferInTheirProbesEntries()
    {
        FileNode* file = addFile();
        ProbeNode* first = probeAt(file, 0);
        ProbeNode* second = addProbe(file);
        QVERIFY(second);
        // Of the 29 entries 22 name the probe. Entries 0, 1, 2, 4, 8, 13 and 28 must be the same
        // for both probes; a probe's entry turning up there, or missing elsewhere, fails here.
        const QList<int> nodeDerived = QList<int>{3} + range(5, 7) + range(9, 12) + range(14, 27);
        QCOMPARE(differingEntries(buildProbePaths(first), buildProbePaths(second)), nodeDerived);
        // The wedge lists differ only in the probe's name.
        const QStringList firstWedge = buildWedgePaths(first);
        QStringList secondWedge = buildWedgePaths(second);
        QCOMPARE(differingEntries(firstWedge, secondWedge), QList<int>{1} + range(3, 5) + range(7, 11) + range(13, 23));
        QString secondName;
        QString firstName;
        {
            ParamSysLocker locker;
            firstName = first->objectName();
            secondName = second->objectName();
        }
        // Works in place, after the positions have been compared. If the lists are equal once the
        // name is exchanged, nothing but the name was different.
        secondWedge.replaceInStrings(secondName, firstName);
        QCOMPARE(secondWedge, firstWedge);
        // Each probe's entries name that probe's members.
        Param* frequency = nullptr;
        {
            ParamSysLocker locker;
            frequency = dynamic_cast<hmi::param::Leaf*>(second->child(QStringLiteral("frequency")))->holder();
        }
        // Entry 9 resolves to the leaf's holder, not to the leaf, so the holder is what it is
        // compared with. Using the second probe shows that the entry does not simply lead to the
        // first one.
        QCOMPARE(resolvedNode(file, buildProbePaths(second).at(9)), frequency);
    }

    void scanListsOfEveryKindDifferInTheScansPath()
    {
        FileNode* file = addFile();
        {
            // A new file already has a scan at index 0, so the three appended kinds land at
            // indexes 1 to 3, which the loop below visits.
            ParamSysLocker locker(false);
            for (int kind = 1; kind < 4; ++kind)
                file->config()->scans()->appendElement(scanClassNameForKind(hmi::param::ScanKind(kind)));
        }
        const QStringList first = buildScanPaths(scanAt(file, 0));
        QString firstName;
        {
            ParamSysLocker locker;
            firstName = file->config()->scans()->childAt(0)->objectName();
        }
        for (int index = 1; index < 4; ++index) {
            QStringList other = buildScanPaths(scanAt(file, index));
            QString name;
            {
                ParamSysLocker locker;
                name = file->config()->scans()->childAt(uint(index))->objectName();
            }
            QCOMPARE(other.size(), 105);
            // Must come before the replacement. A builder that ignored its scan would return the
            // first scan's list each time, and the comparison after the replacement would still
            // pass.
            QVERIFY(other != first);
            other.replaceInStrings(name, firstName);
            QCOMPARE(other, first);
        }
    }

    // A name is put into a template in one pass, whatever it holds; a name the paths
    // cannot hold names nothing, never another node.
    void namesAreCompletedInOnePass_data()
    {
        // The names hold placeholders because chained arg() calls would fill them too: "%1/%2"
        // completed with "P %1" becomes "P %1/%2", and the next argument then lands inside the
        // name. In the last two rows a lookup that took the name apart would reach the first
        // probe: "%1/." starts with that probe's new name, and "#0" reads as row 0.
        QTest::addColumn<QString>("probeName");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("plain") << "Probe A" << true;
        QTest::newRow("placeholder") << "P %1" << true;
        QTest::newRow("two placeholders") << "%2 and %1" << true;
        QTest::newRow("separator") << "%1/." << false;
        QTest::newRow("row number") << "#0" << false;
    }
    void namesAreCompletedInOnePass()
    {
        QFETCH(QString, probeName);
        QFETCH(bool, resolves);
        FileNode* file = addFile();
        ProbeNode* probe = addProbe(file);
        {
            ParamSysLocker locker(false);
            // The first probe, which the names that are no names would reach.
            probeAt(file, 0)->setObjectName(QStringLiteral("%1"));
            probe->setObjectName(probeName);
        }
        const QStringList wedge = buildWedgePaths(probe);
        const QStringList probeList = buildProbePaths(probe);
        Param* wedgeVelocity = nullptr;
        Param* frequency = nullptr;
        {
            ParamSysLocker locker;
            wedgeVelocity = dynamic_cast<hmi::param::Leaf*>(probe->wedge()->child(QStringLiteral("velocity")))->holder();
            frequency = dynamic_cast<hmi::param::Leaf*>(probe->child(QStringLiteral("frequency")))->holder();
        }
        // For the names that cannot stand in a path the expected result is null. Reaching the
        // first probe's wedge would be the wrong node and would fail here just like finding
        // nothing fails in the other rows.
        QCOMPARE(resolvedNode(file, wedge.at(13)), resolves ? wedgeVelocity : nullptr);
        QCOMPARE(resolvedNode(file, probeList.at(9)), resolves ? frequency : nullptr);
        if (resolves)
            QVERIFY(wedge.at(13).contains(probeName));
    }

    // In a view the flags are the groups of their rows, and a group's folded state is the
    // flag's value, which the settings keep.
    void groupsFoldIntoTheirFlags()
    {
        FileNode* file = addFile();
        ParamTreeView view(nullptr, QStringLiteral("probeTree"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        view.setParamPath(file->objectName());
        // Building the list registers the flags, so flagOf() finds probeSettings only after this
        // line. The entries are relative to the file, which is why setParamPath() is called first.
        view.selectParam(buildProbePaths(probeAt(file, 0)));
        PanelFlagLeaf* settings = flagOf(file, QStringLiteral("probeSettings"));
        QModelIndex group;
        // Searches the top rows only, since a flag used as a group sits at the top level, and
        // stops at the first match. The lock is held just while the row's node is read.
        for (int row = 0; row < view.model()->rowCount() && !group.isValid(); ++row) {
            const QModelIndex index = view.model()->index(row, 0);
            ParamSysLocker locker;
            if (nodeFromVariant(index.data(hmi::param::ParamTreeModel::NodeRole)) == settings)
                group = index;
        }
        QVERIFY(group.isValid());
        QVERIFY(view.model()->rowCount(group) > 0);
        QCOMPARE(view.isExpanded(group), true);
        // Folding in the view must reach the flag and, through it, the settings. This false is a
        // change and so is written, while a flag that merely starts false writes nothing.
        view.setExpanded(group, false);
        QCOMPARE(settings->value(), false);
        QCOMPARE(hmi::ui::VlSettings().value(PanelFlagLeaf::settingsKey(QStringLiteral("probeSettings"))),
                 QVariant(false));
    }

    void geometryListRepeatsItsIndexTemplates()
    {
        FileNode* file = addFile();
        const QStringList paths = buildGeometryTabPaths(file->objectName());
        QCOMPARE(paths.size(), 46);
        for (int j = 1; j < 6; ++j) {
            for (int k = 0; k < 7; ++k) {
                QString expected = paths.at(k);
                // For j = 2 the replacement text is \12. The pattern has a single group, so Qt
                // reads this as group 1 followed by the digit 2: "#0" becomes "#2" and
                // "probeGeometry0" becomes "probeGeometry2".
                expected.replace(QRegularExpression(QStringLiteral("(#|Geometry)0")), QStringLiteral("\\1%1").arg(j));
                // Six blocks of seven entries fill the positions 0 to 41, so block j starts at 7 *
                // j. The remaining 4 of the 46 entries are not compared here.
                QCOMPARE(paths.at(7 * j + k), expected);
            }
        }
        // If the entries carried no index, the replacement would change nothing and six equal
        // blocks would pass the loop. This rules that out for the first entry.
        QVERIFY(paths.at(0) != paths.at(7));
    }
};

// Makes a QApplication, which the tree view needs. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPanelPathLists)
#include "tst_panelpathlists.moc"
