// The configuration summary item on real configurations: its sections and tree lines,
// the numbering of probes and scans, the encoder section, the gate of a refused value,
// the messages of failing checks (check groups expanded once), the lazy rebuild after a
// watched change, and its place in layouts.

#include "model/document/tests/documentfixture.h"

#include "layout/layoutitemrecord.h"
#include "layout/layoutitemsummary.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/config/configchecks.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/rootsection.h"
#include "param/prefsleaves.h"

#include <QTextEdit>
#include <QtTest>

using namespace documenttest;
using hmi::layout::LayoutItemRecord;
using hmi::layout::LayoutItemSummary;
using hmi::layout::StLayoutContext;

namespace {

const QChar branch(0x251C);
const QChar last(0x2514);

// The summary as the user reads it, one line of text per line.
QStringList shownLines(const LayoutItemSummary& item)
{
    QStringList lines;
    for (const QString& line : item.textView()->toPlainText().split(QLatin1Char('\n')))
        lines << line.simplified();
    return lines;
}

bool isTreeLine(const QString& line)
{
    return line.startsWith(branch) || line.startsWith(last);
}

// The tree lines right below the heading.
QStringList sectionOf(const QStringList& lines, const QString& heading)
{
    QStringList section;
    const int at = lines.indexOf(heading);
    for (int i = at + 1; at >= 0 && i < lines.size() && isTreeLine(lines.at(i)); ++i)
        section << lines.at(i);
    return section;
}

Param* fileCheck(FileNode* file, const char* name)
{
    for (Param* check : file->checks()->checks())
        if (check->objectName() == QLatin1String(name))
            return check;
    return nullptr;
}

ConfigCheck* scanCheck(FileNode* file)
{
    return dynamic_cast<ConfigCheck*>(fileCheck(file, "scanReferenceValues"));
}

// The first scan averages without data: the reference values rule fails for it.
void breakFirstScan(FileNode* file)
{
    ScanNode* scan = scanOf(file->config()->scans()->children().first());
    QVERIFY(scan->childAs<IntLeaf>(15)->setValue(4));
}

// The first probe's wedge rotated and half as wide as the probe: the wedge rule fails.
void narrowFirstWedge(FileNode* file)
{
    auto* probe = dynamic_cast<ProbeNode*>(file->config()->probes()->children().first());
    WedgeNode* wedge = probe->wedge();
    using ModeValue = std::decay_t<decltype(wedge->wedgeMode.value())>;
    wedge->wedgeMode.setValue(ModeValue(1));
    ParamSys::commitPending();
    wedge = probe->wedge();
    wedge->width.setValue(wedge->probeWidth() / 2.0);
}

} // namespace

class TestLayoutItemSummary : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
    }

    void kindsAndUnboundItem()
    {
        LayoutItemSummary item(nullptr);
        QCOMPARE(item.kind(), QStringLiteral("LayoutItemSummary"));
        QCOMPARE(item.frameKind(), QStringLiteral("LayoutFrame"));
        QVERIFY(item.textView()->isReadOnly());
        QVERIFY(item.isDirty());
        item.refresh();
        QVERIFY(!item.isDirty());
        QVERIFY(item.text().isEmpty());
        QVERIFY(item.collectCheckMessages(true, QString(), QString()).isEmpty());
    }

    // Each row changes a new file's configuration (not committed), then reads the
    // section's tree lines and what must and must not be shown.
    void sections_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("sectionLines");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::newRow("new file, unnamed") << QString() << QStringLiteral("File") << 1
                                            << QStringList{QString(last) + QStringLiteral(" <unnamed file>"), "Inspection",
                                                           "Part", "Probes", "Scans"}
                                            << QStringList{"Encoder", "Probe 2"};
        QTest::newRow("named file") << QStringLiteral("name") << QStringLiteral("File") << 1
                                    << QStringList{QString(last) + QStringLiteral(" weld.vlcfg")}
                                    << QStringList{"<unnamed file>"};
        QTest::newRow("no data: one inspection line") << QString() << QStringLiteral("Inspection") << 1
                                                      << QStringList() << QStringList();
        QTest::newRow("data: two inspection lines") << QStringLiteral("data") << QStringLiteral("Inspection") << 2
                                                    << QStringList() << QStringList();
        QTest::newRow("three probes, counted from 1") << QStringLiteral("probes") << QStringLiteral("Probes") << -1
                                                      << QStringList{"Probe 1:", "Probe 2:", "Probe 3:"}
                                                      << QStringList{"Probe 4:"};
        QTest::newRow("encoded set-up") << QStringLiteral("encoder 1") << QStringLiteral("Encoder") << 1
                                        << QStringList() << QStringList();
        QTest::newRow("encoder mode 0: no section") << QStringLiteral("encoder 0") << QStringLiteral("Encoder") << 0
                                                    << QStringList() << QStringList{"Encoder"};
        QTest::newRow("first scan") << QString() << QStringLiteral("Scans") << -1 << QStringList{"Scan 1:"}
                                    << QStringList{"Scan 0"};
    }
    void sections()
    {
        QFETCH(QString, change);
        QFETCH(QString, heading);
        QFETCH(int, sectionLines);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        FileNode* file = addFile();
        if (change == QLatin1String("name"))
            file->saveAs(pathOf(QStringLiteral("weld.vlcfg")), true);
        LayoutItemSummary item(nullptr);
        item.bindFile(file);
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        if (change == QLatin1String("data")) {
            config->hasData()->setValue(true);
        } else if (change == QLatin1String("probes")) {
            QVERIFY(config->probes()->appendElement(QString()));
            QVERIFY(config->probes()->appendElement(QString()));
        } else if (change.startsWith(QLatin1String("encoder"))) {
            config->encoderSetup()->mode()->setValue(EncoderModeEnum(change.endsWith(QLatin1Char('1')) ? 1 : 0));
            QCOMPARE(config->encoderSetup()->mode()->isValue1or2(), change.endsWith(QLatin1Char('1')));
        }
        item.refresh();
        const QStringList lines = shownLines(item);
        const QString text = lines.join(QLatin1Char('\n'));
        const QStringList section = sectionOf(lines, heading);
        if (sectionLines >= 0) {
            QCOMPARE(section.size(), sectionLines);
            // Only the section's last line closes the branch.
            for (int i = 0; i < section.size(); ++i)
                QCOMPARE(section.at(i).startsWith(last), i == section.size() - 1);
        }
        for (const QString& expected : shown)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));
        for (const QString& unexpected : notShown)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in\n") + text));
        ParamSys::discardPending();
    }

    // A value the configuration refuses replaces the whole summary by the reason.
    void refusedValueShowsOnlyTheReason()
    {
        FileNode* file = addFile();
        LayoutItemSummary item(nullptr);
        item.bindFile(file);
        ParamSysLocker locker(false);
        file->config()->part()->thickness()->setValue(900.0);
        QString reason;
        QCOMPARE(file->config()->checkConfiguration(reason), 0);
        item.refresh();
        QCOMPARE(shownLines(item), QStringList{reason.simplified()});
        ParamSys::discardPending();
    }

    // Overall messages of every failing check first, in list order, then per probe, then
    // per scan, each with its probe's or scan's number.
    void checkMessagesInOrder()
    {
        FileNode* file = addFile();
        LayoutItemSummary item(nullptr);
        item.bindFile(file);
        ParamSysLocker locker(false);
        narrowFirstWedge(file);
        QString reason;
        QVERIFY2(file->config()->checkConfiguration(reason) == 2, qPrintable(reason));
        auto* wedges = dynamic_cast<ConfigCheck*>(fileCheck(file, "probeWedges"));
        QCOMPARE(file->checks()->failingChecks(), QList<Param*>{wedges});
        const QString probeName = file->config()->probes()->children().first()->objectName();
        const QString scanName = file->config()->scans()->children().first()->objectName();
        const QStringList wedgeLines = wedges->probeMessages(probeName);
        QVERIFY(!wedgeLines.isEmpty());
        QStringList expected = wedges->messages();
        for (const QString& line : wedgeLines)
            expected << QStringLiteral("Probe 1: ") + line;
        for (QString& line : expected)
            line = line.simplified();
        item.refresh();
        const QStringList lines = shownLines(item);
        const int at = lines.indexOf(expected.first());
        QVERIFY2(at >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.mid(at, expected.size()), expected);
        // With a scan rule failing too: both in list order, each asked per subject only
        // where it has something to say of it.
        breakFirstScan(file);
        ConfigCheck* scans = scanCheck(file);
        QCOMPARE(file->checks()->failingChecks(), (QList<Param*>{scans, wedges}));
        QCOMPARE(item.collectCheckMessages(true, QString(), QString()), scans->messages() + wedges->messages());
        QCOMPARE(item.collectCheckMessages(false, probeName, QString()), wedgeLines);
        QCOMPARE(item.collectCheckMessages(false, QString(), scanName), scans->scanMessagesFor(scanName));
        QVERIFY(!scans->scanMessagesFor(scanName).isEmpty());
        ParamSys::discardPending();
    }

    // A group among the failing checks gives all its own failing members' messages,
    // whatever was asked, and is expanded once: the collection ends.
    void checkGroupExpandsItsMembersOnce()
    {
        FileNode* file = addFile();
        ConfigCheck* tolerances = scanCheck(file);
        ConfigCheckSet* group = nullptr;
        {
            ParamSysLocker locker;
            group = new ConfigCheckSet(file, QStringLiteral("group"));
            group->addCheck(tolerances);
            file->checks()->addCheck(group);
        }
        LayoutItemSummary item(nullptr);
        item.bindFile(file);
        ParamSysLocker locker(false);
        breakFirstScan(file);
        QCOMPARE(file->checks()->failingChecks(), (QList<Param*>{tolerances, group}));
        const QStringList messages = tolerances->messages();
        QCOMPARE(item.collectCheckMessages(true, QString(), QString()), messages + messages);
        const QString probeName = file->config()->probes()->children().first()->objectName();
        QCOMPARE(item.collectCheckMessages(false, probeName, QString()), messages);
        ParamSys::discardPending();
    }

    // Every watched change marks the text dirty; the next repaint rebuilds it once.
    void watchedChangesRebuildOnRepaint_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("background") << QStringLiteral("background");
        QTest::newRow("unit system") << QStringLiteral("units");
        QTest::newRow("configuration") << QStringLiteral("configuration");
    }
    void watchedChangesRebuildOnRepaint()
    {
        QFETCH(QString, change);
        FileNode* file = addFile();
        {
            // A failing check, so that the check lines' colour shows.
            ParamSysLocker locker;
            narrowFirstWedge(file);
        }
        LayoutItemSummary item(nullptr);
        item.resize(400, 300);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        item.bindFile(file);
        QVERIFY(item.isDirty());
        item.repaint();
        QVERIFY(!item.isDirty());
        const QString before = item.text();
        QVERIFY(!file->checks()->failingChecks().isEmpty());
        item.hide();
        {
            ParamSysLocker locker;
            model::RootSection* prefs = rootSectionNode();
            if (change == QLatin1String("background"))
                prefs->uiPalette()->toggle();
            else if (change == QLatin1String("units"))
                prefs->unitSystem().setValue(prefs->unitSystem().value() == 1 ? 0 : 1);
            else
                QVERIFY(file->config()->hasData()->setValue(true));
        }
        // The change arrives queued; a hidden item's text waits for its next repaint.
        QTRY_VERIFY(item.isDirty());
        QCOMPARE(item.text(), before);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        QTRY_VERIFY(!item.isDirty());
        QVERIFY2(item.text() != before, qPrintable(before));
        ParamSysLocker locker;
        if (change == QLatin1String("background"))
            rootSectionNode()->uiPalette()->toggle();
        else if (change == QLatin1String("units"))
            rootSectionNode()->unitSystem().setValue(rootSectionNode()->unitSystem().value() == 1 ? 0 : 1);
    }

    // A closed file clears the binding; the next build shows nothing.
    void fileRemovedLeavesEmptyText()
    {
        FileNode* file = addFile();
        LayoutItemSummary item(nullptr);
        item.bindFile(file);
        item.refresh();
        QVERIFY(!item.text().isEmpty());
        closeAllFiles();
        QVERIFY(!item.file());
        item.slotInvalidate();
        item.refresh();
        QVERIFY(item.text().isEmpty());
    }

    // In a layout the item names its file, and a restored one binds it (the context's
    // file first).
    void savedAndRestoredWithItsFile()
    {
        FileNode* first = addFile();
        FileNode* second = addFile();
        LayoutItemSummary item(nullptr);
        LayoutItemRecord record(1);
        record.fileId = first->objectName();
        item.restore(record, StLayoutContext());
        QCOMPARE(item.file(), first);
        StLayoutContext context;
        context.fileId = second->objectName();
        item.restore(record, context);
        QCOMPARE(item.file(), second);
        LayoutItemRecord saved(2);
        item.save(saved);
        QCOMPARE(saved.itemKind, QStringLiteral("LayoutItemSummary"));
        QCOMPARE(saved.fileId, second->objectName());
    }
};

QTEST_MAIN(TestLayoutItemSummary)
#include "tst_layoutitemsummary.moc"
