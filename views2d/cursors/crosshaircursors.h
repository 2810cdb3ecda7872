#pragma once
// The one-point crosshairs: the cartesian cursor the user adds (kind 1), the view's own
// linked crosshair (kind 11, a cartesian cursor drawn thin in difference mode, linked to
// the crosshairs of the view this view follows) and the dashed hover crosshair that
// follows the mouse (kind 16, never selectable).
//
// On views of type codes 4 and 5 a cartesian cursor publishes five readings in its file's
// measurement pool and recomputes them from the sample record under it.

#include "views2d/cursors/cursorbase.h"

namespace hmi::views2d {

class CartesianCursor : public CursorBase
{
    Q_OBJECT
public:
    // Where a new cursor is placed: this fraction of both displayed axes.
    static constexpr double defaultFraction = 0.5;
    // The published readings: four positions and the deviation from the part reference.
    static constexpr int publishedCount = 5;
    static constexpr const char* publishedSuffixes[publishedCount] = {"_S1", "_S2", "_S3", "_S4", "_D"};
    static constexpr const char* publishedTexts[publishedCount] = {" S1", " S2", " S3", " S4", " dev"};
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

    LinkedCrosshairCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void applyViewLinks() override;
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
