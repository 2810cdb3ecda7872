#pragma once
// The merged views: every line of a scan at once, side by side over the index axis, each
// acquisition placed at its probe elements' position by the grid merge stage. The Merged
// C-Scan (36) follows a gate cursor through a LineLayoutHelper and exports its grid to CSV
// on a thread of its own; the Merged Top View (37) reads its threshold from its cursor.
//
//     MergedLayout layout = mergedView->readMergedLayout(false);
//     AccumulatorSettings grid = gridSettingsOf(layout);
//
// GUI thread; the tree is read under its lock.

#include "views2d/linelayouthelper.h"
#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/gridmergestage.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/viewkinds.h"

#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include <atomic>
#include <memory>
#include <thread>



namespace hmi::views2d {

// What a merged view reads of its file's encoder setup and scan, in the order the grid
// merge takes it (gridSettingsOf).
struct MergedLayout
{
    qint32 lineCount = 0;     // the acquisitions merged: the encoder setup's frame count
    qint32 positionCount = 0; // the scan axis's count
    double scanStep = 0.0;    // the encoder's wrap period (Merged C-Scan)
    bool scanFlag = false;    // the encoder's wrap flag (Merged C-Scan)
    double param1 = 0.0;      // the scan axis's origin and step
    double param2 = 0.0;
    double bandPixels = 0.0;  // samples of one grid line
    double param3 = 0.0;      // the index axis's origin and step
    double param4 = 0.0;
    double elementSpan = 0.0; // extent of the scan's element positions
    double indexExtent = 0.0; // index axis end - start
    bool gateSync = false;
    bool multiLine = false;
};

// The grid merge's settings from a merged layout, field for field.
AccumulatorSettings gridSettingsOf(const MergedLayout& layout);
// The pixel lines one aperture position covers of size pixels across: its share of the
// axis, elementSpan over indexExtent + elementSpan, rounded; 0 for a span of 0 or a
// share that is not a finite number.
int mergedBandLines(double elementSpan, double indexExtent, int size);

// The grid merge as the merged pictures take it: the grid's lines put one after the other
// in one buffer, handed on as a list of one whenever the grid is. Its valueReady is the
// grid's.
class MergedGridStage : public AccumulatorStage
{
    Q_OBJECT
public:
    explicit MergedGridStage(QObject* parent = nullptr);
    void setParameters(const AccumulatorSettings& settings) override;
    void onBuffer(const SampleBuffer& buffer) override;
    // The grid's lines as last handed on.
    const QList<SampleBuffer>& gridLines() const { return m_grid; }

private:
    std::unique_ptr<GridMergeStage> m_merge;
    QList<SampleBuffer> m_grid;
};

// The two kinds, one class: Code 36 (Merged C-Scan) or 37 (Merged Top View).
template <int Code>
class MergedView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = Code;
    static constexpr bool isCScan = Code == 36;

    MergedView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~MergedView() override;

    // The record of the view's picture; the export's variant places every element record
    // of every index position and hands the grid on only at the end.
    MergedLayout readMergedLayout(bool exportVariant);
    // The frames merged: 0 to lineCount - 1.
    QList<qint64> sampleIndices();
    void readDataLayout(DataLayoutRecord& record) override;
    void registerDependencies() override;
    void applyConfiguration() override;
    QList<MeasurementBinding> boundMeasurements() const override;
    // The index axis: the element positions moved by the index axis's start and end; the
    // scan axis by the mode words (scanAxisRangeOf).
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // The threshold the Merged Top View read from its cursor's level (16-bit code).
    qint16 threshold() const { return m_threshold; }
    // Display mode A at 1: the followed gate's crossings select what the grid keeps, and
    // the export is headed by the view's export setting.
    bool alternativeMode() const { return displayModeA() == 1; }

protected:
    QList<qint64> neededFrames() override { return sampleIndices(); }
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void fillCursorRequest(StageRecord& record) override;

    // The data layout with the export's lines per scan line when asked.
    void readLayout(DataLayoutRecord& record, bool exportVariant);

    // A change of the followed cursor's first point: the C-scan redraws, the top view
    // takes its threshold again first.
    void cursorPointChanged();

    std::unique_ptr<LineLayoutHelper> m_lines;
    // Depends on the followed cursor's first point (its index, its position and, for the
    // top view, its level).
    std::unique_ptr<hmi::param::StampParam> m_cursorStamp;
    qint16 m_threshold = 0;
};

// The Merged C-Scan's export on a thread of its own: the view's decoder and grid merge over
// every stored frame, one after the other, looking between two frames whether it was
// cancelled. Progress (frames done) and the grid's lines leave through its signals, which
// the view receives queued; finished is not emitted once cancelled. Deleting it cancels
// and joins the thread.
class MergedCsvExport : public QObject
{
    Q_OBJECT
public:
    MergedCsvExport(const SourceSettings& source, const DecoderSettings& decoder, const AccumulatorSettings& grid);
    ~MergedCsvExport() override;
    void start();
    void cancel() { m_cancelled.store(true); }

signals:
    void progress(int value);
    void finished(const QList<hmi::views2d::SampleBuffer>& table);

private:
    void run();

    SourceSettings m_source;
    DecoderSettings m_decoder;
    AccumulatorSettings m_grid;
    std::atomic<bool> m_cancelled{false};
    std::thread m_thread;
};

// The Merged C-Scan: the view above plus its CSV export, which runs the view's decoder and
// grid merge over every stored frame on a thread of its own. Its progress reaches a
// window-modal dialog through queued calls; closing the view cancels and joins it.
class MergedCScanView : public MergedView<36>
{
    Q_OBJECT
public:
    MergedCScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~MergedCScanView() override;

    // Starts the export; false when one is running or there is nothing to export.
    bool exportToCsv(const QString& fileName) override;
    bool isExporting() const { return m_export != nullptr; }
    QProgressDialog* progressDialog() const { return m_dialog.data(); }

private slots:
    void slotExportFinished(const QList<hmi::views2d::SampleBuffer>& table);
    void slotExportProgress(int value);
    void cancelExport();

private:
    void endExport();
    // The text row that heads the export: in the alternative mode the view node's export
    // setting when it is not at its default; none otherwise.
    QString exportHeading();

    std::unique_ptr<MergedCsvExport> m_export;
    QPointer<QProgressDialog> m_dialog;
    QPointer<QProgressBar> m_bar;
    QString m_exportFile;
};

using MergedTopView = MergedView<37>;

} // namespace hmi::views2d
