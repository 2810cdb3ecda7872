#pragma once
// The one-point crosshairs: the cartesian cursor the user adds (kind 1), the view's own
// linked crosshair (kind 11, a cartesian cursor drawn thin in difference mode, linked to
// the crosshairs of the view this view follows) and the dashed hover crosshair that
// follows the mouse (kind 16, never selectable).
//
// On views of type codes 4 and 5 a cartesian cursor publishes the model's cartesian group
// (publishValues, PublishedGroup::Cartesian: four positions and the deviation from the part
// reference) in its file's measurement pool and recomputes them from the sample record under it.

#include "views2d/cursors/cursorbase.h"

namespace hmi::model {
class ScanNode;
}

namespace hmi::views2d {

class CartesianCursor : public CursorBase
{
    Q_OBJECT
public:
    // Where a new cursor is placed: this fraction of both displayed axes.
    static constexpr double defaultFraction = 0.5;
    // The deviation's factor: a percentage.
    static constexpr double deviationFactor = 100.0;
    // The half width of the line regions a press grabs.
    static constexpr int lineTolerance = 3;

    CartesianCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, const int& kind);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode) override;
    void updatePixelPositions() override;
    void stylesChanged() override;
    void nameChanged() override;

    // Whether the view's type code publishes the five readings.
    static bool publishesReadings(int typeCode) { return typeCode == 4 || typeCode == 5; }

protected:
    // Places point 0 at the fraction of both axes unless it is placed; axes whose styles
    // have the kinds 6 or 7 are left alone when skipUnboundAxes.
    void placeAt(double fraction, bool skipUnboundAxes);
};

class LinkedCrosshairCursor : public CartesianCursor
{
    Q_OBJECT
public:
    static constexpr double defaultFraction = 0.25;
    static constexpr QRgb outerLineColor = 0xFFAAAAAA;
    static constexpr QRgb centreLineColor = 0xFF222222;

    // How near 0 the scan's range start must be for the angular cursors' link.
    static constexpr double angularLinkTolerance = 1.0e-6;

    LinkedCrosshairCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    // Links point 0 with the crosshairs of the view this view follows (when that is another
    // view) and, on views of type codes 0 and 9 showing a scan of kind 1 whose range starts
    // at 0, with the angular cursors (kind 3) of its own view along x.
    void applyViewLinks() override;
    static bool linksAngularCursors(int typeCode, const hmi::model::ScanNode* scan);
};

class HoverCrosshairCursor : public CursorBase
{
    Q_OBJECT
public:
    static constexpr double defaultFraction = 0.5;

    HoverCrosshairCursor(ViewBase* view, const hmi::model::StylePair& styles);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void updatePixelPositions() override;
    void stylesChanged() override;
};

} // namespace hmi::views2d
