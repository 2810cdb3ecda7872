#pragma once
// The hyperbolic cursor ("cursor_hyperbolic"): an apex point with a full-length line
// through it and, for every pixel column within 60 of the apex (rows on vertical views),
// the path length from that column to a reflector at the apex's path value straight below
// the apex: r = sqrt((i s)^2 + d^2), put on the path axis through the scan's value source.
// Offered by the view kinds that override the view's add operation for it.

#include "views2d/cursors/cursorbase.h"

#include <QLine>
#include <QVector>

#include <functional>

namespace hmi::views2d {

class HyperbolicCursor : public CursorBase
{
    Q_OBJECT
public:
    static constexpr int halfWidth = 60;
    static constexpr int lineTolerance = 3;

    HyperbolicCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void updatePixelPositions() override;

    const QVector<int>& curve() const { return m_curve; }

    // Fills the curve entries of the offsets -N..N whose column c + i lies inside [0, A):
    // entry N + i = L x fraction(sqrt((i s)^2 + d^2)), truncated; other entries keep their
    // values. fraction maps a path value to its share of the path axis.
    static void computeCurve(QVector<int>& curve, int c, int across, int along, double scale, double apexPath,
                             const std::function<double(double)>& fraction);
    // The strokes between neighbouring entries, each inside one column (orientations 0 and
    // 1) or row (2 and 3): the right half from the apex out, then the left half.
    static QVector<QLine> curveStrokes(const QVector<int>& curve, int c, int across, bool vertical);
    // Where the n-th hyperbolic cursor of a view starts: (n + 1) / (n + 2) of both axes.
    static double placementFraction(int earlierCursors) { return (earlierCursors + 1.0) / (earlierCursors + 2.0); }

private:
    QVector<int> m_curve;
};

} // namespace hmi::views2d
