#pragma once
// The base of every cursor placed on a 2D view. The cursor's persistent state (points,
// name, colour, flags) lives in its cursor node, which the constructor creates in the
// file's cursor list (or annotation list) and the destructor removes; the object keeps
// only the view side: pixel positions, hit regions, drawing colour, interaction state.
//
//     QString id = view->cursors().addCartesianCursor(-1);   // the list makes and owns it
//
// Lock order: view lock, then tree lock, then the cursor's own mutex. Cursor code that
// holds the tree lock never takes the view lock: what it needs of the view's axes it reads
// first (readAxisSpans). All cursor code runs on the GUI thread.

#include "model/document/valuerecord.h"
#include "model/state/style.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/samples/samplebuffer.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QColor>

#include <array>
#include <memory>

class QPainter;

namespace hmi::param {
class BoolLeaf;
class ListParam;
class Param;
} // namespace hmi::param

namespace hmi::model {
class CursorMeasurements;
class CursorNode;
class FileNode;
} // namespace hmi::model

namespace hmi::views2d {

class PositionLabel;
class ViewBase;

// A region of a cursor under which the mouse grabs one part of it (part codes: 2 the whole
// cursor, 3 to 10 edges and corners, 11 one point; the higher wins).
struct HitRegion
{
    int part = 0;
    QPolygon area;
    int pointIndex = 0;
};

// One kept measurement of a cursor (the first or the second slot).
struct MeasurementSample
{
    bool valid = false;
    bool inScanUnits = false;
    std::array<double, 3> position{{0.0, 0.0, 0.0}};
    int firstIndex = 0;
    int secondIndex = 0;
    double value = 0.0;
    double extraValue = 0.0;
};

// What a cursor needs of one screen axis to turn pixels into values and back: the values
// at the first and the last pixel and the pixel count. Read from the view (under its lock)
// before the tree lock is taken.
struct AxisSpan
{
    double low = 0.0;
    double high = 0.0;
    int pixels = 0;
    // The depths of an axis whose values do not run linearly (a pair's depths along the
    // trace), as its ruler reads them; null for a linear axis.
    hmi::model::ValueRecordPtr scale;

    // The pixel of a value, rounded; 0 for an axis without length.
    int pixelOf(double value) const;
    // The value at a pixel.
    double valueAt(double pixel) const;
    // The share of the axis a value lies at, 0 at its first pixel.
    double shareOf(double value) const;
};

class CursorBase : public QObject
{
    Q_OBJECT
public:
    // The drawing colour of a blinking or highlighted cursor.
    static constexpr QRgb highlightColor = 0xFF00B6DE;
    static constexpr int blinkIntervalMs = 700;
    static constexpr int colorIntervalMs = 250;
    // The cursor's colour index 0..15.
    static QRgb paletteColor(int index);

    // cursorNumber -1 takes the next object id. The node's class and whether the cursor
    // may become current follow the kind's row (cursorKindRow). Throws the tree's exceptions
    // when the view's file or list is missing; nothing is left behind then.
    CursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, const int& kind, int pointCount,
               bool isAnnotation);
    ~CursorBase() override;

    int kind() const { return m_kind; }
    const QString& id() const { return m_id; }
    ViewBase* view() const { return m_view; }
    bool isAnnotation() const { return m_isAnnotation; }
    int pointCount() const { return m_pointCount; }
    bool isCurrent() const { return m_current; }
    void setCurrentFlag(bool current) { m_current = current; }
    bool isVisible() const { return m_visible; }
    bool isSelectable() const { return m_selectable; }
    bool isLastPointActive() const { return m_lastPointActive; }
    bool isSingleLine() const { return m_singleLine; }
    QRgb color() const { return m_color; }
    int handleHalfSize() const { return m_handleHalfSize; }
    QPoint pixel(int index) const { return m_pixel[size_t(index)]; }
    // The hit regions; read them while holding mutex().
    const QList<HitRegion>& hitRegions() const { return m_hitRegions; }
    QRecursiveMutex& mutex() const { return m_mutex; }
    PositionLabel* positionLabel(int index) const { return m_positionLabels[size_t(index)].get(); }
    const MeasurementSample& keptSample(bool second) const { return m_samples[second ? 1 : 0]; }
    // The nodes this cursor published in its file's measurement pool.
    const QList<QPointer<hmi::param::Param>>& derivedNodes() const { return m_derivedNodes; }

    // The cursor's node; null when it is gone. Caller holds the tree lock.
    hmi::model::CursorNode* node() const;
    // The file the cursor belongs to; null when it is gone. Caller holds the tree lock.
    hmi::model::FileNode* fileNode() const;
    // The display name of the node; empty when it is gone.
    QString displayName() const;

    // prepareRefresh, updatePixelPositions, nameChanged, stylesChanged: what the list runs
    // before it appends the cursor.
    void refreshAll();
    void setVisible(bool visible);

    // --- the operations the concrete kinds override ----------------------------------
    virtual void prepareRefresh() {}
    virtual void draw(QPainter* painter);
    virtual void updateFromModel() { applyViewLinks(); }
    virtual void modelChanged() {}
    virtual void viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode);
    virtual void setLastPointActive(bool active);
    virtual void setStyles(const hmi::model::StylePair& styles);
    virtual void nudge(int steps, int axis);
    virtual void stepAlongScan(bool forward);
    virtual void beginDrag(int x, int y, int grabDetail);
    virtual void dragTo(const int& part, int x, int y, int pointIndex);
    virtual void updatePixelPositions() {}
    virtual void setPositionFromPixel(int x, int y);
    virtual void placeDefault() {}
    virtual void pointsObserved() {}
    // After the view took the points of the cursor's node out of their link chains.
    virtual void pointsUnlinked() {}
    virtual void stylesChanged() {}
    virtual void nameChanged() {}
    virtual void rangeX(float& from, float& to);
    virtual void rangeY(float& from, float& to);
    // The pixel of a point through the spans read last (readAxisSpans) and the node's
    // styles, mirrored as the view mirrors. Caller holds the tree lock.
    virtual void pixelOf(hmi::param::Param* point, int& x, int& y);
    virtual void moveX(hmi::model::CursorNode* node, hmi::param::Param* point, double delta);
    virtual void moveY(hmi::model::CursorNode* node, hmi::param::Param* point, double delta);

    // Takes over the view's pending links; the base has none to take yet.
    virtual void applyViewLinks() {}
    void rebuildPositionLabels();
    // The display name with number n (0: the next free number of the kind in the list).
    void setDisplayName(int kind, int n);
    void renumber(int n);
    // Publishes the position values of the cursor's first point in its file's measurement
    // pool (the model's position group), after removing what it published before; views of
    // the type codes 6 and 18 to 23 publish none.
    void setupDerivedNodes();
    void removeDerivedNodes();
    static bool publishesPositions(int typeCode);
    // Appends a node the cursor made in its file's measurement pool; it goes with the cursor.
    void registerDerivedNode(hmi::param::Param* node);

    // A measurement pass: storeSample per candidate, then flushSamples. Mode 0 keeps the
    // candidate by the slot's rule (first slot: peak hold; second slot: the last valid one).
    // A second-slot candidate of a cursor whose node has no second record is logged and
    // neither kept nor counted.
    // The index variant places the slot's record by the two indices; the scan-unit variant
    // by the three coordinates of position. Both write the record and the node's flags
    // (publishSample).
    void storeSample(bool second, const bool& valid, int mode, int firstIndex, int secondIndex, double value,
                     double extraValue);
    void storeSample(bool second, const bool& valid, int mode, const std::array<double, 3>& position,
                     int firstIndex, int secondIndex, double value, double extraValue);
    // Writes one candidate to the slot's record: the node's measurement-valid flag (first
    // slot), the record's place in the view (placeRecordInView), its amplitude and the
    // node's further value (0 when not valid), and marks the slot stored. A file whose
    // configuration is of the second kind only (2) or whose inspection runs offline ends
    // the pass at once (flushSamples): nothing is held back for a later candidate.
    void publishSample(bool second, bool valid, int firstIndex, int secondIndex, double value, double extraValue);
    void flushSamples();
    // Whether the cursor's file ends every measurement pass at its first candidate.
    bool flushesAtOnce() const;
    // Puts a record at the view position of two encoder cells: the first along the index
    // axis, the second along the scan axis. An encoded axis places cell k at its origin +
    // k x step; an axis that is not encoded counts the cells themselves (as the point's
    // cell leaves do). Clamped into the record's axis ranges. Caller holds the tree lock.
    static void placeRecordInView(hmi::model::CursorMeasurements* record, int firstIndex, int secondIndex);
    bool hasFirstMeasurement() const;
    // The measurement of a one-point cursor whose node measures: the sample under its point
    // in the buffer the data mode chooses (2 the first, 1, 3 and 4 the buffer of the point's
    // line), at the point's gate position for gate modes 0 to 2; on a depth view gate mode 2
    // also gives the sample as a position along the sample axis (the further value). Gate
    // mode 3 measures on the views that show the followed cursor's data
    // (measuresByPosition): the sample under the point's path distance in the frame of the
    // followed cursor (type 14) or of the point (37, 41), frames outside the recorded ones
    // taken at their middle. Every path stores one first-slot sample, placed at the point's
    // encoder cells, and ends the pass; what it cannot measure it stores invalid.
    void measureAt(const QList<SampleBuffer>& buffers, int gateMode, int dataMode);
    static bool measuresByPosition(int typeCode);
    // A frame index outside [0, count) is moved to the middle frame (rounded down) and the
    // coordinate by as many frames of step; inside, or with no frames, both stay.
    static int keepInRecordedRange(int index, int count, double step, double& coordinate);
    // The view's amplitude scale: percent of full scale per sample code (the recording's
    // full scale is 100 %), 0 without a full scale; and a 16-bit sample in percent.
    double amplitudePerCode() const;
    double amplitudePercent(qint16 sample) const { return double(sample) * amplitudePerCode(); }
    // The view type codes whose positions are relative to the cursor's first point.
    static bool usesRelativeCoordinates(int typeCode);
    // The value a relative position is taken from: the x of the point's reference point
    // (0 when it has none). Caller holds the tree lock.
    static double referenceValueOf(hmi::model::CursorMeasurements* point);
    // On a view of relative coordinates, a position from pixels made relative to the first
    // point along the axis whose style is the x axis (the first such axis); unchanged on
    // other views. Caller holds the tree lock.
    void makeRelative(hmi::model::CursorNode* cursor, double& x, double& y) const;
    // Whether a 16-bit sample holds an acquired amplitude.
    static bool isMeasurable(qint16 sample) { return sampleMagnitude(sample) < invalidSampleMagnitude; }

    // Reads the view's axis spans (view lock only). Never call it holding the tree lock.
    void readAxisSpans();
    const AxisSpan& spanX() const { return m_spanX; }
    const AxisSpan& spanY() const { return m_spanY; }
    // On an axis laid out in the laws' bands, what the ruler reads for the law the cursor
    // stands on; empty elsewhere. Takes the view lock, then the tree lock.
    QString lawAxisText(bool horizontal) const;

protected:
    // Whether the view has a widget and an image with both sides; logs when not.
    bool hasDrawableView(const char* operation) const;
    // Runs after every drag and nudge: a single-line cursor updates the A-scan views that
    // follow it.
    void afterMove();
    // The laws a screen axis lays out, where the cursor stands on its point's law there
    // (a one-point cursor on the view's lawsAlong); 0 elsewhere. No lock.
    int lawsAlong(bool horizontal) const;
    // Puts the point on a law, held to the scan's laws. Caller holds the tree lock.
    static void setLaw(hmi::param::Param* point, int laws, double law);
    // A keyboard step under the tree lock: of the active point's law along an axis that
    // shows the laws (lawsAlong), else of the coordinate the cursor's style of the axis
    // binds, through the spans read last.
    void stepLaw(hmi::model::CursorNode* cursor, int steps, int laws, int pixels, bool mirrored);
    void nudgeCoordinate(hmi::model::CursorNode* cursor, int steps, int axis, const hmi::model::StylePair* viewStyles,
                         bool mirrored);
    // The base drawing of a one-point cursor: lines, handle, and the labels (the read-out
    // also when the cursor is not current, with readOutAlways).
    void drawOnePoint(QPainter* painter, bool readOutAlways);
    // A move makes the kept measurements of a measuring node stale: its two stored flags
    // are cleared. Caller holds the tree lock.
    static void clearStoredMeasurements(hmi::model::CursorNode* cursor);
    // The first pixel from point 0 of a placed node (spans read before); false, and
    // nothing changed, for a node that is gone or not placed. Caller holds the tree lock.
    bool placedPointPixel();
    // The first two labels when axisLabels, the third when readOut; those that exist.
    void drawPositionLabels(QPainter* painter, bool axisLabels, bool readOut);
    // Puts a label of the cursor's own kind into a slot (0 to 2), deleting the one there.
    void setPositionLabel(int index, std::unique_ptr<PositionLabel> label);

    int m_handleHalfSize;
    std::array<QPoint, 3> m_pixel{};
    QRgb m_color = 0;
    bool m_singleLine = false;
    QList<HitRegion> m_hitRegions;

protected:
    // The slot's record: the node's first measurement, or a measuring node's second; null
    // (logged) for a second slot of a node without one. Caller holds the tree lock.
    virtual hmi::model::CursorMeasurements* slotRecord(hmi::model::CursorNode* cursor, bool second) const;

private slots:
    void onModelChanged();
    void onBlink();
    void onColorTick();

private:
    hmi::param::ListParam* targetList(hmi::model::FileNode* file) const;
    void keepSample(bool second, bool valid, int mode, bool inScanUnits, const std::array<double, 3>& position,
                    int firstIndex, int secondIndex, double value, double extraValue);
    void observeNode(hmi::model::CursorNode* node);
    // Takes the watch leaf and the cursor's node out of the tree.
    void removeOwnNode();

    const int m_kind;
    ViewBase* const m_view;
    std::array<std::unique_ptr<PositionLabel>, 3> m_positionLabels;
    const int m_pointCount;
    QString m_id;
    // Copies of the view's ids: the cursor outlives neither, but the view's members may
    // already be gone while the list deletes its cursors.
    const QString m_fileId;
    const QString m_viewId;
    const bool m_isAnnotation;
    bool m_current = false;
    bool m_lastPointActive = false;
    QList<QPointer<hmi::param::Param>> m_derivedNodes;
    hmi::param::BoolLeaf* m_watchLeaf = nullptr;
    QTimer* m_blinkTimer = nullptr;
    bool m_blinkOn = false;
    std::array<bool, 2> m_sampleStored{{false, false}};
    std::array<MeasurementSample, 2> m_samples{};
    mutable QRecursiveMutex m_mutex;
    QTimer m_refreshTimer;
    double m_grabOffsetX = 0.0;
    double m_grabOffsetY = 0.0;
    bool m_visible = true;
    const bool m_selectable;
    AxisSpan m_spanX;
    AxisSpan m_spanY;
};

} // namespace hmi::views2d
