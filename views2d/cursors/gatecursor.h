#pragma once
// The measuring gate of the A-scan ("cursor_gate", kind 5): a stretch of the trace's
// sample axis at one detection level. Each new trace is searched inside the stretch for
// its peak (first measurement) and for the first sample that reaches the level (second
// measurement); a tracking gate re-centres itself on the peak, and with level tracking its
// level moves halfway towards the peak at each trace. Drawn as the level line with a tick
// at each end, a diamond on the reading the display mode chooses and, with absolute
// detection on a signed trace, the mirrored level line; its label is a GateLabel.
//
//     QString id = ascan->cursors().addGateCursor(-1);
//
// Point 0 is the gate's start, point 1 its end; both carry the level (linked), the sample
// index and the coordinate along the sample axis. Levels are in percent of full scale.
// Each naming publishes the gate's readings in its file's measurement pool under its
// display name (publishGateValues) beside the base's values.

#include "views2d/cursors/freehandcursor.h"
#include "views2d/cursors/gatesearch.h"

#include <array>

namespace hmi::model {
class ExtendedCursorNode;
}

namespace hmi::views2d {

class AScanView;

// What a reference-curve cursor of the A-scan answers a gate: the amplitude of the gate's
// peak relative to its curve. The gate asks the curve cursors of its list that give one.
class GateCurveReference
{
public:
    virtual ~GateCurveReference() = default;
    virtual double amplitudeRelativeToCurve(const SampleBuffer& trace, int sampleIndex, int offset) = 0;
};

// Whether a view's notification hands its cursors the A-scan's trace, by its first data
// mode: the trace mode (1), or the A-scan's plan's first stage code, with which the A-scan
// hands its trace all the same (the first buffer the law and frame its cursor follows).
bool carriesTrace(const ViewBase* view, int dataMode);

// Where a new gate starts and ends along the sample axis, and its level.
struct GatePlacement
{
    int start = 0;
    int end = 0;
    int level = 0;
};

class GateCursor : public FreehandCursor
{
    Q_OBJECT
public:
    // New gates: staggered at 1, 2, 3 quarters of the shown range, a third of it wide.
    static constexpr double placementFraction = 0.25;
    static constexpr double widthDivisor = 3.0;
    static constexpr int firstLevel = 25;
    static constexpr int levelStepPerCycle = 10;
    static constexpr int scanGateLevelStep = 5;
    static constexpr int highestLevel = 80;
    static constexpr int colorIndex = 4;
    static constexpr int mirroredAlpha = 150;
    static constexpr int markHalfSize = 2;

    GateCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind = GateKind);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void updateFromModel() override;
    void viewNotification(const QList<SampleBuffer>& buffers, const int& dataMode1, const int& dataMode2) override;
    void stepAlongScan(bool forward) override;
    // Dragging the whole gate moves its level with the pointer as well.
    void beginDrag(int x, int y, int grabDetail) override;
    void dragTo(const int& part, int x, int y, int pointIndex) override;
    void updatePixelPositions() override;
    void nameChanged() override;

    // The placement of a new gate when gatesOnView gates are already on the view, the
    // shown sample axis starts at start and spans range, and whether the scan has a gate
    // of its own (then every gate starts at the axis start).
    static GatePlacement placement(int gatesOnView, double start, double range, bool scanGate);
    // The A-scan's amplitude scale: a level (percent of full scale) to a sample code, and
    // a sample code to a level; 0 without a full scale.
    double levelFactor() const;
    double amplitudeFactor() const;
    // A level as a 16-bit sample code at that factor: rounded (halves up), kept to the
    // 16-bit range.
    static qint16 levelCode(double level, double factor);
    QPoint mirroredEnd(int index) const { return m_mirroredEnds[size_t(index)]; }

protected:
    // The gate's reading: name and value, with the extra reading when the node asks.
    std::unique_ptr<PositionLabel> makeReadingLabel(hmi::model::CursorMeasurements* point) override;
    // Whether the first style is the amplitude axis: the sample axis then runs vertically.
    bool sampleAxisVertical() const;
    // The A-scan the gate lies on; null (logged once per call) on another view.
    AScanView* ascan() const;

private:
    // The number of other gates (kind 5) in the view's cursor list.
    int gatesOnView() const;
    void storeInvalidSamples();
    // Puts both ends on the law the A-scan shows. Caller holds the tree lock.
    void followViewLaw(hmi::model::CursorNode* cursor) const;

    std::array<QPoint, 2> m_mirroredEnds{};
    QPoint m_grabPixel;
    double m_grabLevel = 0.0;
    // Whether a trace has come since the gate was made: the first one switches it on.
    bool m_heardData = false;
};

} // namespace hmi::views2d
