#pragma once
// The common base of the cursors that enclose a region of a 2D view with four corner
// points (the rectangle and annotation box, kind 6, and the angular box, kind 7). Points 0
// and 3 are opposite corners and carry the extent; points 1 and 2 follow them through
// value links that the concrete boxes make. Whenever the view hands its cursors new data,
// the box measures the samples inside it (boxpass.h) and writes the statistics into its
// node, an AnnotationCursorNode, from which the annotation table reads them.
//
// A pass reads what it needs of the tree in one lock scope, walks the samples without the
// lock and publishes in one lock scope: the tree lock is never held through the walk.

#include "views2d/cursors/boxpass.h"
#include "views2d/cursors/cursorbase.h"

#include <array>
#include <utility>

namespace hmi::model {
class AnnotationCursorNode;
}

namespace hmi::views2d {

class BoxCursorBase : public CursorBase
{
    Q_OBJECT
public:
    BoxCursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, const int& kind,
                  bool isAnnotation);

    // The box measurement; the second argument is the view's data kind, the third is not
    // read.
    void viewNotification(const QList<SampleBuffer>& buffers, const int& dataKind, const int& unused) override;
    // A box publishes no derived nodes.
    void nameChanged() override;

    // One pass over a snapshot and its two integer fields (the strip views' condition).
    void computeMeasurements(const QList<SampleBuffer>& frames, int dataKind, int snapshotFirst = 0,
                             int snapshotSecond = 0);

    // The box in the view's two data axes, and in the coordinates its node keeps its
    // extents in: both the smallest rectangle holding points 0 and 3. Caller holds the
    // tree lock.
    static std::pair<QRectF, QRectF> boxRect(hmi::model::CursorNode* node);

    // The pixels of the corners in the order point 0, point 2, point 1, point 3.
    const std::array<QPoint, 4>& cornerPixels() const { return m_cornerPixels; }

    // List views: the ids of the view's point cursors (kind 9) whose first point lies in
    // the box become the node's member list, the area of their convex hull its defect-zone
    // area and their bounding rectangle its bounds; without one the list is cleared.
    void measureMembers();

    // What a pass reads, in one lock scope; false when it cannot run (no node of the box
    // class, no scan, no samples per beam, a circular scan without positions). With
    // planLaws the frames are the C-scan's lines of that many laws (splitComposedLines):
    // frame i stands at the view's i-th shown scan position and its samples are the laws,
    // in equal bands over the value range of the view's axis that the box's other
    // coordinate reads.
    bool readPassRecord(int dataKind, int frameCount, BoxPassRecord& record, int planLaws = 0);
    // Writes a pass's result, in one lock scope; nothing when it counted no sample.
    void publish(const BoxPassRecord& record, const BoxPassResult& result, const QList<SampleBuffer>& frames);

    // Tests watch the walk through this: it runs once per pass, between the read and the
    // publishing.
    using PassObserver = void (*)();
    static void setPassObserver(PassObserver observer);

protected:
    hmi::model::CursorMeasurements* slotRecord(hmi::model::CursorNode* cursor, bool second) const override;

    std::array<QPoint, 4> m_cornerPixels{};

private:
    // Encoder and scan values the publishing step needs, read with the record.
    struct PublishContext
    {
        bool circular = false;
        int positionCount = 0;
        int frameOffset = 0;
        int divisor = 1;
        double gain = 0.0;
        // The unit codes of the box's two coordinates where they differ from its extent
        // leaves' own (0 otherwise).
        std::array<int, 2> coordinateUnits{};
    };
    PublishContext m_publishContext;

    // Where a found sample is stored, by the view's data kind.
    struct SamplePlace
    {
        bool inScanUnits = false;
        std::array<double, 3> position{};
        int firstIndex = 0;
        int secondIndex = 0;
        // The law the sample stands on, where the frame's samples are laws; else -1.
        int law = -1;
        // There, the sample of the law's trace its value was taken at, where the line
        // keeps it; else 0.
        int step = 0;
    };
    // The place of frame's sample (its physical position for data kind 0); false when
    // the frame's index tables do not hold it or a circular scan has no positions.
    bool placeOf(const BoxPassRecord& record, const QList<SampleBuffer>& frames, int frame, int sample,
                 const QPointF& physical, SamplePlace& place) const;
    // Puts the slot's record on the law's step, where the publishing step placed it by
    // frame or by position.
    // Keeps the maximum's position on the view's axes among the box's figures.
    void storeMaximumPosition(bool second);
    void placeOnLaw(bool second, int law, int step = 0);
};

} // namespace hmi::views2d
