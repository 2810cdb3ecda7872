#pragma once
// The view kinds by type code: what each class hands its base from the catalogue of view
// kinds (model/state/viewenums.h), and the makers of the classes built so far, one table
// by code. The view factory makes a view of a node's type code with createView:
//
//     std::unique_ptr<ViewBase> view(createView(7, fileId, scanId, nodeName));
//     if (!view) ...                              // no class for that code yet
//
// The scan image kinds built here: BScanView (2), CScanView (7), MetalPathScanView (8).

#include "views2d/linelayouthelper.h"
#include "views2d/scanimageview.h"
#include "views2d/viewbase.h"
#include "views2d/viewdataexport.h"

#include "model/state/style.h"
#include "model/state/viewenums.h"

namespace hmi::views2d {

class CursorFrameFollower;

// The view base's rule for a rule of the catalogue.
BufferSizeRule bufferSizeRuleOf(hmi::model::ViewBufferRule rule);

// What the class of a code passes to its base: its code, the two construction flags, its
// axis styles (first, second) and the rule it installs. Code 3 (the tree's) for a code
// without a class.
struct ViewKindArgs
{
    explicit ViewKindArgs(int typeCode);

    int code;
    bool scanAxisEncoded;
    bool cursorStyleFlag;
    hmi::model::StyleHandle firstAxis;
    hmi::model::StyleHandle secondAxis;
    BufferSizeRule rule;
};

using ViewCreator = ViewBase* (*)(const QString& fileId, const QString& scanId, const QString& nodeName);
// The maker of a code's class; null for a code whose class is not built.
ViewCreator viewCreatorOf(int typeCode);
// A new view of the code's class; null for a code whose class is not built. Throws what
// the view base throws when the file, its lists or the scan are missing.
ViewBase* createView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName);

// The stage that puts the lines of one request side by side in one result, as the scan
// image kinds compose their pictures (the last of their chains).
StageFactory* lineComposerFactory();

// A scan image kind built from its catalogue row: type code, flags, axes and rule.
class CataloguedScanImageView : public ScanImageView
{
protected:
    CataloguedScanImageView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                            const QList<StageFactory*>& stages);
    CataloguedScanImageView(const ViewKindArgs& args, const QString& fileId, const QString& scanId,
                            const QString& nodeName, const QList<StageFactory*>& stages);
    void addDataRoutines(RenderPlan& plan) override;
    // The worker's records: the frames the kind needs, its decoder's layout and the line
    // composer's shape (the shape is also the picture's, setLineShape).
    void fillCursorBuffer1(StageRecord& record) override;
    void fillCursorBuffer2(StageRecord& record) override;
    void fillCursorRequest(StageRecord& record) override;
public:
    virtual QList<qint64> neededFrames() = 0;

protected:
    // The decoder's record on top of the view's data layout; the lines and values per line
    // of the composed result.
    virtual void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) = 0;
    // The law the cursor the view follows points at (its first point's path index), held to
    // the scan's laws; 0 without one or while the view node's lawOverride is off.
    int boundLaw(int laws) const;
    // The rows of the result the view shows last, as its CSV exports take them.
    ViewData currentViewData();
    // Saves an export of the view's data; when the file could not be written (or the user
    // cancelled), tells the user and answers false.
    static bool saveExport(CsvViewDataExporter& exporter, const QString& fileName);
    // The depth form of an export: the gates' distance, with the offset unless the view
    // follows a second cursor. Through saveExport.
    bool exportGateDistances(const QString& fileName);
};

// The B-scan: the A-scans of every law of its frames side by side (laws across, time
// along), the frames from the start of the shown window on. Its frame count is 1 unless
// its owner sets more.
class BScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 2;
    static constexpr int measurementCodes[2] = {3, 7};
    BScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~BScanView() override;
    int frameCount() const override { return m_frameCount; }
    // The frames shown side by side, each with all its laws: at least 1, at most the
    // frames a window may ask for. Sizes the line storage for them (frame count x
    // samples) and refreshes the view.
    void setFrameCount(int count);
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    // The cursor's frame: the laws and samples the picture shows.
    QList<AnalysisDescriptor> analysisDescriptors() const override { return cursorAnalysisDescriptors({6}); }
    // The laws across, the samples along (orientations 0 and 1); 2 and 3 leave the outputs.
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // The laws' axis reads their angles or numbers (lineAxisUnit).
    int horizontalAxisUnit() const override;
    // A law and sample of the window's first frame: the pixel that shows it
    // (pixelOfLineValue); (0, 0) until the view has asked for a picture.
    QPoint pixelOfGridPoint(const int& line, const int& sample) override;
    // pixelOfPathScanSample over the laws: the point's law and sample in the window's
    // first frame.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The base's, then the cursor it follows: a move onto another frame asks for the
    // picture again.
    void registerDependencies() override;

protected:
    // Its frame count from the frame the cursor it follows stands on (the window's first
    // without one).
    QList<qint64> neededFrames() override;
    void fillCursorBuffer1(StageRecord& record) override;
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;

private:
    int m_frameCount = 1;
    std::unique_ptr<CursorFrameFollower> m_frames;
};

// The C-scan: one value per law and scan position. In depth mode (display mode A 1) its
// export writes the gates' distance, with the offset unless a second cursor is followed.
// Its value of a law and position is the strongest sample (signed, by magnitude) of the
// gate, the same sample window in every law.
class CScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 7;
    static constexpr int measurementCodes[1] = {7};
    CScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~CScanView() override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    bool exportToCsv(const QString& fileName) override;
    // pixelOfSectorScan: the point's position along the scan axis and its law across.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The gate in the views' samples, [first, end), held to the A-scan; an empty one (the
    // default) takes the gate of the followed gate cursor, else the scan's data window when
    // it is in use, else the whole A-scan. Refreshes the view.
    void setGate(int first, int end);
    // The base's, then the gate cursors' dependencies.
    void registerDependencies() override;
    // The base's, then the two gates of the gate cursors the view node refers to.
    void readDataLayout(DataLayoutRecord& record) override;
    // The gate the last records used.
    int gateFirst() const { return m_usedFirst; }
    int gateEnd() const { return m_usedEnd; }

protected:
    QList<qint64> neededFrames() override;
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;

private:
    int m_gateFirst = 0;
    int m_gateEnd = 0;
    int m_usedFirst = 0;
    int m_usedEnd = 0;
    LineLayoutHelper m_lines{this};
    LineLayoutHelper::Gates m_gates;
};

// The metal-path scan: the shown positions' A-scans of one law (the one the followed
// cursor points at) side by side along the metal path.
class MetalPathScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 8;
    static constexpr int measurementCodes[2] = {3, 7};
    MetalPathScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~MetalPathScanView() override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    bool exportToCsv(const QString& fileName) override;
    // pixelOfScanSample: the point's scan cell across, its sample along.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;

protected:
    QList<qint64> neededFrames() override;
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
};

} // namespace hmi::views2d
