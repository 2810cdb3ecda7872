/*
 * Takes a reference echo from the view's gate and steers the scan's level until the curve set
 * accepts the echo. recordReference and the timer's retry both lead into takeReference; a result
 * of 1 rebuilds the curve, a result of 0 goes to adjustLevelAndRetry, which sets a new level and
 * starts the timer for the next take. m_attempts ties the takes of one recording together and
 * returns to 0 on success, on giving up and when a request interrupts a wait. The tree lock is
 * taken again inside scopes that already hold it, so these methods rely on it being recursive.
 */
#include "views2d/cursors/computedcurvecursor.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/scanlevels.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/sizingsettings.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <limits>

namespace hmi::views2d {

using hmi::model::ScanNode;
using hmi::model::SizingSettingsNode;
using hmi::param::ParamSysLocker;

// Turns a natural logarithm of an amplitude ratio into decibels: a ratio of 2 gives 8.686 x 0.693,
// about 6.02 dB.
const double ComputedCurveCursor::levelPerLogRatio = 20.0 / std::log(10.0);

namespace {

// One value for the whole process: the function-local static is returned by reference, so the
// setter changes the wait of every cursor from its next timer start on.
int& retryInterval()
{
    static int interval = 300;
    return interval;
}

} // namespace

int ComputedCurveCursor::retryIntervalMs()
{
    return retryInterval();
}

void ComputedCurveCursor::setRetryIntervalMs(int interval)
{
    // A negative interval becomes 0, with which the timer fires as soon as the event loop gets to
    // it.
    retryInterval() = std::max(0, interval);
}

ComputedCurveCursor::ComputedCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : AmplitudeCurveCursor(cursorNumber, view, styles, ComputedCurveKind)
{
    // Single shot, because each take decides by its result whether another one follows.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ComputedCurveCursor::retry);
    // An exception in here is logged and the construction goes on, with the notifications that
    // were connected up to then.
    try {
        ParamSysLocker locker;
        ScanNode* scan = &watchViewAndCurves();
        if (SizingSettingsNode* settings = settingsOf(*scan)) {
            settings->familyParameter.connectChanged(this, SLOT(markDirty()));
            settings->settingsKind.connectChanged(this, SLOT(slotSettingsChanged()));
            settings->furtherCurveCount.connectChanged(this, SLOT(slotSettingsChanged()));
        }
        if (hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(*scan))
            parameters->computedLevelCorrection.connectChanged(this, SLOT(slotSettingsChanged()));
    } catch (const std::exception& e) {
        logPrintfError("[%s] computed curve %s: %s", currentThreadName(), qPrintable(id()), e.what());
    }
    // The connections report later changes only, so the present settings are read once by a direct
    // call.
    slotSettingsChanged();
    m_attempts = 0;
    if (AScanView* ascan = aScan())
        ascan->setShowsPoints(false);
}

ComputedCurveCursor::~ComputedCurveCursor() = default;

SizingSettingsNode* ComputedCurveCursor::settingsOf(const ScanNode& scan)
{
    return scan.entry() ? hmi::model::sizingSettingsOf(scan.entry()) : nullptr;
}

bool ComputedCurveCursor::isOptionOn(const ScanNode& scan)
{
    const SizingSettingsNode* settings = settingsOf(scan);
    return settings && settings->settingsKind.value() == computedCurveKindValue;
}

hmi::model::ItemMapParam* ComputedCurveCursor::curveMap()
{
    // The lock ends with the return; a caller that goes on using the map must hold the lock
    // itself, as takeReference does.
    ParamSysLocker locker;
    ScanNode* scan = scanOrNull();
    return scan && scan->entry() ? hmi::model::sizingCurvesOf(scan->entry()) : nullptr;
}

void ComputedCurveCursor::modelChanged()
{
    // The base's update comes first: clearing before it would let the base put its vertices and
    // selection back.
    AmplitudeCurveCursor::modelChanged();
    m_vertexPixels.clear();
    m_selectedVertex = 0;
}

void ComputedCurveCursor::nameChanged()
{
    AmplitudeCurveCursor::nameChanged();
    publishCurveRows(hmi::model::computedCurveValueRows());
}

void ComputedCurveCursor::slotSettingsChanged()
{
    // The lambda only reads the tree and hands the values back. Without sizing settings the first
    // three fields keep their defaults; the level correction lives in another node and is read on
    // its own.
    applyKindSettings([](const ScanNode& scan) {
        KindSettings read;
        if (const SizingSettingsNode* settings = settingsOf(scan))
            read = {true, settings->settingsKind.value() == computedCurveKindValue, settings->furtherCurveCount.value()};
        const hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(scan);
        read.levelCorrection = parameters && parameters->computedLevelCorrection.value();
        return read;
    });
}

int ComputedCurveCursor::status() const
{
    ParamSysLocker locker;
    ScanNode* scan = scanOrNull();
    const hmi::model::CurveParametersNode* parameters = scan ? curvelevel::parametersOf(*scan) : nullptr;
    return parameters ? parameters->computedStatus.value() : 0;
}

void ComputedCurveCursor::setStatus(int status)
{
    ParamSysLocker locker;
    ScanNode* scan = scanOrNull();
    hmi::model::CurveParametersNode* parameters = scan ? curvelevel::parametersOf(*scan) : nullptr;
    // A write-protected status is skipped silently, so status() then still gives the old value.
    if (parameters && !parameters->computedStatus.isWriteProtected())
        parameters->computedStatus.setValue(status);
}

double ComputedCurveCursor::nextLevel(double level, double amplitude)
{
    // An amplitude of 0 or below is no echo: it has no level that would bring it to target.
    if (!(amplitude > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    // Tested before the window, since 100 also lies above windowHigh and would get the ratio's
    // change of -1.94 dB instead of the fixed -6 dB.
    if (amplitude >= saturation)
        return level - saturationStep;
    // An amplitude of 40 asks for 8.686 x ln(80 / 40) = +6.02 dB, one of 97 for -1.67 dB.
    if (amplitude < windowLow || amplitude > windowHigh)
        return level + levelPerLogRatio * std::log(target / amplitude);
    return level;
}

double ComputedCurveCursor::roundedLevel(double level)
{
    // Rounding works on the magnitude, so both signs behave alike: 36.02 gives floor(360.7) = 360
    // steps, 36.0; -12.37 gives 124 steps, -12.4.
    const double sign = level < 0.0 ? -1.0 : 1.0;
    const double steps = std::floor((sign * level + roundingOffset) / levelStep);
    // A level that is no number, or too large for the integer conversion below, goes back
    // unrounded; adjustLevelAndRetry then stops on the non-finite one.
    if (!std::isfinite(steps) || steps < 0.0 || steps > double(std::numeric_limits<std::int64_t>::max()))
        return level;
    return sign * double(std::uint64_t(steps)) * levelStep;
}

void ComputedCurveCursor::recordReference()
{
    // One recording at a time: a request while a retry waits starts the recording again.
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        m_attempts = 0;
    }
    try {
        takeReference();
    } catch (const Exception& e) {
        logError(QStringLiteral("Computed curve %1: no reference taken: %2").arg(id(), e.message()));
    }
}

// Unlike recordReference this leaves m_attempts standing, so the limit counts across the takes.
// The exception is caught here because it must not leave a slot called from the event loop.
void ComputedCurveCursor::retry()
{
    try {
        takeReference();
    } catch (const Exception& e) {
        logError(QStringLiteral("Computed curve %1: no reference taken: %2").arg(id(), e.message()));
    }
}

void ComputedCurveCursor::takeReference()
{
    double amplitude = 0.0;
    int result = 0;
    {
        // Reading, curve set and calibration share one lock scope, so the echo is entered against
        // the same tree state it was read from. The result is acted on after the scope.
        ParamSysLocker locker;
        hmi::model::ItemMapParam* map = curveMap();
        if (map && !map->parentParam())
            throw Exception(QStringLiteral("%1 (%2) has no scan").arg(map->objectName(), map->path()), 3);
        MeasurementSample reading;
        const GateReadingState state = gateReading(reading);
        if (state == GateReadingState::NoGate) {
            showMessageBox(MessageCritical,
                           QCoreApplication::translate("ComputedCurveCursor", "There is no gate on this A-scan to take the reference from."));
            setStatus(2);
            return;
        }
        if (state == GateReadingState::NoReading) {
            showMessageBox(MessageCritical,
                           QCoreApplication::translate("ComputedCurveCursor", "The gate has no valid reading to take as reference."));
            setStatus(2);
            return;
        }
        // The sign is dropped: the level change takes the logarithm of target / amplitude, which
        // needs a positive number.
        amplitude = std::abs(reading.value);
        // An echo of no amplitude is no echo: no level brings it to the window.
        if (!(amplitude > 0.0) || !std::isfinite(amplitude)) {
            setStatus(2);
            return;
        }
        hmi::model::MapItemHandle item = addCurveSet(frameIndex());
        // An empty handle and a curve of another type both end as null here and fail the take with
        // status 2.
        auto* curve = item ? dynamic_cast<hmi::model::SizingCurve*>(item->curve().data()) : nullptr;
        if (!curve) {
            setStatus(2);
            return;
        }
        result = curve->calibrateReference(reading.firstIndex, amplitude);
    }
    switch (result) {
    case 1:
        // Set here as well as in rebuildCurve, which returns before its own mark when the curve
        // cannot be edited.
        m_dirty = true;
        m_attempts = 0;
        setStatus(1);
        rebuildCurve();
        break;
    case 0:
        // The status reads 2 while a retry waits and turns to 1 only when a later take succeeds.
        setStatus(2);
        adjustLevelAndRetry(amplitude);
        break;
    default:
        setStatus(2);
        break;
    }
}

void ComputedCurveCursor::adjustLevelAndRetry(double amplitude)
{
    ParamSysLocker locker;
    ScanNode* scan = scanOrNull();
    if (!scan)
        return;
    // Refused takes 1 to 9 change the level; the tenth makes the counter 10, which ends the
    // recording and clears it for the next one.
    if (++m_attempts > attemptLimit) {
        m_attempts = 0;
        showMessageBox(MessageCritical,
                       QCoreApplication::translate("ComputedCurveCursor", "No reference echo came into the window: the reference was not taken."));
        setStatus(2);
        return;
    }
    const double level = roundedLevel(nextLevel(hmi::model::scanCurrentLevel(*scan), amplitude));
    // A level that is no number would be saved with the file: such an echo ends the recording.
    if (!std::isfinite(level)) {
        setStatus(2);
        return;
    }
    // The level is written before the timer starts, so the whole wait runs with the new level in
    // place.
    hmi::model::setScanCurrentLevel(*scan, level);
    m_retryTimer.start(retryIntervalMs());
}

void ComputedCurveCursor::rebuildCurve()
{
    if (!canEdit())
        return;
    hmi::model::MapItemHandle item = addCurveSet(frameIndex());
    ParamSysLocker locker;
    if (auto* curve = item ? dynamic_cast<hmi::model::SizingCurve*>(item->curve().data()) : nullptr)
        curve->refreshFromFamily();
    m_dirty = true;
}

} // namespace hmi::views2d
