#pragma once
// The law-amplitude charts: per focal law, the strongest sample of the law's samples in
// the scan's sample interval (linechartview.h) on the amplitude axis, laws across. The
// twins differ in their marker lines: LawAmplitudeView (43) marks the window, and
// LawAmplitudeViewB (44) the window and the level.
//
// LawAmplitudeView follows the scan's first law-range group and marks its level window
// (the reference level and the level tolerance); LawAmplitudeViewB follows the third range
// over every law and marks the reference level with the range's first level as the half
// width, and the range's second level as its level line. Levels become steps of the value
// axis as the level records store them (levelToRaw). A scan without law-range groups
// shows no markers.

#include "views2d/linechartview.h"

namespace hmi::views2d {

// What the amplitude charts' routines read. The value axis runs over the amplitude codes
// from the image's first code to its last, one step a code: valuePixels holds the row of
// each step.
struct LawAmplitudeRecord : LineChartLayout
{
    float firstAxisScale = 0.0f;
    float secondAxisScale = 0.0f;
    // In steps of the value axis.
    qint32 windowCentre = 0;
    qint32 windowHalfWidth = 0;
    float level = 0.0f;
    bool windowPresent = false;
    int firstCode = 0;
    QVector<int> valuePixels;

    // The value-axis step of an amplitude code, held to the axis.
    int stepOf(int code) const;
};

// The routines of the amplitude charts: the trace of the per-law values, and the marker
// lines of the window (and of the level), across the chart to the last law's column.
bool lawChartTraceLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void* extra);
bool lawWindowMarkerLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void* extra);
bool lawWindowLevelMarkerLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                               const void** output, int* outputCount, void* extra);

class LawAmplitudeView : public LineChartViewBase
{
    Q_OBJECT
public:
    static constexpr int typeCode = 43;
    LawAmplitudeView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~LawAmplitudeView() override;

    // The amplitude rises upwards in orientations 0, 1 and 3.
    bool mirrorsY() const override;
    // A copy of the chart's record, taken under the view lock.
    LawAmplitudeRecord record();

protected:
    LawAmplitudeView(int code, const QString& fileId, const QString& scanId, const QString& nodeName);
    hmi::model::LawChartGroup lawChartGroup() const override { return hmi::model::LawChartGroup::Level; }
    void readWindow(const DataLayoutRecord& layout, const hmi::model::LawChartSettings* settings) override;
    void layOutValueAxis() override;
    void addChartRoutines(RenderPlan& plan) override;
    void orientationChanging(int orientation) override;
    // Whether the kind draws the level line.
    virtual bool marksLevel() const { return false; }
};

class LawAmplitudeViewB : public LawAmplitudeView
{
    Q_OBJECT
public:
    static constexpr int typeCode = 44;
    LawAmplitudeViewB(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~LawAmplitudeViewB() override;

protected:
    bool marksLevel() const override { return true; }
    hmi::model::LawChartGroup lawChartGroup() const override { return hmi::model::LawChartGroup::Third; }
    // Every law of the scan.
    void chartedLaws(const hmi::model::LawChartSettings& settings, const DataLayoutRecord& layout, qint64& firstLaw,
                     qint64& lastLaw) const override;
};

} // namespace hmi::views2d
