#pragma once
// The base of the view kinds that chart one value per focal law rather than an image: the
// law-amplitude charts (43, 44) and the law metal-path charts (45, 46). Each picture is
// one frame, the one the followed cursor stands on: per law, the strongest sample of the
// law's part of a sample interval and where it lies. The laws run across the chart
// (orientations 0 and 1); in orientations 2 and 3 the chart draws its background only.
//
//     auto* view = new LawAmplitudeView(fileId, scanId, nodeName);   // or createView(43, ...)
//
// A phased-array scan's chart follows one of the scan's law-range groups: the group's
// interval (a depth or a sound path, by its geometry mode) meets each law's path at the
// law's own samples. A scan without those groups keeps one sample axis for every law: the
// interval is its data window while it is in use, else the whole A-scan, as the C-scan's
// gate takes it.

#include "views2d/imagelayout.h"
#include "views2d/viewbase.h"

#include "model/config/lawchartgeometry.h"

#include <QList>
#include <QPolygon>
#include <QRgb>
#include <QVector>

namespace hmi::views2d {

// What the chart routines read of a line chart: the laws across the chart and, per law,
// the value and position (a sample index of the whole frame, -1 for none) of the last
// picture's peak.
struct LineChartLayout : ImageLayout
{
    int laws = 0;
    // Pixels per law along the law axis: (image width - 1) / laws; 0 outside
    // orientations 0 and 1.
    double pixelsPerLaw = 0.0;
    int samplesPerLaw = 0;
    QVector<qint16> values;
    QVector<int> positions;
    // The envelope: per law the highest value since the last reset and the position it
    // came from (0 and 0 after a reset).
    bool envelope = false;
    QVector<qint16> heldMaxima;
    QVector<int> heldPositions;

    // The pixel column of law i.
    int lawColumn(int law) const;
    // The positions the chart shows: the held ones while the envelope is on.
    const QVector<int>& shownPositions() const { return envelope ? heldPositions : positions; }
    // The held values and positions back to 0, one per law.
    void resetEnvelope();
};

// One line across the chart, at a position along the value axis.
struct ChartMarkerLine
{
    int position = 0;
    bool dashed = false;
    QRgb colour = 0;

    bool operator==(const ChartMarkerLine& other) const
    {
        return position == other.position && dashed == other.dashed && colour == other.colour;
    }
};

// The window markers' and the level marker's colours.
inline constexpr QRgb chartWindowColour = 0x00FF00;
inline constexpr QRgb chartLevelColourOnBlack = 0x00AAFF;
inline constexpr QRgb chartLevelColour = 0x0000FF;

// Per law i of laws, the samples of the frame from starts[i] to ends[i] inclusive, each
// as i * samplesPerLaw + s, ascending. A law outside [firstLaw, lastLaw] (compared
// unsigned, so a first law above the last gives none), whose start equals its end or whose
// end lies below its start gets an empty list, as does every law when the lists would hold
// more than maxLawSamplePoints points or a sample index that does not fit an int. Starts
// and ends shorter than laws leave the missing laws empty.
inline constexpr qint64 maxLawSamplePoints = qint64(1) << 24;
QVector<QVector<int>> lawIndexLists(const QVector<int>& starts, const QVector<int>& ends, quint32 firstLaw,
                                    quint32 lastLaw, int laws, int samplesPerLaw);

// The value axis's lines of the window [centre - halfWidth, centre + halfWidth] through
// the pixel table of the value axis (one position per step): solid at the window's start
// and end held to the table, dashed at the centre; a line whose step lies outside the
// table is not drawn.
QList<ChartMarkerLine> windowMarkerLines(const QVector<int>& valuePixels, int centre, int halfWidth);
// The dashed level line at the level truncated toward zero; none outside the table.
QList<ChartMarkerLine> levelMarkerLines(const QVector<int>& valuePixels, float level, bool blackBackground);
// The rows of the window's start, end (solid) and centre (dashed) on a chart of height
// rows over the interval [low, high]: fraction (value - low) / (high - low) of the height,
// rounded; a value outside the interval (or an interval of no width) draws nothing.
QList<ChartMarkerLine> intervalMarkerLines(double start, double end, double centre, double low, double high,
                                           int height);
// The curve of the per-law positions: law i at its column and at the fraction of its
// position within the law's samples, (position - i * n - firstSamples[i]) /
// (lastSamples[i] - firstSamples[i]), of the height. A law without a position, without
// samples (-1) or with a single sample breaks the curve there; one polyline per run.
QList<QPolygon> lawPositionCurves(const LineChartLayout& layout, const QList<int>& firstSamples,
                                  const QList<int>& lastSamples, int height);

// The envelope of a line chart: while its envelope is on, each law whose value is not below
// its held maximum takes the value and the position of that law (ties replace); the held
// maxima go on in place of the values. A result of more values than the held laws leaves
// the rest unheld.
bool lineChartEnvelopeLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                            const void** output, int* outputCount, void* extra);

// What the chart routines share: the lines across the chart from its left edge to the
// column right, each in its colour and dash with the A-scan line width (the pen is kept);
// and handing the input on unchanged to the next routine.
void drawChartLines(ViewImage& image, int right, const QList<ChartMarkerLine>& lines);
void passChartInput(const void* input, int inputCount, const void** output, int* outputCount);
// A display width as a pen width: 1 to 255.
quint8 chartPenWidth(int width);

class LineChartViewBase : public ViewBase
{
    Q_OBJECT
public:
    ~LineChartViewBase() override;

    // Per law of the record's laws (lineCount, stride samples each), the samples of the
    // interval [a, b] (samples of one A-scan, truncated toward zero and held to it) into
    // the record's gate tables, for the laws firstLaw to lastLaw.
    static void lawSampleIndices(DataLayoutRecord& record, double a, double b, qint64 firstLaw, qint64 lastLaw);
    // The same for the interval of a scan's law-range group: its start and its end (start
    // plus width) each become one sample per law by the routine its geometry mode, option
    // and curved part choose (the mode value truncated toward zero as the shared path's
    // origin); a law that does not reach either end gets no samples.
    static void lawSampleIndices(DataLayoutRecord& record, const hmi::model::LawChartSettings& settings,
                                 qint64 firstLaw, qint64 lastLaw);
    // The interval of a data layout the chart takes its peaks from, in samples of one
    // A-scan (first, last): the scan's data window while it is in use, else the whole A-scan.
    static void sampleInterval(const DataLayoutRecord& record, int& first, int& last);

    // Per law of the scan, its segment half a recorded sample's step short at each end, with its value
    // (geometry mode 0 the law's beam angle, mode 1 the group's mode value); none in other
    // modes or for a scan without law-range groups. Takes the view lock, then the tree lock.
    QList<hmi::model::StVectorPair> lawGeometry();

    // Holds the per-law maxima and their positions from now on (on) or shows each picture's
    // own; either way the held ones start again from 0. Rebuilds the image routines.
    void setEnvelope(bool on);
    bool isEnvelopeOn();
    // The chart's values and positions. Caller holds the view lock.
    LineChartLayout* chartLayout() const;
    // The base's layout, with per law the samples of the interval as its gate tables.
    void readDataLayout(DataLayoutRecord& record) override;
    void registerDependencies() override;
    void beforeCursorData(const CursorDataRecord& record) override;
    void applyConfiguration() override;

public slots:
    // Reads the scan's laws, window and interval into the view kind's record and lays the
    // chart out again; a view that has started asks for its picture again. Run by
    // applyConfiguration and on a change of the scan's data window.
    void reloadWindow();

protected:
    LineChartViewBase(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                      std::unique_ptr<LineChartLayout> layout);
    // The law-range group of the scan the kind charts.
    virtual hmi::model::LawChartGroup lawChartGroup() const = 0;
    // The laws the kind charts of the group's: its law window by default.
    virtual void chartedLaws(const hmi::model::LawChartSettings& settings, const DataLayoutRecord& layout,
                             qint64& firstLaw, qint64& lastLaw) const;
    // The view kind's part of reloadWindow from the base's data layout and the group's
    // settings (null for a scan without law-range groups), under the view lock (the tree
    // lock not held).
    virtual void readWindow(const DataLayoutRecord& layout, const hmi::model::LawChartSettings* settings) = 0;
    // The chart's value axis along the image height, laid out again with the size.
    virtual void layOutValueAxis() {}
    void addDataRoutines(RenderPlan& plan) override;
    // The kind's routines after the background, in orientations 0 and 1 only.
    virtual void addChartRoutines(RenderPlan& plan) = 0;
    void fillCursorBuffer1(StageRecord& record) override;
    void fillCursorBuffer2(StageRecord& record) override;
    void afterResize() override;
    void orientationChanging(int orientation) override;

    // Set by readWindow when the kind's routines follow what it read: reloadWindow
    // rebuilds them.
    bool m_routinesDue = false;

    // The settings of the kind's group of the view's scan; false for a scan without them.
    // Takes the tree lock.
    bool readChartSettings(hmi::model::LawChartSettings& settings) const;

private:
    // The pixels per law and the value axis, for the current image and orientation.
    void layOutChart();
    // The frame the followed cursor stands on; 0 without its point.
    qint64 boundFrame() const;
};

} // namespace hmi::views2d
