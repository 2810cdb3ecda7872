#pragma once
// The intermediate bases of the scan image kinds with one column (or row) per scan
// position that keep a 16-bit sample array of their own, of those among them that show a
// slice at the cursor they follow, and of the kinds that show a slice over the lines of
// one position:
//
//     ScanImageView -> PositionImageView -> BufferedPositionImageView -> CursorSliceView
//     AlternateViewBase -> LineSliceView
//
// None of them zooms: the frame offers no zoom actions and no edge images are drawn.
// GUI thread; the resets and configuration changes run under the view lock, the tree lock
// taken second.

#include "views2d/alternateviewbase.h"
#include "views2d/viewkinds.h"

#include <functional>

namespace hmi::views2d {

// Follows leaves of the box of the cursor a view follows: the first point's two position
// leaves (x and z) and its level, with all five also the fourth point's two.
// The notices come queued, outside the tree lock: a change runs the view's own step under
// the view lock, then asks for the picture again. Nothing once the view is released.
class BoxFollower : public QObject
{
    Q_OBJECT
public:
    BoxFollower(ViewBase* view, std::function<void()> onChange = {});
    // Connects the leaves; a view without its cursor or the points logs and follows
    // what it found.
    void follow(bool allFive);
    // Connects other leaves the view's picture follows (null ones skipped). Caller holds
    // the tree lock.
    void followLeaves(const QList<hmi::param::Param*>& leaves);

private slots:
    void changed();

private:
    ViewBase* m_view;
    std::function<void()> m_onChange;
};

class PositionImageView : public CataloguedScanImageView
{
    Q_OBJECT
public:
    ~PositionImageView() override;

    // The routine that lays the positions out: along y for orientations 2 and 3, along
    // x for 0 and 1; null for any other orientation.
    static RenderLayer orientationRoutine(int orientation);
    // A file state of 3 (the acquisition's data replaced) clears the sample array; then a
    // refresh unless the view is stopping.
    void setDataState(int state) override;
    // The pixel values, then one 0 per pixel along the scan axis (kept for an
    // orientation outside 0 to 3) and one true flag per line of the grid. Runs after each
    // resize and orientation change.
    virtual void resetPixelLayout();
    const QVector<int>& scanAxisValues() const { return m_scanAxisValues; }
    const QVector<bool>& lineFlags() const { return m_lineFlags; }
    // The sample array (RenderParams::samples) and its count.
    int sampleCount() const { return m_sampleCount; }

protected:
    PositionImageView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                      const QList<StageFactory*>& stages);
    void setSampleCount(int count) { m_sampleCount = count; }
    void afterResize() override { resetPixelLayout(); }
    void orientationChanging(int orientation) override;

private:
    QVector<int> m_scanAxisValues;
    QVector<bool> m_lineFlags;
    int m_sampleCount = 0;
};

class BufferedPositionImageView : public PositionImageView
{
    Q_OBJECT
public:
    // The most values the sample array holds.
    static constexpr qint64 maxSamples = qint64(1) << 28;

    ~BufferedPositionImageView() override;
    // A new array of positions shown x samples per A-scan values, all 0 (the old one
    // freed), one row of samples per A-scan per shown position (the record's stride and
    // row count); a size beyond maxSamples or below 0 leaves none. Caller holds the view
    // lock.
    void allocateSamples();
    // One 0 per shown position, then PositionImageView's reset.
    void resetPixelLayout() override;
    const QVector<int>& positionValues() const { return m_positionValues; }

protected:
    using PositionImageView::PositionImageView;

private:
    QVector<int> m_positionValues;
};

// The slice routine of the record: keeps each result's lines in the sample array, line k
// of the result in row k, cut to the row (the rest of a row 0); rows without a line are
// 0. Nothing without an array; a result that does not split into the record's `count`
// lines leaves every row 0.
void sliceRoutine(ScanImageView::RenderParams& params, const qint16* codes, qint64 codeCount);

// A slice of the data at the first point of the cursor the view follows: moving that
// point redraws the view, moving another does not. The slice of the latest result stays
// in the sample array (sliceRoutine).
class CursorSliceView : public BufferedPositionImageView
{
    Q_OBJECT
public:
    ~CursorSliceView() override;
    void registerDependencies() override;
    // The base's, then the buffer rule, the sample array, the scan and lateral index
    // ranges and the level marker, under the view lock.
    void applyConfiguration() override;
    // The slice routine.
    void installRecordRoutine(int unused) override;
    // The base's reset, then the slice's lookup table: each pixel the shown position and
    // column it shows (ScanImageView::layOutLines).
    void resetPixelLayout() override;
    qint16 markerValue() const { return m_marker; }
    // [0, (scan axis end - start) / step] and [0, extent - 1].
    QPoint scanIndexRange() const { return m_scanRange; }
    QPoint lateralIndexRange() const { return m_lateralRange; }
    // The routines of the plan's second list the kind set last.
    QList<RenderLayer> secondRoutines() const { return m_secondRoutines; }

protected:
    QList<RenderLayer> m_secondRoutines;
    // The base's request; a new sample array first when the shown positions or the
    // samples per A-scan no longer match it.
    void fillCursorRequest(StageRecord& record) override;
    CursorSliceView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                    const QList<StageFactory*>& stages);

private:
    BoxFollower m_follower;
    qint16 m_marker = 0;
    QPoint m_scanRange;
    QPoint m_lateralRange;
};

// A slice over the lines of one position: the line-slice buffer rule, no zoom.
class LineSliceView : public AlternateViewBase
{
    Q_OBJECT
public:
    ~LineSliceView() override;
    // The base's, then the level marker under the view lock (the line C-scan reads none).
    void applyConfiguration() override;
    qint16 markerValue() const { return m_marker; }

protected:
    LineSliceView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                  const QList<StageFactory*>& stages, bool readsLevel = true);
    BoxFollower m_follower;

private:
    qint16 m_marker = 0;
    bool m_readsLevel;
};

} // namespace hmi::views2d
