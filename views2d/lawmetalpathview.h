#pragma once
// The law metal-path charts: per focal law, where along the law's part of the scan's
// sample interval its strongest sample lies, laws across and the metal path along.
// LawMetalPathView (45) also marks the scan's data window (its start and end solid, its
// centre dashed) on the interval; GeometryViewKind46 (46) is the same chart without
// the window markers.

#include "views2d/linechartview.h"

namespace hmi::views2d {

// What the metal-path charts' routines and mapping read. The scan's laws all share one
// sample axis (geometry mode 0): the interval is pathLow to pathHigh in samples of one
// A-scan, and lawOrPathLow, lawOrPathHigh the first law and the law count charted.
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

    // The metal-path interval by the geometry mode: the first pair in mode 1, else the second.
    double intervalLow() const { return geometryMode == 1 ? lawOrPathLow : pathLow; }
    double intervalHigh() const { return geometryMode == 1 ? lawOrPathHigh : pathHigh; }
};

// The routines of the metal-path charts: the window's marker lines over the interval, and
// the curve of the per-law positions in the envelope colour.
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
    void readWindow(const DataLayoutRecord& layout) override;
    void addChartRoutines(RenderPlan& plan) override;
    void orientationChanging(int orientation) override;
    // Whether the kind draws the window's markers.
    virtual bool marksWindow() const { return true; }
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
