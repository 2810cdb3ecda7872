#pragma once
// The measurement of a box cursor over a view's data snapshot, as a plain computation: what
// it needs of the tree is read first into a BoxPassRecord (under the tree lock, by the box
// cursor), the walk over the samples then runs without any lock, and the result is
// published in one lock scope. So the process-wide lock is never held through a walk over
// millions of samples, and the annotation table never sees half a pass.
//
//     BoxPassRecord record = ...;                   // read under the tree lock
//     BoxPassResult result = runBoxPass(record, frames);   // no lock
//     if (result.statistics.count > 0) ...          // publish under the tree lock
//
// Amplitudes are percent of full scale on the views' scale (the A-scan's top row, 16377
// codes, is 100 %); a sample whose magnitude exceeds 32752 holds no data and takes part in
// nothing.

#include "views2d/samples/samplebuffer.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <array>

namespace hmi::views2d {

// What one pass found among the valid samples inside the box.
struct BoxStatistics
{
    int minFrame = 0;
    int minSample = 0;
    int maxFrame = 0;
    int maxSample = 0;
    // The physical position of the maximum (beam pass).
    double maxX = 0.0;
    double maxY = 0.0;
    // Raw sample values (the magnitudes on the frame pass).
    double minimum = 0.0;
    double maximum = 0.0;
    // Mean and standard deviation of the amplitude magnitudes in percent.
    double mean = 0.0;
    double stdDev = 0.0;
    // Percent of the valid samples at or below the bonding reference.
    double ratio = 0.0;
    int count = 0;
};

// The defect zone: its area and its rectangle in the node's extent coordinates.
struct BoxExtent
{
    double area = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

// The defect-zone settings of the box's file.
struct DefectZoneSettings
{
    // Absolute amplitude range; otherwise relative to the maximum.
    bool absoluteMode = false;
    double lowerAmplitude = 0.0;
    double upperAmplitude = 100.0;
    // Absolute mode: compare the magnitude of the sample.
    bool rectified = false;
    // Relative mode: the attenuation below the maximum, in decibels.
    double attenuation = 6.0;
    // Relative mode: samples at or below the threshold pass instead.
    bool inverted = false;
    double lowerDepth = 0.0;
    double upperDepth = 0.0;
    double bondingReference = 50.0;
};

// One beam of the scan: its start and end point, lateral position (x) and depth (y).
struct BeamLine
{
    QPointF start;
    QPointF end;
};

// Which pass a view type runs.
enum class BoxPassGroup { Beam, Frame, Strip, List };

// Everything a pass reads of the tree and the view, taken in one lock scope.
struct BoxPassRecord
{
    int viewType = 0;
    // The view's data kind code (0, 1, 3 or 4 pick how the result is published; 4 reads
    // depths from the second and third index tables).
    int dataKind = 0;
    // Data kind 4 publishes its samples by index while the view follows no second cursor,
    // in scan units otherwise.
    bool secondCursorUnset = true;
    bool depthData = false;
    bool absoluteDepth = false;
    // The box in the view's two data axes (boxRect's first rectangle), and in the
    // coordinates the node keeps its extents in (the second).
    QRectF rect;
    QRectF extentRect;
    DefectZoneSettings settings;
    int samplesPerBeam = 0;
    // Beam pass: the beam geometry.
    QVector<BeamLine> beams;
    // Each beam's two position coordinates in scan units.
    QVector<QPointF> beamPositions;
    // Frame pass: the scan position of every frame of the snapshot, the scan step, and
    // the position of sample j: sampleStart + sampleStep x (j + positionFraction).
    QVector<double> framePositions;
    double scanStep = 0.0;
    double sampleStart = 0.0;
    double sampleStep = 0.0;
    // Whether the rectangle's x range is the scan axis (else its y range).
    bool scanAlongX = true;
    // The frames are the C-scan's lines: a frame's samples are its laws.
    bool samplesAreLaws = false;
    // The box's area in the node's plane (the frame pass scales it by the passing share).
    double boxArea = 0.0;
    // The snapshot's two integer fields (strip views).
    int snapshotFirst = 0;
    int snapshotSecond = 0;
};

struct BoxPassResult
{
    BoxStatistics statistics;
    BoxExtent extent;
};

// The view-type groups.
bool isBeamView(int viewType);
bool isListView(int viewType);
bool isStripView(int viewType);
BoxPassGroup boxPassGroup(int viewType);

// The fixed numbers of the pass, one amplitude scale with the views.
struct BoxPassConstants
{
    // Where a sample (and a frame) sits within its step.
    static constexpr double positionFraction = 0.5;
    // How far a frame's or a sample's cell may reach past the box, in steps.
    static constexpr double cellReach = 0.5;
    // The code of full scale: the views draw it at the top of their amplitude range.
    static constexpr double fullScaleCode = 16377.0;
    // Added to the amplitude limits: half a sample step in percent, so a limit given in
    // percent keeps the sample nearest to it.
    static constexpr double amplitudeTolerance = 50.0 / fullScaleCode;
    static constexpr double depthTolerance = 1.0e-6;
    // Decibels of full scale: D x log_C(|a| / 100 %) - gain, full scale 0 dB.
    static constexpr double decibelBase = 10.0;
    static constexpr double decibelFactor = 20.0;
};

// A sample in percent of full scale, the one scale of the pass, its published values and
// the views.
double amplitudePercentOf(int sample);

// One pass; a record without samples per beam, a snapshot without frames, a strip view
// outside its condition and a box without a valid sample give count 0.
BoxPassResult runBoxPass(const BoxPassRecord& record, const QList<SampleBuffer>& frames);

// A composed snapshot (one buffer of whole lines of lineLength values each, as the C-scan
// hands its cursors one line of the laws per shown position) as one frame per line. The
// frames point into the composed buffer, which must outlive them; empty when the buffer
// holds no whole line.
QList<SampleBuffer> splitComposedLines(const SampleBuffer& composed, int lineLength);

// The area of the convex hull of the points (sorted, monotone chain, shoelace); 0 for
// fewer than three points or points on one line.
double convexHullArea(QVector<QPointF> points);

// The samples the beam pass takes on one beam, [first, last] (empty when last < first);
// false when the beam does not cross the box.
bool beamSampleRange(const BeamLine& beam, int samples, const QRectF& rect, int& first, int& last);
// The physical position of sample k of a beam.
QPointF beamSamplePosition(const BeamLine& beam, int samples, int k);

// The decibel value of a raw maximum: s = raw (as unsigned 16 bits) / divisor truncated to
// 16 bits, a = s in percent, D x log_C(|a|) - gain. False, with nothing written, when the
// result is not finite (a maximum of 0, a divisor of 0).
bool amplitudeToDecibels(int raw, int divisor, double gain, double& decibels);
// index + offset; on a circular scan the sum taken as unsigned modulo the position count.
// False for a circular scan without positions.
bool wrapFrameIndex(int index, int offset, bool circular, int positionCount, int& wrapped);
// The entry of the frame's fourth index table for the sample when remap, else the sample;
// -1 for an entry the table does not hold.
int sampleIndexAt(const SampleBuffer& frame, int sample, bool remap);
// The index tables T1 to T4 of a frame (0 to 3); an empty table for another number.
const QVector<int>& indexTable(const SampleBuffer& frame, int table);
// An index table's entry; false when the table does not hold it.
bool indexTableEntry(const SampleBuffer& frame, int table, int sample, int& value);

} // namespace hmi::views2d
