/*
 * Turns the stored position of a cursor point into cell numbers along the encoder axes and one
 * running number over paths and steps, and supplies the limits of those values. A lookup starts at
 * the point or at a leaf's parent point, goes to the scan of its cursor, and from there either to
 * the configuration with its encoder setup or to the scan's values record. Limits are read afresh
 * on each call, while indexes are stored by recompute, which returns false when there is no
 * result. The encoder mode decides both the limits and the index formula, so the mode tests in the
 * two places have to agree.
 */
#include "model/state/pointleaves.h"

#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "param/prefsleaves.h"
#include "model/state/cursorlookup.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"

#include <cmath>
#include <limits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The scan-mode value's fixed bounds (degrees) and the margin below a kind-0 scan's low end.
constexpr double modeFixedLower = -90.0;
constexpr double modeFixedUpper = 90.0;
constexpr double modeLowMargin = 1.0;
// The preference that gives the unit factor.
constexpr char unitScaleName[] = "unitScale";
// A point's amplitude is kept in percent of full scale, as the amplitude axes read it and
// as its style moves it, in whole steps: the unit factor scales full scale, 100 %.
constexpr double fullScalePercent = 100.0;

CursorMeasurements* indexPointOf(const Param* leaf)
{
    return leaf->parentAs<CursorMeasurements>();
}

ConfigNode* pointConfigOf(const CursorMeasurements* point)
{
    // The cast only satisfies cursorScanOf, which takes a non-const point.
    ConfigNode* config = cursorScanOf(const_cast<CursorMeasurements*>(point))->config();
    if (!config)
        throw Exception(QStringLiteral("the scan belongs to no configuration"), WrongTypeError);
    return config;
}

ScanValuesRecord* indexValuesOf(const CursorMeasurements* point)
{
    return ScanValuesRecord::of(cursorScanOf(const_cast<CursorMeasurements*>(point)));
}

// The bounds of a coordinate, read under the tree lock; a failed lookup is logged and
// gives 0 for a bound and 1 for a step.
template <typename Read>
CoordinateBounds boundsLogged(const CursorMeasurements* point, const Read& read)
{
    CoordinateBounds bounds;
    // The result is assigned only after read has returned, so an exception leaves the defaults 0,
    // 0 and 1 in bounds. That is why the return value of computeLogged is not needed here.
    computeLogged(point, [&bounds, &read] {
        bounds = read();
        return true;
    });
    return bounds;
}

} // namespace

namespace {

EncoderSetupNode* pointindexesEncoderSetup(ConfigNode* config)
{
    // Callers dereference the setup without a check of their own, so a missing one has to end here
    // as an exception.
    EncoderSetupNode* setup = config->encoderSetup();
    if (!setup)
        throw Exception(QStringLiteral("the configuration has no encoder setup"), WrongTypeError);
    return setup;
}

} // namespace

EncoderSetupNode* encoderSetupOf(CursorMeasurements* point)
{
    return pointindexesEncoderSetup(pointConfigOf(point));
}

// --- bounds -----------------------------------------------------------------------------------

namespace {

// The limits of the view's axes as the encoder setup of a configuration gives them.
CoordinateBounds indexAxisBounds(EncoderSetupNode* setup)
{
    // The index axis is encoded in mode 2 only. In any other mode both limits are 0, which leaves
    // the coordinate a single position.
    if (int(setup->mode()->value()) != 2)
        return CoordinateBounds{0.0, 0.0, 1.0};
    EncoderAxisNode* axis = setup->indexAxis();
    return CoordinateBounds{axis->start()->value(), axis->end()->value(), axis->step()->value()};
}

CoordinateBounds scanAxisBounds(ConfigNode* config, EncoderSetupNode* setup)
{
    if (!setup->mode()->isValue1or2()) {
        // Without an encoded scan axis the coordinate counts the inspection's entries from 0, so
        // the last one is count - 1: 64 entries give 0 to 63 in steps of 1. This is the reason the
        // configuration is passed in beside the setup.
        const double count = config->inspection()->entryCount()->value();
        return CoordinateBounds{0.0, count - 1.0, 1.0};
    }
    EncoderAxisNode* axis = setup->scanAxis();
    return CoordinateBounds{axis->start()->value(), axis->end()->value(), axis->step()->value()};
}

} // namespace

CoordinateBounds pointXBounds(const CursorMeasurements* point)
{
    return boundsLogged(point,
                        [point] { return indexAxisBounds(encoderSetupOf(const_cast<CursorMeasurements*>(point))); });
}

CoordinateBounds pointYBounds(const CursorMeasurements* point)
{
    return boundsLogged(point, [point] {
        // One lookup of the configuration serves both branches.
        ConfigNode* config = pointConfigOf(point);
        return scanAxisBounds(config, pointindexesEncoderSetup(config));
    });
}

ViewAxisBounds pointViewBounds(const CursorMeasurements* point, ScanNode* scan)
{
    // An exception here is swallowed without a log entry because the separate calls below repeat
    // the lookups and log their own failures. Both axes succeed together or neither result is
    // used. The passed scan serves this first attempt only; the fallback finds the scan through
    // the point.
    try {
        ParamSysLocker locker;
        ConfigNode* config = scan ? scan->config() : pointConfigOf(point);
        if (!config)
            throw Exception(QStringLiteral("the scan belongs to no configuration"), WrongTypeError);
        EncoderSetupNode* setup = pointindexesEncoderSetup(config);
        return ViewAxisBounds{indexAxisBounds(setup), scanAxisBounds(config, setup)};
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
    // Rare: each axis is asked again on its own, so that each gives and logs what it
    // always has (one axis may still be found where the other is not).
    return ViewAxisBounds{pointXBounds(point), pointYBounds(point)};
}

CoordinateBounds scanModeBounds(const CursorMeasurements* point)
{
    return boundsLogged(point, [point] {
        ScanNode* scan = cursorScanOf(const_cast<CursorMeasurements*>(point));
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        // Both limits are read before the kind is known, so an exception from either gives the
        // default bounds for the kinds with fixed limits as well.
        const double low = values->doubleMember(ScanValuesRecord::ModeLow).value();
        const double high = values->doubleMember(ScanValuesRecord::ModeHigh).value();
        switch (scan->scanKindCode()) {
        case 0: {
            // The step is never below 1: a stored 0.5 gives 1, a stored 2.5 stays 2.5, and a value
            // that is no number also gives 1 because the comparison fails. With a low end of 40
            // and a high end of 70 the range becomes 39 to 70.
            const double step = values->doubleMember(ScanValuesRecord::ModeStep).value();
            return CoordinateBounds{low - modeLowMargin, high, step > 1.0 ? step : 1.0};
        }
        case 1: return CoordinateBounds{low, high, 1.0};
        // Kinds 2 and 3 use the upper half of the fixed range, and the default takes all of it;
        // the record's own limits play no part in either.
        case 2:
        case 3: return CoordinateBounds{0.0, modeFixedUpper, 1.0};
        default: return CoordinateBounds{modeFixedLower, modeFixedUpper, 1.0};
        }
    });
}

CoordinateBounds unitBounds(const CursorMeasurements* point)
{
    // An unlisted point is answered before any lookup of the tree root, the preferences or the
    // scan, so it gets its wide range even where those are absent.
    if (point->indexInCursor() == -1)
        return CoordinateBounds{-unlistedUnitBound, unlistedUnitBound, 1.0};
    return boundsLogged(point, [point] {
        Param* root = point->root();
        Param* prefs = root && root->hasChild(QStringLiteral("prefs")) ? root->child(QStringLiteral("prefs")) : nullptr;
        if (!prefs)
            throw Exception(QStringLiteral("there are no preferences"), NotFoundError);
        // A child of that name but of another type makes the cast give null and is treated like a
        // missing one, with factor 1.
        auto* scale = prefs->hasChild(QLatin1String(unitScaleName))
                          ? dynamic_cast<hmi::param::UnitFactorLeaf*>(prefs->child(QLatin1String(unitScaleName)))
                          : nullptr;
        // Preferences without the unit scale use the plain unit.
        const double factor = (scale ? scale->unitFactor() : 1.0) * fullScalePercent;
        // A unit factor of 2 gives a limit of 200: the range is -200 to 200 when the scan's unit
        // bound is 0, and 0 to 200 for any other value.
        const bool symmetric = indexValuesOf(point)->intMember(ScanValuesRecord::UnitBound).value() == 0;
        return CoordinateBounds{symmetric ? -factor : 0.0, factor, 1.0};
    });
}

// --- encoder indexes ----------------------------------------------------------------------------

EncoderIndexLeaf::EncoderIndexLeaf(CursorMeasurements* point, const QString& name, Axis axis)
    : LinkableIntLeaf(point, name, true)
    , m_axis(axis)
{
    ParamSysLocker locker;
    if (axis == XIndex)
        addDependency(point->pointX);
    else
        addSource(point->pointY);
    // The position is registered before this block, so the leaf still follows it when the setup
    // lookup throws.
    try {
        EncoderSetupNode* setup = encoderSetupOf(point);
        addSource(setup->mode());
        EncoderAxisNode* encoderAxis = axis == XIndex ? setup->indexAxis() : setup->scanAxis();
        // The index axis counts its cells from its start, the scan axis from its origin.
        addSource(axis == XIndex ? static_cast<Param*>(encoderAxis->start()) : encoderAxis->origin());
        addSource(encoderAxis->step());
    } catch (const Exception&) {
        // Without an encoder setup the index is the position itself.
    }
}

bool EncoderIndexLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = indexPointOf(this);
        // The position comes from the point's record and not from the pointX or pointY leaf; those
        // leaves are registered in the constructor so that their changes reach this one.
        const PointPosition& record = point->position();
        const double position = m_axis == XIndex ? record.value1 : record.value2;
        if (!std::isfinite(position))
            return false;
        EncoderSetupNode* setup = encoderSetupOf(point);
        // These are the same mode tests as in indexAxisBounds and scanAxisBounds: x is encoded in
        // mode 2 only, y in modes 1 and 2. Changing one place alone would let index and limits
        // disagree.
        const bool encoded = m_axis == XIndex ? int(setup->mode()->value()) == 2 : setup->mode()->isValue1or2();
        std::optional<int> index;
        if (encoded) {
            // The index axis counts its cells from its lower limit, the scan axis from its
            // origin; the quotient is rounded in single precision, halves away from zero.
            const EncoderAxisNode* axis = m_axis == XIndex ? setup->indexAxis() : setup->scanAxis();
            const double from = m_axis == XIndex ? axis->start()->value() : axis->origin()->value();
            // With a start of 10, a step of 0.5 and a position of 11.3 the quotient is 2.6, which
            // rounds to cell 3. A step of 0 gives an infinity or no number, and the next test
            // turns that away.
            const double quotient = (position - from) / axis->step()->value();
            // The range is tested again inside truncatedInt32 because single precision can push a
            // quotient over the edge: 2147483647 becomes 2147483648 as a float, which yields no
            // index.
            if (std::isfinite(quotient) && std::abs(quotient) <= double(std::numeric_limits<qint32>::max()))
                index = truncatedInt32(double(std::round(float(quotient))));
        } else {
            // Truncation goes toward zero, so 7.9 gives 7 and -7.9 gives -7, unlike the rounding
            // of an encoded axis.
            index = truncatedInt32(position);
        }
        if (!index)
            return false;
        store(*index);
        return true;
    });
}

qint32 EncoderIndexLeaf::maximum() const
{
    try {
        ParamSysLocker locker;
        CursorMeasurements* point = indexPointOf(this);
        EncoderSetupNode* setup = encoderSetupOf(point);
        // Cells are numbered from 0, so an axis with 100 cells has 99 as its highest index. A
        // lookup that throws is logged and gives 0.
        if (m_axis == XIndex)
            return setup->indexAxis()->count()->value() - 1;
        if (setup->mode()->isValue1or2())
            return setup->scanAxis()->count()->value() - 1;
        return pointConfigOf(point)->inspection()->entryCount()->value() - 1;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: no bound: %2").arg(path(), e.message()));
    }
    return 0;
}

// --- the linear index ------------------------------------------------------------------------------

bool EncoderIndexLeaf::validate(QString& message) const
{
    // The order decides which message the caller sees: the owner's gate comes first, then the
    // coordinate the index is made from, and the leaf's own check last.
    if (!pointOwnerGate(this, message))
        return false;
    if (const auto* point = dynamic_cast<const CursorMeasurements*>(parentParam())) {
        const Param* source = m_axis == XIndex ? static_cast<const Param*>(point->pointX) : point->pointY;
        if (!pointSourceCheck(source, message))
            return false;
    }
    return LinkableIntLeaf::validate(message);
}

bool LinearIndexLeaf::validate(QString& message) const
{
    return pointOwnerGate(this, message) && DerivedLeaf<qint32>::validate(message);
}

SizingAbscissaLeaf::SizingAbscissaLeaf(CursorMeasurements* point, const QString& name)
    : DerivedLeaf<double>(point, name)
{
    addSource(point->pathDistance);
}

bool SizingAbscissaLeaf::recompute() const
{
    // A parent of another type gives the distance 0 and still counts as a successful computation.
    auto* point = dynamic_cast<CursorMeasurements*>(parentParam());
    store(point ? point->pathDistance->value() : 0.0);
    return true;
}

LinearIndexLeaf::LinearIndexLeaf(CursorMeasurements* point, const QString& name)
    : DerivedLeaf<qint32>(point, name, true)
{
    addSource(point->stepIndex);
    addSource(point->pathIndex);
    addSource(point->hasData);
}

bool LinearIndexLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = indexPointOf(this);
        qint64 value = -1;
        if (point->hasData->value()) {
            // The scan is asked only when the point has data, so a point without data gets -1 with
            // no lookup that could fail.
            const qint64 steps = indexValuesOf(point)->intMember(ScanValuesRecord::StepCount).value();
            // The product is formed in 64 bits so that the range test sees the true value before
            // it is narrowed. Path 3 with 500 steps per path and step 20 gives 1520.
            value = qint64(point->pathIndex->value()) * steps + point->stepIndex->value();
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                return false;
        }
        store(qint32(value));
        return true;
    });
}

// --- bounds of the record's indexes ---------------------------------------------------------------

qint32 PathIndexLeaf::maximum() const
{
    try {
        ParamSysLocker locker;
        return indexValuesOf(indexPointOf(this))->intMember(ScanValuesRecord::RecordCount).value();
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: no bound: %2").arg(path(), e.message()));
    }
    return 0;
}

qint32 StepIndexLeaf::maximum() const
{
    try {
        ParamSysLocker locker;
        CursorMeasurements* point = indexPointOf(this);
        // The step count limits the index only while the owner's reposition flag is set: 500 steps
        // then give 499. Otherwise the int range is the only limit and the scan is not asked.
        if (!point->ownerRepositionFlag())
            return std::numeric_limits<qint32>::max();
        return indexValuesOf(point)->intMember(ScanValuesRecord::StepCount).value() - 1;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: no bound: %2").arg(path(), e.message()));
    }
    return 0;
}

double PointModeLeaf::minimum() const
{
    // Minimum, maximum and step each run the full scan lookup and keep nothing, so they follow a
    // changed scan at once, at the cost of three lookups for a caller that needs all three.
    return scanModeBounds(indexPointOf(this)).lower;
}

double PointModeLeaf::maximum() const
{
    return scanModeBounds(indexPointOf(this)).upper;
}

double PointModeLeaf::step() const
{
    return scanModeBounds(indexPointOf(this)).step;
}

double UnitScaledLeaf::minimum() const
{
    return unitBounds(parentAs<CursorMeasurements>()).lower;
}

double UnitScaledLeaf::maximum() const
{
    return unitBounds(parentAs<CursorMeasurements>()).upper;
}

} // namespace hmi::model
