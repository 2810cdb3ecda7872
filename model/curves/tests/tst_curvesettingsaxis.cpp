// The axis of an amplitude curve set on a file's scan: each curve setting is read afresh
// from the scan's curve settings node, and the sampled curves follow them: the linear
// override, the gain steps and the further curves' factors. The settings are stored with
// the scan and read back.
#include "model/config/curvesettingsnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/curvesettingsaxis.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/sampledcurveset.h"
#include "model/curves/sizingcontext.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramref.h"
#include "param/xmlcontext.h"

#include <cmath>
#include <cstring>

using namespace documenttest;

namespace {

// The node pointers are borrowed from the file's tree and hold only as long as the file does; the
// axis alone is shared by reference count. Tests change values through settings and read the
// answers through axis.
struct SettingsScan
{
    explicit SettingsScan(FileNode* file)
    {
        // This lock ends with the constructor. Each test takes its own afterwards, before it
        // touches the nodes.
        ParamSysLocker locker;
        config = file->config();
        entry = dynamic_cast<ScanEntry*>(config->scans()->children().first());
        scan = scanOf(entry);
        // A fixed range makes the axis long enough for the sample indices the tests use, up to 30;
        // linearOverride() checks this before it relies on it.
        scan->rangeStart().setValue(0.0);
        scan->range().setValue(40.0);
        settings = scan->childAs<CurveSettingsNode>(CurveSettingsChild);
        // The axis gets the scan entry and not the settings node, so it has to find the settings
        // by itself. theScanCarriesItsCurveSettings() checks that it arrives at the same node.
        axis = QSharedPointer<CurveSettingsAxis>::create(entry);
        // Kept for stepsFollowTheSetting(), whose limit worker has to be made for the device this
        // scan refers to.
        deviceName = config->inspection()->devReference()->target()->objectName();
    }
    ConfigNode* config = nullptr;
    ScanEntry* entry = nullptr;
    ScanNode* scan = nullptr;
    CurveSettingsNode* settings = nullptr;
    QSharedPointer<CurveSettingsAxis> axis;
    QString deviceName;
};

} // namespace

class TestCurveSettingsAxis : public Fixture
{
    Q_OBJECT

private slots:
    void theScanCarriesItsCurveSettings()
    {
        SettingsScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(s.settings);
        // The lookup by name, the typed child and the axis must all lead to one object; otherwise
        // a value set through s.settings would not show in the answers of the axis.
        QCOMPARE(s.entry->child(QStringLiteral("curveSettings")), static_cast<Param*>(s.settings));
        QCOMPARE(&s.axis->settings(), s.settings);
        QCOMPARE(s.settings->furtherCurves.elementCount(), CurveSettingsNode::furtherCurveLimit);
        QStringList names;
        for (Param* child : s.settings->children())
            names.append(child->objectName());
        // The lists are compared in order, so moving a child within the node fails here just as
        // renaming one does.
        QCOMPARE(names, (QStringList{"curveParameterA", "curveParameterB", "curveEnabled", "curveParameterD",
                                     "curveKind", "furtherCurves"}));
    }

    // One setting changed at a time: its answer follows, the others keep theirs.
    void answersFollowTheSettings_data()
    {
        // An empty leaf name means that nothing is changed. The value is written as a number for
        // curveParameterD and as value != 0 for the other leaves.
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<bool>("steps");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("count");
        QTest::newRow("defaults") << QString() << 0 << false << false << false << 0;
        QTest::newRow("interpolation") << "curveParameterA" << 1 << true << false << false << 0;
        QTest::newRow("steps") << "curveParameterB" << 1 << false << true << false << 0;
        QTest::newRow("linear") << "curveEnabled" << 1 << false << false << true << 0;
        QTest::newRow("two further curves") << "curveParameterD" << 2 << false << false << false << 2;
        // The leaf accepts a negative number; it is the axis that turns it into a count of 0.
        QTest::newRow("negative count: none") << "curveParameterD" << -4 << false << false << false << 0;
        // The count is returned as quint8. It is limited to 255 before the conversion, as a plain
        // cast of 300 would wrap round to 44.
        QTest::newRow("count beyond a byte") << "curveParameterD" << 300 << false << false << false << 255;
    }
    void answersFollowTheSettings()
    {
        QFETCH(QString, leaf);
        QFETCH(int, value);
        QFETCH(bool, interpolate);
        QFETCH(bool, steps);
        QFETCH(bool, linear);
        QFETCH(int, count);
        SettingsScan s(addFile());
        ParamSysLocker locker;
        // Asked once before the change: nothing of it may be kept.
        QCOMPARE(s.axis->curveCount(), quint8(0));
        QVERIFY(!s.axis->interpolateItems());
        // The count is an integer leaf and is set directly. The others are found by name and cast
        // to a bool leaf without a check, so a row for a leaf of another type needs its own
        // branch.
        if (leaf == QLatin1String("curveParameterD"))
            s.settings->curveParameterD.setValue(value);
        else if (!leaf.isEmpty())
            static_cast<BoolValueLeaf*>(s.settings->child(leaf))->setValue(value != 0);
        QCOMPARE(s.axis->interpolateItems(), interpolate);
        QCOMPARE(s.axis->stepsEnabled(), steps);
        QCOMPARE(s.axis->linearInterpolation(), linear);
        QCOMPARE(int(s.axis->curveCount()), count);
    }

    void curveFactorsOfTheList()
    {
        SettingsScan s(addFile());
        ParamSysLocker locker;
        const QList<double> factors{0.5, 0.25, 2.0};
        for (int i = 0; i < factors.size(); ++i)
            s.settings->furtherCurve(i)->factor.setValue(factors.at(i));
        for (int i = 0; i < factors.size(); ++i)
            QCOMPARE(s.axis->curveFactor(quint8(i)), factors.at(i));
        // The limit is the first index past the list. The axis throws there, because it has no
        // factor to return, while furtherCurve() below answers the same index, and a negative one,
        // with null.
        QVERIFY_EXCEPTION_THROWN(s.axis->curveFactor(quint8(CurveSettingsNode::furtherCurveLimit)),
                                 ParamNotFoundException);
        QVERIFY(!s.settings->furtherCurve(CurveSettingsNode::furtherCurveLimit));
        QVERIFY(!s.settings->furtherCurve(-1));
    }

    // Three points make one parabola of the logarithm; with the linear setting the same
    // points are joined linearly, read at the next rebuild.
    void linearOverride()
    {
        SettingsScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(s.axis->count() > 30);
        SampledCurve curve(0, s.axis, nullptr);
        // The positions are all 0, so the curve is shaped by the indices alone.
        const AxisPointList points{{0, 10, 80.0}, {0, 20, 40.0}, {0, 30, 30.0}};
        curve.setPoints(points);
        // Halfway between index 10 and index 20 the straight line gives 80 - 40 · 0.5 = 60.
        const double straight = 80.0 + (40.0 - 80.0) * 5.0 / 10.0;
        // A parabola through the three logarithms gives about 54 here. The check makes sure that
        // the two ways differ at this sample, since otherwise the comparison after the change
        // would prove nothing.
        QVERIFY(std::abs(curve.samples().at(15) - straight) > 1e-6);
        s.settings->curveEnabled.setValue(true);
        // The curve's own points stay as they are; only the samples are made anew from them.
        // Without this call the new setting would not reach the samples.
        curve.rebuild();
        QCOMPARE(curve.samples().at(15), straight);
        // The second segment is straight too: halfway from 40 to 30.
        QCOMPARE(curve.samples().at(25), 35.0);
    }

    // Below the threshold the instrument switches in a gain step, as far as the beam's
    // gain limits let it; only while steps are enabled.
    void stepsFollowTheSetting()
    {
        SettingsScan s(addFile());
        ParamSysLocker locker;
        // The worker is made before the curve and lives to the end of the test, so the gain limits
        // are in place for both builds of the curve.
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints({{0, 10, 15.0}, {0, 20, 12.0}});
        // The same points that bring a step below bring none here, since the setting is still off.
        QVERIFY(curve.steps().isEmpty());
        s.settings->curveParameterB.setValue(true);
        curve.rebuild();
        // steps() holds the sample indices at which a step is switched in. Both points are low,
        // yet there is a single entry, at the first of them, and index 12 behind it already has
        // the step's factor.
        QCOMPARE(curve.steps(), QList<int>{10});
        QCOMPARE(curve.stepFactorAt(12), SampledCurve::stepFactor);
    }

    // A curve made with two further curves scales the main samples by their factors.
    void furtherCurvesTakeTheFactors()
    {
        SettingsScan s(addFile());
        ParamSysLocker locker;
        // The count is set before the curve is made, which then has two further curves. The third
        // factor is set as well, so that a third curve built by mistake would show as 4 · 60 = 240
        // at index 15.
        s.settings->curveParameterD.setValue(2);
        s.settings->furtherCurve(0)->factor.setValue(0.5);
        s.settings->furtherCurve(1)->factor.setValue(0.25);
        s.settings->furtherCurve(2)->factor.setValue(4.0);
        SampledCurve curve(0, s.axis, nullptr);
        QCOMPARE(curve.curveCount(), quint8(2));
        curve.setPoints({{0, 10, 80.0}, {0, 20, 40.0}});
        // Two points are joined by a straight line, so the main sample at 15 is 60. The factors
        // 0.5 and 0.25 make 30 and 15 of it.
        QCOMPARE(curve.furtherSamples(0).at(15), 30.0);
        QCOMPARE(curve.furtherSamples(1).at(15), 15.0);
        // The points are scaled like the samples: 80 · 0.25 = 20.
        QCOMPARE(curve.furtherPoints(1).at(0).value, 20.0);
        // The third is not one of the curve's: never built.
        QCOMPARE(curve.furtherSamples(2).at(15), -1.0);
    }

    // The sizing curves' context reads the factor of each further curve from the same
    // list; the others keep theirs.
    void sizingContextTakesTheListsFactors_data()
    {
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("factor");
        QTest::newRow("first") << 0 << 0.25;
        QTest::newRow("second, above one") << 1 << 2.0;
        QTest::newRow("third") << 2 << 0.125;
    }
    void sizingContextTakesTheListsFactors()
    {
        QFETCH(int, curve);
        QFETCH(double, factor);
        SettingsScan s(addFile());
        ParamSysLocker locker;
        // The context is made once, from the scan entry, and used before and after the change. It
        // is not given the axis, so both agree only because they read the same settings node.
        SizingContext context(s.entry);
        // Asked before the change: nothing of it may be kept.
        QCOMPARE(context.curveFactor(quint8(curve)), FurtherCurveItem::defaultFactor);
        s.settings->furtherCurve(curve)->factor.setValue(factor);
        // Going through the whole list also catches a factor written to or read from a
        // neighbouring curve.
        for (int other = 0; other < CurveSettingsNode::furtherCurveLimit; ++other) {
            const double expected = other == curve ? factor : FurtherCurveItem::defaultFactor;
            QCOMPARE(context.curveFactor(quint8(other)), expected);
            QCOMPARE(s.axis->curveFactor(quint8(other)), expected);
        }
        QVERIFY_EXCEPTION_THROWN(context.curveFactor(quint8(CurveSettingsNode::furtherCurveLimit)),
                                 ParamNotFoundException);
    }

    // Each curve set of the scan answers the record embedded in further curve i; the
    // record is working state: the scan stores the factors alone and a scan read back
    // starts with zero records.
    void curveSetsAnswerTheFurtherCurvesRecords()
    {
        ConfigNode* config = addFile()->config();
        // Declared outside the block because the text is needed after the lock is gone: the block
        // below writes, and reading into a new config starts once it has ended.
        QByteArray written;
        {
            ParamSysLocker locker(false);
            Param* entry = config->scans()->children().first();
            ScanNode* scan = scanOf(entry);
            auto* settings = scan->childAs<CurveSettingsNode>(CurveSettingsChild);
            // The two sampled sets and the sizing set are different nodes with a common base. Each
            // must answer with the settings' records and not with some of its own.
            const QList<ScanItemMapBase*> sets{scan->childAs<SampledCurveSetNode>(SampledCurvesChild),
                                               scan->childAs<SampledCurveSetNode>(SecondSampledCurvesChild),
                                               sizingCurvesOf(entry)};
            for (int curve = 0; curve < CurveSettingsNode::furtherCurveLimit; ++curve) {
                // record() gives a reference, so the bytes written here go straight into the
                // further curve's own record.
                WorkBufferRecord& record = settings->furtherCurve(curve)->record();
                // The pattern is shifted by 31 from one curve to the next, so the records of
                // neighbouring curves differ in each byte. The sum is cut to a byte where it
                // exceeds 255.
                for (int i = 0; i < WorkBufferRecord::size; ++i)
                    record.bytes[i] = uchar(curve * 31 + i);
            }
            // A factor other than the default, so that the value read back at the end must have
            // come from the stored text.
            settings->furtherCurve(1)->factor.setValue(0.75);
            for (ScanItemMapBase* set : sets) {
                QVERIFY(set);
                for (int curve = 0; curve < CurveSettingsNode::furtherCurveLimit; ++curve) {
                    WorkBufferRecord record{};
                    // The set copies into the caller's record and reports success; the local
                    // record starts with zeros and is made anew for each curve.
                    QVERIFY(set->childRecord(curve, record));
                    // The length is given explicitly because the pattern contains zero bytes,
                    // which would end a plain C string too early.
                    QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.bytes), WorkBufferRecord::size),
                             QByteArray(reinterpret_cast<const char*>(settings->furtherCurve(curve)->record().bytes),
                                        WorkBufferRecord::size));
                    // Checked against the pattern itself, since two equal but unfilled records
                    // would pass the comparison above. For curve 2 this byte is 2 · 31 + 5 = 67.
                    QCOMPARE(record.bytes[5], uchar(curve * 31 + 5));
                }
                WorkBufferRecord untouched{};
                // An index outside the list throws, on either side, and is not reported through
                // the return value.
                QVERIFY_EXCEPTION_THROWN(set->childRecord(CurveSettingsNode::furtherCurveLimit, untouched),
                                         ParamNotFoundException);
                QVERIFY_EXCEPTION_THROWN(set->childRecord(-1, untouched), ParamNotFoundException);
            }
            // Committed while the lock is still held and before the text is made, so that the text
            // is taken from the settled values.
            ParamSys::commitPending();
            written = XmlContext(config, XmlContext::Persistent).text();
            QDomDocument document;
            QVERIFY(document.setContent(XmlContext(settings->furtherCurve(1), XmlContext::Persistent).text()));
            // The factor has to be the first child element and the only one: a stored record would
            // show up as a sibling.
            QDomElement child = document.documentElement().firstChildElement();
            QCOMPARE(child.tagName(), QStringLiteral("factor"));
            QVERIFY(child.nextSiblingElement().isNull());
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        Param* entry = fresh->scans()->children().first();
        auto* read = scanOf(entry)->childAs<CurveSettingsNode>(CurveSettingsChild);
        QCOMPARE(read->furtherCurve(1)->factor.value(), 0.75);
        WorkBufferRecord record;
        // Filled with a value other than zero, so that the zeros compared below must have been
        // written by childRecord().
        std::memset(record.bytes, 0xEE, WorkBufferRecord::size);
        QVERIFY(sizingCurvesOf(entry)->childRecord(1, record));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.bytes), WorkBufferRecord::size),
                 QByteArray(WorkBufferRecord::size, '\0'));
    }

    void settingsAreStoredWithTheScan()
    {
        ConfigNode* config = addFile()->config();
        QByteArray written;
        {
            ParamSysLocker locker(false);
            auto* settings = scanOf(config->scans()->children().first())->childAs<CurveSettingsNode>(CurveSettingsChild);
            // curveParameterB and the other further curves are left alone on purpose: after
            // reading they must still have their defaults, which shows that no value has slipped
            // into a neighbouring setting.
            settings->curveParameterA.setValue(true);
            settings->curveEnabled.setValue(true);
            settings->curveParameterD.setValue(3);
            settings->curveKind.setValue(2);
            settings->furtherCurve(2)->factor.setValue(0.125);
            ParamSys::commitPending();
            written = XmlContext(config, XmlContext::Persistent).text();
        }
        // A separate config is read into, so none of the values checked below can be left over
        // from the one that was written.
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        auto* read = scanOf(fresh->scans()->children().first())->childAs<CurveSettingsNode>(CurveSettingsChild);
        QVERIFY(read->curveParameterA.value());
        QVERIFY(!read->curveParameterB.value());
        QVERIFY(read->curveEnabled.value());
        QCOMPARE(read->curveParameterD.value(), 3);
        QCOMPARE(read->curveKind.value(), 2);
        // The list has its full length again, not just the items that were changed.
        QCOMPARE(read->furtherCurves.elementCount(), CurveSettingsNode::furtherCurveLimit);
        QCOMPARE(read->furtherCurve(2)->factor.value(), 0.125);
        QCOMPARE(read->furtherCurve(0)->factor.value(), FurtherCurveItem::defaultFactor);
    }
};

QTEST_GUILESS_MAIN(TestCurveSettingsAxis)
#include "tst_curvesettingsaxis.moc"
