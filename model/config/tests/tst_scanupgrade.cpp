/*
 * Checks how a scan element stored in an older format version is brought to version 13. The tests
 * build elements with legacy pieces, pass them to upgradedScanElement() with a live scan that
 * supplies the tag names, and look in the answered element for the trace of each step. The stored
 * element must stay as it was, while a legacy probe value changes a live probe. The last two tests
 * go through the reading paths: an entry of version 12 is upgraded as it is read, and one of
 * version 14 is refused.
 */
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scansubnodes.h"
#include "model/config/scanupgrade.h"
#include "model/document/tests/documentfixture.h"
#include "base/versioncheck.h"
#include "param/xmlcontext.h"

using namespace documenttest;

// Lets the test data table hold step lists. The macro has to stand at global scope, hence the full
// name here and not the alias Step.
Q_DECLARE_METATYPE(QVector<hmi::model::ScanUpgradeStep>)

namespace {

using Step = ScanUpgradeStep;

// Tags equal object names, so taking them from the live scan by child number keeps the built XML
// in line with the tree.
QString name(const ScanNode* scan, int number)
{
    return scan->child(number)->objectName();
}

// A missing element gives an empty text: Qt's null elements answer empty attributes and null
// children, so lookups can be chained without checks.
QString valueText(const QDomElement& element)
{
    return element.attribute(QLatin1String(xml::valueAttribute));
}

QDomElement addValue(QDomDocument& document, QDomElement parent, const QString& tag, const QString& value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QLatin1String(xml::valueAttribute), value);
    parent.appendChild(element);
    return element;
}

double frequencyOf(ProbeNode* probe)
{
    return probe->doubleValue(ProbeDefinitions::Frequency);
}

// A document holding the document-level data and, beside it, a scan element carrying
// every legacy piece of every format generation, so that a step that runs when it should
// not shows. version < 0 writes no version attribute.
struct LegacyScan
{
    QDomDocument document;
    QDomElement element;

    // A null probe name writes no reference at all; an empty but not null one would still be
    // written.
    LegacyScan(const ScanNode* scan, int version, const QString& probe = QString())
    {
        QDomElement root = document.createElement(QLatin1String(ScanLegacyTags::documentPath[0]));
        document.appendChild(root);
        QDomElement inspection = document.createElement(QLatin1String(ScanLegacyTags::documentPath[1]));
        root.appendChild(inspection);
        addValue(document, inspection, QLatin1String(ScanLegacyTags::documentPath[2]), QStringLiteral("shared"));
        element = document.createElement(scan->entry()->objectName());
        root.appendChild(element);
        if (version >= 0)
            element.setAttribute(QLatin1String(xml::versionAttribute), version);
        if (!probe.isNull())
            addValue(document, element, name(scan, 7), probe);
        // The values differ from piece to piece, so that a value found later tells which piece it
        // came from.
        addValue(document, element, QLatin1String(ScanLegacyTags::gainSettings), QStringLiteral("12"));
        addValue(document, element, name(scan, 5), QStringLiteral("Preset3"));
        addValue(document, element, QLatin1String(ScanLegacyTags::rate), QStringLiteral("2"));
        addValue(document, element, QLatin1String(ScanLegacyTags::probeFrequency), QStringLiteral("4.5e6"));
        addValue(document, element, QLatin1String(ScanLegacyTags::setupElements[0]), QStringLiteral("1.5"));
        addValue(document, element, QLatin1String(ScanLegacyTags::setupElements[17]), QStringLiteral("true"));
        // A setup group in the layout of version 9, holding a member under its older name.
        QDomElement group = document.createElement(name(scan, 88));
        element.appendChild(group);
        addValue(document, group, QLatin1String(ScanLegacyTags::setupElements[ScanLegacyTags::renamedSetupElements[0]]),
                 QStringLiteral("3"));
        addValue(document, element, QLatin1String(ScanLegacyTags::rectification), QStringLiteral("1"));
        // Only the sources, 83 and 86, are written; their copies 84 and 87 can therefore come from
        // the Duplicates step alone.
        QDomElement sourceA = document.createElement(name(scan, 83));
        element.appendChild(sourceA);
        addValue(document, sourceA, QStringLiteral("number"), QStringLiteral("7"));
        QDomElement sourceB = document.createElement(name(scan, 86));
        element.appendChild(sourceB);
        addValue(document, sourceB, QStringLiteral("number"), QStringLiteral("9"));
    }
};

// The steps whose effect the upgraded element shows.
QVector<Step> observedSteps(const QDomElement& copy, const ScanNode* scan)
{
    // Steps are collected in the order in which the expected lists name them, so the two compare
    // directly. Most checks want the old piece gone as well as the new one in place, so a
    // half-done move does not count.
    QVector<Step> steps;
    if (!copy.firstChildElement(QLatin1String(ScanLegacyTags::documentPath[2])).isNull())
        steps << Step::DocumentData;
    const QDomElement settings = copy.firstChildElement(name(scan, 18));
    if (copy.firstChildElement(QLatin1String(ScanLegacyTags::gainSettings)).isNull()
        && valueText(settings.firstChildElement(scan->child(18)->children().first()->objectName())) == QLatin1String("12"))
        steps << Step::SettingsGroup;
    if (copy.firstChildElement(name(scan, 5)).isNull()
        && valueText(copy.firstChildElement(name(scan, 4))) == QLatin1String("8"))
        steps << Step::ModeToFlags;
    // The rate moves to child 78's tag with its value, and the step also has to add an element for
    // child 77.
    if (copy.firstChildElement(QLatin1String(ScanLegacyTags::rate)).isNull()
        && valueText(copy.firstChildElement(name(scan, 78))) == QLatin1String("2")
        && !copy.firstChildElement(name(scan, 77)).isNull())
        steps << Step::RateTag;
    if (copy.firstChildElement(QLatin1String(ScanLegacyTags::probeFrequency)).isNull()
        && copy.firstChildElement(QLatin1String(ScanLegacyTags::setupElements[0])).isNull()) {
        // The legacy element already has a group from the version 9 layout, and the moved elements
        // go into a new one after it. So Regroup shows in the last group of that name and
        // SetupTags, below, in the first.
        const QDomElement group = copy.lastChildElement(name(scan, 88));
        if (valueText(group.firstChildElement(QLatin1String(ScanLegacyTags::setupElements[0]))) == QLatin1String("1.5")
            && !group.firstChildElement(QLatin1String(ScanLegacyTags::setupElements[17])).isNull())
            steps << Step::Regroup;
    }
    const QDomElement group = copy.firstChildElement(name(scan, 88));
    // When the renaming ran, the 3 stored under the older name is found under the name of the
    // group's first child.
    if (valueText(group.firstChildElement(scan->child(88)->children().first()->objectName())) == QLatin1String("3"))
        steps << Step::SetupTags;
    if (copy.firstChildElement(QLatin1String(ScanLegacyTags::rectification)).isNull()
        && valueText(copy.firstChildElement(name(scan, 17))) == QLatin1String("1"))
        steps << Step::RectificationTag;
    const QDomElement copyA = copy.firstChildElement(name(scan, 84));
    const QDomElement copyB = copy.firstChildElement(name(scan, 87));
    // The copies take 7 and 9, and source 83 must still be there: this step copies, it does not
    // move.
    if (valueText(copyA.firstChildElement(QStringLiteral("number"))) == QLatin1String("7")
        && valueText(copyB.firstChildElement(QStringLiteral("number"))) == QLatin1String("9")
        && !copy.firstChildElement(name(scan, 83)).isNull())
        steps << Step::Duplicates;
    return steps;
}

QByteArray textOf(const QDomElement& element)
{
    QByteArray text;
    QTextStream stream(&text);
    element.save(stream, 0);
    // QTextStream buffers, so the bytes are complete only after the flush.
    stream.flush();
    return text;
}

// Locks for itself, because it serves tests that hold a lock already as well as those that hold
// none, such as readingAnOlderEntry().
ScanNode* firstScan(ConfigNode* config)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->children().first());
}

} // namespace

class TestScanUpgrade : public Fixture
{
    Q_OBJECT

private slots:
    // Per stored version (-1: no version attribute) the steps run, as announced and as
    // seen in the upgraded copy; the element itself never changes.
    void stepsPerVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QVector<Step>>("steps");
        // The order lets mid(n) drop the first n steps. The last version to run each step is 3 for
        // SettingsGroup, 4 for DocumentData, 6 for ModeToFlags, 7 for RateTag, 8 for Regroup, 9
        // for SetupTags, 10 for RectificationTag and 12 for Duplicates.
        const QVector<Step> all{Step::DocumentData,     Step::SettingsGroup, Step::ModeToFlags,
                                Step::RateTag,          Step::Regroup,       Step::SetupTags,
                                Step::RectificationTag, Step::Duplicates};
        QTest::newRow("no version") << -1 << all;
        for (int version = 0; version <= 3; ++version)
            QTest::addRow("version %d", version) << version << all;
        // The one gap: version 4 no longer needs the settings group but still needs the document
        // data, which comes first in the order, so only the second step is cut out.
        QTest::newRow("version 4") << 4 << all.mid(0, 1) + all.mid(2);
        QTest::newRow("version 5") << 5 << all.mid(2);
        QTest::newRow("version 6") << 6 << all.mid(2);
        QTest::newRow("version 7") << 7 << all.mid(3);
        QTest::newRow("version 8") << 8 << all.mid(4);
        QTest::newRow("version 9") << 9 << all.mid(5);
        QTest::newRow("version 10") << 10 << all.mid(6);
        QTest::newRow("version 11") << 11 << all.mid(7);
        QTest::newRow("version 12") << 12 << all.mid(7);
        QTest::newRow("version 13") << 13 << QVector<Step>();
    }
    void stepsPerVersion()
    {
        QFETCH(int, version);
        QFETCH(QVector<Step>, steps);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        // -1 stands for a missing attribute and is no version to ask about, so that row is judged
        // by the element alone.
        if (version >= 0)
            QCOMPARE(scanUpgradeSteps(version), steps);
        LegacyScan legacy(scan, version);
        const QByteArray before = textOf(legacy.element);
        const QDomElement upgraded = upgradedScanElement(legacy.element, *scan, 13);
        QCOMPARE(observedSteps(upgraded, scan), steps);
        // For DOM nodes == tells whether both handles mean the same node. With no step to run the
        // element itself comes back, otherwise a separate copy.
        QCOMPARE(upgraded == legacy.element, steps.isEmpty());
        QCOMPARE(textOf(legacy.element), before);
        ParamSys::discardPending();
    }

    // A missing version attribute reads 0 and an attribute "1" reads 1: both run the
    // same steps, from the first one, the settings group included.
    void absentAndFirstVersionRunTheSameSteps()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        LegacyScan absent(scan, -1);
        LegacyScan first(scan, 1);
        QCOMPARE(Param::readStoredXmlVersion(absent.element), 0);
        QCOMPARE(Param::readStoredXmlVersion(first.element), 1);
        QCOMPARE(Param::readXmlVersion(absent.element), 1);
        QCOMPARE(scanUpgradeSteps(0), scanUpgradeSteps(1));
        QDomElement fromAbsent = upgradedScanElement(absent.element, *scan, 13);
        QDomElement fromFirst = upgradedScanElement(first.element, *scan, 13);
        // The attribute is the one difference allowed between the two results, so the upgrade must
        // not write a version of its own into the copy made from the element without one.
        fromFirst.removeAttribute(QLatin1String(xml::versionAttribute));
        QCOMPARE(textOf(fromAbsent), textOf(fromFirst));
        QVERIFY(observedSteps(fromAbsent, scan).contains(Step::SettingsGroup));
        ParamSys::discardPending();
    }

    // Mode names: the index k gives the flags 2^k; an unknown name stays as it was.
    void modeNamesBecomeFlags_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("flags");
        QTest::newRow("index 0") << QStringLiteral("Preset0") << QStringLiteral("1");
        QTest::newRow("index 3") << QStringLiteral("Preset3") << QStringLiteral("8");
        QTest::newRow("index 8") << QStringLiteral("Custom") << QStringLiteral("256");
        QTest::newRow("unknown") << QStringLiteral("Sometimes") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void modeNamesBecomeFlags()
    {
        QFETCH(QString, mode);
        QFETCH(QString, flags);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        QDomDocument document;
        QDomElement element = document.createElement(scan->entry()->objectName());
        document.appendChild(element);
        // Version 6 is the last that still runs ModeToFlags, and the steps before it no longer
        // apply.
        element.setAttribute(QLatin1String(xml::versionAttribute), 6);
        addValue(document, element, name(scan, 5), mode);
        const QDomElement upgraded = upgradedScanElement(element, *scan, 13);
        // Exactly one of the two tags is present: the flags replace the mode when the name is
        // known, and otherwise the mode stays and no flags are added.
        QCOMPARE(upgraded.firstChildElement(name(scan, 5)).isNull(), !flags.isNull());
        QCOMPARE(upgraded.firstChildElement(name(scan, 4)).isNull(), flags.isNull());
        if (!flags.isNull())
            QCOMPARE(valueText(upgraded.firstChildElement(name(scan, 4))), flags);
        ParamSys::discardPending();
    }

    // The legacy probe value goes into the probe the stored scan names, not the one the
    // live reference designates; without a stored reference, into the live one's.
    void legacyProbeValueGoesToTheStoredProbe_data()
    {
        QTest::addColumn<bool>("storedReference");
        QTest::newRow("stored reference") << true;
        QTest::newRow("no stored reference") << false;
    }
    void legacyProbeValueGoesToTheStoredProbe()
    {
        QFETCH(bool, storedReference);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* live = scan->probeRef().typedTarget();
        auto* stored = static_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(LinearArrayProbe::storedClassName)));
        const double liveBefore = frequencyOf(live);
        const double storedBefore = frequencyOf(stored);
        // If a probe held 4.5e6 from the start, the comparisons below could not tell whether it
        // was written.
        QVERIFY(storedBefore != 4.5e6 && liveBefore != 4.5e6);
        LegacyScan legacy(scan, 8, storedReference ? stored->objectName() : QString());
        // The result is not needed: what counts is the side effect on the live probes, which the
        // Regroup step of version 8 brings about.
        upgradedScanElement(legacy.element, *scan, 13);
        QCOMPARE(frequencyOf(stored), storedReference ? 4.5e6 : storedBefore);
        QCOMPARE(frequencyOf(live), storedReference ? liveBefore : 4.5e6);
        ParamSys::discardPending();
    }

    // Without the legacy probe value the probes stay; without any moved element no group
    // is added.
    void regroupWithoutLegacyElements()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* probe = scan->probeRef().typedTarget();
        const double before = frequencyOf(probe);
        QDomDocument document;
        QDomElement element = document.createElement(scan->entry()->objectName());
        document.appendChild(element);
        // The Regroup step runs at version 8 but finds nothing to move, so it must leave no empty
        // group behind.
        element.setAttribute(QLatin1String(xml::versionAttribute), 8);
        const QDomElement upgraded = upgradedScanElement(element, *scan, 13);
        QCOMPARE(frequencyOf(probe), before);
        QVERIFY(upgraded.firstChildElement(name(scan, 88)).isNull());
        ParamSys::discardPending();
    }

    // Read through the entry: an element of version 12 fills the copies from their
    // sources; the stored document stays as it was.
    void readingAnOlderEntry()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        {
            ParamSysLocker locker(false);
            scan->childAs<ScanResultNode>(83)->number.setValue(7);
        }
        XmlContext written(scan->entry(), XmlContext::Persistent);
        QDomElement element = written.document().elementsByTagName(scan->entry()->objectName()).item(0).toElement();
        QVERIFY(!element.isNull());
        element.setAttribute(QLatin1String(xml::versionAttribute), 12);
        // At version 12 only Duplicates runs. With the stored copy removed, its 7 has to come from
        // the source element.
        element.removeChild(element.firstChildElement(name(scan, 84)));
        const QByteArray before = textOf(element);
        {
            ParamSysLocker locker(false);
            // Cleared so that the 7 read back for the source can only come from the XML.
            scan->childAs<ScanResultNode>(83)->number.setValue(0);
            scan->entry()->fromXml(element);
            QCOMPARE(scan->childAs<ScanResultNode>(83)->number.value(), 7);
            QCOMPARE(scan->childAs<ScanResultNode>(84)->number.value(), 7);
        }
        QCOMPARE(textOf(element), before);
    }

    // A scan element newer than the program is refused by the version check of the list.
    void newerElementsAreRefused()
    {
        ConfigNode* config = addFile()->config();
        // The temporary context goes at the end of the statement, but the document is a shared
        // handle and keeps the tree alive.
        QDomDocument document = XmlContext(config, XmlContext::Persistent).document();
        QDomElement element = document.elementsByTagName(firstScan(config)->entry()->objectName()).item(0).toElement();
        QVERIFY(!element.isNull());
        element.setAttribute(QLatin1String(xml::versionAttribute), 14);
        ConfigNode* fresh = addFile()->config();
        XmlContext read;
        // Written out and parsed again, so the raised version arrives as it would from a stored
        // text, and is read into the config of another file.
        read.setContent(document.toByteArray());
        QVERIFY_EXCEPTION_THROWN(read.restore(fresh), VersionException);
    }
};

QTEST_GUILESS_MAIN(TestScanUpgrade)
#include "tst_scanupgrade.moc"
