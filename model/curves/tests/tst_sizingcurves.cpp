// The sizing curves on a file's scan with two probes: the context's reads and the stored
// reference level, the family (generated, or the second probe's own), the family view's
// lookups and closed forms, the curves' points and further curves, the curve-set node,
// the equivalent parameter on a family of straight level lines and the calibration with
// its boxes answered by a presenter; the two amplitude curve sets of the scan.
#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/tests/capturestream.h"
#include "model/config/curvefamilycache.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/curvefamilyview.h"
#include "model/curves/sampledcurveset.h"
#include "model/curves/sizingconstants.h"
#include "model/curves/sizingcontext.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/sizingsettings.h"
#include "model/document/tests/documentfixture.h"

#include <QApplication>
#include <QMessageBox>

#include <cmath>

using namespace documenttest;

namespace {

void setDouble(Param* node, double value)
{
    auto* leaf = dynamic_cast<ValueLeaf<double>*>(node);
    QVERIFY(leaf);
    leaf->setValue(value);
    QCOMPARE(leaf->value(), value);
}

// A scan whose first and second probe references name two different probes.
struct SizingScan
{
    explicit SizingScan(FileNode* file)
    {
        ParamSysLocker locker;
        config = file->config();
        entry = dynamic_cast<ScanEntry*>(config->scans()->children().first());
        scan = scanOf(entry);
        first = dynamic_cast<ProbeNode*>(config->probes()->children().first());
        second = dynamic_cast<ProbeNode*>(config->probes()->appendElement(QString()));
        scan->probeRef().setChildName(second->objectName());
        scan->modeFlag().setValue(true);
        scan->probeRef().setChildName(first->objectName());
        scan->rangeStart().setValue(0.0);
        scan->range().setValue(40.0);
        settings = sizingSettingsOf(entry);
        node = sizingCurvesOf(entry);
        context = node->sharedContext();
    }
    double probeValue(ProbeNode* probe, ProbeDefinitions::Row row) const
    {
        ParamSysLocker locker;
        return probe->doubleValue(row);
    }
    ValueLeaf<double>& referenceLevel() const { return *scan->childAs<ValueLeaf<double>>(24); }

    ConfigNode* config = nullptr;
    ScanEntry* entry = nullptr;
    ScanNode* scan = nullptr;
    ProbeNode* first = nullptr;
    ProbeNode* second = nullptr;
    SizingSettingsNode* settings = nullptr;
    SizingCurveSetNode* node = nullptr;
    QSharedPointer<SizingContext> context;
};

// Members 0 to count − 1 keyed by their number, each the straight line
// level = slope·x + step·k over x from 0 to 40.
CurveFamily straightLines(int count, double step, double slope = 0.5)
{
    CurveFamily family;
    for (int k = 0; k < count; ++k) {
        CurveRecord record;
        for (int x = 0; x <= 40; x += 10)
            record.appendPoint(Vector2(x, slope * x + step * k));
        family.insert(double(k), record);
    }
    return family;
}

// The amplitude whose level difference to full height is z.
double amplitudeOfLevel(double z)
{
    return 100.0 * std::pow(10.0, z / 20.0);
}

int linesWith(const QByteArray& log, const char* label)
{
    return QString::fromLocal8Bit(log).count(QLatin1String(label));
}

} // namespace

class TestSizingCurves : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << qMakePair(int(box.icon()), box.text());
            return int(QMessageBox::Ok);
        });
    }

    // The scan makes its sizing settings and curves after its option node, and the
    // curves' context is the scan's axis.
    void everyScanHasItsSizingNodes()
    {
        SizingScan s(addFile());
        QVERIFY(s.settings);
        QVERIFY(s.node);
        ParamSysLocker locker;
        QCOMPARE(s.context->holder(), static_cast<Param*>(s.entry));
        QCOMPARE(&s.node->context(), s.context.data());
        QCOMPARE(s.node->parent(), static_cast<Param*>(s.entry));
        QVERIFY(s.scan->secondProbeRef().target() == s.second);
        QCOMPARE(s.settings->furtherCurveCount.maximum(), 3);
        QCOMPARE(s.node->curveLimit(), 3);
    }

    // Storing a level sets the settings' stored level, the scan's reference level and
    // its copy; the settings kind's member does not hear it, and storing the same value
    // again changes no serial.
    void storingTheReferenceLevel()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        s.referenceLevel().setValue(1.0);
        ParamSys::commitPending();
        s.settings->settingsKind.member().setStamp(nextSerial());
        s.context->storeReferenceLevel(12.5);
        QCOMPARE(s.context->settingsStoredLevel(), 12.5);
        QCOMPARE(s.context->scanReferenceLevel(), 12.5);
        QCOMPARE(s.context->scanReferenceLevelCopy(), 12.5);
        QVERIFY(!s.settings->settingsKind.member().isDirty());
        const quint64 serials[] = {s.settings->storedLevel.serial(), s.referenceLevel().serial(),
                                   s.settings->referenceLevelCopy.serial()};
        s.context->storeReferenceLevel(12.5);
        QCOMPARE(s.settings->storedLevel.serial(), serials[0]);
        QCOMPARE(s.referenceLevel().serial(), serials[1]);
        QCOMPARE(s.settings->referenceLevelCopy.serial(), serials[2]);
        // Written by anyone else, the reference level reaches the member.
        s.referenceLevel().setValue(3.0);
        QVERIFY(s.settings->settingsKind.member().isDirty());
    }

    // Without a family of its own the second probe gives the family the cache generates
    // for the diameter and its pitch; with one, that family whatever the diameter.
    void theFamilyOfTheSecondProbe()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        CurveFamilyCache cache;
        const CurveFamily generated =
            cache.curves(s.probeValue(s.first, ProbeDefinitions::ElementSizePrimary),
                         s.probeValue(s.second, ProbeDefinitions::PitchPrimary));
        QCOMPARE(s.context->family().size(), CurveFamilyCache::curveCount);
        QVERIFY(s.context->family() == generated);
        const CurveFamily own = straightLines(4, -3.0);
        QVERIFY(s.second->wedgeSelection()->setEntries(own));
        setDouble(s.first->definition(ProbeDefinitions::ElementSizePrimary), 9.0);
        QVERIFY(s.context->family() == own);
        QCOMPARE(s.settings->diameter.current(), 9.0);
    }

    // The edge cases of the lookups over the keys, the points and the interpolation.
    void lookups()
    {
        CurveFamily family = straightLines(5, -3.0);
        const CurveFamilyView view({}, family);
        QCOMPARE(view.parameterIndexOf(0.0), 0.0);
        QCOMPARE(view.parameterIndexOf(0.5), 1.0);
        QCOMPARE(view.parameterIndexOf(2.25), 2.25);
        QCOMPARE(view.parameterIndexOf(9.0), 0.0);
        QCOMPARE(view.countUpTo(-1.0), 1);
        QCOMPARE(view.countUpTo(2.5), 3);
        QCOMPARE(view.countUpTo(4.0), 5);
        QCOMPARE(view.indexBelow(-1.0), 0);
        QCOMPARE(view.indexBelow(1.5), 1);
        QCOMPARE(view.indexBelow(3.5), 3);
        QCOMPARE(view.indexBelow(9.0), 4);
        QCOMPARE(fractionalIndexOf({1.0, 2.0, 4.0}, 0, 2.0 + 1e-12, -7.0), 1.0);
        QCOMPARE(fractionalIndexOf({1.0, 2.0, 4.0}, 0, 3.0, -7.0), 1.5);
        QCOMPARE(fractionalIndexOf({1.0, 2.0, 4.0}, 0, 5.0, -7.0), -7.0);
        // Past the ends: the empty record, the origin, no level.
        QVERIFY(view.curveAt(5).isEmpty());
        QCOMPARE(view.pointAt(7, 2), Vector2(0.0, 0.0));
        QCOMPARE(view.firstMinimumLevel(-1), 0.0);
        QCOMPARE(view.levelAt(2.5, 20.0), 10.0 - 7.5);
        QCOMPARE(view.minAbscissa(2.5), 0.0);
        QCOMPARE(view.maxAbscissa(2.5), 40.0);
        // Levels that only fall: the last one is the first minimum.
        CurveRecord falling;
        for (int x = 0; x < 4; ++x)
            falling.appendPoint(Vector2(x, 10.0 - x));
        QCOMPARE(CurveFamilyView({}, CurveFamily{{1.0, falling}}).firstMinimumLevel(0), 7.0);

        setLogLevel(LogError);
        CaptureStream log(stderr);
        const double y = interpolateLinear(2.0, 2.0, 5.0, 9.0, 3.0);
        const QByteArray text = log.text();
        setLogLevel(LogCritical);
        QCOMPARE(y, 5.0);
        QCOMPARE(linesWith(text, "ERROR "), 1);
    }

    void pointLists()
    {
        const QList<Vector2> a{{0, 0}, {10, 10}, {20, 0}};
        const QList<Vector2> b{{5, 4}, {10, 2}, {15, 6}};
        QCOMPARE(alignPointLists(a, b), (QList<Vector2>{{5, 5}, {10, 10}, {15, 5}}));
        QCOMPARE(alignPointLists(a, {}), QList<Vector2>());
        QCOMPARE(blendPointLists(a, b, 0.0), (QList<Vector2>{{5, 5}, {10, 10}, {15, 5}}));
        QCOMPARE(blendPointLists(a, b, 1.0), b);
        const AxisPointList points{{0.0, 0, 1}, {0.2, 1, 1}, {0.5, 2, 1}, {0.6, 3, 1}, {1.0, 4, 1}};
        QCOMPARE(thinPoints(points, 0.5).size(), 3);
        QCOMPARE(thinPoints(points, 0.5).at(1).position, 0.5);
    }

    // 6.02 dB more is half the amplitude; the near field is D²·f/(4c); no frequency or
    // no positive velocity gives −1.
    void closedForms_data()
    {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("expected");
        QTest::newRow("steel") << 5920.0 << 5.0e6 << 6.35 * 6.35 * 5.0e6 / (4.0 * 5920.0e3);
        QTest::newRow("no velocity") << 0.0 << 5.0e6 << -1.0;
    }
    void closedForms()
    {
        QFETCH(double, velocity);
        QFETCH(double, frequency);
        QFETCH(double, expected);
        QVERIFY(std::abs(levelToAmplitude(3.0 + 20.0 * std::log10(2.0)) * 2.0 - levelToAmplitude(3.0)) < 1e-9);
        QCOMPARE(amplitudeRatioToLevel(50.0), -20.0 * std::log10(2.0));
        SizingScan s(addFile());
        ParamSysLocker locker;
        setDouble(s.first->definition(ProbeDefinitions::ElementSizePrimary), 6.35);
        setDouble(s.first->definition(ProbeDefinitions::Frequency), frequency);
        s.config->part()->definition(PartDefinitions::LongitudinalVelocity)->setFromVariant(velocity);
        s.config->part()->definition(PartDefinitions::ShearVelocity)->setFromVariant(velocity);
        QCOMPARE(s.context->scanVelocity(), velocity);
        const CurveFamilyView view(s.context, {});
        QVERIFY(std::abs(view.nearFieldLength() - expected) < 1e-12);
    }

    // The points the curve computes store the reference level; the stored points for the
    // same parameter are then the same points.
    void storedPointsRepeatTheComputedOnes()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        s.settings->familyParameter.setValue(3.3);
        s.settings->calibratedOffset.setValue(1.5);
        s.settings->referenceCoefficient.setValue(0.02);
        setDouble(s.config->part()->definition(PartDefinitions::PartValue1), 0.01);
        const auto view = CurveFamilyView::make({s.context});
        const AxisPointList computed = view->computePoints();
        QVERIFY(computed.size() >= 3);
        QCOMPARE(s.context->settingsStoredLevel(), s.context->scanReferenceLevel());
        const AxisPointList stored = view->storedPoints(3.3);
        QCOMPARE(stored.size(), computed.size());
        for (int i = 0; i < computed.size(); ++i) {
            QCOMPARE(stored.at(i).index, computed.at(i).index);
            QVERIFY(std::abs(stored.at(i).value - computed.at(i).value) < 1e-9);
        }
    }

    // A curve's points are the family's levels as amplitudes; fewer than three points
    // leave it empty with one warning.
    void refreshingACurve()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        s.node->addItem(2);
        auto curve = s.node->item(2).dynamicCast<SizingCurve>();
        QVERIFY(curve);
        const int count = curve->refreshFromFamily();
        QVERIFY(count >= 4);
        QCOMPARE(count, curve->size());
        const AxisPointList computed = CurveFamilyView::make({s.context})->computePoints();
        for (int i = 0; i < count; ++i)
            QVERIFY(std::abs(curve->points().at(i).value - levelToAmplitude(computed.at(i).value)) < 1e-9);
        QVERIFY(curve->samples().at(curve->points().at(1).index) > 0.0);

        // Points closer than half the first probe's pitch are one.
        setDouble(s.first->definition(ProbeDefinitions::PitchPrimary),
                  100.0 * s.probeValue(s.second, ProbeDefinitions::PitchPrimary));
        setLogLevel(LogWarning);
        CaptureStream log(stderr);
        const int thinned = curve->refreshFromFamily();
        const QByteArray text = log.text();
        setLogLevel(LogCritical);
        QCOMPARE(thinned, 0);
        QVERIFY(curve->isEmpty());
        QCOMPARE(linesWith(text, "WARN "), 1);
    }

    // Three points or fewer give no samples; the fourth makes them appear.
    void theFourthPointMakesTheCurve()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        auto curve = s.node->addItem(0)->curve().dynamicCast<SizingCurve>();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(curve->insertPoint(i, 10 * (i + 1), 50.0 - i), i);
            QVERIFY(std::all_of(curve->samples().begin(), curve->samples().end(), [](double v) { return v == -1.0; }));
        }
        QCOMPARE(curve->insertPoint(3.0, 40, 40.0), 3);
        QVERIFY(curve->samples().at(25) > 0.0);
        QCOMPARE(curve->samples().at(40), 40.0);
    }

    // Which points may be moved by hand: a sizing curve keeps its first point where the
    // family puts it, another sampled curve offers all of its points, an interpolated
    // item none; a position outside the list never.
    void pointMoves_data()
    {
        QTest::addColumn<bool>("sizing");
        QTest::addColumn<bool>("interpolated");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sizing, first point") << true << false << 0 << 5 << false;
        QTest::newRow("sizing, second point") << true << false << 1 << 5 << true;
        QTest::newRow("sizing, last point") << true << false << 4 << 5 << true;
        QTest::newRow("sizing, past the end") << true << false << 5 << 5 << false;
        QTest::newRow("sizing, negative") << true << false << -1 << 5 << false;
        QTest::newRow("sizing, interpolated item") << true << true << 2 << 5 << false;
        QTest::newRow("sampled, first point") << false << false << 0 << 5 << true;
        QTest::newRow("sampled, past the end") << false << false << 5 << 5 << false;
        QTest::newRow("sampled, interpolated item") << false << true << 0 << 5 << false;
    }
    void pointMoves()
    {
        QFETCH(bool, sizing);
        QFETCH(bool, interpolated);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        SizingScan s(addFile());
        ParamSysLocker locker;
        CurveHandle curve = sizing ? s.node->addItem(0)->curve()
                                   : CurveHandle(new SampledCurve(0, s.context, nullptr));
        QCOMPARE(MapItem(interpolated, curve).acceptsPointMove(position, count), accepted);
        if (!interpolated)
            QCOMPARE(curve->acceptsPointMove(position, count), accepted);
    }

    // Further curves in the stored-level mode are the members of their factors shifted
    // by the scan's reference level over the stored one; without points nothing happens.
    void furtherCurvesFromTheStoredLevel()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        s.settings->scaledCurveMode.setValue(2);
        auto curve = s.node->addItem(0)->curve().dynamicCast<SizingCurve>();
        curve->rebuildFurtherCurve(0);
        QVERIFY(curve->furtherPoints(0).isEmpty());
        QVERIFY(curve->refreshFromFamily() > 0);
        s.referenceLevel().setValue(s.context->settingsStoredLevel() + 6.0);
        curve->rebuildFurtherCurve(0);
        const AxisPointList stored = CurveFamilyView::make({s.context})->storedPoints(s.context->curveFactor(0));
        const AxisPointList further = curve->furtherPoints(0);
        QCOMPARE(further.size(), stored.size());
        for (int i = 0; i < further.size(); ++i)
            QVERIFY(std::abs(further.at(i).value - levelToAmplitude(stored.at(i).value - 6.0)) < 1e-9);
        QVERIFY(curve->furtherSamples(0).at(further.at(1).index) > 0.0);
    }

    // A family that cannot be evaluated gives the level 0; only when asked does a
    // critical box say why.
    void aLevelWithoutFamily_data()
    {
        QTest::addColumn<bool>("showErrors");
        QTest::newRow("silent") << false;
        QTest::newRow("shown") << true;
    }
    void aLevelWithoutFamily()
    {
        QFETCH(bool, showErrors);
        SizingScan s(addFile());
        auto curve = s.node->addItem(0)->curve().dynamicCast<SizingCurve>();
        {
            ParamSysLocker locker;
            QVERIFY(s.scan->secondProbeRef().setChildName(QString()));
            QVERIFY(s.context->family().isEmpty());
        }
        m_boxes.clear();
        QCOMPARE(curve->levelAt(10.0, 1.0, showErrors), 0.0);
        QCoreApplication::processEvents();
        QCOMPARE(m_boxes.size(), showErrors ? 1 : 0);
    }

    // Setting the family parameter to what the node holds computes nothing again; a new
    // value (read at the next refresh) does.
    void theFamilyParameterRefreshesOnce()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        s.node->addItem(0);
        s.node->refreshIfNeeded();
        s.node->setFamilyParameter(2.0);
        QVERIFY(!s.node->map().item(0)->isEmpty());
        const quint64 serial = s.node->serial();
        s.node->setFamilyParameter(2.0 + 1e-12);
        QCOMPARE(s.node->serial(), serial);
        s.settings->familyParameter.setValue(4.0);
        QVERIFY(s.node->contains(0));
        QCOMPARE(s.node->familyParameter(), 4.0);
        QVERIFY(s.node->serial() > serial);
        // The first offset rebuilds at once.
        const quint64 before = s.node->serial();
        s.settings->firstOffset.setValue(0.5);
        QVERIFY(s.node->serial() > before);
        QVERIFY(s.node->isApplicable() == false);
        s.settings->settingsKind.setValue(3);
        QVERIFY(s.node->isApplicable());
    }

    // On straight level lines the equivalent parameter is the one whose line passes
    // through the target level, within the family and beyond its ends; a current
    // parameter at or above the last key answers the last key + 1, one below the first
    // key the key at index 1; no level difference answers the current parameter.
    void equivalentParameter_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("levelDifference");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("warnings");
        QTest::newRow("up within") << 7 << -3.0 << 3.0 << 4.5 << 4.5 << 0;
        QTest::newRow("down within") << 7 << -3.0 << 3.0 << -4.5 << 1.5 << 0;
        QTest::newRow("up between keys") << 7 << -3.0 << 2.4 << 1.5 << 2.9 << 0;
        QTest::newRow("up beyond the last") << 7 << -3.0 << 3.0 << 12.0 << 7.0 << 0;
        QTest::newRow("down beyond the first") << 7 << -3.0 << 3.0 << -12.0 << -1.0 << 0;
        QTest::newRow("up from the last key") << 7 << -3.0 << 6.0 << 1.0 << 7.0 << 0;
        QTest::newRow("down from below the keys") << 7 << -3.0 << -1.0 << -1.0 << 1.0 << 0;
        QTest::newRow("no difference") << 7 << -3.0 << 2.2 << 0.0 << 2.2 << 0;
        // No answer (0) with one warning where no two members bracket the level.
        QTest::newRow("one member") << 1 << -3.0 << 0.5 << 3.0 << 0.0 << 1;
        QTest::newRow("down from above the last key") << 7 << 3.0 << 7.0 << -1.0 << 0.0 << 1;
        QTest::newRow("members of one level") << 3 << 0.0 << 0.5 << 1.0 << 0.0 << 1;
    }
    void equivalentParameter()
    {
        QFETCH(int, members);
        QFETCH(double, step);
        QFETCH(double, current);
        QFETCH(double, levelDifference);
        QFETCH(double, expected);
        QFETCH(int, warnings);
        SizingScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(s.second->wedgeSelection()->setEntries(straightLines(members, step)));
        s.settings->familyParameter.setValue(current);
        auto curve = s.node->addItem(0)->curve().dynamicCast<SizingCurve>();
        setLogLevel(LogWarning);
        CaptureStream log(stderr);
        const double parameter = curve->equivalentParameter(20.0, amplitudeOfLevel(levelDifference));
        const QByteArray text = log.text();
        setLogLevel(LogCritical);
        QVERIFY2(std::abs(parameter - expected) < 1e-9, qPrintable(QString::number(parameter)));
        QCOMPARE(linesWith(text, "WARN "), warnings);
    }

    // The calibration: off-screen amplitudes are not attempted and leave the position;
    // no reference or a position outside the reference member is refused with a
    // critical box; otherwise the offset is the copy of the reference level minus the
    // reference member's level, plus the transfer correction in mode 0 only.
    void calibration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("place");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("reference");
        const int information = int(MessageInformation);
        const int critical = int(MessageCritical);
        // place: where on the axis the cursor stands, as a share of its samples.
        QTest::newRow("fixed reference, transfer added")
            << 0 << 50.0 << 0.5 << 1 << information << SizingCurve::calibratedText() << sizing::fixedReference;
        QTest::newRow("user reference") << 2 << 50.0 << 0.5 << 1 << information << SizingCurve::calibratedText() << 3.0;
        QTest::newRow("amplitude off screen") << 2 << 150.0 << 0.5 << 0 << -1 << QString() << -1.0;
        QTest::newRow("no amplitude") << 2 << 0.0 << 0.5 << 0 << -1 << QString() << -1.0;
        QTest::newRow("amplitude no number") << 2 << qQNaN() << 0.5 << 0 << -1 << QString() << -1.0;
        QTest::newRow("mode without reference") << 3 << 50.0 << 0.5 << -1 << critical << SizingCurve::noReferenceText() << -1.0;
        QTest::newRow("computed reference at the probe")
            << 1 << 50.0 << 0.0 << -1 << critical << SizingCurve::noReferenceText() << -1.0;
        QTest::newRow("before the reference member")
            << 2 << 50.0 << -0.5 << -1 << critical << SizingCurve::outOfRangeText() << -1.0;
    }
    void calibration()
    {
        QFETCH(int, mode);
        QFETCH(double, amplitude);
        QFETCH(double, place);
        QFETCH(int, result);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(double, reference);
        const double copy = 4.0;
        const double transfer = 1.25;
        SizingScan s(addFile());
        QSharedPointer<SizingCurve> curve;
        int index = 0;
        {
            ParamSysLocker locker;
            QVERIFY(s.second->wedgeSelection()->setEntries(straightLines(4, -3.0)));
            s.settings->referenceMode.setValue(mode);
            s.settings->userParameter.setValue(3.0);
            s.settings->transferCorrection.setValue(transfer);
            s.settings->referenceLevelCopy.setValue(copy);
            s.settings->calibratedOffset.setValue(-9.0);
            curve = s.node->addItem(0)->curve().dynamicCast<SizingCurve>();
            QVERIFY(s.context->count() > 10);
            index = int(place * s.context->count());
        }
        QCOMPARE(curve->referenceDistance(), 0.0);
        m_boxes.clear();
        QCOMPARE(curve->calibrateReference(index, amplitude), result);
        QCoreApplication::processEvents();
        ParamSysLocker locker;
        if (result == 0) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(s.context->position(), 0.0);
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes.first(), qMakePair(icon, text));
            QCOMPARE(s.context->position(), s.context->valueAt(index));
        }
        double offset = -9.0;
        if (result == 1) {
            // The reference member's straight line at the cursor.
            offset = copy - (0.5 * s.context->position() - 3.0 * reference) + (mode == 0 ? transfer : 0.0);
        }
        QVERIFY2(std::abs(s.settings->calibratedOffset.value() - offset) < 1e-9,
                 qPrintable(QString::number(s.settings->calibratedOffset.value())));
    }

    // A reset of the first amplitude curve set hands its curves to the second, which
    // keeps them; a first set without points is only emptied.
    void theSecondSetKeepsWhatTheFirstHandsIt()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        auto* first = s.scan->childAs<SampledCurveSetNode>(SampledCurvesChild);
        auto* second = s.scan->childAs<SampledCurveSetNode>(SecondSampledCurvesChild);
        auto* settings = s.scan->childAs<CurveSettingsNode>(CurveSettingsChild);
        QVERIFY(!first->isCopyTarget());
        QVERIFY(second->isCopyTarget());
        settings->curveKind.setValue(1);
        first->addItem(4)->insertAtIndex(20, 30.0);
        settings->curveKind.setValue(0);
        QVERIFY(first->map().isEmpty());
        QVERIFY(second->map().contains(4));
        QCOMPARE(second->map().item(4)->points().size(), 1);
        QCOMPARE(second->map().item(4)->points().first().value, 30.0);

        settings->curveKind.setValue(1);
        first->addItem(5);
        settings->curveKind.setValue(2);
        QVERIFY(first->map().isEmpty());
        QCOMPARE(second->map().ids(), QList<int>{4});
    }

    // A gain multiplies every amplitude by 10^(g/20); the set takes a new serial and tells
    // its observers, with or without curves.
    void aGainOnEveryCurve()
    {
        SizingScan s(addFile());
        ParamSysLocker locker;
        auto* curves = s.scan->childAs<SampledCurveSetNode>(SampledCurvesChild);
        quint64 serial = curves->serial();
        curves->applyValue(6.0);
        QVERIFY(curves->serial() > serial);
        curves->addItem(1)->insertAtIndex(10, 40.0);
        serial = curves->serial();
        curves->applyValue(-20.0);
        QVERIFY(curves->serial() > serial);
        QVERIFY(std::abs(curves->map().item(1)->points().first().value - 4.0) < 1e-9);
    }

private:
    QList<QPair<int, QString>> m_boxes;
};

QTEST_MAIN(TestSizingCurves)
#include "tst_sizingcurves.moc"
