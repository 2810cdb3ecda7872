#pragma once
// The kinds that show sections of the data along the sample (depth) axis rather than
// projections:
//
//     DepthBandView 31     on ScanImageView: the scan positions of the cursor's index row
//                          against the samples, the data window and the band outlined
//     FilledDepthView 27   on BufferedPositionImageView: the shown positions against the
//                          samples, no zoom
//     FocalLawFrameView 17 on ScanImageView: every law of the cursor's frame against its
//                          samples
//
// The two depth-section kinds are one template; each shows one law per position (the one
// the followed cursor points at) and offers one more cursor kind, a one-point cursor.
// GUI thread; the tree is read under its lock, the view lock taken first.

#include "views2d/positionimageviews.h"

#include <QColor>
#include <QList>
#include <QPolygonF>

#include <type_traits>

namespace hmi::views2d {

// The window and band settings a depth-band view reads of its scan, as plain values: the
// reference pair of the sample axis (the value at the axis end, A, and at its start, B),
// the window in use and shown, its centre and half width, the polarity, the band in use
// and shown, its start and width, and the samples of one A-scan.
struct DepthBandSettings
{
    double referenceA = 1.0;
    double referenceB = 0.0;
    int dataGroup = 0;
    bool windowStored = false;
    bool windowShown = false;
    double windowCentre = 0.0;
    double windowHalfWidth = 0.0;
    int polarity = 0;
    bool bandSwitch = false;
    bool bandShown = false;
    double bandStart = 0.0;
    double bandWidth = 0.0;
    int samples = 0;
};

// The colours of the window and band fills.
inline const QColor depthWindowColour{0, 128, 0, 64};
inline const QColor depthBandColour{255, 165, 0, 80};

// The fraction of the sample axis a value lies at through the reference pair: 0 at B,
// 1 at A; 0 when A equals B or a value is no number.
double referenceFraction(const DepthBandSettings& settings, double value);

// Appends the closed band between two fractions of the sample axis across a W x H image:
// columns for orientations 2 and 3, rows for 0 and 1; nothing for any other orientation.
void appendBandPolygon(QList<QPolygonF>& polygons, double f1, double f2, double width, double height,
                       int orientation);

// The window part of the record and the view's fills from the settings: a window not
// stored is all 0 (no fill whatever the shown switch says); a stored one spans the
// window's ends in samples, its level -1 for polarity 0 else +1, and is filled while it is
// shown; the band is filled while both its switches are on. The lists are emptied first.
void fillDepthBands(const DepthBandSettings& settings, int orientation, double width, double height,
                    DataLayoutRecord& record, QList<QPolygonF>& polygons, QList<QColor>& colours);

// The constant of the scan-axis placement (d + k) x s + k of the depth kinds' cursor
// points: the middle of a position's band, rounded.
inline constexpr double depthPixelConstant = 0.5;

// The pixel of a point of the depth kinds, unmirrored: along the scan axis (d + k) x s + k,
// d positions past the first shown one at s pixels per position, truncated toward zero;
// along the sample axis the fraction of the extent (the width for orientations 2 and 3,
// the height for 0 and 1), truncated. False, x and y untouched, for another orientation
// or a value with no int pixel.
bool pixelOfDepthSection(double d, double scale, double fraction, int orientation, int width, int height, int& x,
                         int& y);

// The fraction of the sample axis a point's depth lies at through the file's value
// source: a line scan's segment gives it, a scan's depth source gives a trace position,
// taken over the scan's samples. Takes the tree lock; false when the source or the
// samples are missing.
bool depthFractionOf(const ViewBase& view, double depth, int samples, double& fraction);

// DepthBandView (31) and FilledDepthView (27).
template <int Code>
class DepthSectionView
    : public std::conditional_t<Code == 27, BufferedPositionImageView, CataloguedScanImageView>
{
    using Base = std::conditional_t<Code == 27, BufferedPositionImageView, CataloguedScanImageView>;

public:
    static constexpr int typeCode = Code;
    DepthSectionView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~DepthSectionView() override;

    // The band view: the scan's window and band; the filled view: the base's record with
    // the window centre at the start of the sample axis through the value source.
    void readDataLayout(DataLayoutRecord& record) override;
    // The band view: every frame of the followed cursor's index step, in order; the
    // filled view: the shown window on that index row.
    QList<qint64> neededFrames() override;
    // The band view offers 7, the filled view 3 and 7.
    QList<MeasurementBinding> boundMeasurements() const override;
    // The one-point cursor; a null id when the list is full.
    QString addExtraKindCursor(int number) override;
    // The band view: the hyperbolic cursor; the filled view offers none (a null id).
    QString addHyperbolicCursor(int number) override;
    // Along the scan axis (d + k) x s + k with d the point's position past the first
    // shown one and s the render parameters' third scale, along the sample axis the
    // depth's fraction of the image; then mirrored. x and y kept for an orientation
    // outside 0 to 3.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The render parameters' third scale: the image's pixels along the scan axis per
    // composed line. Caller holds the view lock.
    void updateRenderScale();
    // The filled view's orientation routine (layout mode on) or its overlay routine.
    static RenderLayer secondListRoutine(bool modeOn, int orientation);
    // A window report: first shown position, positions shown, frames per index step.
    void windowReport(int& first, int& shown, int& stride);
    // The band view: the base's dependencies, then its scan and the view node's band
    // settings; the filled view the base's and the scan's.
    void registerDependencies() override;
    // The filled view runs the view base's configuration under the view lock.
    void applyConfiguration() override;
    // Every cursor of the view's list reads its state again.
    void rereadCursors() { this->cursors().updateCursors(); }

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void addOverlayRoutines(RenderPlan& plan) override;
    void addFinalRoutines(RenderPlan& plan) override;
    void beforeCursorData(const CursorDataRecord& record) override;

private:
    // The scan's and view node's settings as the band view reads them. Caller holds the
    // tree lock; false without the scan.
    bool readBandSettings(DepthBandSettings& settings);

    BoxFollower m_follower;
};
using DepthBandView = DepthSectionView<31>;
using FilledDepthView = DepthSectionView<27>;

// FocalLawFrameView (17): every law of the followed cursor's frame, laws across, samples
// along the metal path (x in orientations 0 and 1).
class FocalLawFrameView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 17;
    FocalLawFrameView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~FocalLawFrameView() override;
    // The followed cursor's frame; none when its cursor is gone.
    QList<qint64> neededFrames() override;
    // The samples' axis along the composed lines, the laws' across them (orientations 0
    // and 1 the samples along x, as the first axis, the metal path, runs; 2 and 3 along
    // y); another orientation leaves the outputs.
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // The pixel that shows the point's law and sample (pixelOfLineValue).
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;

private:
    void rangeOf(bool horizontal, float& low, float& high);
};

} // namespace hmi::views2d
