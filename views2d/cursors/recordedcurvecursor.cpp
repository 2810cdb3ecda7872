/*
 * Keeps an A-scan's recorded curve in step with its scan's settings, and adds and removes the
 * curve's points. The constructor connects the settings to two slots: changes that touch only the
 * drawing mark the cursor dirty, the others make slotSettingsChanged read the settings afresh.
 * recordGatePoint turns a gate reading into a vertex and selects it; deleteSelectedVertex removes
 * the selected one, so both work through m_selectedVertex. Each access to the scan's nodes runs
 * under the tree lock.
 */
#include "views2d/cursors/recordedcurvecursor.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include "base/logger.h"
#include "base/messagebox.h"
#include "base/numeric.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/scannode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/scanlevels.h"
#include "model/curves/sampledcurveset.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::views2d {

using hmi::model::CurveSettingsNode;
using hmi::model::SampledCurveSetNode;
using hmi::model::ScanNode;
using hmi::param::ParamSysLocker;

RecordedCurveCursor::RecordedCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : AmplitudeCurveCursor(cursorNumber, view, styles, RecordedCurveKind)
{
    // An exception here is logged and goes no further: the cursor still gets constructed, with the
    // connections made up to that point.
    try {
        ParamSysLocker locker;
        ScanNode* scan = &watchViewAndCurves();
        if (CurveSettingsNode* settings = settingsOf(*scan)) {
            // Joining the points linearly or not changes only the drawing.
            settings->curveEnabled.connectChanged(this, SLOT(markDirty()));
            for (int i = 0; i < CurveSettingsNode::furtherCurveLimit; ++i)
                if (hmi::model::FurtherCurveItem* item = settings->furtherCurve(i))
                    item->factor.connectChanged(this, SLOT(markDirty()));
            settings->curveKind.connectChanged(this, SLOT(slotSettingsChanged()));
            settings->curveParameterD.connectChanged(this, SLOT(slotSettingsChanged()));
        }
        if (hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(*scan))
            parameters->recordedLevelCorrection.connectChanged(this, SLOT(slotSettingsChanged()));
    } catch (const std::exception& e) {
        logPrintfError("[%s] recorded curve %s: %s", currentThreadName(), qPrintable(id()), e.what());
    }
    // The connections report later changes only, so the present values are read once here, after
    // the block above has released its lock.
    slotSettingsChanged();
}

RecordedCurveCursor::~RecordedCurveCursor() = default;

CurveSettingsNode* RecordedCurveCursor::settingsOf(const ScanNode& scan)
{
    return scan.childAs<CurveSettingsNode>(hmi::model::CurveSettingsChild);
}

// A scan without curve settings counts as switched off.
bool RecordedCurveCursor::isOptionOn(const ScanNode& scan)
{
    const CurveSettingsNode* settings = settingsOf(scan);
    return settings && settings->curveKind.value() == recordedCurveKindValue;
}

hmi::model::ItemMapParam* RecordedCurveCursor::curveMap()
{
    ParamSysLocker locker;
    ScanNode* scan = scanOrNull();
    return scan ? scan->childAs<SampledCurveSetNode>(hmi::model::SampledCurvesChild) : nullptr;
}

void RecordedCurveCursor::slotSettingsChanged()
{
    applyKindSettings([](const ScanNode& scan) {
        KindSettings read;
        // This assignment replaces the whole struct, so the level correction, which comes from
        // another node, has to be filled in after it. Without settings the defaults of
        // KindSettings stay.
        if (const CurveSettingsNode* settings = settingsOf(scan))
            read = {true, settings->curveKind.value() == recordedCurveKindValue, settings->curveParameterD.value()};
        const hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(scan);
        read.levelCorrection = parameters && parameters->recordedLevelCorrection.value();
        return read;
    });
}

void RecordedCurveCursor::deleteSelectedVertex()
{
    // -1 stands for no selected vertex.
    if (m_selectedVertex == -1 || !canEdit() || !m_viewEditFlag)
        return;
    {
        ParamSysLocker locker;
        hmi::model::MapItemHandle item;
        if (!shownCurve(&item) || !item->removeAt(m_selectedVertex))
            return;
    }
    // The vertices counted are those before the removal.
    selectPreviousVertex();
    // Called once the block above has released its lock, and only after a vertex was really
    // removed.
    modelChanged();
    m_dirty = true;
}

void RecordedCurveCursor::recordGatePoint()
{
    // The inspector records the curve from the echoes of a reference recording too: only a
    // hidden curve takes no point.
    if (!m_enabled || !curveMap())
        return;
    ParamSysLocker locker;
    MeasurementSample reading;
    const GateReadingState state = gateReading(reading);
    if (state == GateReadingState::NoGate) {
        showMessageBox(MessageCritical, QCoreApplication::translate("RecordedCurveCursor", "There is no gate on this A-scan to record from."));
        return;
    }
    if (state == GateReadingState::NoReading) {
        showMessageBox(MessageCritical, QCoreApplication::translate("RecordedCurveCursor", "The gate has no valid reading to record."));
        return;
    }
    // The sign is dropped, so a reading of -80 records as 80. Exactly 100 is still taken. NaN
    // needs the isfinite test, because comparing it with the limit yields false.
    const double amplitude = std::abs(reading.value);
    if (!std::isfinite(amplitude) || amplitude > amplitudeLimit) {
        showMessageBox(MessageCritical,
                       QCoreApplication::translate("RecordedCurveCursor", "The gate's amplitude is above full scale."));
        return;
    }
    ScanNode* scan = scanOrNull();
    if (!scan)
        return;
    // The stored curves hold the amplitudes of their reference level: at another level
    // they move by the difference first, and the reference follows.
    if (hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(*scan)) {
        const double current = hmi::model::scanCurrentLevel(*scan);
        const double reference = parameters->referenceLevel.value();
        // With a reference of 40 and a current level of 46, the curves shift by 6 and the
        // reference becomes 46, so the next point finds no difference. When the shift fails the
        // reference stays, and the next recording tries again.
        if (std::isfinite(current) && !fuzzyEqual(current, reference, levelTolerance)
            && parameters->shiftCurveSets(current - reference) && !parameters->referenceLevel.isWriteProtected())
            parameters->referenceLevel.setValue(current);
    }
    // The gate measures the trace the view shows: the curve of its law.
    hmi::model::MapItemHandle item = addCurveSet(frameIndex());
    auto* curve = item ? dynamic_cast<hmi::model::SampledCurve*>(item->curve().data()) : nullptr;
    if (!curve || item->isInterpolated())
        return;
    // An amplitude of 80 where the factor is 2 is stored as 40. A factor of zero or less, or NaN,
    // counts as 1, which keeps the division defined.
    const double factor = curve->stepFactorAt(reading.firstIndex);
    const int index = item->insertAtIndex(reading.firstIndex, amplitude / (factor > 0.0 ? factor : 1.0));
    // The new point becomes the selection, so deleteSelectedVertex called next takes it out again.
    m_selectedVertex = index;
    m_dirty = true;
}

} // namespace hmi::views2d
