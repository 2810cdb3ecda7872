#pragma once
// The base of the view kinds that draw one line of values per image row or column (the
// line slices, the line traces and the gated trace): a render record of its own and the
// choice of image routines that read it, by the sample width, the orientation and the
// view's second layout mode.
//
//     class LineTraceView : public AlternateViewBase { ... };   // type code, axes, rule
//
// GUI thread; the layout step also runs on the view's worker, under the view lock.

#include "views2d/viewbase.h"

#include <QVector>

#include <memory>

namespace hmi::views2d {

class AlternateViewBase : public ViewBase
{
    Q_OBJECT
public:
    // What the alternate image routines read. The render-parameter update writes the
    // extent along the lines, the per-line step, the line count and the fraction of a
    // line a pixel covers from the image by orientation.
    struct RenderRecord
    {
        qint32 first = 0;
        qint32 blockLength = 1024;
        qint32 unset2 = 0;
        qint32 unset3 = 0;
        qint32 count = 0;
        float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        qint32 scaledExtent = 0;
        double lineStep = 0.0;
        qint32 middle = 0;
        qint32 lineCount = 0;
        double fraction = 0.0;
        qint32 last = 0;
    };

    // The views' samples are two bytes wide unless a kind says otherwise: the gated
    // image routine draws them.
    AlternateViewBase(int typeCode, const QString& fileId, const QString& scanId, bool cursorStyleFlag,
                      const hmi::model::StyleHandle& firstAxis, const hmi::model::StyleHandle& secondAxis,
                      const QString& nodeName, const QList<StageFactory*>& stages);
    ~AlternateViewBase() override;

    RenderRecord& renderRecord() { return *m_record; }

    // The routine of the orientation (0 and 1 horizontal, 2 and 3 vertical) and the
    // second layout mode (0 the bands, 1 the strip chart); null for any other mode or
    // orientation.
    static RenderLayer orientationRoutine(int orientation, int mode);
    // The second layout mode word (0 while it is off, ViewBase::isModeBOff); a word other
    // than 0 or 1 chooses no routine.
    int layoutMode() { return image().displayModeB; }
    bool twoByteSamples() const { return m_twoByteSamples; }
    void setTwoByteSamples(bool on) { m_twoByteSamples = on; }

    // The render record from the image by orientation: the extent along the lines, the
    // step of one line, the line count and the share of a line one pixel shows; other
    // orientations leave it. Caller holds the view lock.
    void updateRenderRecord();
    // The layout step the kinds' pixel-layout resets run first: the kind's buffer rule
    // runs, then one 0 per pixel along the scan axis (the image width for orientations 2
    // and 3, its height otherwise).
    void resetLineValues();
    const QVector<int>& lineValues() const { return m_lineValues; }

    // A new image size: the render record, then the layout step. Under the view lock.
    void afterResize() override;

protected:
    // The gated image routine, only with two-byte samples.
    void addDataRoutines(RenderPlan& plan) override;
    // The orientation's routine of the second layout mode.
    void addLineRoutines(RenderPlan& plan) override;
    // The view's position lines, always.
    void addOverlayRoutines(RenderPlan& plan) override;

private:
    std::unique_ptr<RenderRecord> m_record;
    QVector<int> m_lineValues;
    bool m_twoByteSamples = true;
};

} // namespace hmi::views2d
