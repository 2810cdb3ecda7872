#pragma once
// The curve cursors' tests on the sample configuration's A-scan: the followed cursor put on
// a law, which keys the curves; a gate that reads one echo; the message boxes shown.

#include "gatetestsupport.h"
#include "viewtestsupport.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"

#include "model/config/keyedcurvetable.h"
#include "model/config/probenode.h"
#include "model/config/scannode.h"
#include "model/curves/sizingcontext.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/sizingsettings.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/curvegroups.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/switchableleaf.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"

namespace viewtest {

// Gives the view's scan one record per law (and one beyond them), one step per sample,
// and puts the followed cursor's point on the law.
inline void followLaw(ViewBase& view, int law)
{
    ParamSysLocker locker(false);
    auto* values = hmi::model::ScanValuesRecord::of(view.viewNode()->scan());
    values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(plate().samples);
    values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
    values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(plate().samples));
    QVector<double> edges;
    for (int i = 0; i <= lawCount() + 1; ++i)
        edges.append(double(i));
    values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
    hmi::model::CursorMeasurements* point = view.boundCursorNode()->point(0);
    // A new point is on no record yet: onto the first, then to the law.
    point->setPositionFromView(0, 0);
    point->pathIndex->setValue(law);
}

// Makes a scan's curve group ask for its curve (its mode, its own switch when it has one)
// and turns the view's switch for it on, so that the A-scan keeps the group's curve cursor
// through its configuration changes; the switch is offered once the A-scan has heard of
// the group (the test's event loop runs the A-scan's configuration change).
inline void showCurveGroup(ViewBase& view, hmi::model::CurveGroup group)
{
    ParamSysLocker locker(false);
    const hmi::model::CurveGroupLeaves leaves = hmi::model::curveGroupLeaves(*view.viewNode()->scan(), group);
    leaves.mode->setValue(hmi::model::curveGroupMode);
    if (leaves.active)
        leaves.active->setValue(true);
    hmi::model::ViewItemWriteLock write(view.viewNode());
    auto* display = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(view.viewNode()->settings,
                                                                               hmi::model::curveGroupDisplaySwitch(group));
    display->setSwitchedOn(true);
    display->setValue(true);
}

// A gate of the view on [sample - 20, sample + 20] of the law at a level (percent) that has
// measured a trace of zeros with code at sample; its cursor.
inline CursorBase* gateReading(ViewBase& view, int law, int sample, qint16 code, double level)
{
    hmi::model::ExtendedCursorNode* gate = addGate(view, GateSetting{sample - 20, sample + 20, level, 0, false});
    if (!gate)
        return nullptr;
    {
        // New points are on no record: onto the law's, then to the gate's ends.
        ParamSysLocker locker(false);
        for (int i = 0; i < 2; ++i) {
            hmi::model::CursorMeasurements* point = gate->point(i);
            point->setPositionFromView(0, 0);
            point->pathIndex->setValue(law);
            point->stepIndex->setValue(i == 0 ? sample - 20 : sample + 20);
        }
        gate->point(0)->gateEnabled->setValue(true);
    }
    SampleBuffer trace = SampleBuffer::zeros(quint32(sample + 100));
    trace.set(quint32(sample), code);
    CursorBase* cursor = view.cursors().at(view.cursors().indexOfId(gate->objectName()));
    cursor->viewNotification({trace}, 1, 1);
    return cursor;
}

// The scan's sizing family made of four straight members reaching past the gate's sample,
// and a reference member of the user's: a reference taken at the sample lies in the
// family's range. The calibrated offset starts at -9.
inline void coverSample(ViewBase& view, int sample)
{
    ParamSysLocker locker(false);
    hmi::model::ScanNode* scan = view.viewNode()->scan();
    hmi::model::SizingSettingsNode* settings = hmi::model::sizingSettingsOf(scan->entry());
    settings->referenceMode.setValue(2);
    settings->userParameter.setValue(1.0);
    settings->calibratedOffset.setValue(-9.0);
    const double reach = 2.0 * hmi::model::sizingCurvesOf(scan->entry())->sharedContext()->valueAt(sample) + 10.0;
    hmi::model::CurveFamily family;
    for (int k = 0; k < 4; ++k) {
        hmi::model::CurveRecord record;
        for (int i = 0; i <= 4; ++i)
            record.appendPoint(hmi::Vector2(reach * i / 4.0, 0.05 * reach * i / 4.0 - 3.0 * k));
        family.insert(double(k), record);
    }
    QVERIFY(scan->secondProbeRef().typedTarget());
    QVERIFY(scan->secondProbeRef().typedTarget()->wedgeSelection()->setEntries(family));
}

// The texts of the message boxes shown while it lives, each answered at once.
struct ShownMessages
{
    ShownMessages()
    {
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            texts.append(box.text());
            return int(hmi::MessageOk);
        });
    }
    ~ShownMessages() { hmi::setMessageBoxPresenter({}); }
    QStringList texts;
};

} // namespace viewtest
