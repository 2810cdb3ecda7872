// The inspection settings inside a file's configuration: the stored names of their
// children, the bound pairs, the stepped values, the lists that follow the device
// definition, the values derived from scans and encoder, and the stored form.
#include "model/config/devicedefinitions.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/inspectionscanvalues.h"
#include "model/config/probetypes.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scankinds.h"
#include "model/config/scannode.h"
#include "model/document/tests/documentfixture.h"
#include "param/leafholder.h"
#include "param/xmlcontext.h"

#include <cmath>
#include <limits>

using namespace documenttest;

namespace {

// Exercises an InspectionNode inside a file's configuration: its children and defaults, the values
// and lists that follow the device definition, the values computed from scans and encoder, and the
// stored XML. A test takes its handles from newSetting(), changes leaves of the device, scans or
// encoder under a ParamSysLocker and reads what the inspection makes of them. The device
// definitions sit in one container outside the files, so a change made through standardDevice()
// reaches the inspection of each file that refers to that device. Tests of the stored form write
// one setting and restore it into a second, fresh one.
struct Setting
{
    FileNode* file;
    ConfigNode* config;
    InspectionNode* inspection;
};

// The struct holds plain pointers and owns nothing, so they are good only while the file exists.
// addFile() runs before the locker is taken, and the struct is filled while the lock is still
// held.
Setting newSetting()
{
    FileNode* file = addFile();
    ParamSysLocker locker;
    return {file, file->config(), file->config()->inspection()};
}

// Finds the built-in definition by its name. The cast is unchecked, so the container must hold a
// DeviceDefinition under that name. The function takes a locker of its own and is called both
// inside and outside a caller's lock, so lockers have to nest.
DeviceDefinition* standardDevice()
{
    ParamSysLocker locker;
    return static_cast<DeviceDefinition*>(
        deviceDefinitionContainer()->child(QLatin1String(DeviceDefinitionNames::builtInDevice)));
}

// The list creates its elements by class name, so the kind is translated first. What it returns is
// the list's entry, and scanOf() leads from there to the scan. The callers hold the lock.
ScanNode* appendScan(ConfigNode* config, int kind)
{
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// Casting to a reference makes a child of another type throw std::bad_cast, so a wrong child
// number ends the test instead of giving a meaningless value.
double scanDouble(const ScanNode* scan, int number)
{
    return dynamic_cast<ValueLeaf<double>&>(*scan->child(number)).value();
}

// A source list whose identity records a count the test sets.
class CountedSourceList : public SourceList
{
public:
    using SourceList::SourceList;
    // Changing the count alone does nothing to the list; the elements follow at the next
    // synchronise(), which the test calls itself.
    int count = 0;

protected:
    int sourceCount() const override { return count; }
};

// The list's elements changed as far as its observers know.
void announce(Param* list)
{
    // The serial moves before the observers are told, so one that looks at it while being notified
    // already finds the new number. The tests call this after they add, move or delete a zone
    // table directly.
    list->setSerial(nextSerial());
    list->notifyObservers();
}

// Keeps the order of the children, so the comparisons made with it check places as well as names.
QStringList childNames(const Param* node)
{
    QStringList names;
    for (const Param* child : node->children())
        names << child->objectName();
    return names;
}

} // namespace

class TestInspectionNode : public Fixture
{
    Q_OBJECT

private slots:
    // Both the spelling and the order of the names count here. A child that is added, renamed or
    // moved has to be entered at its place in the expected list, and a renamed one no longer
    // matches what existing files hold.
    void childKeysAreStoredNames()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        QCOMPARE(childNames(s.inspection),
                 QStringList({"deviceDefinition", "optionDefinition", "optionActive", "inspectionName",
                              "selectionCode", "selectionDetail", "infoText1", "infoText2", "infoText3", "infoText4",
                              "infoText5", "infoText6", "probeList", "scanList", "probeRangeLow", "probeRangeHigh",
                              "zoneTableList", "primaryStep", "secondaryStep", "inspectionMode",
                              "encodedAxisReference", "bondingRatioReference", "annotationMinDepth",
                              "annotationMaxDepth", "annotationDetectionMode", "annotationMinAmpl",
                              "annotationMaxAmpl", "annotationAmplAbsolute", "annotationdbAtt",
                              "annotationDbInverted", "annotationFlagA", "annotationFlagB", "listedValue",
                              "definitionCode", "scanValue", "encoderCode", "scanSpan", "combinedSpan", "spanValue",
                              "sourceList", "encoderSpan", "indexSpan", "acquisitionCode", "channelMode",
                              "channelList", "zoneTableSelection", "devReference", "storageReference", "count",
                              "firstScanLimit", "secondScanLimit", "sampleMode", "scanSettings"}));
        QCOMPARE(childNames(s.inspection->scanSettings()), QStringList({"boundScans", "otherScans"}));
        QCOMPARE(InspectionNode::staticClassName(), QStringLiteral("model::InspectionNode"));
        QCOMPARE(s.inspection->version(), 2);
        // These leaves must also be reachable by their full path from the file, not only as
        // children of the node. The path serves as the failure message, so the output says which
        // one was not found.
        for (const char* path : {"annotationMaxAmpl", "annotationMinAmpl", "annotationAmplAbsolute", "annotationdbAtt",
                                 "annotationDbInverted", "bondingRatioReference", "annotationMaxDepth",
                                 "annotationMinDepth", "encodedAxisReference"}) {
            const QString full = s.file->path() + QStringLiteral("/config/inspection/") + QLatin1String(path)
                + QStringLiteral("/@");
            QVERIFY2(findParamByPath(full), path);
        }
        QCOMPARE(ZoneTableEntry::staticClassName(), QStringLiteral("model::ZoneTableEntry"));
        QCOMPARE(SourceElement::staticClassName(), QStringLiteral("model::SourceElement"));
        QCOMPARE(ChannelElement::staticClassName(), QStringLiteral("model::ChannelElement"));
        // Each element class has a registry of its own that refuses a second creator.
        TypeRegistry* sources = s.inspection->sourceList()->elementRegistry();
        TypeRegistry* channels = s.inspection->channelList()->elementRegistry();
        QVERIFY(sources != channels);
        QVERIFY(sources->findCreator(SourceElement::staticClassName()));
        QVERIFY(channels->findCreator(ChannelElement::staticClassName()));
        QVERIFY_EXCEPTION_THROWN(sources->registerFactory(SourceElement::staticClassName(), &createNode<SourceElement>),
                                 Exception);
    }

    // Pins what a user finds in a new configuration before touching anything, and that such a node
    // is valid as it stands.
    void newNodeDefaults()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        InspectionNode* i = s.inspection;
        QCOMPARE(i->annotationMinDepth()->value(), 0.0);
        QCOMPARE(i->annotationMinAmpl()->value(), 0.0);
        QCOMPARE(int(i->annotationDetectionMode()->value()), 0);
        QCOMPARE(int(i->encodedAxisReference()->value()), 0);
        for (int text = 1; text <= 6; ++text)
            QVERIFY(i->infoTextLeaf(text)->value().isEmpty());
        for (BoolValueLeaf* flag : {i->annotationAmplAbsolute(), i->annotationDbInverted(), i->annotationFlagA(),
                                    i->annotationFlagB()})
            QCOMPARE(flag->value(), false);
        QCOMPARE(i->deviceDefinition()->value(), QLatin1String(DeviceDefinitionNames::builtInDevice));
        QCOMPARE(i->optionActive()->value(), true);
        QCOMPARE(i->primaryStep()->value(), 1.0);
        // Compared with the definition's own initial value instead of a number, so the check shows
        // where the step starts from.
        QCOMPARE(i->secondaryStep()->value(), standardDevice()->secondary.initial.value());
        // A lower limit is enough here; boundPairs pins the exact starting value of 1.0.
        QVERIFY(i->annotationMaxAmpl()->value() > 0.0);
        QString message;
        QVERIFY(i->isValid());
    }

    // The column "top" is both the upper leaf's starting value and its fixed maximum. The test
    // works with shares of it, so the same steps serve a depth up to 1000 and an amplitude up to
    // 1.
    void boundPairs_data()
    {
        QTest::addColumn<int>("lowerPlace");
        QTest::addColumn<int>("upperPlace");
        QTest::addColumn<double>("top");
        QTest::newRow("depth") << int(InspectionDefinitions::AnnotationMinDepthPlace)
                               << int(InspectionDefinitions::AnnotationMaxDepthPlace) << 1000.0;
        QTest::newRow("amplitude") << int(InspectionDefinitions::AnnotationMinAmplPlace)
                                   << int(InspectionDefinitions::AnnotationMaxAmplPlace) << 1.0;
    }
    // Each leaf of a pair takes one limit from the other's current value. With a top of 1000,
    // setting the upper one to 400 makes 400 the maximum of the lower one, and setting the lower
    // one to 300 makes 300 the minimum of the upper one. checkRange() answers 2 for a value in
    // range and 0 for one outside.
    void boundPairs()
    {
        QFETCH(int, lowerPlace);
        QFETCH(int, upperPlace);
        QFETCH(double, top);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* lower = s.inspection->childAs<DoubleLeaf>(lowerPlace);
        auto* upper = s.inspection->childAs<DoubleLeaf>(upperPlace);
        QCOMPARE(upper->value(), top);
        QCOMPARE(upper->maximum(), top);
        QString message = QStringLiteral("");
        upper->setValue(0.4 * top);
        QCOMPARE(upper->checkRange(message), 2);
        QCOMPARE(lower->maximum(), 0.4 * top);
        QCOMPARE(lower->minimum(), 0.0);
        lower->setValue(0.3 * top);
        QCOMPARE(upper->minimum(), 0.3 * top);
        QCOMPARE(lower->checkRange(message), 2);
        // With a top of 1000 the lower value is now 500 and the upper one 400. setValue() takes
        // the crossing value, and the range check then refuses both leaves, since each one breaks
        // the limit set by the other.
        lower->setValue(0.5 * top);
        QCOMPARE(lower->checkRange(message), 0);
        QCOMPARE(upper->checkRange(message), 0);
        // The upper leaf must depend on the lower one, or a change of the lower value would leave
        // the upper leaf's range unnoticed.
        QVERIFY(upper->dependencies().contains(lower));
        // At 1500 the upper value lies above the lower one's 500 again, so this refusal can come
        // only from the fixed top of 1000.
        upper->setValue(1.5 * top);
        QCOMPARE(upper->checkRange(message), 0);
        // The values are out of range at this point, so the pending changes are dropped before the
        // lock is released.
        ParamSys::discardPending();
    }

    // The amplitude bounds are shares of the full height with one decimal; the view sees
    // them through their holders in percent, and what it enters in percent is stored as
    // a share.
    void amplitudeBoundsShowPercent()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        DoubleLeaf* upper = s.inspection->annotationMaxAmpl();
        QCOMPARE(upper->decimals(), 1);
        // The conversion sits in the holder, not in the leaf: the leaf's value of 1.0 appears here
        // as 100, and so do its limits.
        auto* shown = dynamic_cast<LeafHolder<double>*>(upper->holder());
        QVERIFY(shown);
        QCOMPARE(shown->unit(), int(Ratio));
        QCOMPARE(shown->value(), 100.0);
        QCOMPARE(shown->maximum(), 100.0);
        QCOMPARE(shown->minimum(), 0.0);
        // The way back: 50 entered through the holder becomes 0.5 in the leaf and reads as 50
        // again.
        QVERIFY(shown->setValue(50.0));
        QCOMPARE(upper->value(), 0.5);
        QCOMPARE(shown->value(), 50.0);
        // Only the start is compared, since decimals or a unit may follow the number.
        QVERIFY(shown->toString().startsWith(QLatin1String("50")));
        ParamSys::discardPending();
    }

    // The file holds the share; earlier builds of the program held percent, which a value
    // above 1 can only be. What is written is the share and reads back as it was.
    void amplitudeBoundsReadStoredForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("share, none") << QStringLiteral("0") << 0.0;
        QTest::newRow("share, a half") << QStringLiteral("0.5") << 0.5;
        // The boundary case: 1 means the full share, not 1 percent. Values above 1 are divided by
        // 100, so 50 becomes 0.5.
        QTest::newRow("share, all") << QStringLiteral("1") << 1.0;
        QTest::newRow("earlier percent, 50") << QStringLiteral("50") << 0.5;
        QTest::newRow("earlier percent, 100") << QStringLiteral("100") << 1.0;
    }
    // Feeds the leaf an element made by hand, then writes it and reads the result into a second
    // file's leaf, so one row covers reading, writing and reading back.
    void amplitudeBoundsReadStoredForms()
    {
        QFETCH(QString, stored);
        QFETCH(double, read);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        DoubleLeaf* upper = s.inspection->annotationMaxAmpl();
        QDomDocument document;
        QDomElement element = document.createElement(upper->objectName());
        element.setAttribute(QLatin1String(xml::valueAttribute), stored);
        upper->fromXml(element);
        QCOMPARE(upper->value(), read);

        XmlContext context(upper, XmlContext::Persistent);
        const QDomElement written = upper->toXml(context);
        // Looks at the written attribute itself. If percent were written, the copy below would
        // still read 50 as 0.5, and the round trip alone would not show it.
        QCOMPARE(written.attribute(QLatin1String(xml::valueAttribute)).toDouble(), read);
        Setting other = newSetting();
        DoubleLeaf* copy = other.inspection->annotationMaxAmpl();
        copy->fromXml(written);
        QCOMPARE(copy->value(), upper->value());
        ParamSys::discardPending();
    }

    // Index 4 stands for an index beyond the two modes and is expected to end at 1.
    void detectionModeChooser_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("second") << 1 << 1;
        QTest::newRow("any other") << 4 << 1;
    }
    // The chooser returns whether the stored mode changed. The leaf starts at 0, so a first call
    // reports a change exactly when the expected mode is not 0.
    void detectionModeChooser()
    {
        QFETCH(int, index);
        QFETCH(int, stored);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* leaf = s.inspection->annotationDetectionMode();
        QCOMPARE(s.inspection->chooseAnnotationDetectionMode(index), stored != 0);
        QCOMPARE(int(leaf->value()), stored);
        const quint64 serial = leaf->serial();
        // Choosing the same index again must report no change and leave the serial alone. For
        // index 4 this shows that the comparison is made after the index is brought down to 1.
        QVERIFY(!s.inspection->chooseAnnotationDetectionMode(index));
        QCOMPARE(leaf->serial(), serial);
    }

    // The magnitude is rounded to whole steps and the sign applied after; requests that
    // have no whole number of steps are refused.
    void steppedSetter_data()
    {
        QTest::addColumn<double>("request");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("value");
        // With a step of 0.5, 1.3 is 2.6 steps, which rounds to 3 and gives 1.5. The next row does
        // the same with the magnitude and then restores the sign; 2.2 is 4.4 steps, so 4 steps and
        // 2.0.
        QTest::newRow("up to a half step") << 1.3 << true << 1.5;
        QTest::newRow("negative") << -1.3 << true << -1.5;
        QTest::newRow("down") << 2.2 << true << 2.0;
        // 1.1 is 2.2 steps, so 2 steps and 1.0, which the leaf already holds. The setter therefore
        // answers false although nothing is wrong with the request.
        QTest::newRow("rounds to the stored value") << 1.1 << false << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 1.0;
        QTest::newRow("beyond 2^63 steps") << 1e300 << false << 1.0;
        // -1e19 divided by 0.5 is -2e19, below the -9.2e18 or so that a signed 64-bit integer can
        // hold.
        QTest::newRow("below -2^63 steps") << -1e19 << false << 1.0;
    }
    void steppedSetter()
    {
        QFETCH(double, request);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* leaf = s.inspection->primaryStep();
        // The numbers in the data rows rest on this step and starting value, so both are pinned
        // before the request is made.
        QCOMPARE(leaf->step(), 0.5);
        QCOMPARE(leaf->value(), 1.0);
        const quint64 serial = leaf->serial();
        QTEST(leaf->setValue(request), "stored");
        QTEST(leaf->value(), "value");
        QFETCH(bool, stored);
        // A request that is not stored must not move the serial either, whether it was refused or
        // rounded to the value already there.
        if (!stored)
            QCOMPARE(leaf->serial(), serial);
    }

    void steppedValuesFollowTheDefinition()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* leaf = s.inspection->primaryStep();
        // A step of 0 leaves nothing to divide by. The setter still succeeds, but stores the fixed
        // zeroStepValue in place of the requested 7.3.
        standardDevice()->primary.step.setValue(0.0);
        QVERIFY(leaf->setValue(7.3));
        QCOMPARE(leaf->value(), SteppedLeaf<inspection::PrimaryStep>::zeroStepValue);
        // An unresolved reference gives the fallbacks.
        s.inspection->deviceDefinition()->setChildName(QStringLiteral("nothing"));
        // With no definition to ask, the step, the default value and the first table value each
        // come from a constant, so the leaf and the node stay readable while the reference leads
        // nowhere.
        QCOMPARE(leaf->step(), 1.0);
        QCOMPARE(leaf->defaultValue(), SteppedLeaf<inspection::PrimaryStep>::fallbackDefault);
        QCOMPARE(s.inspection->firstTableValue(), InspectionNode::tableFallback);
    }

    // Each kind numbers its channels from 1, and those of the first kind stand before those of the
    // second: counts of 1 and 2 give channel1, auxChannel1, auxChannel2.
    void channelsFollowTheDefinition_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two of the first kind") << 2 << 0 << QStringList({"channel1", "channel2"});
        QTest::newRow("both kinds") << 1 << 2 << QStringList({"channel1", "auxChannel1", "auxChannel2"});
        QTest::newRow("none") << 0 << 0 << QStringList();
    }
    void channelsFollowTheDefinition()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        standardDevice()->firstChannelCount.setValue(first);
        standardDevice()->secondChannelCount.setValue(second);
        // Read inside the same lock as the changes, so the list has to follow the counts at once
        // and not when the lock is released.
        QTEST(childNames(s.inspection->channelList()), "names");
    }

    // A change of the definition keeps the settings of the channels that remain.
    void channelSettingsSurvive()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ChannelList* list = s.inspection->channelList();
        // A channel's setting can be edited only in mode 1, and mode 0 puts the defaults back, so
        // the mode comes before the setting.
        s.inspection->channelMode()->setValue(InspectionLastEnum(1));
        auto* second = static_cast<ChannelElement*>(list->elementNamed(QStringLiteral("channel2")));
        QVERIFY(second);
        second->setting()->setValue(InspectionDerivedEnum(6));
        standardDevice()->firstChannelCount.setValue(3);
        standardDevice()->secondChannelCount.setValue(1);
        QCOMPARE(childNames(list), QStringList({"channel1", "channel2", "channel3", "auxChannel1"}));
        // The same object, not an equal one: the list keeps its elements when the counts change,
        // so pointers to channels that remain stay good.
        QCOMPARE(list->elementNamed(QStringLiteral("channel2")), second);
        QCOMPARE(int(second->setting()->value()), 6);
        // The two new channels go in before auxChannel1, so the list cannot simply append; the
        // first kind has to stay together at the front.
        standardDevice()->firstChannelCount.setValue(5);
        QCOMPARE(childNames(list),
                 QStringList({"channel1", "channel2", "channel3", "channel4", "channel5", "auxChannel1"}));
        QCOMPARE(int(second->setting()->value()), 6);
    }

    // A removed channel moves the later ones up: their settings are named and labelled
    // after their new positions, and what is saved reads back into the same channel.
    void channelSettingFollowsItsPosition()
    {
        Setting s = newSetting();
        {
            ParamSysLocker locker(false);
            standardDevice()->firstChannelCount.setValue(2);
            standardDevice()->secondChannelCount.setValue(2);
            s.inspection->channelMode()->setValue(InspectionLastEnum(1));
            // The channels before this were channel1, channel2, auxChannel1 and auxChannel2 at 0
            // to 3. Dropping channel2 moves auxChannel1 from index 2 to 1, so its setting becomes
            // chset1.
            standardDevice()->firstChannelCount.setValue(1);
            auto* channel = static_cast<ChannelElement*>(
                s.inspection->channelList()->elementNamed(QStringLiteral("auxChannel1")));
            QVERIFY(channel);
            QCOMPARE(channel->setting()->objectName(), QStringLiteral("chset1"));
            QCOMPARE(int(channel->setting()->index()), 1);
            // The index counts from 0 and the label from 1, so index 1 appears to the user as 2.
            QVERIFY(channel->setting()->longLabel().contains(QLatin1String("2")));
            QVERIFY(channel->setting()->setValue(InspectionDerivedEnum(6)));
        }
        // Written after the locker's scope has closed, so the text holds the renamed setting. The
        // second file refers to the same device, with counts of 1 and 2, and therefore has the
        // same channels to read it into.
        const QByteArray written = XmlContext(s.inspection, XmlContext::Persistent).text();
        Setting fresh = newSetting();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh.inspection);
        ParamSysLocker locker;
        auto* channel = static_cast<ChannelElement*>(
            fresh.inspection->channelList()->elementNamed(QStringLiteral("auxChannel1")));
        QVERIFY(channel);
        QCOMPARE(int(channel->setting()->value()), 6);
        QCOMPARE(channel->setting()->objectName(), QStringLiteral("chset1"));
    }

    // A refused change of the definition brings the channels and their names back.
    void channelSettingNamesFollowRollback()
    {
        Setting s = newSetting();
        {
            // A lock scope of its own, so that the discard in the next scope takes back the drop
            // to 0 and not these counts.
            ParamSysLocker locker(false);
            standardDevice()->firstChannelCount.setValue(2);
            standardDevice()->secondChannelCount.setValue(1);
        }
        {
            ParamSysLocker locker(false);
            // Both first-kind channels go, which puts auxChannel1 at index 0 and renames its
            // setting from chset2 to chset0.
            standardDevice()->firstChannelCount.setValue(0);
            QCOMPARE(static_cast<ChannelElement*>(s.inspection->channelList()->childAt(0))->setting()->objectName(),
                     QStringLiteral("chset0"));
            // Dropping the pending changes stands in for a refused transaction.
            ParamSys::discardPending();
        }
        ParamSysLocker locker(true);
        QCOMPARE(childNames(s.inspection->channelList()), QStringList({"channel1", "channel2", "auxChannel1"}));
        // Checks names and indices, not just the number of channels. If the names were not brought
        // back, auxChannel1 would still carry chset0, the name that belongs to channel1 again.
        for (int i = 0; i < 3; ++i) {
            auto* setting = static_cast<ChannelElement*>(s.inspection->channelList()->childAt(uint(i)))->setting();
            QCOMPARE(setting->objectName(), QStringLiteral("chset") + QString::number(i));
            QCOMPARE(int(setting->index()), i);
        }
    }

    void channelSettingStarts_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("six channels") << 6;
    }
    void channelSettingStarts()
    {
        QFETCH(int, count);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        standardDevice()->firstChannelCount.setValue(count);
        const QList<Param*> elements = s.inspection->channelList()->children();
        // A setting starts at its own position up to 4. The sixth channel, at index 5, therefore
        // starts at 4 like the fifth.
        const int expected[6] = {0, 1, 2, 3, 4, 4};
        for (int i = 0; i < count; ++i) {
            auto* setting = static_cast<ChannelElement*>(elements.at(i))->setting();
            QCOMPARE(int(setting->index()), i);
            QCOMPARE(int(setting->value()), expected[i]);
            QCOMPARE(setting->objectName(), QStringLiteral("chset") + QString::number(i));
        }
        // Editable only while the mode is 1; mode 0 puts the defaults back.
        auto* setting = static_cast<ChannelElement*>(elements.at(1))->setting();
        QVERIFY(!setting->isEditable());
        s.inspection->channelMode()->setValue(InspectionLastEnum(1));
        QVERIFY(setting->isEditable());
        // 5 differs from the start value of 1 at this position, so the reset by mode 0 can be
        // seen.
        setting->setValue(InspectionDerivedEnum(5));
        s.inspection->channelMode()->setValue(InspectionLastEnum(0));
        QCOMPARE(int(setting->value()), 1);
    }

    void zoneTablesFollowTheDefinition()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        QCOMPARE(s.inspection->zoneTableList()->elementCount(), 0);
        // The constructor hangs the leaf under the definition's tables. Its name becomes the key
        // in the list, and its value is the text that the selection shows.
        new TextLeaf(&standardDevice()->zoneTables, QStringLiteral("default_zones"), QStringLiteral("weld"));
        announce(&standardDevice()->zoneTables);
        QCOMPARE(childNames(s.inspection->zoneTableList()), QStringList({"default_zones"}));
        QCOMPARE(s.inspection->zoneTableSelection()->selectedText(), QStringLiteral("weld"));
    }

    // The elements stand in the order of the definition's tables and keep their state;
    // every rebuild stamps the binding, also of no tables; a change of an element passes
    // on without a rebuild.
    void zoneTablesFollowTheOrderOfTheDefinition()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ZoneTableList* list = s.inspection->zoneTableList();
        Param* tables = &standardDevice()->zoneTables;
        // With no tables the list has nothing to change, so only the stamp can show that the
        // rebuild took place.
        quint64 stamp = list->bindingStamp().serial();
        list->rebuild();
        QVERIFY(list->bindingStamp().serial() > stamp);
        auto* first = new TextLeaf(tables, QStringLiteral("a_zones"), QStringLiteral("weld"));
        new TextLeaf(tables, QStringLiteral("b_zones"), QStringLiteral("plate"));
        announce(tables);
        QCOMPARE(childNames(list), QStringList({"a_zones", "b_zones"}));
        // Reorders the definition's tables without adding or removing one, so a list that compared
        // only names or counts would miss it.
        tables->moveChildToEnd(first);
        announce(tables);
        QCOMPARE(childNames(list), QStringList({"b_zones", "a_zones"}));
        // Both numbers are taken after the last announcement, so what moves from here on comes
        // from the element. The serial tells that something in the list changed, the stamp that
        // the list was built again.
        stamp = list->bindingStamp().serial();
        const quint64 serial = list->serial();
        auto* element = dynamic_cast<ValueLeaf<QString>*>(list->elementNamed(QStringLiteral("a_zones")));
        QVERIFY(element);
        QVERIFY(element->setValue(QStringLiteral("pipe")));
        QVERIFY(list->serial() > serial);
        QCOMPARE(list->bindingStamp().serial(), stamp);
        QCOMPARE(childNames(list), QStringList({"b_zones", "a_zones"}));
        ParamSys::discardPending();
    }

    // The code is 0 for a scale of 1 and 1 for the other scale tested. 1 + 1e-12 is a different
    // double from 1, so an exact comparison would give 1 in the second row.
    void definitionCode_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("code");
        QTest::newRow("one") << 1.0 << 0;
        QTest::newRow("one within the tolerance") << 1.0 + 1e-12 << 0;
        QTest::newRow("other") << 1.5 << 1;
    }
    void definitionCode()
    {
        QFETCH(double, scale);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        standardDevice()->scale.setValue(scale);
        QTEST(s.inspection->definitionCode()->value(), "code");
    }

    void optionFollowsItsDefinition()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        QCOMPARE(s.inspection->optionActive()->value(), true);
        // Reached through the reference, so the change is made on the definition the inspection
        // reads and not on a copy.
        auto* option = static_cast<DeviceDefinition*>(s.inspection->optionDefinition()->target());
        option->offered.setValue(false);
        QCOMPARE(s.inspection->optionActive()->value(), false);
    }

    void derivedValuesWithoutScans()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        // A null argument names no particular element; the loop ends because each such call takes
        // one away.
        while (s.config->scans()->elementCount() > 0)
            s.config->scans()->removeElement(nullptr);
        // A sum over no scans must be 0, and the values computed from such sums must come out as 0
        // as well, not as a number that is not finite.
        for (DerivedLeaf<double>* leaf : {s.inspection->scanValue(), s.inspection->scanSpan(),
                                          s.inspection->indexSpan(), s.inspection->combinedSpan(),
                                          s.inspection->spanValue(), s.inspection->encoderSpan()})
            QCOMPARE(leaf->value(), 0.0);
    }

    // The step value adds up the scans' total times of a pulse cycle, and follows them: a
    // longer range takes longer, another scan adds its own. The frame count multiplies it
    // into the index span.
    void scanValueAddsTheScansTotalTimes()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ScanNode* first = scanOf(s.config->scans()->childAt(0));
        QVERIFY(first);
        const auto total = [](const ScanNode* scan) { return scanDouble(scan, TotalTimeChild); };
        const double before = total(first);
        QVERIFY(before > 0.0);
        QCOMPARE(s.inspection->scanValue()->value(), before);
        first->range().setValue(2.0 * first->range().value());
        // Checked before the value is read, because reading computes it again and clears the mark.
        QVERIFY(s.inspection->scanValue()->isDirty());
        QVERIFY(total(first) > before);
        QCOMPARE(s.inspection->scanValue()->value(), total(first));
        ScanNode* second = appendScan(s.config, 2);
        QVERIFY(second && total(second) > 0.0);
        QCOMPARE(s.inspection->scanValue()->value(), total(first) + total(second));
        EncoderSetupNode* encoder = s.config->encoderSetup();
        // The index span is the frame count times the sum of the total times: 10 frames with scans
        // of 2 and 3 would give 50. The frame count is read as unsigned before it is multiplied.
        QCOMPARE(s.inspection->indexSpan()->value(),
                 double(quint32(encoder->frameCount()->value())) * (total(first) + total(second)));
        ParamSys::discardPending();
    }

    // The scans' span adds up where their areas end, and follows every scan of the list,
    // one added later as well. Nothing is laid out on a new configuration: no span, and
    // no combined or encoder span.
    void scanSpanFollowsTheScans()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ScanNode* first = scanOf(s.config->scans()->childAt(0));
        QVERIFY(first);
        QCOMPARE(s.inspection->scanSpan()->value(), 0.0);
        QCOMPARE(s.inspection->combinedSpan()->value(), 0.0);
        QCOMPARE(s.inspection->encoderSpan()->value(), 0.0);
        ScanNode* second = appendScan(s.config, 3);
        QVERIFY(second);
        QCOMPARE(s.inspection->scanSpan()->value(), 0.0);
        // Nothing is laid out, so the span stays 0 and its value cannot show what it follows.
        // Marking each scan's end as outdated does: the mark has to travel on to the span.
        for (ScanNode* scan : {first, second}) {
            auto* end = scan->childAs<SampleAlignedEndLeaf>(70);
            QCOMPARE(end->value(), 0.0);
            end->invalidate();
            QVERIFY(s.inspection->scanSpan()->isDirty());
            // Reading the span clears its mark again. Without that, the check for the second scan
            // would pass on what the first one left behind.
            QCOMPARE(s.inspection->scanSpan()->value(), 0.0);
        }
        ParamSys::discardPending();
    }

    // Encoded, the combined span has no first term: as for no span, never a division by 0.
    void combinedSpan_data()
    {
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<double>("listed");
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("combined");
        // The first term for a listed value of 25. The smaller of this term and the span is the
        // divisor: a span of 100 lies above the term, so the term counts and the result is
        // spanNumerator * 25, while a span of 10 lies below it and counts itself.
        const double first = InspectionNode::spanUnit / 25.0;
        QTest::newRow("not encoded, span above") << false << 25.0 << 100.0
                                                 << InspectionNode::spanNumerator / (first / InspectionNode::spanUnit);
        QTest::newRow("not encoded, span below") << false << 25.0 << 10.0
                                                 << InspectionNode::spanNumerator / (10.0 / InspectionNode::spanUnit);
        // A listed value of NaN means None. It gives no first term, so the span decides alone and
        // the result equals that of the row above.
        QTest::newRow("no listed value") << false << qQNaN() << 10.0
                                         << InspectionNode::spanNumerator / (10.0 / InspectionNode::spanUnit);
        QTest::newRow("no span") << false << 25.0 << 0.0 << 0.0;
        QTest::newRow("encoded") << true << 25.0 << 10.0 << 0.0;
    }
    // Calls the plain function with its three inputs, so the formula is tested without a file or a
    // lock.
    void combinedSpan()
    {
        QFETCH(bool, encoded);
        QFETCH(double, listed);
        QFETCH(double, span);
        QTEST(combinedSpanOf(listed, encoded, span), "combined");
    }

    // On a file the combined span reads the listed value and the encoder mode: without a
    // span it is 0 in every mode, and the values computed from it stay finite.
    void combinedSpanWithoutSpan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("not encoded") << 0;
        QTest::newRow("encoded") << 1;
        QTest::newRow("encoded on both axes") << 2;
    }
    void combinedSpanWithoutSpan()
    {
        QFETCH(int, mode);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        // Pins the listed value first: it gives a first term, so a combined span of 0 comes from
        // the missing span and not from a missing listed value.
        QCOMPARE(s.inspection->listedValue()->value(), 25.0);
        s.config->encoderSetup()->mode()->setValue(EncoderModeEnum(mode));
        QCOMPARE(s.inspection->combinedSpan()->value(), 0.0);
        QCOMPARE(s.inspection->spanValue()->value(), 0.0);
        QCOMPARE(s.inspection->encoderSpan()->value(), 0.0);
        ParamSys::discardPending();
    }

    // A scan with a first factor of 0 has no share of the span value.
    // The probe range: the smallest element count of the phased-array probes and the
    // largest of the conventional ones; 0 while the list has none of a side.
    void probeRangeFollowsTheProbes()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        QCOMPARE(s.config->probes()->elementCount(), 1);
        const double arrayCount = s.config->probes()->probe(0)->elementCountTotal()->value();
        QVERIFY(arrayCount > 1.0);
        QCOMPARE(s.inspection->probeRangeLow()->value(), arrayCount);
        QCOMPARE(s.inspection->probeRangeHigh()->value(), 0.0);
        // Adds a conventional probe beside the phased-array one the file starts with.
        auto* single = dynamic_cast<ProbeNode*>(
            s.config->probes()->addElement(QStringLiteral("single"), SingleElementProbe::staticClassName()));
        QVERIFY(single);
        // The low end must not react to the new probe, since conventional probes count only for
        // the high end.
        QCOMPARE(s.inspection->probeRangeLow()->value(), arrayCount);
        QCOMPARE(s.inspection->probeRangeHigh()->value(), double(single->elementCountTotal()->value()));
    }

    // The last three rows must give exactly 0. One share that is infinite or not a number would
    // spoil the whole sum of the span value.
    void spanShare_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("share");
        QTest::newRow("plain") << 3 << 2.0 << 4.0 << 6.0;
        QTest::newRow("no first factor") << 3 << 0.0 << 4.0 << 0.0;
        QTest::newRow("first factor not finite") << 3 << qInf() << 4.0 << 0.0;
        QTest::newRow("no laws") << 0 << 2.0 << 4.0 << 0.0;
    }
    void spanShare()
    {
        QFETCH(int, count);
        QFETCH(double, first);
        QFETCH(double, second);
        QTEST(spanShareOf(count, first, second), "share");
    }

    // The span value follows each scan's law count and its two factors, those of a scan
    // added later as well.
    void spanValueFollowsTheScans()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ScanNode* first = scanOf(s.config->scans()->childAt(0));
        QCOMPARE(s.inspection->spanValue()->value(), 0.0);
        ScanNode* second = appendScan(s.config, 2);
        QVERIFY(first && second);
        // The value is still 0 with two scans, so the loop below watches the outdated mark instead
        // of the number.
        QCOMPARE(s.inspection->spanValue()->value(), 0.0);
        for (ScanNode* scan : {first, second}) {
            // The range moves the rate ratio.
            s.inspection->spanValue()->value();
            QVERIFY(scan->range().setValue(scan->range().value() + 10.0));
            QVERIFY(s.inspection->spanValue()->isDirty());
            // The value is read between the steps to clear the mark, so each check answers for the
            // one input changed just before it.
            s.inspection->spanValue()->value();
            scan->childAs<DerivedLeaf<double>>(RatioSquaredChild)->invalidate();
            QVERIFY(s.inspection->spanValue()->isDirty());
            s.inspection->spanValue()->value();
            scan->childAs<DerivedLeaf<qint32>>(61)->invalidate();
            QVERIFY(s.inspection->spanValue()->isDirty());
        }
        ParamSys::discardPending();
    }

    // Writing the code writes the scan axis' grid mode.
    void acquisitionCodeWritesTheGrid()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* code = s.inspection->acquisitionCode();
        auto* grid = s.config->encoderSetup()->scanAxis()->gridMode();
        // Any code other than 0 turns the grid on and reads back as 1, so 5 is accepted but not
        // kept as 5.
        QVERIFY(code->setValue(5));
        QCOMPARE(int(grid->value()), 1);
        QCOMPARE(code->value(), 1);
        const quint64 serial = grid->serial();
        // 3 also means 1, which the grid already holds: no change is reported and the grid's
        // serial stays, so its observers hear nothing.
        QVERIFY(!code->setValue(3));
        QCOMPARE(grid->serial(), serial);
        QVERIFY(code->setValue(0));
        QCOMPARE(int(grid->value()), 0);
        QCOMPARE(code->value(), 0);
    }

    // The configuration gets its scans after the inspection settings: the code follows
    // whichever scan is first once the list changes.
    void acquisitionCodeFollowsTheFirstScan()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* code = s.inspection->acquisitionCode();
        ScanNode* first = scanOf(s.config->scans()->childAt(0));
        QVERIFY(first);
        auto* step = first->childAs<IntLeaf>(4);
        QCOMPARE(step->value(), 1);
        // Reading brings the code up to date, so the mark seen after the next change can come only
        // from that change.
        code->value();
        QVERIFY(!code->isDirty());
        QVERIFY(step->setValue(2));
        QVERIFY(code->isDirty());
        code->value();
        // Switches between 0 and 1 depending on the current option, so the call is a real change
        // whatever the option starts with.
        QVERIFY(first->optionLeaf().setValue(first->optionLeaf().value() == 0 ? 1 : 0));
        QVERIFY(code->isDirty());

        // Another scan first: the old one's members are no longer followed.
        ScanNode* second = appendScan(s.config, 0);
        QVERIFY(second);
        // The second scan is added before the first one goes, so the list is not empty in between.
        // The first scan's pointers are not used after this.
        s.config->scans()->removeElement(first->entry());
        // Clears the mark left by the change of the list; the next one has to come from the new
        // first scan.
        code->value();
        QVERIFY(second->childAs<IntLeaf>(4)->setValue(3));
        QVERIFY(code->isDirty());
        ParamSys::discardPending();
    }

    // In mode 1 the code is the encoder's frame count read as unsigned; without encoding it is 0,
    // whatever the frame count holds.
    void encoderCodeFollowsTheEncoder()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        EncoderSetupNode* encoder = s.config->encoderSetup();
        encoder->mode()->setValue(EncoderModeEnum(1));
        QCOMPARE(s.inspection->encoderCode()->value(), quint32(encoder->frameCount()->value()));
        encoder->mode()->setValue(EncoderModeEnum(0));
        QCOMPARE(s.inspection->encoderCode()->value(), 0u);
    }

    void listedValueChoices()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        const NamedValueList values = s.inspection->listedValue()->values(false);
        QCOMPARE(values.size(), 4);
        // None is held as NaN, which is not equal to itself, so it needs isnan() instead of a
        // comparison.
        QVERIFY(std::isnan(values.at(0).second.toDouble()));
        QCOMPARE(values.at(1).second.toDouble(), 25.0);
        QCOMPARE(values.at(2).second.toDouble(), 15.0);
        QCOMPARE(values.at(3).second.toDouble(), 10.0);
        // The default of 15 is not what a new file starts with: combinedSpanWithoutSpan finds 25
        // there.
        QCOMPARE(s.inspection->listedValue()->defaultValue(), 15.0);
        QCOMPARE(s.inspection->listedValue()->rounded(1000.0), 0.0);
    }

    // "None" is written as a word of its own and read back as None, and so is the "nan"
    // older files hold for it; no other value that is no number is taken.
    void listedValueNone_data()
    {
        QTest::addColumn<QString>("storedText"); // empty: as this leaf writes None
        QTest::addColumn<bool>("none");
        QTest::newRow("written") << QString() << true;
        QTest::newRow("an older file's NaN") << "nan" << true;
        QTest::newRow("infinite") << "inf" << false;
        QTest::newRow("listed number") << "10" << false;
    }
    void listedValueNone()
    {
        QFETCH(QString, storedText);
        QFETCH(bool, none);
        Setting s = newSetting();
        {
            ParamSysLocker locker(false);
            // NaN is a value the leaf takes, as it stands for None; infinity is refused by the
            // setter, just as the "inf" row expects it to be when read from a file.
            QVERIFY(s.inspection->listedValue()->setValue(std::numeric_limits<double>::quiet_NaN()));
            QVERIFY(!s.inspection->listedValue()->setValue(std::numeric_limits<double>::infinity()));
        }
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(s.inspection, XmlContext::Persistent).text()));
        QDomElement stored = document.documentElement().firstChildElement(QStringLiteral("listedValue"));
        QCOMPARE(stored.attribute(QStringLiteral("value")), QStringLiteral("none"));
        // An empty text leaves the attribute as the leaf wrote it, so the first row tests the
        // leaf's own word.
        if (!storedText.isEmpty())
            stored.setAttribute(QStringLiteral("value"), storedText);
        Setting fresh = newSetting();
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh.inspection);
        ParamSysLocker locker;
        const double value = fresh.inspection->listedValue()->value();
        QCOMPARE(std::isnan(value), none);
        // For "inf" both checks matter: the refused text must turn neither into an infinity nor
        // into None.
        QVERIFY(!std::isinf(value));
    }

    void storedFormReadsBack()
    {
        Setting s = newSetting();
        {
            ParamSysLocker locker(false);
            s.inspection->infoTextLeaf(2)->setValue(QStringLiteral("weld 7"));
            s.inspection->annotationMaxDepth()->setValue(40.0);
            s.inspection->annotationMinDepth()->setValue(3.0);
            // The mode is set before the channel's setting, which can be edited only in mode 1.
            s.inspection->channelMode()->setValue(InspectionLastEnum(1));
            static_cast<ChannelElement*>(s.inspection->channelList()->childAt(1))->setting()->setValue(
                InspectionDerivedEnum(6));
            s.inspection->primaryStep()->setValue(2.5);
        }
        const QByteArray written = XmlContext(s.inspection, XmlContext::Persistent).text();
        Setting fresh = newSetting();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh.inspection);
        // Comparing the whole text covers every stored child at once, including ones added later.
        QCOMPARE(XmlContext(fresh.inspection, XmlContext::Persistent).text(), written);
        ParamSysLocker locker;
        // Equal texts alone are not enough: a value that was never written would be missing from
        // both. So two values are also read directly.
        QCOMPARE(int(static_cast<ChannelElement*>(fresh.inspection->channelList()->childAt(1))->setting()->value()), 6);
        QCOMPARE(fresh.inspection->annotationMinDepth()->value(), 3.0);
    }

    // An element that a file brings and no table of the definition stands for is heard
    // like the others: its change moves the list's serial.
    void aZoneTableReadFromAFileIsHeard()
    {
        Setting s = newSetting();
        ZoneTableList* list = s.inspection->zoneTableList();
        Param* tables = &standardDevice()->zoneTables;
        QByteArray written;
        {
            ParamSysLocker locker(false);
            auto* table = new TextLeaf(tables, QStringLiteral("c_zones"), QStringLiteral("weld"));
            announce(tables);
            QCOMPARE(childNames(list), QStringList({"c_zones"}));
            // Saved while the definition still has the table, so the list has an element to write.
            written = XmlContext(list, XmlContext::Persistent).text();
            delete table;
            // Deleting the leaf is followed by an announcement, as adding it was; the list then
            // drops the element, and the restore starts from an empty list.
            announce(tables);
            QCOMPARE(list->elementCount(), 0);
        }
        {
            ParamSysLocker locker(false);
            XmlContext read;
            read.setContent(written);
            read.restore(list);
        }
        ParamSysLocker locker(false);
        QCOMPARE(childNames(list), QStringList({"c_zones"}));
        auto* element = dynamic_cast<ValueLeaf<QString>*>(list->elementNamed(QStringLiteral("c_zones")));
        QVERIFY(element);
        QCOMPARE(element->value(), QStringLiteral("weld"));
        // Taken after the restore, so the serial has to move because of the element's change and
        // not because of the reading.
        const quint64 serial = list->serial();
        QVERIFY(element->setValue(QStringLiteral("plate")));
        QVERIFY(list->serial() > serial);
        ParamSys::discardPending();
    }

    // Version 1 has no zone tables and an older text for the first inspection mode.
    void versionOneIsUpgraded()
    {
        Setting s = newSetting();
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(s.inspection, XmlContext::Persistent).text()));
        QDomElement root = document.documentElement();
        // Turns a current text into one of version 1: the version number goes down, the zone
        // tables are cut out, and the mode gets both its own old version number and the old text.
        root.setAttribute(QStringLiteral("version"), 1);
        root.removeChild(root.firstChildElement(QStringLiteral("zoneTableList")));
        QDomElement mode = root.firstChildElement(QStringLiteral("inspectionMode"));
        mode.setAttribute(QStringLiteral("version"), 1);
        mode.setAttribute(QStringLiteral("value"), QLatin1String(InspectionNode::legacyModeText));

        Setting fresh = newSetting();
        {
            ParamSysLocker locker(false);
            // Puts the target's mode at 2 beforehand. A reader that ignored the old text would
            // leave 2 there, so the 0 expected below shows that the text was understood.
            fresh.inspection->inspectionMode()->setValue(InspectionFirstEnum(2));
        }
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh.inspection);
        ParamSysLocker locker;
        QCOMPARE(int(fresh.inspection->inspectionMode()->value()), 0);
        QCOMPARE(fresh.inspection->zoneTableList()->elementCount(), 0);
    }

    // Blanks the name in an otherwise complete text, so what differs from a normal restore comes
    // from this attribute alone.
    void emptyStoredNameReadsAsTheDefault()
    {
        Setting s = newSetting();
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(s.inspection, XmlContext::Persistent).text()));
        document.documentElement().firstChildElement(QStringLiteral("inspectionName")).setAttribute(QStringLiteral("value"),
                                                                                                    QString());
        Setting fresh = newSetting();
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh.inspection);
        ParamSysLocker locker;
        QCOMPARE(fresh.inspection->inspectionName()->value(), fresh.inspection->inspectionName()->defaultValue());
        // Rules out that the default is empty itself, in which case the comparison above would
        // prove nothing.
        QVERIFY(!fresh.inspection->inspectionName()->value().isEmpty());
    }

    // A bound leaf that lost its parent cannot reach its reference: it says so and goes.
    void boundLeafWithoutParentGoesQuietly()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        Param* leaf = s.inspection->secondaryStep();
        // Once detached, the leaf belongs to the test, which deletes it. The destructor then runs
        // without a way to the inspection, and the test passes if it gets through.
        leaf->setParent(nullptr);
        delete leaf;
        QVERIFY(true);
    }

    // The list grows by appending and shrinks from its end; the elements that stay keep
    // their place.
    void sourcesFollowTheCount()
    {
        ParamSysLocker locker(false);
        Param holder(ParamSys::rootNode(), QStringLiteral("loose"));
        // Works on a list of its own outside any file, so the count is the only thing that moves
        // it.
        auto* list = new CountedSourceList(&holder, QStringLiteral("sourceList"), nullptr);
        list->count = 2;
        list->synchronise();
        Param* first = list->childAt(0);
        QCOMPARE(childNames(list), QStringList({"source1", "source2"}));
        list->count = 4;
        list->synchronise();
        QCOMPARE(childNames(list), QStringList({"source1", "source2", "source3", "source4"}));
        // The pointer taken before the growth must still be the first element, here and after the
        // shrinking; elements that stay are not created anew.
        QCOMPARE(list->childAt(0), first);
        // The index counts from 0 and the name from 1, so source4 has index 3.
        QCOMPARE(static_cast<SourceElement*>(list->childAt(3))->index(), 3);
        QCOMPARE(static_cast<SourceElement*>(list->childAt(3))->sourceLabel()->value(),
                 QLatin1String(SourceElement::noSourceLabel));
        list->count = 1;
        list->synchronise();
        QCOMPARE(childNames(list), QStringList({"source1"}));
        QCOMPARE(list->childAt(0), first);
        delete list;
    }

    // A single-entry device is taken as it is; otherwise the first entry whose identifier
    // the configuration names, else the current (first) definition.
    void defaultDeviceEntry_data()
    {
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<QString>("matching");
        QTest::addColumn<QString>("expected");
        // "second" carries the matching identifier here too, but a count of 1 on the built-in
        // definition means that the identifiers are not consulted.
        QTest::newRow("single entry") << 1 << QStringLiteral("second") << QString::fromLatin1(DeviceDefinitionNames::builtInDevice);
        QTest::newRow("identifier matches") << 2 << QStringLiteral("second") << QStringLiteral("second");
        QTest::newRow("nothing matches") << 2 << QString() << QString::fromLatin1(DeviceDefinitionNames::builtInDevice);
    }
    void defaultDeviceEntry()
    {
        QFETCH(int, firstCount);
        QFETCH(QString, matching);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        standardDevice()->definitionCount.setValue(firstCount);
        auto* second = new DeviceDefinition(deviceDefinitionContainer(), QStringLiteral("second"));
        auto* third = new DeviceDefinition(deviceDefinitionContainer(), QStringLiteral("third"));
        const QString id = s.inspection->identifierTexts().value(0);
        // value(0) of an empty list gives an empty string, so this stops the test before an empty
        // identifier is used for the matching.
        QVERIFY(!id.isEmpty());
        if (!matching.isEmpty())
            static_cast<DeviceDefinition*>(deviceDefinitionContainer()->child(matching))->identifier.setValue(id);
        QTEST(s.inspection->deviceDefinition()->defaultEntryName(), "expected");
        // The container outlives this test's setting, so the two added definitions are taken out
        // again and cannot show up as choices elsewhere.
        delete third;
        delete second;
    }

    // The scans read the device's scan limits and sample mode, and their settings block,
    // through the inspection; none of it is stored with the configuration.
    void scansReadTheDevice()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        ScanNode* bound = scanOf(s.config->scans()->children().first());
        ScanNode* other = scanOf(s.config->scans()->appendElement(scanClassNameForKind(ScanKind(2))));
        // The two scans have to differ in this, since it decides which settings block a scan
        // reads.
        QVERIFY(bound->isBound() && !other->isBound());
        QCOMPARE(bound->firstScanLimit(), 128);
        QCOMPARE(bound->sampleMode(), 0);
        DeviceDefinition* device = standardDevice();
        // The limits get different numbers, and so do the two blocks below, so a value taken from
        // the wrong place does not pass by chance.
        device->firstScanLimit.setValue(16);
        device->secondScanLimit.setValue(8);
        device->sampleMode.setValue(1);
        device->boundScans.settingLimit.setValue(60.0);
        device->otherScans.settingLimit.setValue(40.0);
        QCOMPARE(s.inspection->firstScanLimit()->value(), 16);
        QCOMPARE(bound->firstScanLimit(), 16);
        QCOMPARE(bound->secondScanLimit(), 8);
        QCOMPARE(bound->sampleMode(), 1);
        // Compares the objects themselves: the scan uses the inspection's block and has no copy of
        // its own.
        QCOMPARE(bound->inspectionSettings(), s.inspection->scanSettings()->block(true));
        QCOMPARE(other->inspectionSettings(), s.inspection->scanSettings()->block(false));
        QCOMPARE(s.inspection->scanSettings()->block(true)->settingLimit()->value(), 60.0);
        QCOMPARE(s.inspection->scanSettings()->block(false)->settingLimit()->value(), 40.0);
        // A scan that follows its block hears of a change of the device's block.
        auto* boundLeaf = bound->childAs<DerivedLeaf<double>>(99);
        // Reading clears the mark first, so the one seen after the device's change has travelled
        // from the device through the block to the scan.
        boundLeaf->value();
        QVERIFY(!boundLeaf->isDirty());
        device->boundScans.settingLimit.setValue(50.0);
        QVERIFY(s.inspection->scanSettings()->block(true)->settingLimit()->isDirty());
        QVERIFY(boundLeaf->isDirty());
        // The limits bound what a scan may use.
        auto* probe = static_cast<ProbeNode*>(s.config->probes()->children().first());
        // Gives the probe 64 elements in one row, more than the device's limits of 16 and 8, so
        // the limits and not the probe decide the maxima below.
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(64);
        QCOMPARE(bound->childAs<ElementRangeLeaf>(56)->maximum(), 16);
        // Elements count from 0, so a limit of 8 makes 7 the last index.
        QCOMPARE(bound->childAs<ElementIndexLeaf>(53)->maximum(), 7);
        // Nothing of it in the stored form.
        const QByteArray written = XmlContext(s.inspection, XmlContext::Persistent).text();
        for (const char* name : {"firstScanLimit", "secondScanLimit", "sampleMode", "scanSettings"})
            QVERIFY2(!written.contains(name), name);
        // Without a definition the fallbacks.
        s.inspection->deviceDefinition()->setChildName(QStringLiteral("missing"));
        QCOMPARE(bound->firstScanLimit(), int(InspectionNode::fallbackScanLimit));
        QCOMPARE(bound->sampleMode(), int(InspectionNode::fallbackSampleMode));
    }

    // A transaction that makes the current device one that needs the option is refused
    // while the option is off; every other device code, or the option on, passes.
    void optionNeededByTheDevice_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("optionOffered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("needs the option, off") << 3 << false << false;
        QTest::newRow("needs the option, on") << 3 << true << true;
        QTest::newRow("other device, option off") << 2 << false << true;
    }
    void optionNeededByTheDevice()
    {
        QFETCH(int, code);
        QFETCH(bool, optionOffered);
        QFETCH(bool, accepted);
        Setting s = newSetting();
        {
            ParamSysLocker locker;
            // The preparations get a lock scope of their own, so they are settled before the
            // change under test and cannot be refused along with it.
            s.config->validationMode()->setValue(ConfigStateEnum(1));
            static_cast<DeviceDefinition*>(s.inspection->optionDefinition()->target())->offered.setValue(optionOffered);
        }
        {
            ParamSysLocker locker;
            QCOMPARE(s.inspection->optionActive()->value(), optionOffered);
            QCOMPARE(s.config->deviceCode()->value(), 0);
        }
        {
            ParamSysLocker locker;
            standardDevice()->code.setValue(code);
            // Inside the transaction the new code is already visible, even in the row where it
            // will be refused. The decision falls when the locker's scope ends.
            QCOMPARE(s.config->deviceCode()->value(), code);
        }
        ParamSysLocker locker;
        // After a refusal both sides must be back at 0: the code the configuration reads and the
        // one the device holds.
        QCOMPARE(s.config->deviceCode()->value(), accepted ? code : 0);
        QCOMPARE(standardDevice()->code.value(), accepted ? code : 0);
    }

    // The steps are offered by the configuration's setup kind: the primary one not to a
    // configuration of the second side only, the secondary one not to one of the first.
    void stepsOfferedBySetupKind()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        // A new configuration, with its one scan, is of kind 1. Adding a scan of kind 2 below
        // turns it into kind 0, which is offered both steps.
        QCOMPARE(int(s.config->configurationKind()->value()), 1);
        QVERIFY(s.inspection->isChildAvailable(s.inspection->primaryStep()));
        QVERIFY(!s.inspection->isChildAvailable(s.inspection->secondaryStep()));
        // A child that is no step serves as a control: it stays available where the secondary step
        // does not.
        QVERIFY(s.inspection->isChildAvailable(s.inspection->channelMode()));
        s.config->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
        QCOMPARE(int(s.config->configurationKind()->value()), 0);
        QVERIFY(s.inspection->isChildAvailable(s.inspection->primaryStep()));
        QVERIFY(s.inspection->isChildAvailable(s.inspection->secondaryStep()));
    }

    // The attenuation threshold's range counts only while zones are detected by it, the
    // listed value's only without encoding.
    void rangesCountOnlyWhenRelevant()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        DoubleLeaf* threshold = s.inspection->annotationDbAtt();
        // Built from the leaf's own maximum, so the value is out of range whatever that maximum
        // is.
        threshold->setValue(threshold->maximum() + 50.0);
        QString message = QStringLiteral("");
        // The mode is still 0 here, where the range counts. Mode 1 makes the same value pass
        // without changing it.
        QCOMPARE(threshold->checkRange(message), 0);
        s.inspection->chooseAnnotationDetectionMode(1);
        QCOMPARE(threshold->checkRange(message), 2);
        // The one value beyond the listed value's limits, an infinity, it cannot hold.
        DoubleLeaf* listed = s.inspection->listedValue();
        QVERIFY(!listed->setValue(std::numeric_limits<double>::infinity()));
        QCOMPARE(listed->checkRange(message), 2);
        s.config->encoderSetup()->mode()->setValue(EncoderModeEnum(1));
        QCOMPARE(listed->checkRange(message), 2);
    }

    // A definition that lists products is offered only to a configuration of one of them.
    void deviceChoicesFollowTheProduct()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        DeviceDefinition* device = standardDevice();
        DeviceDefinitionRef* reference = s.inspection->deviceDefinition();
        device->definitionCount.setValue(2);
        // The definition lists no products yet, which puts no restriction on the configuration.
        QVERIFY(reference->acceptsTarget(device));
        device->productTexts.setValue({QStringLiteral("another product")});
        QVERIFY(!reference->acceptsTarget(device));
        // One match among several listed products is enough.
        device->productTexts.setValue({QStringLiteral("another product"), s.config->productId()->value()});
        QVERIFY(reference->acceptsTarget(device));
    }

    // Without a configuration's identity the device reference starts without an entry.
    void withoutIdentityNoDefinition()
    {
        ParamSysLocker locker(false);
        Param holder(ParamSys::rootNode(), QStringLiteral("loose"));
        // The null argument takes the place of the identity that a configuration would supply. The
        // reference has to cope with it both when it is built and when it is asked for its default
        // entry.
        auto* reference = new DeviceDefinitionRef(&holder, QStringLiteral("deviceDefinition"), nullptr);
        QCOMPARE(reference->value(), QString());
        QCOMPARE(reference->defaultEntryName(), QString());
        delete reference;
    }
};

QTEST_GUILESS_MAIN(TestInspectionNode)
#include "tst_inspectionnode.moc"
