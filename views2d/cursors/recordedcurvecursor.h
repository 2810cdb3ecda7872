#pragma once
// The A-scan's recorded reference curve (kind 13): an amplitude curve whose points are
// taken one by one from the view's gate (recordGatePoint) and deleted vertex by vertex. It
// exists while the scan's curve settings enable it; its settings (enabled, offset curves)
// and the view's edit flag are read again whenever they change.
//
//     view->cursors().addRecordedCurveCursor();        // refused while the curve is off
//     recorded->recordGatePoint();                     // the gate's peak as a new point
//
// The curves are the scan's amplitude curve set, one curve per law.

#include "views2d/cursors/amplitudecurvecursor.h"

namespace hmi::model {
class CurveSettingsNode;
class SampledCurveSetNode;
} // namespace hmi::model

namespace hmi::views2d {

class RecordedCurveCursor : public AmplitudeCurveCursor
{
    Q_OBJECT
public:
    // The largest gate amplitude a point takes: full scale, in percent.
    static constexpr double amplitudeLimit = 100.0;
    // The curve settings' kind that enables the recorded curve (the amplitude curve set
    // applies then).
    static constexpr int recordedCurveKindValue = 3;
    // Levels closer than this are equal: the curves are not shifted.
    static constexpr double levelTolerance = 1e-6;

    RecordedCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);
    ~RecordedCurveCursor() override;

    hmi::model::ItemMapParam* curveMap() override;
    void recordPoint() override { recordGatePoint(); }

    // The scan's curve settings and whether they enable the curve. Caller holds the tree lock.
    static hmi::model::CurveSettingsNode* settingsOf(const hmi::model::ScanNode& scan);
    static bool isOptionOn(const hmi::model::ScanNode& scan);

public slots:
    void slotSettingsChanged();
    // Removes the selected vertex of the shown curve; the one before it becomes selected.
    // Only in a configuration file, with the view's edit flag on.
    void deleteSelectedVertex();
    // The gate's peak becomes a point of the shown curve (divided by the gain-step factor
    // there). A changed scan level first moves the stored curves to it. Refused with a
    // message, nothing changed, without a gate, with an invalid reading or an amplitude
    // above full scale.
    void recordGatePoint();
};

} // namespace hmi::views2d
