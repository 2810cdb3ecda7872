#pragma once
// Which forms of a view's grid are on (vertical lines through the grid columns, horizontal
// lines through the grid rows, small crosses where they meet) and the drawing of them in
// the grid colour. The view owns one, sets it from its display options and draws it just
// before its cursors, so the grid lies under them.
//
//     image.positionLines->drawPositionLines(image.painter.get(), &image, painter);

class QPainter;

namespace hmi::views2d {

class PainterContext;
struct ViewImage;

class GridLineFlags
{
public:
    // The bits of a view's display-option byte that switch the three forms.
    static constexpr int verticalBit = 4;
    static constexpr int horizontalBit = 5;
    static constexpr int crossesBit = 6;

    bool m_vertical = false;
    bool m_horizontal = false;
    bool m_crosses = false;

    void clear() { m_vertical = m_horizontal = m_crosses = false; }
    bool isAnyOn() const { return m_vertical || m_horizontal || m_crosses; }
    void setFromDisplayOptions(int options);

    // The grid columns (image x) and rows (image y) are the image's horizontal and vertical
    // grid entries, unmirrored; the context's mirror flags mirror them. With a painter the
    // lines go to it as they are; without one they are drawn onto the context's front
    // image under the context's lock. Nothing without a context, an image or a flag.
    void drawPositionLines(PainterContext* context, ViewImage* image, QPainter* painter) const;
};

} // namespace hmi::views2d
