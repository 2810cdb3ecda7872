#pragma once
// How the curve drawing turns (amplitude, position) pairs into pixels of a view image
// whose axes may be swapped, without testing the orientation at every point. The drawing
// code makes one strategy per drawing call for the image's orientation and drops it at
// the end of the call:
//
//     auto strategy = CurveAxisStrategy::forOrientation(orientation, target, &ampTable, &posTable);
//     for (int i = 0; i < n; ++i)
//         strategy->addPoint(trace, samples[i], positions[i]);
//
// Orientations 0 and 1 run the positions along x and the amplitudes along y
// (AmplitudeAlongYStrategy); 2 and 3 the other way round (AmplitudeAlongXStrategy).
// Nothing is owned: the tables and the target outlive the strategy.

#include <QLine>
#include <QPolygon>
#include <QPolygonF>
#include <QVector>

#include <memory>

namespace hmi::views2d {

class PainterContext;

// What the strategies read of the display: the sample window shown (fractions 0 to 1 of
// the sample range) and whether the curve takes the upper half of the amplitude axis.
struct CurveDisplaySettings
{
    double windowStart = 0.0;
    double windowEnd = 1.0;
    bool upperHalf = false;
};

// The image a curve is drawn into.
struct CurveTarget
{
    int width = 0;
    int height = 0;
    const CurveDisplaySettings* display = nullptr;
};

class CurveAxisStrategy
{
public:
    // ampTable: amplitude value to pixel on the amplitude axis; posTable: sample index to
    // pixel on the position axis.
    CurveAxisStrategy(const CurveTarget* target, const QVector<int>* ampTable, const QVector<int>* posTable);
    virtual ~CurveAxisStrategy();
    CurveAxisStrategy(const CurveAxisStrategy&) = delete;
    CurveAxisStrategy& operator=(const CurveAxisStrategy&) = delete;

    // The strategy of an orientation code: below 2 amplitudes along y, else along x.
    static std::unique_ptr<CurveAxisStrategy> forOrientation(int orientation, const CurveTarget* target,
                                                             const QVector<int>* ampTable,
                                                             const QVector<int>* posTable);

    // One point of a polyline at the amplitude's pixel and the position.
    virtual void addPoint(QPolygon& polyline, const ushort& amplitude, const int& position) const = 0;
    // One segment across the amplitude axis at the position, from a1's pixel to a2's.
    virtual void addSegment(QVector<QLine>& lines, const ushort& a1, const ushort& a2, const int& position) const = 0;
    // The image's extent along the position axis: a trace of more samples is drawn as
    // per-pixel segments.
    virtual int positionAxisLength() const = 0;
    // The amplitude axis pixels the curve uses: the whole half it is drawn in.
    virtual int ampFirst() const = 0;
    virtual int ampLast() const = 0;
    // The box of the shown sample window: the amplitude half and the pixels of the
    // window's first and last samples (d = table size - 1; d x start and d x end in
    // single precision, rounded half away from zero). A window beyond 0 to 1 is held to
    // the table; an empty table gives positions 0.
    virtual void windowBox(int& ampFirstOut, int& ampLastOut, int& posFirst, int& posLast) const;
    // A line across the whole amplitude axis at the position.
    virtual void markerLine(PainterContext& context, const int& position) const = 0;
    // The strip across the amplitude axis between two positions.
    virtual QPolygonF band(const int& p1, const int& p2) const = 0;
    // The rectangle of corners (x1, y1) and (x2, y2), in image coordinates.
    virtual QPolygonF rectangle(const int& x1, const int& x2, const int& y1, const int& y2) const;

protected:
    // The pixel of an amplitude: amplitudes beyond the table take its last entry (0
    // without one).
    int ampPixel(ushort amplitude) const;
    int width() const { return m_target->width; }
    int height() const { return m_target->height; }
    bool upperHalf() const { return m_target->display && m_target->display->upperHalf; }

    const QVector<int>* m_ampTable;
    const QVector<int>* m_posTable;
    const CurveTarget* m_target;
};

// The two strategies are one class, apart by which image axis carries the amplitudes.
template <bool AmplitudeAlongX>
class OrientedCurveStrategy : public CurveAxisStrategy
{
public:
    using CurveAxisStrategy::CurveAxisStrategy;

    void addPoint(QPolygon& polyline, const ushort& amplitude, const int& position) const override;
    void addSegment(QVector<QLine>& lines, const ushort& a1, const ushort& a2, const int& position) const override;
    int positionAxisLength() const override;
    int ampFirst() const override;
    int ampLast() const override;
    void markerLine(PainterContext& context, const int& position) const override;
    QPolygonF band(const int& p1, const int& p2) const override;
};

// Orientations 0 and 1: positions along x, amplitudes along y; the upper half is the top
// of the image, [0, height / 2].
using AmplitudeAlongYStrategy = OrientedCurveStrategy<false>;
// Orientations 2 and 3: positions along y, amplitudes along x; the upper half is the
// right of the image, [width / 2, width].
using AmplitudeAlongXStrategy = OrientedCurveStrategy<true>;

extern template class OrientedCurveStrategy<false>;
extern template class OrientedCurveStrategy<true>;

} // namespace hmi::views2d
