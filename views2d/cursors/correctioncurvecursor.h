#pragma once
// The A-scan's correction curve: the gain correction the scan adds along the trace, one
// curve per law the view shows, drawn as a polyline over the trace with the scan's
// reference level and its tolerance band as horizontal lines, the selected vertex labelled
// with its value. In a configuration file, with the view in edit mode, a vertex is dragged
// (to the pointer's sample at once, its value by 2 dB per mouse move) or stepped with the
// keys. It also runs the adjustment: from the echo a measuring cursor reads, in up to three
// timed steps, it sets the correction at the echo's sample so that the echo reaches the
// reference level.
//
// The cursor list makes it (kind 12) while the scan's correction-curve settings enable it.
//
//     cursor->startAdjustment(gateNode);   // steps follow on the step timer
//     cursor->appendVertex();

#include "views2d/cursors/polycursorbase.h"

#include <QLine>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <array>

namespace hmi::model {
class CorrectionCurveMapNode;
class CursorNode;
class MapItem;
} // namespace hmi::model

namespace hmi::views2d {

class CorrectionCurveCursor : public PolyCursorBase
{
    Q_OBJECT
public:
    // A vertex value v is drawn at the amplitude (v + S) · full scale · C / (2S): values in
    // [−S, S] span the amplitude axis. S and R (the largest |v| that fits) start at 20 dB
    // and double together until every vertex fits.
    static constexpr double startHalfRange = 20.0;
    static constexpr double startValueLimit = 20.0;
    static constexpr double scaleShare = 1.0;
    // Doublings stop here: a value that needs more is drawn off the axis.
    static constexpr int doublingLimit = 64;
    // Levels are percent of full scale.
    static constexpr double percentBase = 100.0;
    // The index that stands for the end of the trace.
    static constexpr int traceEnd = 999999;
    // The drag's value change per mouse move (dB).
    static constexpr int dragValueStep = 2;
    // Where the label goes: left of the vertex, above it; right or below near the edges.
    static constexpr int labelLeft = 40;
    static constexpr int labelRightGap = 2;
    static constexpr int labelAbove = 10;
    static constexpr int labelBelow = 12;
    static constexpr int labelTopClearance = 19;
    // Where the message of the message mode starts: in from the right edge, its baseline.
    static constexpr int messageInset = 45;
    static constexpr int messageBaseline = 20;

    CorrectionCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);
    ~CorrectionCurveCursor() override;

    bool canEdit() override;
    hmi::model::ItemMapParam* curveMap() override;
    void recordPoint() override { appendVertex(); }
    void draw(QPainter* painter) override;
    void modelChanged() override;
    void nudge(int steps, int axis) override;
    void dragTo(const int& part, int x, int y, int pointIndex) override;

    void setMessageMode(bool on) { m_messageMode = on; }
    void setReferenceLevel(double level);
    void setTolerance(double tolerance);

    void deleteSelectedVertex();
    void moveSelectedVertexValue(int delta);
    void moveSelectedVertexPosition(int delta);
    void applyStep(int sampleIndex, double value, int step);

    // What the drawing last used.
    const QList<QLine>& levelLines() const { return m_levelLines; }
    double valueHalfRange() const { return m_valueHalfRange; }
    double valueLimit() const { return m_valueLimit; }
    QPoint leftEnd() const { return m_leftEnd; }
    QPoint rightEnd() const { return m_rightEnd; }
    // Where the label of a vertex at p is drawn.
    QPoint labelPosition(const QPoint& p) const;
    const QTimer& stepTimer() const { return m_stepTimer; }
    int step() const { return m_step; }
    const std::array<double, 4>& appliedValues() const { return m_appliedValues; }

public slots:
    void nameChanged() override;
    void slotSettingsChanged();
    void adjustmentStep();
    // appendVertex is the curve's record command (recordPoint, the A-scan's menus); no
    // command is bound to the other two yet.
    void clearCurve();
    void appendVertex();
    void startAdjustment(hmi::model::CursorNode* source);

private:
    // The curve set of the shown law, made when absent. Caller holds the tree lock.
    QSharedPointer<hmi::model::MapItem> curveSet(int frame);
    bool mapHoldsSet(int frame) const;
    void rebuildLevelLines();
    // The settings' display mode; 0 without settings. Caller holds the tree lock.
    int displayMode() const;
    double vertexStepFactor() const;
    // The selected vertex's value (value) or sample index by delta, when it may be edited.
    void editSelectedVertex(bool value, int delta);

    hmi::model::CorrectionCurveMapNode* m_curveMapNode = nullptr;
    bool m_messageMode = false;
    QPoint m_leftEnd;
    QPoint m_rightEnd;
    double m_valueHalfRange = startHalfRange;
    double m_valueLimit = startValueLimit;
    bool m_levelsDirty = true;
    double m_referenceLevel = 0.0;
    double m_tolerance = 0.0;
    QList<QLine> m_levelLines;
    QTimer m_stepTimer;
    int m_step = 0;
    int m_stepSample = 0;
    std::array<double, 4> m_appliedValues{};
    std::array<double, 3> m_measuredAmplitudes{};
    QPointer<hmi::model::CursorNode> m_measurementSource;
    // The values of the vertices drawn, for their labels.
    QVector<double> m_vertexValues;
};

} // namespace hmi::views2d
