#pragma once
// The law metal-path charts: per focal law, where along the law's part of the interval of
// the scan's second law-range group its strongest sample lies, laws across and the metal
// path (or the depth) along. LawMetalPathView (45) also marks the group's position window
// (its start and end solid, its centre dashed) on the interval; GeometryViewKind46 (46) is
// the same chart without the window markers.

#include "views2d/linechartview.h"

#include <QLine>

#include <atomic>

namespace hmi::views2d {

// What the metal-path charts' routines and mapping read: the interval and the window of
// the scan's second law-range group (the position window). In geometry mode 1 (a sound
// path) the interval is lawOrPathLow to lawOrPathHigh and pathLow, pathHigh are 0; in
// modes 0 and 2 (a depth) it is pathLow to pathHigh, and lawOrPathLow, lawOrPathHigh are
// the first law and the law count. A scan without law-range groups leaves the record as
// it is.
struct LawPathRecord : LineChartLayout
{
    // Per law: the first and last sample of its part of the interval, counted from the
    // law's own first sample; -1 for a law without samples there.
    QList<int> firstSamples;
    QList<int> lastSamples;
    bool windowPresent = false;
    double windowCentre = 0.0;
    double windowStart = 0.0;
    double windowEnd = 0.0;
    int geometryMode = 0;
    double lawOrPathLow = 0.0;
    double lawOrPathHigh = 0.0;
    double pathLow = 0.0;
    double pathHigh = 0.0;

    // The laws run into a curved part of that radius; each law's beam angle in radians.
    bool curvedPart = false;
    double partRadius = 0.0;
    QVector<double> lawAngles;

    // The metal-path interval by the geometry mode: the first pair in mode 1, else the second.
    double intervalLow() const { return geometryMode == 1 ? lawOrPathLow : pathLow; }
    double intervalHigh() const { return geometryMode == 1 ? lawOrPathHigh : pathHigh; }
};

// One stretch of a marker drawn law by law.
struct ChartMarkerSegment
{
    QLine line;
    bool dashed = false;

    bool operator==(const ChartMarkerSegment& other) const { return line == other.line && dashed == other.dashed; }
};

// The window's start, end (solid) and centre (dashed) law by law on a curved part: per law
// the value as the depth along the law's ray (rayDistance with the law's angle and the
// part's radius), a result above 0 as its share of pathLow to pathHigh of the height (0
// or below taken as it is); from the second law on, a law whose share lies in [0, 1] is
// joined from the last such height (0 before the first) at the previous law's column.
QList<ChartMarkerSegment> perLawMarkerSegments(const LawPathRecord& record, int height);

// The routines of the metal-path charts: the window's marker lines over the interval (law
// by law in geometry mode 2 on a curved part), and the curve of the per-law positions in
// the envelope colour.
bool lawPathPerLawMarkerLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra);
bool lawPathWindowMarkerLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra);
bool lawPathPositionLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void* extra);
// The interval of the record along the metal path, in the grid's sample axis units.
void lawPathRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

class LawMetalPathView : public LineChartViewBase
{
    Q_OBJECT
public:
    static constexpr int typeCode = 45;
    LawMetalPathView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~LawMetalPathView() override;

    // The base's layout; its per-law sample lists go to the record at once, so that the
    // positions of the results asked for with it are read against them.
    void readDataLayout(DataLayoutRecord& record) override;
    // A copy of the chart's record, taken under the view lock.
    LawPathRecord record();

protected:
    LawMetalPathView(int code, const QString& fileId, const QString& scanId, const QString& nodeName);
    hmi::model::LawChartGroup lawChartGroup() const override { return hmi::model::LawChartGroup::Position; }
    void readWindow(const DataLayoutRecord& layout, const hmi::model::LawChartSettings* settings) override;
    // The metal-path axis is a depth axis outside geometry mode 1.
    hmi::model::StyleHandle horizontalAxisStyle() const override;
    hmi::model::StyleHandle verticalAxisStyle() const override;
    void addChartRoutines(RenderPlan& plan) override;
    void orientationChanging(int orientation) override;
    // Whether the kind draws the window's markers.
    virtual bool marksWindow() const { return true; }

private:
    hmi::model::StyleHandle rulerStyle(hmi::model::StyleHandle style) const;
    // The record's geometry mode, for the rulers.
    std::atomic<int> m_geometryMode{-1};
};

class GeometryViewKind46 : public LawMetalPathView
{
    Q_OBJECT
public:
    static constexpr int typeCode = 46;
    GeometryViewKind46(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~GeometryViewKind46() override;

protected:
    bool marksWindow() const override { return false; }
};

} // namespace hmi::views2d
