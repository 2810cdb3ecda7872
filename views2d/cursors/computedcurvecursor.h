#pragma once
// The A-scan's computed reference curve (kind 14): an amplitude curve that its set computes
// from one reference echo. recordReference hands the set the view's gate reading; the set
// takes it only inside its acceptance window, so outside it the cursor changes the scan's
// level and tries again after retryIntervalMs, at most ten takes per recording. One
// recording runs at a time: a new request restarts it. The outcome is the scan's computed
// status (1 taken, 2 failed).
//
//     view->cursors().addComputedCurveCursor();       // while the sizing settings enable it
//     QMetaObject::invokeMethod(computed, "recordReference");
//
// The curves are the scan's sizing curves, one per law. The view shows no point marks.

#include "views2d/cursors/amplitudecurvecursor.h"

#include <QTimer>

namespace hmi::model {
class SizingSettingsNode;
} // namespace hmi::model

namespace hmi::views2d {

class ComputedCurveCursor : public AmplitudeCurveCursor
{
    Q_OBJECT
public:
    // The sizing settings' kind that makes the computed curve apply.
    static constexpr int computedCurveKindValue = 3;
    // The level change between takes (dB, amplitudes in percent of full scale): at or above
    // saturation one fixed step down; outside the window [windowLow, windowHigh] the change
    // that brings the amplitude to target, k·ln(target / a), k = 20 / ln 10; inside it none.
    static constexpr double saturation = 100.0;
    static constexpr double saturationStep = 6.0;
    static constexpr double windowLow = 60.0;
    static constexpr double windowHigh = 95.0;
    static constexpr double target = 80.0;
    static const double levelPerLogRatio;
    // Levels are kept on steps of levelStep, the magnitude rounded half up.
    static constexpr double levelStep = 0.1;
    static constexpr double roundingOffset = 0.05;
    static constexpr double levelTolerance = 1e-6;
    // The most level changes of one recording.
    static constexpr int attemptLimit = 9;
    // The wait before a take after a level change; tests may shorten it.
    static int retryIntervalMs();
    static void setRetryIntervalMs(int interval);

    ComputedCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);
    ~ComputedCurveCursor() override;

    hmi::model::ItemMapParam* curveMap() override;
    void recordPoint() override { recordReference(); }
    // The computed curve has no selectable vertex: after the base's geometry update the
    // vertices are none and the selection 0.
    void modelChanged() override;

    // The scan's sizing settings and whether they enable the curve. Caller holds the tree lock.
    static hmi::model::SizingSettingsNode* settingsOf(const hmi::model::ScanNode& scan);
    static bool isOptionOn(const hmi::model::ScanNode& scan);
    // The level of the next take for an amplitude a at level g (before rounding); a level
    // that is no finite number for an amplitude of 0 or below.
    static double nextLevel(double level, double amplitude);
    // The level on its step: the magnitude rounded, the sign kept.
    static double roundedLevel(double level);

    int attempts() const { return m_attempts; }
    bool isRetryPending() const { return m_retryTimer.isActive(); }
    // The scan's computed status; 0 without curve parameters.
    int status() const;

    // Changes the scan's level for an amplitude outside the window and schedules the next
    // take; gives up (message, status 2) after the ninth change.
    void adjustLevelAndRetry(double amplitude);
    // The curve computed again by its set (configuration files only).
    void rebuildCurve();

public slots:
    // The base's values, then the node's scan number.
    void nameChanged() override;
    void slotSettingsChanged();
    // One take of the gate's reading; a pending retry is dropped: the recording starts again.
    void recordReference();

private:
    // One take; throws the model's exception for a curve map without a scan.
    void takeReference();
    void setStatus(int status);
    // Called by the retry timer: the next take of the same recording.
    void retry();

    int m_attempts = 0;
    QTimer m_retryTimer;
};

} // namespace hmi::views2d
