/*
 * Turns the level curves of a family into a sampled amplitude curve, finds the family parameter
 * that matches a measured amplitude, and calibrates the level offset. Family values are levels in
 * decibels that fall as amplitude rises; they become amplitudes before they are stored as points.
 * refreshFromFamily() feeds computed points to insertPoint(), which rebuilds the samples and then
 * tells the listener. The family is reached through view(), and levelAt() and curveLevel() turn
 * its exceptions into a level of 0.
 */
#include "model/curves/sizingcurve.h"

#include "base/logger.h"
#include "base/messagebox.h"
#include "base/numeric.h"
#include "model/curves/sizingconstants.h"
#include "model/curves/sizingsettings.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The parameter on the line through (level1, parameter1) and (level2, parameter2) at
// level; false when the two levels are one and no line is given.
bool sizingCurveParameterAt(double level1, double parameter1, double level2, double parameter2, double level,
                            double& parameter)
{
    if (fuzzyIsZero(level2 - level1, sizing::familyTolerance))
        return false;
    // Levels 10 and 4 at parameters 2 and 3, asked for level 7, give 2 + 1 · (-3) / (-6) = 2.5. A
    // level outside the two extends the line beyond them.
    parameter = parameter1 + (parameter2 - parameter1) * (level - level1) / (level2 - level1);
    return true;
}

double sizingCurveNoAnswer(const QString& why)
{
    logWarning(QStringLiteral("Equivalent parameter: %1").arg(why));
    return 0.0;
}

} // namespace

double levelToAmplitude(double level)
{
    // Level 0 gives 100, level 20 gives 10, and a negative level gives more than full screen
    // height.
    return double(sizing::fullAmplitude) * std::pow(double(sizing::dbBase), -level / double(sizing::dbFactor));
}

// Takes a percentage, and its sign is opposite to that of levelToAmplitude(): 50 gives about
// -6.02, 200 about +6.02. Zero gives minus infinity and a negative amplitude NaN, so callers must
// test the result.
double amplitudeRatioToLevel(double ratio)
{
    return double(sizing::dbFactor) * std::log10(ratio * sizing::ratioScale);
}

struct SizingCurve::Private
{
    // The same object the base received as its axis, kept under its own type for the calls that
    // AxisMapping does not have.
    QSharedPointer<SizingContext> context;
    // Set by nothing yet: the calibration applies no distance term while it is 0.
    double referenceDistance = 0.0;
    QSharedPointer<SizingContextHolder> holder;
};

SizingCurve::SizingCurve(int id, QSharedPointer<SizingContext> context, ItemOwner* listener,
                         QSharedPointer<SizingContextHolder> holder)
    : SampledCurve(id, context, listener)
    , d(std::make_unique<Private>())
{
    // The move is possible only here, after the base and its copy of the pointer have been
    // initialised.
    d->context = std::move(context);
    d->holder = std::move(holder);
}

SizingCurve::~SizingCurve() = default;

double SizingCurve::referenceDistance() const
{
    return d->referenceDistance;
}

const QSharedPointer<SizingContext>& SizingCurve::context() const
{
    return d->context;
}

QString SizingCurve::noReferenceText()
{
    return tr("No reference reflector can be obtained for the current reference mode.");
}

QString SizingCurve::outOfRangeText()
{
    return tr("The cursor lies outside the range of the reference curve.");
}

QString SizingCurve::calibratedText()
{
    return tr("The sizing curve has been calibrated.");
}

// Asked for anew at each call, so a method with several questions keeps the pointer it got.
// Without a holder, a temporary one is made from the context.
QSharedPointer<CurveFamilyView> SizingCurve::view() const
{
    return CurveFamilyView::make(d->holder ? *d->holder : SizingContextHolder{d->context});
}

int SizingCurve::insertPoint(double position, int index, double amplitude)
{
    OwnedItemList::insertPoint(AxisPoint{position, index, amplitude});
    // Three points or fewer make no curve yet.
    if (size() > 3)
        rebuild();
    else
        resetSamples();
    // Runs for three points or fewer as well: in the stored-level mode the further curves take
    // their points from the family, and need only a list that is not empty.
    rebuildFurtherCurves();
    // Told last, when the samples and further curves already include the point.
    if (listener())
        listener()->pointAdded(id());
    return size() - 1;
}

int SizingCurve::refreshFromFamily()
{
    clear();
    try {
        // All points are computed before the first is inserted, so a failure here leaves the list
        // empty and the result 0. Each insertion then rebuilds the curves and tells the listener
        // once.
        const AxisPointList points = view()->computePoints();
        for (const AxisPoint& point : points)
            insertPoint(point.position, d->context->indexOf(point.position), levelToAmplitude(point.value));
    } catch (const Exception& error) {
        logWarning(error.message());
    }
    return size();
}

void SizingCurve::rebuildFurtherCurve(quint8 curve)
{
    int mode = 0;
    {
        // The scope releases the lock before the base class or the view is called.
        ParamSysLocker locker;
        mode = d->context->settings().scaledCurveMode.value();
    }
    if (mode != sizing::storedLevelCurveMode) {
        SampledCurve::rebuildFurtherCurve(curve);
        return;
    }
    // The index is tested here because furtherPointsOf() and furtherSamplesOf() do not check it.
    if (isEmpty() || curve >= furtherCurveLimit)
        return;
    AxisPointList& further = furtherPointsOf(curve);
    further.clear();
    const QSharedPointer<CurveFamilyView> family = view();
    const AxisPointList stored = family->storedPoints(curveFactor(curve));
    // How far the reference level has moved since it was stored. With 12 now and 6 stored the
    // shift is 6, so a point at level 20 is drawn at level 14: an amplitude of about 20 instead of
    // 10.
    const double shift = d->context->scanReferenceLevel() - d->context->settingsStoredLevel();
    for (const AxisPoint& point : stored)
        further.append(AxisPoint{point.position, point.index, levelToAmplitude(point.value - shift)});
    QVector<double>& samples = furtherSamplesOf(curve);
    // samplePoints() leaves samples outside the points' reach untouched, so values of the previous
    // curve would survive there without this.
    samples.fill(-1.0);
    samplePoints(further, samples.data(), std::clamp(axis()->count(), 0, int(sampleCount)),
                 d->context->linearInterpolation());
}

// The 0 returned on failure is also the valid level of full screen height. With showErrors off the
// failure leaves no trace, neither a box nor a log entry.
double SizingCurve::levelAt(double abscissa, double parameter, bool showErrors) const
{
    try {
        return view()->levelAt(parameter, abscissa);
    } catch (const Exception& error) {
        if (showErrors)
            showMessageBox(MessageCritical, error.message(), QString(), QString());
        return 0.0;
    }
}

double SizingCurve::curveLevel(double abscissa, int member) const
{
    try {
        return view()->curveLevelAt(member, abscissa);
    } catch (const Exception& error) {
        logWarning(error.message());
        return 0.0;
    }
}

// Shifts the level of the current parameter by the amplitude's distance from full screen height,
// walks the members until two neighbours enclose that target, and interpolates the parameter
// between them. The walk expects levels to fall as the parameter grows. An amplitude of 100 has
// distance 0 and returns the current parameter.
double SizingCurve::equivalentParameter(double abscissa, double amplitude) const
{
    const QSharedPointer<CurveFamilyView> family = view();
    const int n = family->size();
    if (n < 2)
        return sizingCurveNoAnswer(QStringLiteral("the family has fewer than two members"));
    const double z = amplitudeRatioToLevel(amplitude);
    if (!std::isfinite(z))
        return sizingCurveNoAnswer(QStringLiteral("the amplitude %1 has no level").arg(amplitude));
    double current = 0.0;
    {
        ParamSysLocker locker;
        current = d->context->settings().familyParameter.value();
    }
    if (fuzzyIsZero(z, sizing::zeroTolerance))
        return current;
    const double currentLevel = levelAt(abscissa, current, false);
    const double target = currentLevel - z;
    const int last = n - 1;
    double level1 = 0.0;
    double parameter1 = 0.0;
    double level2 = 0.0;
    double parameter2 = 0.0;
    // Above full screen height the walk goes up. Say the current parameter 2 has level 14, the
    // next member, 4, has level 4, and the amplitude is 200: the target is about 7.98, the walk
    // stops at once, and the result is 2 + 2 · 6.02 / 10, about 3.2.
    if (z > 0.0) {
        int k = family->countUpTo(current);
        // No member lies above the current parameter, so the answer is a value just past the
        // family's end.
        if (k > last)
            return family->parameterAt(last) + 1.0;
        double level = 0.0;
        do {
            level = curveLevel(abscissa, k);
            ++k;
        } while (k <= last && level > target);
        // Undoes the last increment: j is the member whose level was read last. If even the last
        // member stays above the target, the line is extended past it.
        const int j = k - 1;
        level2 = level;
        parameter2 = family->parameterAt(j);
        // The lower end is the previous member, unless the current parameter lies at or above it
        // and is therefore the closer neighbour.
        if (family->parameterAt(j - 1) > current) {
            level1 = curveLevel(abscissa, j - 1);
            parameter1 = family->parameterAt(j - 1);
        } else {
            level1 = currentLevel;
            parameter1 = current;
        }
    } else {
        // Below full screen height the walk goes down, towards higher levels: an amplitude of 50
        // puts the target about 6.02 above the current level. Member 0 is not read in this walk;
        // it stops at member 1 at the latest.
        int k = family->indexBelow(current);
        if (k == 0)
            return family->parameterAt(1);
        double level = 0.0;
        do {
            level = curveLevel(abscissa, k);
            --k;
        } while (k >= 1 && level < target);
        const int j = k + 1;
        // Keeps the reads of member j + 1 below within the family.
        if (j + 1 > last)
            return sizingCurveNoAnswer(QStringLiteral("the parameter %1 lies above the family's last member").arg(current));
        level1 = level;
        parameter1 = family->parameterAt(j);
        // Mirror of the upward case: the upper end is member j + 1 only if it lies below the
        // current parameter, otherwise the current parameter itself.
        if (current > family->parameterAt(j + 1)) {
            level2 = curveLevel(abscissa, j + 1);
            parameter2 = family->parameterAt(j + 1);
        } else {
            level2 = currentLevel;
            parameter2 = current;
        }
    }
    double parameter = 0.0;
    if (!sizingCurveParameterAt(level1, parameter1, level2, parameter2, target, parameter))
        return sizingCurveNoAnswer(QStringLiteral("two bracketing members have one level at %1").arg(abscissa));
    return parameter;
}

// Returns 0 for an amplitude outside the accepted range, without a message, -1 after an error box,
// and 1 once the offset is stored.
int SizingCurve::calibrateReference(int index, double amplitude)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(amplitude >= double(sizing::minimumCalibrationAmplitude)
          && amplitude <= double(sizing::maximumCalibrationAmplitude)))
        return 0;
    double offset = 0.0;
    {
        ParamSysLocker locker;
        // Comes before the checks, so the context keeps the new position even if the calibration
        // is then refused.
        d->context->setPositionFromIndex(index);
        const double position = d->context->position();
        const QSharedPointer<CurveFamilyView> family = view();
        const double reference = family->referenceParameter();
        if (fuzzyEqual(reference, -1.0, sizing::calibrationTolerance)) {
            showMessageBox(MessageCritical, noReferenceText(), QString(), QString());
            return -1;
        }
        if (position < family->minAbscissa(reference) || position > family->maxAbscissa(reference)) {
            showMessageBox(MessageCritical, outOfRangeText(), QString(), QString());
            return -1;
        }
        SizingSettingsNode& settings = d->context->settings();
        // With a reference level copy of 12 and a family level of 18 the offset is -6; in mode 0 a
        // transfer correction of 2 makes it -4. The distance term below subtracts nothing while
        // referenceDistance is 0.
        offset = d->context->scanReferenceLevelCopy() - levelAt(position, reference, true);
        if (settings.referenceMode.value() == 0)
            offset += settings.transferCorrection.value();
        offset -= 2.0 * d->referenceDistance * settings.referenceCoefficient.value();
    }
    {
        ParamSysLocker locker;
        d->context->settings().calibratedOffset.setValue(offset);
    }
    showMessageBox(MessageInformation, calibratedText(), QString(), QString());
    return 1;
}

QSharedPointer<OwnedItemList> SizingCurveFactory::create(int id, const QSharedPointer<AxisMapping>& axis,
                                                         ItemOwner* owner) const
{
    // The axis must be a SizingContext, since the cast gives null for any other mapping. Each
    // curve gets its own holder, while the context is shared by the curves created on the same
    // axis.
    QSharedPointer<SizingContext> context = axis.dynamicCast<SizingContext>();
    auto holder = QSharedPointer<SizingContextHolder>::create(SizingContextHolder{context});
    return QSharedPointer<SizingCurve>::create(id, context, owner, holder);
}

} // namespace hmi::model
