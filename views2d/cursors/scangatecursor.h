#pragma once
// The A-scan's own gate (kind 15): the window in which the view looks for the echo its
// traces synchronise on, shown as a gate. Its points are not placed by the user but
// computed from the view's gate settings (start, width, level; ScanGateSettings), and a
// user move is written back into them, so that the settings and the cursor stay in step
// both ways. The A-scan makes it while its gate is on and removes it when it goes off;
// nobody else does:
//
//     ascan->cursors().addScanGateCursor();   // refused while the gate is off or present
//
// Everything else (drawing, hit regions, evaluation, label) is the measuring gate's.

#include "views2d/cursors/gatecursor.h"

#include <array>

namespace hmi::views2d {

class ScanGateCursor : public GateCursor
{
    Q_OBJECT
public:
    static constexpr int colorIndex = 12;
    // The narrowest width (microseconds) a move writes back: an end dragged onto or before
    // the start gives this, never a negative width.
    static constexpr double minimumWidth = 0.01;
    // Times of the settings are sound times there and back; the sample axis counts one way.
    static constexpr double oneWay = 0.5;

    ScanGateCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);

    // A user move: the next geometry update keeps the points and writes them back.
    void nudge(int steps, int axis) override;
    void stepAlongScan(bool forward) override;
    void beginDrag(int x, int y, int grabDetail) override;
    void dragTo(const int& part, int x, int y, int pointIndex) override;
    // Puts the points where the settings say unless the user just moved them, builds the
    // gate's pixels, then writes a user move back into the settings.
    void updatePixelPositions() override;
    // The settings' times count from the trace's first sample whatever the view's data
    // offset: the gate is laid on the A-scan's axes without it. A drag reads the pointer
    // on the axes the view shows (with the offset); its moves along the sample axis are
    // taken back by the offset's length.
    void rangeX(float& from, float& to) override;
    void rangeY(float& from, float& to) override;
    void pixelOf(hmi::param::Param* point, int& x, int& y) override;
    void moveX(hmi::model::CursorNode* node, hmi::param::Param* point, double delta) override;
    void moveY(hmi::model::CursorNode* node, hmi::param::Param* point, double delta) override;

    bool isPlacedFromScan() const { return m_placedFromScan; }

public slots:
    // The points from the settings (the settings changed, in any thread).
    void updateFromScan();

private:
    // The points from the settings; false, nothing written, when the gate cannot be placed
    // (no settings, a factor of 0, a position that is no finite number).
    bool placeFromScan();
    void writeBackToScan();
    void markMovedByUser();
    // The A-scan's axes without the data offset and what the offset moves each by (zero
    // but along the sample axis), read under the view lock before a move takes the tree
    // lock; pixelOf and a drag's moves use them.
    void readPlainSpans();

    // What the last placement was made from (axis start, factor, start, width, level) and
    // what it left in the points (their paths along the axis, their levels): a placement
    // that would only repeat itself writes nothing, since a point written anew, even to
    // where it is, asks the view for another update.
    struct Placement
    {
        std::array<double, 5> sources{};
        std::array<double, 4> points{};
        bool valid = false;
    };

    Placement m_lastPlacement;
    bool m_placedFromScan = false;
    bool m_movedByUser = true;
    // A user move not yet written back. Only a move is: a point model that keeps its points
    // on the samples would otherwise turn settings between two samples into the nearest
    // sample's at the first geometry update.
    bool m_writeBackDue = false;
    AxisSpan m_plainSpanX;
    AxisSpan m_plainSpanY;
    std::array<double, 2> m_offsetShift{};
    // A drag is running: its moves come from pointer positions read with the offset.
    bool m_dragging = false;
};

} // namespace hmi::views2d
