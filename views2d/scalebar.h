#pragma once
// The ruler beside a 2D view, and the base of the view's colour scale. A ruler shows the
// values of one axis: ticks at round steps, value labels with the axis unit, and up to five
// coloured markers whose end handles the user drags. Positions along the ruler are pixels;
// the shared value record maps fractions of the ruler's extent to axis values and back.
//
//     auto* top = new ScaleBar(item, 1, view->horizontalAxisStyle());
//     top->setUnit(view->horizontalAxisUnit());
//     top->setRange(low, high);                  // a value record from low to high
//     top->setInverted(view->mirrorsX());
//     connect(top, &ScaleBar::ticksChanged, item, [=] { view->setEntryList(true, top->tickPixels()); });
//
// Sides: 0 below the view, 1 above it (both horizontal), 2 right of it and 3 left of it
// (both vertical); ticks hang from the edge next to the view, labels sit on the outer edge.
// A vertical ruler reads its labels bottom to top.
//
// Markers are indexed 0 to 4. Marker 0 carries the ruler's origin (setOrigin). Marker 4 is
// the colour axis of the colour scale (ColourScaleBar), prepared by the view's item with
// resetMarker(4), setMarkerColour(4, Qt::cyan), setMarkerStartFraction(4, lower),
// setMarkerEndFraction(4, 1.0), setMarkerKind(4, 2) and setMarkerHandlesShown(4, true).
// rangeChanged(marker) follows every change of a marker by the mouse or by the colour
// scale's range slots. Markers keep their fraction of the extent when the ruler is resized,
// turned (setSide) or reversed.
//
// GUI thread only. Value functions that throw (a flat or vertical segment) give no ticks
// and leave markers where they are.

#include "model/document/valuerecord.h"
#include "model/state/style.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

namespace hmi::views2d {

// One range marker of a ruler (an axis record of the colour scale).
struct RulerMarker
{
    bool visible = false;
    QColor colour = Qt::white;
    double startPixel = 0.0;
    double endPixel = 0.0;
    bool handlesShown = false;
    // 2: a range with a start and an end handle and a body between them; any other kind
    // has its start handle only.
    int kind = 0;
};

// A tick of the cache: its axis value and its pixel along the ruler.
struct RulerTick
{
    double value = 0.0;
    int pixel = 0;
};

// A tick as drawn: its pixel along the ruler and its length across it, from the view edge.
struct TickMark
{
    int pixel = 0;
    int length = 0;
};

// A label as drawn: its text and the box it fills in widget coordinates (a vertical
// ruler's box holds the text turned by a quarter turn, read bottom to top).
struct RulerLabel
{
    QString text;
    QRect box;
    double value = 0.0;
};

// The result of a hit test: the marker (5 for none) and the part hit.
struct MarkerHit
{
    int marker = 5;
    int part = 3;
    bool isNone() const { return marker == 5; }
};

// One step interval [lower, upper) of a step table.
struct StepInterval
{
    double lower = 0.0;
    double upper = 0.0;
};

class ScaleBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int markerCount = 5;
    static constexpr int noMarker = 5;
    static constexpr int originMarker = 0;
    static constexpr int colourAxis = 4;
    enum DragPart { StartHandle = 0, EndHandle = 1, WholeMarker = 2, NoPart = 3 };
    // The width of a handle's hit rectangle, centred on the handle's pixel.
    static constexpr int handleWidth = 9;

    // Side 1 with the default axis style (kind 0) and unit 0.
    explicit ScaleBar(QWidget* parent = nullptr);
    // The unit starts as the style's unit.
    ScaleBar(QWidget* parent, int side, const hmi::model::StyleHandle& style);
    ~ScaleBar() override;

    // --- geometry -------------------------------------------------------------------
    // The pixels along the axis: the widget's length minus 1 (width for sides 0 and 1,
    // height for 2 and 3); a length of 0 or less as it is; 0 for any other side.
    int widgetExtentAlongAxis() const { return extentAlongFor(size()); }
    // The same across the axis (height for sides 0 and 1, width for 2 and 3).
    int widgetExtentAcrossAxis() const;
    // extent × f, or extent × (1 − f) when reversed.
    double fractionToPixel(double fraction) const;
    // fractionToPixel rounded half away from zero.
    int fractionToPixelRounded(double fraction) const;
    bool isVertical() const { return m_side == 2 || m_side == 3; }

    // --- settings; each empties the tick cache and says whether anything changed ------
    // Only a style of another kind counts as a change; repaints.
    bool setStyle(const hmi::model::StyleHandle& style);
    bool setUnit(int unit);
    bool setValueRecord(const hmi::model::ValueRecordPtr& record);
    // Sets the minimum thickness again.
    bool setSide(int side);
    // No repaint.
    bool setReversed(bool reversed);
    // The axis runs from the far end; setReversed followed by a repaint.
    void setInverted(bool inverted);
    void invalidateTicks();
    // A value record from low at fraction 0 to high at fraction 1; nothing for a bound that
    // is no number. A low above high is drawn too, its values falling along the ruler.
    bool setRange(double low, double high);
    // Marker 0 shows the value as a line across the ruler (no handles), kept at its value
    // when the range changes; clearOrigin hides it.
    void setOrigin(double value);
    void clearOrigin();
    bool hasOrigin() const { return m_hasOrigin; }
    double origin() const { return m_origin; }

    void setNegativeColour(const QColor& colour);
    void setPositiveColour(const QColor& colour);
    // Ticks, labels when paintMode is not 0, and the fill of marker handles.
    void setTickColour(const QColor& colour);
    // A QPainter::CompositionMode set before every tick, label and handle is drawn.
    void setPaintMode(int mode);

    // The value the ruler reads at a share of its length from its left or top end (0 to 1;
    // a reversed ruler reads its record from the far end), and the share at which it reads
    // a value: what its ticks and labels show there, whether the record is linear or not.
    // False, the output untouched, where the record cannot answer or gives no number.
    bool valueAtShare(double share, double& value) const;
    bool shareOfValue(double value, double& share) const;

    const hmi::model::StyleHandle& style() const { return m_style; }
    int unit() const { return m_unit; }
    const hmi::model::ValueRecordPtr& valueRecord() const { return m_valueRecord; }
    int side() const { return m_side; }
    bool reversed() const { return m_reversed; }
    QColor negativeColour() const { return m_negativeColour; }
    QColor positiveColour() const { return m_positiveColour; }
    QColor tickColour() const { return m_tickColour; }
    int paintMode() const { return m_paintMode; }

    // --- markers (indices 0 to 4; others are refused) ---------------------------------
    const RulerMarker& marker(int index) const;
    bool isMarkerVisible(int index) const { return marker(index).visible; }
    QColor markerColour(int index) const { return marker(index).colour; }
    int markerKind(int index) const { return marker(index).kind; }
    double markerStartPixel(int index) const { return marker(index).startPixel; }
    double markerEndPixel(int index) const { return marker(index).endPixel; }
    // The normalised handle positions: pixel ÷ widgetExtentAlongAxis, not corrected for
    // the reversed direction; 0 for an empty extent.
    double markerStartFraction(int index) const;
    double markerEndFraction(int index) const;
    // The value record's value at the normalised position.
    double markerStartValue(int index) const;
    double markerEndValue(int index) const;

    // Value → fraction through the value record → rounded pixel; false, unchanged, when the
    // record cannot map it.
    bool setMarkerStart(int index, double value);
    bool setMarkerEnd(int index, double value);
    bool setMarkerStartFraction(int index, double fraction);
    bool setMarkerEndFraction(int index, double fraction);
    bool setMarkerKind(int index, int kind);
    bool setMarkerColour(int index, const QColor& colour);
    bool setMarkerHandlesShown(int index, bool shown);
    // Each repaints only when the flag changes.
    bool showMarker(int index);
    bool hideMarker(int index);
    void hideAllMarkers();
    // The axis reset: the marker shown over the whole extent (start at fraction 0, end at
    // 1), white, kind 0, no handles.
    bool resetMarker(int index);

    // --- hit test and drag state ------------------------------------------------------
    // The shown handles of the visible markers at a point in widget coordinates.
    MarkerHit markerHandleAt(const QPoint& point) const;
    int dragMarker() const { return m_dragMarker; }
    int dragPart() const { return m_dragPart; }
    QPoint dragPosition() const { return m_dragPosition; }

    // --- ticks ------------------------------------------------------------------------
    // The step for ticks about pixelsPerStep apart, from the ruler's step table; 0 when none
    // fits or the record cannot answer.
    double chooseTickStep(double start, double pixelsPerStep) const;
    // The ticks of the cache, recomputed when a setter emptied it (then ticksChanged).
    const QList<RulerTick>& ticks();
    // The pixels of the ticks inside the ruler, for the view's grid.
    QList<int> tickPixels();
    // The labelled ticks, then the intermediate ones, as the next paint draws them.
    QVector<TickMark> tickMarks();
    // The labels the next paint draws; the unit follows the first label with room for it.
    QVector<RulerLabel> labelPlacements();

    // Multiples of step from the one at or below start up to end. None for a step that is
    // zero, negative or no number, for bounds that are no numbers or out of order, and
    // when there would be more than maxCount of them.
    static QVector<double> tickValues(double start, double end, double step, int maxCount);
    // The step table of a unit: 26 intervals over 27 ascending steps.
    static const QVector<StepInterval>& stepTable(int unit);
    // The wanted pixel distance between labels: a sample label's width in the ruler font,
    // measured once.
    static int labelSpacing();

    QSize sizeHint() const override;
    // Hiding also announces the ticks as changed: the view takes its grid from another ruler.
    void setVisible(bool visible) override;

signals:
    // A marker was changed by the mouse (or by the colour scale's range slots).
    void rangeChanged(int marker);
    // The tick cache was recomputed, or the ruler was hidden.
    void ticksChanged();

protected:
    // The ruler's extent along the axis for a widget of that size.
    virtual int extentAlongFor(const QSize& size) const;
    // Whether the ruler runs reversed once turned to that side; the ruler keeps its own.
    virtual bool reversedForSide(int side, bool current) const;
    // Fills the background: the axis style's colour while the widget is enabled, its dark
    // colour otherwise.
    virtual void paintBackground(QPainter* painter);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // For the colour scale's input handling: a marker (0 to 4) in the current geometry.
    RulerMarker& markerRecord(int index);
    void setDragState(int marker, int part) { m_dragMarker = marker; m_dragPart = part; }
    void setDragPosition(const QPoint& position) { m_dragPosition = position; }
    // The pointer shape over a hit.
    void setCursorForHit(const MarkerHit& hit);
    // The coordinate of a point along the axis.
    int alongOf(const QPoint& point) const { return isVertical() ? point.y() : point.x(); }

private:
    void applyMinimumThickness();
    void ensureTicks();
    void computeTicks();
    bool valueAt(double fraction, double& value) const;
    bool fractionOf(double value, double& fraction) const;
    void placeOrigin();
    // Every marker keeps its fraction of the extent across a change of geometry.
    void keepMarkerFractions(int oldExtent, bool oldReversed, int newExtent, bool newReversed) const;
    // Brings the markers to the current extent. A hidden widget hears of its resizes only
    // when it is shown, so the markers remember the extent their pixels belong to.
    void syncMarkerExtent() const;
    void paintTicks(QPainter* painter);
    void paintLabels(QPainter* painter);
    void paintMarkers(QPainter* painter);

    // Declared in the order the teardown releases them backwards: markers, tick cache,
    // value record, style.
    hmi::model::StyleHandle m_style;
    int m_unit = 0;
    hmi::model::ValueRecordPtr m_valueRecord;
    QColor m_negativeColour = Qt::white;
    QColor m_positiveColour = Qt::white;
    QColor m_tickColour = Qt::white;
    int m_paintMode = 0;
    int m_side = 1;
    bool m_reversed = false;
    QList<RulerTick> m_tickCache;
    QList<RulerTick> m_intermediateCache;
    bool m_tickCacheValid = false;
    int m_dragMarker = noMarker;
    int m_dragPart = NoPart;
    QPoint m_dragPosition;
    bool m_hasOrigin = false;
    double m_origin = 0.0;
    // Mutable: reading a marker first moves it to the current extent.
    mutable QVector<RulerMarker> m_markers;
    mutable int m_markerExtent = 0;
};

} // namespace hmi::views2d
