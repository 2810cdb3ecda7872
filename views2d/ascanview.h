#pragma once
// The A-scan: one trace (16-bit amplitude samples) of one stored frame, the metal path
// along one axis and the amplitude along the other. It shows the beam of the cursor it
// follows: the frame from the cursor's index and scan coordinates, the law from its law
// index. Over the trace it keeps an envelope, a reference trace, the part's surface and
// back-wall positions and the scan's data window; it exports its trace and saves it as a
// reference A-scan.
//
//     std::unique_ptr<ViewBase> view(createView(AScanView::typeCode, fileId, scanId, name));
//     auto* ascan = static_cast<AScanView*>(view.get());
//     QVector<qint16> trace;
//     ascan->readTrace(trace);                     // the followed cursor's beam, as stored
//
// The view draws through the curve layers: its AScanState becomes the layout's markers
// (surface line, window, band, back-wall line) that the trace layer draws over the trace.

#include "views2d/viewbase.h"

#include <QPoint>
#include <QVector>

#include <memory>
#include <optional>

namespace hmi::views2d {

class CursorFrameFollower;

// What the A-scan draws over its trace; positions are fractions of the trace length.
struct AScanState
{
    // The drawing record's header words; not used by the A-scan.
    qint32 header[3] = {0, 0, 0};
    // The sample of the synchronisation echo found in the newest trace; 0 without a search.
    qint32 syncSampleIndex = 0;
    double surfacePosition = 0.0;
    double backWallPosition = 0.0;
    // The two positions above are set.
    bool rangeValid = false;
    double windowStart = 0.0;
    double windowEnd = 0.0;
    bool windowPositive = false;
    bool windowValid = false;
    bool bandValid = false;
    double bandStart = 0.0;
    double bandEnd = 0.0;
};

class AScanView : public ViewBase
{
    Q_OBJECT
public:
    static constexpr int typeCode = 1;
    // Envelope mode words: the maximum and the minimum, or the maximum only.
    static constexpr int twoSidedEnvelope = 0;
    static constexpr int maximumEnvelope = 1;
    // The measurement codes the view offers, in order.
    static constexpr int measurementCodes[3] = {3, 6, 7};
    // The synchronisation settings' units: microseconds for the start and length, percent
    // of full scale for the threshold.
    static constexpr double synchronisationTimeFactor = 1.0;
    static constexpr double synchronisationThresholdFactor = 0.01;
    static constexpr double synchronisationFullScale = 32767.0;

    AScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~AScanView() override;

    // Under the view lock.
    const AScanState& state() const { return m_state; }

    // --- configuration ---------------------------------------------------------------
    void registerDependencies() override;
    void applyConfiguration() override;
    // The base's record, then the followed cursor's law as the selected beam (while the
    // view node's lawOverride is on) and the scan's block; the window is the scan's data
    // window.
    void readDataLayout(DataLayoutRecord& record) override;

    // --- the followed cursor's trace -----------------------------------------------------
    // The frame number of the followed cursor: index coordinate x frames per index step
    // + scan coordinate. Takes the tree lock; throws the tree's exception when the
    // cursor is gone.
    qint64 boundFrameNumber() const;
    int boundLawIndex() const;
    // The law whose trace the view draws: the followed cursor's, its first law while the
    // cursor stands on none yet, as the decoder is given it (readDataLayout).
    int shownLawIndex() const;
    // The scan's block in each frame: its place in the scan list.
    int dataGroupIndex() const;
    // Appends the followed cursor's beam of the stored frame; leaves out unchanged (and
    // answers false) for a missing frame, a chain that does not reach the block, a law
    // that is not one of the block's beams or a block without points.
    bool readTrace(QVector<qint16>& out) const;

    // --- synchronisation -----------------------------------------------------------------
    // While the view node's synchronisation is on: searches the newest trace for the
    // echo (the first crossing of the threshold between the start and start + length)
    // or, in the view node's synchronised mode, takes its last valid sample as the last
    // sample shown.
    void updateSyncSample(const QList<SampleBuffer>& traces);
    int lastSampleIndex() const { return m_lastSample; }

    // The back-wall path of one leg at the followed cursor's beam angle, and the number
    // of legs drawn (the view node's leg count + 1). Takes the tree lock.
    double legGeometry(int& legCount) const;

    // --- envelope, reference, accumulators (under the view lock) ---------------------------
    void setEnvelopeMode(int mode) { m_envelopeMode = mode; }
    int envelopeMode() const { return m_envelopeMode; }
    void clearAccumulators();
    void resetEnvelope();
    void resetReference();
    void setReferenceTrace(const QVector<qint16>& trace);
    // Copies the envelope's maximum (or minimum) into target, resized to its length.
    void copyEnvelope(QVector<qint16>* target, bool maximum);
    const QVector<int>& codeAccumulator() const { return m_codeAccumulator; }
    const QVector<int>& sampleAccumulator() const { return m_sampleAccumulator; }

    // --- exports --------------------------------------------------------------------------
    // The followed cursor's trace as a data CSV file; false (the user told) when nothing
    // was written.
    bool exportToCsv(const QString& fileName) override;
    // The same in raw samples, also appended to target when it is not null.
    bool saveReferenceTrace(const QString& fileName, QVector<short>* target);

    QList<MeasurementBinding> boundMeasurements() const override;
    // The cursor's law and its frame: the trace the view shows.
    QList<AnalysisDescriptor> analysisDescriptors() const override { return cursorAnalysisDescriptors({3, 6}); }
    // The law of the trace the view shows while it follows its cursor's law; -1 when it
    // does not. Caller holds the tree lock; throws the tree's exception without the cursor.
    int followedLaw() const;

    // --- screen axes -------------------------------------------------------------------------
    // The metal path runs left to right (orientation 1 mirrored) or, turned, top to bottom
    // (orientation 3 mirrored); the amplitude rises upwards, and to the right when turned.
    // The cursors' pixels are mirrored as these say.
    // The value ranges of the screen axes; along the sample axis moved back by the view's
    // data offset (dataOffset samples) unless unshifted. What the view reads for its
    // cursors is the shifted form.
    void axisValueRange(bool horizontal, float& low, float& high, bool unshifted);
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    bool mirrorsX() const override;
    bool mirrorsY() const override;
    // The pixel of a trace point (an amplitude code at a sample) as the view shows it, and
    // back. Caller holds the view lock. The way back answers false (outputs unchanged)
    // without a trace laid out or for a pixel off the image's range.
    // The shifted form (unshifted false) takes the sample as the view's data offset moves
    // it: as the sample that many further on.
    QPoint pixelOfTracePoint(int amplitude, int sample, bool unshifted = false) const;
    bool tracePointAtPixel(const QPoint& pixel, int& amplitude, int& sample) const;
    // pixelOfAScanPoint (orientations 0 and 1) or pixelOfAScanPointTurned (2 and 3) of a
    // measured point, mirrored along the metal path as a trace point is; the first form
    // counts the extra sample offset, the second only when withoutExtra is false.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y, bool withoutExtra);

    // The synchronisation search of the newest trace, before the cursors read it.
    void beforeCursorData(const CursorDataRecord& record) override;

    // Sample count of the trace the view lays out.
    int traceLength() const;

    // Whether the curve cursors mark their curves' points; a view with a computed curve
    // shows none.
    bool showsPoints() const { return m_showsPoints; }
    void setShowsPoints(bool shown) { m_showsPoints = shown; }

public slots:
    // Re-reads the state, the synchronised mode's offer and the synchronisation.
    void configurationChanged();
    // The same, then the trace again (searched and drawn anew): a setting of the
    // synchronisation search or of the band changed.
    void configurationAndTraceChanged();
    void saveReferenceAScan(const QString& target, bool flag = false) override;
    void saveEnvelopeToReferenceAScan(QVector<qint16>* target, bool maximum = true) override;

protected:
    void addBackgroundRoutines(RenderPlan& plan) override;
    void addDataRoutines(RenderPlan& plan) override;
    void addLineRoutines(RenderPlan& plan) override;
    void addOverlayRoutines(RenderPlan& plan) override;
    void afterResize() override;
    void orientationChanging(int orientation) override;
    void fillCursorBuffer1(StageRecord& record) override;
    void fillCursorBuffer2(StageRecord& record) override;

private:
    // The state from the scan, the part and the data window (tree lock taken).
    void computeState();
    // The surface and back-wall positions of the followed cursor's law into the state:
    // the law's path leaves the wedge at a sound path of its own, and reaches the back
    // wall one leg later. Caller holds the view lock and the tree lock.
    void computeLawLines(const QString& fileId, hmi::model::ScanNode& scan);
    // The maps the curve layers read, from the image size, the orientation and the trace
    // length; and the state's markers in the layout. Caller holds the view lock.
    void layoutTrace();
    bool saveTrace(const QString& fileName, bool raw, QVector<short>* target);

    AScanState m_state;
    int m_envelopeMode = twoSidedEnvelope;
    int m_lastSample = -1;
    QVector<int> m_codeAccumulator;
    QVector<int> m_sampleAccumulator;
    bool m_showsPoints = true;
    // Asks for the trace again when the followed cursor moves onto another frame or law.
    std::unique_ptr<CursorFrameFollower> m_frames;
    // What the maps were last built from: every request for a trace lays the trace out,
    // and the 65536 amplitude codes' pixels change only with these.
    struct MapInputs
    {
        int fullScale = 0;
        int signedAmplitude = 0;
        int orientation = -1;
        int width = 0;
        int height = 0;
        int samples = 0;
        int firstSample = 0;
        float pixelsPerSample = 0.0f;
        bool operator==(const MapInputs& other) const
        {
            return fullScale == other.fullScale && signedAmplitude == other.signedAmplitude
                && orientation == other.orientation && width == other.width && height == other.height
                && samples == other.samples && firstSample == other.firstSample
                && pixelsPerSample == other.pixelsPerSample;
        }
    };
    std::optional<MapInputs> m_mapInputs;
};

} // namespace hmi::views2d
