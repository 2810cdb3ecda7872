#pragma once
// The base of the A-scan's two reference-curve cursors (recorded, kind 13; computed, kind
// 14): a curve set per law in the scan's curve map (a SampledCurve: its main curve, up to
// three offset curves and the gain steps), drawn over the A-scan in percent of full scale,
// scaled by the scan's level over the curve's reference level while the level correction is
// on; the trace measured against the curve; the gate's peak relative to the curve.
//
//     cursor->addCurveSet(frame);          // the set of a law, made when absent
//     cursor->clearCurveSet();             // only in a configuration file
//
// Curve sets are read and changed under the tree lock; the polylines are drawn after it.

#include "views2d/cursors/gatecursor.h"
#include "views2d/cursors/polycursorbase.h"

#include "model/curves/curvepublishedvalues.h"
#include "model/curves/itemmap.h"

#include <QColor>

namespace hmi::model {
class CurveParametersNode;
class SampledCurve;
class ScanNode;
} // namespace hmi::model


namespace hmi::views2d {

// The decibel arithmetic of the reference curves: a level difference of d dB scales
// amplitudes by base^(d / divisor).
namespace curvelevel {
inline constexpr double base = 10.0;
inline constexpr double divisor = 20.0;
// Curve values are percent of the A-scan's full scale (its fullScaleCode).
inline constexpr double percentOfFullScale = 0.01;
// A sample reaches the curve at (this factor x) the curve's amplitude.
inline constexpr double reachFactor = 1.0;
double levelFactor(double levelDifference);
// The scan's curve parameters (the level its curves were recorded at, the level-correction
// flags); null when the scan has none. Caller holds the tree lock.
hmi::model::CurveParametersNode* parametersOf(const hmi::model::ScanNode& scan);
} // namespace curvelevel

class AmplitudeCurveCursor : public PolyCursorBase, public GateCurveReference
{
public:
    // The colours of the offset curves by rising level.
    static const QVector<QColor>& offsetCurveColours();

    AmplitudeCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind);
    ~AmplitudeCurveCursor() override;

    // The A-scan's full scale in sample codes; 0 on any other view.
    int fullScaleCode() const;
    // A code amplitude per percent of a curve value: full scale, times the level factor of
    // the scan's level over the curves' reference level while the level correction is on.
    double amplitudeScale();
    // The A-scan's sample count.
    int sampleCount() const;
    int lastSampleIndex(const hmi::model::AxisPointList& points) const;

    // The curve set of a frame (of frameIndex), made when absent; null when the map has no
    // set for it or the cursor no map. Marks the cursor dirty.
    hmi::model::MapItemHandle addCurveSet(int frame);
    hmi::model::MapItemHandle addCurveSet();
    // Empties the shown set; only while canEdit.
    void clearCurveSet();

    // The reading of the view's gate: what its cursor kept of its last measurement of the
    // trace the view shows (the sample and its amplitude in percent of full scale). The gate
    // record's step index is a cell of the record, not the trace's sample.
    enum class GateReadingState { NoGate, NoReading, Valid };
    GateReadingState gateReading(MeasurementSample& reading) const;

    quint8 curveCount() const { return m_curveCount; }
    bool levelCorrection() const { return m_levelCorrection; }
    const QVector<QColor>& curveColours() const { return m_curveColours; }

    // Curves are edited only in configuration files.
    bool canEdit() override;
    void modelChanged() override;
    void draw(QPainter* painter) override;
    // The trace against the curve: the first slot the sample that exceeds the curve most,
    // with its level relative to the curve; the second the first sample that reaches it.
    void viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode) override;
    // The sample at sampleIndex + offset relative to the curve at sampleIndex, in percent
    // of the curve; 0 without a curve there.
    double amplitudeRelativeToCurve(const SampleBuffer& trace, int sampleIndex, int offset) override;

    // Publishes, after the position values, the groups of the two measurement slots and the
    // six values of the curve's peak record and node (curvepublishedvalues.h); what was made
    // before a failure stays published and goes with the next name.
    void nameChanged() override;

    // The pixel of a code amplitude at a sample; (-1, -1) outside the trace or the image.
    QPoint curvePixel(int sample, double amplitude) const;
    // The pixels of a curve's points through curvePixel, outside ones dropped.
    QVector<QPoint> pointPixels(const hmi::model::SampledCurve& set, const hmi::model::AxisPointList& points,
                                double scale) const;
    // The pixels of a curve's per-sample values at its points, its gain-step edges and a
    // grid of about reduction steps; negative values and outside pixels dropped.
    QVector<QPoint> densePixels(const hmi::model::SampledCurve& set, const hmi::model::AxisPointList& points,
                                const QVector<double>& values, double scale, int reduction) const;

protected:
    // The view's scan, after the cursor follows the view's edit flag and its curve map and
    // takes the flag's value; throws when the view's node or scan is gone. Caller holds the
    // tree lock; called from the kinds' constructors, so `curveMap` is the kind's.
    hmi::model::ScanNode& watchViewAndCurves();
    // Publishes the rows' values of the cursor's node as its derived nodes; a failure is logged.
    void publishCurveRows(const hmi::model::CurveValueRows& rows);
    // The shown set's curve; null unless the map holds points and a set for frameIndex.
    // Caller holds the tree lock.
    hmi::model::SampledCurve* shownCurve(hmi::model::MapItemHandle* item = nullptr);
    // The offset curves' slots in rising order of level.
    static QVector<int> slotsByLevel(const hmi::model::SampledCurve& set, int count);
    void assignColours();
    // Both kinds' settings slot: under the tree lock, takes the view's edit flag and hands the
    // view's scan to `readKind`, which answers the kind's (shown, offset-curve count, level
    // correction) or nothing when the scan lacks its settings; then marks the cursor dirty.
    struct KindSettings
    {
        bool present = false;
        bool enabled = false;
        int curveCount = 0;
        bool levelCorrection = false;
    };
    void applyKindSettings(KindSettings (*readKind)(const hmi::model::ScanNode& scan));

    quint8 m_curveCount = 0;
    bool m_levelCorrection = false;
    QVector<QColor> m_curveColours;
};

} // namespace hmi::views2d
