#pragma once
// The base of every 2D view: one object per view shown in a sheet. It binds the view to
// one scan of one open file, keeps the view's node in the file's view list (and the
// cursor node the view follows), owns the view's cursor list, image, data grid and worker
// thread, and turns configuration changes into relayouts, data refreshes and repaints.
// The view kinds fill in the drawing through the named virtuals; a default that does
// nothing is simply called.
//
//     class LineView : public ViewBase { ... };   // installs its buffer-size rule
//     auto* view = new LineView(fileId, scanId);
//     view->registerDependencies();
//     view->applyConfiguration();
//     view->setHost(widget);
//     view->resize(640, 480, nullptr);
//     view->start();
//     ...
//     delete view;                               // shutdown() first, always
//
// Threads: the view lives on the GUI thread; its worker applies results on its own thread
// under the view lock (ViewLocker). The view lock is always taken before the tree lock.

#include "views2d/analysisdescriptor.h"
#include "views2d/axisranges.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/datagrid.h"
#include "views2d/samples/decodersettings.h"
#include "views2d/viewimage.h"
#include "views2d/viewworkerthread.h"

#include "model/document/valuerecord.h"
#include "model/state/style.h"
#include "model/state/viewenums.h"
#include "model/state/viewoffsetsource.h"
#include "model/state/viewrange.h"

#include <QList>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygonF>
#include <QThread>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>

class QDomElement;
class QMouseEvent;
class QPainter;
class QPanGesture;
class QPinchGesture;
class QTimer;
class QWheelEvent;

namespace hmi::param {
class BoolLeaf;
}

namespace hmi::model {
class CursorMeasurements;
class CursorNode;
class FileNode;
class ScanNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

class GridLineFlags;
class PartOverlay;
class ViewWidget;

// How a view kind sizes its line storage (line colours and bytes per line) from the data
// grid: N lines, S samples per line, C0 and C1 the grid counts of axes 0 and 1, L the
// view line length, F the view's frame count (FrameSamples, F × S). ImageSamples is the
// default rule (S × N, the sample image).
enum class BufferSizeRule {
    None,
    ImageSamples,
    LinesAxis1,
    LinesAxis0,
    SamplesPerLine,
    AllSamples,
    SamplesAxis0,
    SamplesAxis1,
    FrameSamples,
    ScanLines,
    SamplesAxis1Only,
    BytesFromLines,
    ViewLineAxis0,
    ViewLineByLines,
    ViewLineCount
};

// The view's image routines: the main list (rebuilt by rebuildImageRoutines) and the
// second list a view kind sets, with the first and last stage codes, the outline mode
// and whether the routines are suspended.
struct RenderPlan
{
    QList<RenderLayer> layers;
    int firstStageCode = 0;
    int lastStageCode = 0;
    QList<RenderLayer> secondList;
    int secondA = 0;
    int secondB = 0;
    int outlineMode = 0;
    bool suspended = true;
    QTimer* timer = nullptr;
};

// The data-layout record: the decoder settings the view hands its worker (the window
// among them), plus what only the view reads.
struct DataLayoutRecord : DecoderSettings
{
    int stride = 0;
    qint16 extractionLevel = 0;
    bool extractionFlag = false;
    bool hasData = false;
    int lineCount = 0;
    int totalSamples = 0;
    double descriptorDouble = 0.0;
};

// What a view kind shows over its picture, by kind; the current position's cell test asks
// for kinds 6 and 7.
struct OverlayItem
{
    int kind = 0;
};

// A measurement a view offers for the cursor it follows: the code says which one
// (boundMeasurements).
struct MeasurementBinding
{
    bool active = false;
    int code = 0;
    QString fileId;
    QString cursorId;
    int first = 0;
    int second = 0;
};

// The scan information a view hands on (fillScanInfo); the first two words belong to the
// caller.
struct ScanInfo
{
    int word1 = 0;
    int word2 = 0;
    double scanValue = 0.0;
    int highestCode = 0;
    int lowestCode = 0;
    bool lineScanFlag1 = false;
    bool lineScanFlag2 = false;
    int indexAxisCount = 0;
    double scanValue2 = 0.0;
    double scanValue3 = 0.0;
    double lineScanValue1 = 0.0;
    double lineScanValue2 = 0.0;
    double lineScanValue3 = 0.0;
};

class ViewBase : public QObject, public hmi::model::ViewOffsetSource
{
    Q_OBJECT
public:
    // Host notification codes.
    enum HostCode { LayoutChanged = 0, OrientationChanged = 5, DataArriving = 8, DataChanged = 9 };
    // How long shutdown waits for a busy worker before it gives up with a warning.
    static constexpr int defaultShutdownLimitMs = 30000;
    // How often a held result looks again whether the host's display is back.
    static constexpr int heldResultRetryMs = 100;

    // An empty bound cursor id makes the view create (and later remove) its own cursor
    // node. The stage list must not be empty; its factories must outlive the view.
    // Throws (the tree's exceptions) when the file, its lists or the scan are missing;
    // what was built is taken down again.
    ViewBase(int typeCode, const QString& fileId, const QString& scanId, bool scanAxisEncoded,
             bool cursorStyleFlag, const hmi::model::StyleHandle& horizontalStyle,
             const hmi::model::StyleHandle& verticalStyle, const QString& boundCursorId,
             const QList<StageFactory*>& stages);
    ~ViewBase() override;

    // --- life cycle -------------------------------------------------------------
    // Begins operation once the image has a size: the image routines, the first refresh,
    // the worker thread (at workerPriority()).
    void start();
    // The priority the view's worker thread starts with: the creating thread's unless a
    // view kind asks for more.
    virtual QThread::Priority workerPriority() const { return QThread::InheritPriority; }
    // Idempotent tear-down, the first statement of every destructor of the hierarchy.
    void shutdown();
    virtual void setHost(QWidget* host);
    QWidget* host() const { return m_host.data(); }
    // True when released, without a host, or when the host carries the "closing" mark.
    bool hostIsClosing() const;
    // Installed by the view factory; codes of HostCode.
    void setHostNotifier(std::function<void(int)> notifier) { m_notifier = std::move(notifier); }
    // What the view's owner hears when the view's data settings change (the two values
    // say what, 0 and 0 when the kind says nothing more). Called on the thread that made
    // the change, the view's worker included; nothing once the view is released. Set
    // under the view lock, which the worker's calls hold.
    void setChangeCallback(std::function<void(int, int)> callback);
    void callChangeCallback(int first = 0, int second = 0);
    void setShutdownLimitMs(int milliseconds) { m_shutdownLimitMs = milliseconds; }

    // --- configuration (the view kinds call these bodies first) ----------------------
    // Replaces every collector's sources. Exception code 5 when the view node is gone.
    virtual void registerDependencies();
    virtual void applyConfiguration();
    void readDisplaySettings();
    virtual void reloadAllSettings();
    // The common part of the record: the scan's counts and its data window.
    virtual void readDataLayout(DataLayoutRecord& record);
    // The scan's data window as the decoders take it: in the views' samples (the
    // recorded ones over the scan's divisor count); when not in use, absent with
    // everything 0 but the mode, first crossing. Takes the tree lock.
    static GateSlot dataWindowOf(const hmi::model::ScanNode& scan);
    // Recomputes the extent (the view line length) by the extent group of the type code
    // (viewextent.cpp).
    void recomputeLayout();
    void setBufferSizeRule(BufferSizeRule rule) { m_bufferSizeRule = rule; }
    BufferSizeRule bufferSizeRule() const { return m_bufferSizeRule; }
    // Runs the installed rule; false for None.
    bool applyBufferSizeRule();
    // The frames one picture of the view is made of: the grid's axis-1 count (1 after
    // every layout update) unless the view kind shows more.
    virtual int frameCount() const { return m_grid.count1; }
    void setBytesPerLine(int bytes);
    int bytesPerLine() const { return m_bytesPerLine; }
    // Whether a change of N (lines) or S (samples per line) resizes under the rule.
    static bool ruleFollowsLines(BufferSizeRule rule);
    static bool ruleFollowsSamples(BufferSizeRule rule);

    // --- refresh ------------------------------------------------------------------
    void requestRefresh();
    // A cursor of the view moved or changed: its measurements are taken again from the
    // result the worker holds and the host repaints, but the picture, which shows the
    // same data, is not made again (no result is applied). Before the first result, or
    // while a new one is on its way, the coming result serves the cursors as well.
    void requestCursorRefresh();
    void refreshUnlessInitialising();
    // The parameter push: the view kind's records (fillCursorBuffer1-3, fillCursorRequest)
    // to the chain, then a recompute.
    void requestCursorData();
    // The file's acquisition state 0..3: 1 tells the host data is coming, 2 refreshes.
    // The file's data-state leaf drives it (onDataStateChanged); a kind that keeps data of
    // its own clears it on its state.
    virtual void setDataState(int state);
    int dataState() const { return m_dataState; }
    void setInitialising(bool initialising) { m_initialising = initialising; }
    bool isInitialising() const { return m_initialising.load(); }

    // --- image routines --------------------------------------------------------------
    void rebuildImageRoutines();
    QList<RenderLayer> imageRoutines();
    void applyLayerSwitchA(bool on);
    void applyLayerSwitchB(bool on);
    void setSecondPlanList(const QList<RenderLayer>& list, int a, int b);
    void setEntryList(bool horizontal, const QList<int>& list);
    bool isRenderPlanSuspended() const;
    void suspendRenderPlan();
    void resumeRenderPlan();
    int firstStageCode() const { return m_plan.firstStageCode; }
    int lastStageCode() const { return m_plan.lastStageCode; }

    // --- display modes -----------------------------------------------------------
    void setDisplayModeA(int mode);
    void setDisplayModeB(int mode);
    void setDisplayModeC(int mode);
    void setAxisStyleMode(int mode);
    int displayModeA() const { return m_image.displayModeA; }
    bool isModeBOff() const { return m_image.displayModeB == 0; }
    void setOverlayPainting(bool on) { m_image.overlayPainting = on; }
    void setAntiAliasing(bool on) { m_image.antiAliasing = on; }
    void setViewFlag(bool on);

    // --- geometry, orientation and axes (viewgeometry.cpp) ------------------------------
    // The size the host gives (a null owner: the host). A side below 2 is only recorded; no
    // data yet (data state 0) or the host's updates disabled leave the relayout pending.
    // The first size applied creates the painter context, owned by the view.
    virtual void resize(int width, int height, QWidget* owner);
    // Applies the requested size when a relayout is pending or the image has another size.
    virtual void relayoutIfNeeded();
    int requestedWidth() const { return m_requestedWidth; }
    int requestedHeight() const { return m_requestedHeight; }
    bool isRelayoutPending() const { return m_relayoutPending; }
    int orientation() const { return m_image.orientation; }
    // Orientations 0 and 1.
    bool isOrientationHorizontal() const { return m_image.orientation == 0 || m_image.orientation == 1; }
    // Rebuilds the cursors' style pair; force rebuilds it also when nothing changed.
    void setOrientation(int orientation, bool force);
    int axisStyleMode() const { return m_image.axisStyleMode; }
    virtual bool mirrorsX() const;
    virtual bool mirrorsY() const;
    void mirrorPixel(int& x, int& y) const;
    // The screen axis shows the first encoder axis while the scan axes are not encoded.
    virtual bool isVerticalAxisUnencoded() const;
    virtual bool isHorizontalAxisUnencoded() const;
    // The unit codes of the screen axes' styles.
    virtual int horizontalAxisUnit() const;
    virtual int verticalAxisUnit() const;
    // The style each screen axis shows, by orientation and axis style mode.
    virtual hmi::model::StyleHandle horizontalAxisStyle() const;
    virtual hmi::model::StyleHandle verticalAxisStyle() const;
    // The value range of the screen axis, the context's front image extent along it, and
    // whether it is the horizontal one.
    virtual void verticalAxisInfo(double& high, double& low, int& extent, bool& isHorizontal, PainterContext* context);
    virtual void horizontalAxisInfo(double& high, double& low, int& extent, bool& isHorizontal, PainterContext* context);
    // The value ranges of the screen axes: the view kind's range functions (setAxisRanges)
    // over the grid and image; outputs untouched without one.
    virtual void horizontalValueRange(float& low, float& high);
    virtual void verticalValueRange(float& low, float& high);
    void setAxisRanges(AxisRange horizontal, AxisRange vertical);
    // The laws a screen axis lays out in equal bands, the first law's at the axis' first
    // pixel (before the view's mirroring); 0 on an axis that shows no laws, as every axis
    // of the base.
    virtual int lawsAlong(bool horizontal) const;
    // What the ruler of an axis that lays out the laws reads for a law (its beam angle or
    // its number, with the unit's label); empty on every other axis. Under the view lock.
    virtual QString lawText(int law) const;
    // A fraction of the screen axis (1 horizontal, any other value vertical) to its value.
    hmi::model::ValueRecordPtr axisValueSource(int axis);
    // The depths along a screen axis that shows a transmitter-receiver pair's depths (a
    // fraction of the trace to the depth there, times the display factor, and back), as
    // its ruler reads them; null on an axis whose values run linearly, and for a factor
    // that is no positive number.
    hmi::model::ValueRecordPtr pairDepthScale(bool vertical, double displayFactor);
    // The grid's current position (axis 1, axis 0, third). Types that keep one picture per
    // cell of the index axis clear it when the position leaves the cell, without data.
    void setCurrentPosition(double axis1, double axis0, double third);
    // With data, the current position follows the bound cursor's first point. Throws the
    // tree's exception when the bound cursor is gone.
    virtual void followBoundCursor();
    // Frames per index step, which flattens a cursor's index and scan coordinates into a
    // frame number: the scan axis's positions for an encoded acquisition, else every frame
    // of the file; 1 without the file. Takes the tree lock.
    int layoutStride() const;
    // One overlay polygon, from axis values to pixels through the screen axes' ranges.
    void setOutlinePoints(const QPolygonF& points, const QColor& colour);
    virtual void fillScanInfo(ScanInfo& info);
    // The offset the depth write of a style with the view flag adds; none unless the view
    // kind gives one. Called under the tree lock: reads only what the view holds.
    double viewOffsetAt(int scanCoordinate) const override;

    // --- what the worker uses --------------------------------------------------------
    bool isStarted() const { return m_started.load(); }
    bool isBusy() const { return m_busy.load(); }
    // Set by the worker under the view lock while it applies a result.
    void setBusy(bool busy) { m_busy = busy; }
    bool isReleased() const { return m_released.load(); }
    bool isLeadStageMode() const { return m_leadStageMode; }
    // Raised by the host around its call of resize(); lowered, it shows a result the
    // worker held back meanwhile.
    void setHostResizing(bool resizing);
    bool isHostResizing() const { return m_hostResizing.load(); }
    // Whether the host shows nothing: its updates off or its "displaySuspended" property
    // set. The worker may not touch the host widget: it reads the state the GUI thread
    // last took (takeHostDisplayState).
    bool isHostDisplaySuspended() const { return m_hostDisplaySuspended.load(); }
    // GUI thread: reads the host's state again and keeps it for the worker.
    bool takeHostDisplayState();
    // Set by the worker, under the view lock, when it keeps a result back because the host
    // is resizing or suspended, the image routines are suspended or there is no painter
    // yet; cleared when it shows one. Setting it asks the GUI thread to show the result
    // once nothing keeps it back (showHeldResult).
    void setResultHeld(bool held);
    // The raw block byte size the buffer-size rule expects of a result; 0 takes any.
    int expectedBlockBytes() const { return m_bytesPerLine; }
    // New data for every cursor of the list, with the first and last stage codes as their
    // data-mode values, after beforeCursorData. The worker hands each result (an empty one
    // too) as a list, which goes as a record {list, 0, 0}.
    void deliverCursorData(const CursorDataRecord& record);
    void deliverCursorData(const QList<SampleBuffer>& items);
    // The held result again for the cursors alone: the view kind made what it keeps of
    // that result when it came (beforeCursorData is not called again).
    void redeliverCursorData(const QList<SampleBuffer>& items);
    // Repaints the host from the image.
    virtual void repaint() { requestRepaint(); }
    // The measurements the view offers for the cursor it follows, each of the view's file
    // and that cursor; none unless the view kind has some.
    virtual QList<MeasurementBinding> boundMeasurements() const { return {}; }
    // The analysis bars the view offers, one descriptor per bar, in the order the frame
    // stacks them; none unless the view kind has some.
    virtual QList<AnalysisDescriptor> analysisDescriptors() const { return {}; }
    // One bar per kind, in order, over the first point of the cursor the view follows
    // (the point's leaf of that kind: 3 the law, 6 the frame along the scan axis); none
    // while the view follows no cursor.
    QList<AnalysisDescriptor> cursorAnalysisDescriptors(std::initializer_list<int> kinds) const;
    // A switch of the view kind's own state; the frame leaves out the A-scan's bars of
    // kinds 6 and 8 while it is off. Off unless the view kind turns it on.
    virtual bool stateFlag() const { return false; }
    // One inactive binding per code, in order, of the view's file and followed cursor.
    template <std::size_t N>
    QList<MeasurementBinding> measurementBindings(const int (&codes)[N]) const
    {
        QList<MeasurementBinding> bindings;
        const QString cursor = boundCursorId();
        for (int code : codes)
            bindings << MeasurementBinding{false, code, m_fileId, cursor, 0, 0};
        return bindings;
    }

    // --- identity and records (under the view lock) -------------------------------------
    int typeCode() const { return m_typeCode; }
    const QString& fileId() const { return m_fileId; }
    const QString& scanId() const { return m_scanId; }
    const QString& viewId() const { return m_viewId; }
    // The id the view node's cursor reference holds (read under the tree lock); the one
    // the view was built with once the node is gone.
    QString boundCursorId() const;
    bool ownsBoundCursor() const { return m_ownsBoundCursor; }
    // A view that holds the one-point cursor other views follow follows it too, in place of
    // the cursor it made for itself, so that its analysis bar and its keys move what the
    // others show. False, and nothing changed, when the cursor is not one it may follow.
    bool followHeldCursor(const QString& cursorId);
    bool scanAxisEncoded() const { return m_scanAxisEncoded; }
    DataGrid& grid() { return m_grid; }
    ViewImage& image() { return m_image; }
    CursorList& cursors() { return m_cursors; }
    ViewWorkerThread* worker() const { return m_worker; }
    const hmi::model::StyleHandle& horizontalStyle() const { return m_horizontalStyle; }
    const hmi::model::StyleHandle& verticalStyle() const { return m_verticalStyle; }
    // The view's node; null once it is gone. Caller holds the tree lock.
    hmi::model::ViewNode* viewNode() const;

    // The view lock (ViewLocker only). A standard mutex, which the thread sanitizer sees.
    std::recursive_mutex viewMutex;
    int lockDepth = 0;

    // --- virtuals the view kinds fill in (defaults do nothing or answer nothing) ----------
    // The hooks marked "logged" only write a log line naming the thread, the view and
    // themselves: every view kind has a body of its own for them.
    virtual void onStartLayers();   // logged
    virtual void onStartReady();    // logged
    virtual void lineColoursResized() {}
    virtual void reloadKindSettings();  // logged
    virtual void afterResize();     // logged
    virtual void onLayerSwitchA() {}
    virtual void onLayerSwitchB() {}
    // The image-routine hooks, in the order rebuildImageRoutines calls them.
    virtual void addBackgroundRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addDataRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addLineRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addOverlayRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addMarkerRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addSwitchBRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addGridRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addSwitchARoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void addFinalRoutines(RenderPlan& plan) { Q_UNUSED(plan) }
    virtual void orientationChanging(int orientation) { Q_UNUSED(orientation) }
    // The view kind's overlay items.
    virtual QList<OverlayItem> overlayItems() const { return {}; }
    // The chain's records: buffer 1 is the lead stage's (only with data), 2 and 3 the
    // first and middle stages', the request the last stage's.
    virtual void fillCursorBuffer1(StageRecord& record);
    virtual void fillCursorBuffer2(StageRecord& record) { Q_UNUSED(record) }
    virtual void fillCursorBuffer3(StageRecord& record) { Q_UNUSED(record) }
    virtual void fillCursorRequest(StageRecord& record) { Q_UNUSED(record) }
    // What a view kind takes of new data before its cursors do; the worker's results come
    // on the worker thread, under the view lock.
    virtual void beforeCursorData(const CursorDataRecord& record) { Q_UNUSED(record) }
    virtual void imageBufferResized();  // logged
    virtual void displayFlagRaised();   // logged
    virtual void stepVertical(double amount) { Q_UNUSED(amount) }
    virtual void stepHorizontal(double amount) { Q_UNUSED(amount) }
    virtual QString addAngularBoxCursor(int number);
    virtual QString addExtraKindCursor(int number);
    virtual QString addHyperbolicCursor(int number);
    // Writes the view's data to a CSV file; false when nothing was written (the user has
    // been told why). The kinds without an export write nothing.
    virtual bool exportToCsv(const QString& fileName);
    // Whether the frame offers the zoom actions: the scan image views, not the position
    // image views.
    bool isZoomCapable() const { return m_zoomCapable; }
    // The marker images at the picture's edges, which show that the arrow and the plus and
    // minus keys move the picture rather than a cursor: on while a zoom-capable view is in
    // its highlight mode.
    bool edgeImages() const { return m_image.highlightMode && m_zoomCapable; }
    virtual QString addAngularCursor(int number) { return m_cursors.addAngularCursor(number); }
    // The pixel of a grid point (line, sample) as the view maps it; the default maps it
    // through the line-grid layout, mirrored as the view is ((0, 0) without that layout).
    // Reads the view's image: call it holding the view lock.
    virtual QPoint pixelOfGridPoint(const int& line, const int& sample);
    // The pixel of the view's image a measured point lies at, as the view kind places it
    // (measurementmapping.h: each kind calls the routine of its group); x and y keep what
    // they held where the kind places no point, as the base does. Takes the view lock and
    // the tree lock; throws what the point's lookups throw (hmi::Exception).
    virtual void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y);
    virtual QString addFreehandCursor(int number) { return m_cursors.addFreehandCursor(number); }

    // --- cursors, input, painting and palette ------------------------------------------
    // The palette a view shows until its node names one, and instead of a missing one.
    static constexpr char defaultPaletteName[] = "Rainbow";
    // The colour table: the gradient sampled at this many points, then three special
    // colours (no data, no interface trigger, filtered).
    static constexpr int paletteSteps = 8190;
    static constexpr int colourTableSize = paletteSteps + 3;

    // The cursor forwarders of the menus and the view factory: the new cursor's id, null
    // when none was made. The menus pass -1 as the number.
    QString addCartesianCursor(int number) { return m_cursors.addCartesianCursor(number); }
    QString addPointCursor(int number) { return m_cursors.addPointCursor(number); }
    QString addFrameExtractorCursor(int number) { return m_cursors.addFrameExtractorCursor(number); }
    QString addDefaultPointCursor(int number) { return m_cursors.addDefaultPointCursor(number); }
    QString addRectBoxCursor(int number, bool annotation) { return m_cursors.addRectBoxCursor(number, annotation); }
    QString addGateCursor(int number) { return m_cursors.addGateCursor(number); }
    QString addDefaultCursor(int number) { return m_cursors.addDefaultCursor(number); }
    // The cursor of that id; with null, the current cursor or annotation.
    void deleteCursor(const QString* id);
    // Makes a cursor of a kind code 0 to 16 (one table of makers) with that number and
    // reads saved back into its node; a null id for any other kind or when none was made.
    QString createCursorByKind(int kind, const QDomElement& saved, int number);
    // The cursor node the view follows. Caller holds the tree lock; Exception code 2
    // when the file, the view's node or the cursor cannot be found.
    hmi::model::CursorNode* boundCursorNode() const;
    // A null string on success, else a message for the user.
    QString unlinkCursor(const QString& id);
    // Links two cursors of this view's file, one shown here and one in other; the pairs
    // the links are made for are those of the cursor kinds.
    void linkCursors(ViewBase* other, const QString& first, const QString& second);

    // The host, when it is a view widget.
    ViewWidget* viewWidget() const;
    // The host's layout item's view slot; -1 without one.
    int viewNumber() const;

    // Pointer interaction: 0 idle, 1 panning from the press position, 2 a cursor dragged.
    int interactionMode() const { return m_interactionMode; }
    // Where the press that started panning happened; (-1, -1) when none.
    QPoint pressPosition() const { return m_pressPosition; }
    bool isHighlightMode() const { return m_image.highlightMode; }
    void toggleHighlightMode() { setHighlightMode(!m_image.highlightMode); }
    bool supportsHighlightMode() const { return m_supportsHighlight; }
    bool hasPendingInput() const { return m_pendingInput; }

    // The input handlers the host widget calls; the view kinds call these bodies first.
    virtual void pointerPressed(QWidget* host, QMouseEvent* event);
    virtual void pointerMoved(QWidget* host, QMouseEvent* event);
    virtual void pointerReleased(QWidget* host, QMouseEvent* event);
    virtual void pointerDoubleClicked(QWidget* host, QMouseEvent* event);
    virtual void pointerLeft(QWidget* host, QEvent* event);
    virtual void wheelTurned(QWidget* host, QWheelEvent* event);
    virtual void highlightKeyHeld() {}
    virtual void enterKeyPressed() {}
    virtual void plusMinusKeyPressed(bool plus);
    virtual void arrowKeyPressed(int step, Qt::Orientation orientation);
    virtual void pinchGesture(QPinchGesture* gesture) { Q_UNUSED(gesture) }
    virtual void panGesture(QPanGesture* gesture) { Q_UNUSED(gesture) }
    // Only a view that supports the highlight mode enters it; every change repaints.
    virtual void setHighlightMode(bool on);
    virtual void leaveHighlightOrToggleCursor();
    virtual void leaveHighlightAndInput();
    virtual void setPendingInput(bool pending) { m_pendingInput = pending; }
    virtual void onHostEvent() {}
    virtual void onHostHidden();    // logged
    virtual void onHostFocusOut();  // logged

    // The host's paint: the front image, then the cursors, the overlay and the highlight.
    // Nothing before data was loaded.
    virtual void paint(QPainter* painter);
    // Draws a short text in a dark box over the middle of what the painter paints on.
    static void paintOneValueNotice(QPainter* painter, const QString& text);
    virtual void paintData();  // logged
    // The skip lines of the views that draw them (viewbeampaths.cpp); a lookup that fails
    // is logged and draws nothing.
    virtual void paintOverlay(QPainter* painter);
    virtual void paintHighlight(QPainter* painter) { Q_UNUSED(painter) }

    // 0 no outline, 1 to 3 the scan's outline of that mode.
    void setOutlineMode(int mode);
    int outlineMode() const { return m_plan.outlineMode; }

    // Shows the named palette over the window [low, high] of the range ends (0 to 10000).
    // Unless forced, the same name and window change nothing. A name the palette store
    // lacks is logged and the default palette shown.
    void applyPalette(const QString& name, double low, double high, double reference, bool force);
    // The window a view shows for its node's palette window: an unset or empty one becomes
    // [0, defaultPaletteWindowHigh], a tenth of the samples' full scale.
    static constexpr double defaultPaletteWindowHigh = hmi::model::viewrange::rangeEndUntouchedHigh;
    static void effectivePaletteWindow(double& low, double& high);
    // The palette's stops placed in the colour table: its middle (amplitude 0) at the table
    // position centre + or - low / 2, its ends at centre + or - high / 2 (low and high are
    // shares of full scale); the table ends beyond take the palette's end colours.
    static QGradientStops paletteWindowStops(const QGradientStops& stops, double centre, double low, double high);
    // The notice a view shows over a picture whose samples are all one amplitude code:
    // the code in percent of the full-scale code.
    static QString oneValueText(qint16 code, int fullScaleCode);

    // The stops a view colours its codes with, which its colour scale paints too: the
    // palette's over the window [low, high] of the range ends, centred by the reference for
    // signed samples (not in a gated image); for rectified samples the palette's upper half
    // serves both signs.
    static QGradientStops shownPaletteStops(const QGradientStops& stops, double low, double high, double reference,
                                            bool signedSamples, bool gatedImage);
    // The colour table's stops over its middle share: what the table holds at 0.5 + (q −
    // 0.5)·share lies at q. A colour scale whose ends stand for the samples' full scale
    // shows the table's codes up to that scale alone.
    static QGradientStops middleShareStops(const QGradientStops& stops, double share);

protected:
    // View kinds that offer the highlight mode set it in their constructor.
    void setSupportsHighlightMode(bool supports) { m_supportsHighlight = supports; }
    // Set by each level of the hierarchy that zooms or stops zooming; the last level wins.
    void setZoomCapable(bool capable) { m_zoomCapable = capable; }
    // Draws over the picture and the cursors in highlight mode; the view base draws
    // nothing there.
    virtual void drawEdgeImages(QPainter* painter) { Q_UNUSED(painter) }

signals:
    // True when the cursor the view follows has gone.
    void viewInvalid(bool invalid);

public slots:
    virtual void refresh();
    // Asks the worker to show the result it held back, once the host is neither resizing
    // nor suspended, the image routines run and there is a painter; while only the
    // host's display is suspended it looks again after heldResultRetryMs, since nothing
    // tells a widget that its updates are back on. Any thread; the work is the GUI
    // thread's.
    void showHeldResult();
    virtual void requestRepaint();
    virtual void saveReferenceAScan(const QString& target, bool flag = false);
    virtual void saveEnvelopeToReferenceAScan(QVector<qint16>* target, bool maximum = true);
    virtual void invokeOption(int value = 0) { Q_UNUSED(value) }
    virtual void takeValueList(const QList<int>& values) { Q_UNUSED(values) }
    void checkBoundCursor();
    // The file's data-state leaf read again (the view follows it from its binding on): a
    // new value is taken as setDataState takes it, outside the tree lock.
    void onDataStateChanged();
    void requestRefreshLocked();
    void resetImage();
    // The part's thickness and radius into the grid.
    void readPartGeometry();
    // The scan axes of the grid from the encoder setup (encoded) or the view's window of
    // the recorded frames (not encoded, with data); a new axis-0 count resizes the lines.
    void readScanAxes();
    // The readers of the outline and palette settings of the view node. Resize re-reads
    // the scan's outline for the views of a kind-0 or kind-1 scan of type codes 0 and 9.
    virtual void updateOutline();
    void readPaletteSettings();
    // Tells the view's frame (its rulers, its colour scale) that what it shows moved.
    void notifyHost(int code);

private slots:
    void onSecondCollector();
    void onThirdCollector();
    void onBoundCursorChanged();

private:
    friend class ViewLocker;

    QString resolveBoundCursor(hmi::model::FileNode* file, hmi::model::ViewNode* node, const QString& boundCursorId);
    void removeOwnNodes();
    void waitWhileBusy(QElapsedTimer& clock, bool& warned, bool& gaveUp);
    hmi::model::FileNode* fileNode() const;
    hmi::model::ScanNode* scanNode() const;
    void resetState();

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_initialising{false};
    bool m_ownsBoundCursor = false;
    bool m_pendingInput = false;
    bool m_relayoutPending = false;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_hostResizing{false};
    std::atomic<bool> m_hostDisplaySuspended{false};
    // Under the view lock.
    bool m_resultHeld = false;
    // GUI thread: a later look at a suspended host is already queued.
    bool m_heldResultRetryQueued = false;
    const int m_typeCode;
    int m_dataState = 0;
    // The change collectors: each re-reads one group of settings when a source changes.
    QList<hmi::param::BoolLeaf*> m_collectors;
    const bool m_cursorStyleFlag;
    hmi::model::StyleHandle m_horizontalStyle;
    hmi::model::StyleHandle m_verticalStyle;
    CursorList m_cursors;
    QString m_scanId;
    QString m_fileId;
    QString m_viewId;
    // The part drawn over the picture, for the kinds that draw it; a child of the view.
    PartOverlay* m_partOverlay = nullptr;
    QString m_boundCursorId;
    bool m_scanAxisEncoded;
    bool m_leadStageMode = false;
    ViewImage m_image;
    int m_requestedWidth = -1;
    int m_requestedHeight = -1;
    DataGrid m_grid;
    std::function<void(int)> m_notifier;
    std::function<void(int, int)> m_changeCallback;
    BufferSizeRule m_bufferSizeRule = BufferSizeRule::None;
    QPointer<QWidget> m_host;
    int m_bytesPerLine = 0;
    ViewWorkerThread* m_worker = nullptr;
    RenderPlan m_plan;
    int m_shutdownLimitMs = defaultShutdownLimitMs;

    // --- geometry (viewgeometry.cpp) ---
    hmi::model::StyleHandle screenAxisStyle(bool horizontal) const;
    int unitCodeOf(const hmi::model::StyleHandle& style) const;
    bool isScreenAxisUnencoded(const hmi::model::StyleHandle& style) const;
    void screenAxisInfo(bool horizontal, double& high, double& low, int& extent, bool& isHorizontal,
                        const PainterContext* context);
    hmi::model::ValueRecordPtr linearSource(bool horizontal);
    void readLineAngles(hmi::model::ScanNode* scan);
    // The preferences' foreground colour (black on the white background); 0 logged when
    // the tree has no preferences. Takes the tree lock.
    QRgb preferenceForeground() const;
    AxisRange m_horizontalRange = nullptr;
    AxisRange m_verticalRange = nullptr;
    // --- cursors, input, painting and palette ---
    int m_interactionMode = 0;
    QPoint m_pressPosition{-1, -1};
    bool m_supportsHighlight = false;
    bool m_zoomCapable = false;
    // Set while paint runs (GUI thread only): the cursors place themselves as they draw,
    // and what they find then is already on this paint.
    bool m_painting = false;

    // --- the logged defaults (viewinput.cpp) ---
    void logDefaultHook(const char* hook) const;

public:
    // --- extent groups (viewextent.cpp) -----------------------------------------------
    // The groups by which a view kind's lateral extent is computed: the line charts span
    // the lines; the top and end views the width or height of the box their cursor
    // draws; the plan views the lines, with the index axis as their samples; the merged
    // views the image. Any other type code has an extent of 1.
    // The groups are the catalogue's (model/state/viewenums.h).
    using ExtentGroup = hmi::model::ViewExtentGroup;
    static ExtentGroup extentGroupOf(int typeCode);
    // The lateral extent the extent-based buffer rules size by: the view line length L.
    int extent() const { return m_image.viewLineLength; }
    // What one unit of a box cursor's width or height gives in line samples.
    static constexpr double boxLengthFactor = 1.0;

    // --- the beam paths (viewbeampaths.cpp) ----------------------------------------------
    // The sound path from the probe to the back wall at the followed cursor's beam angle
    // (its first point's), and the number of legs the view shows (its leg count + 1).
    // Exception code 2 when the file, the view node, the cursor or its point is missing.
    void backWallPath(double& path, int& legs);
    // The box extraction of the view's type code into the record: the extraction level
    // from the cursor's first point, and the column lists (the record's gate tables) of
    // the samples inside the cursor's box. A box of no width or height, or merged columns
    // without an index span or lateral extent, leave the lists; missing sound paths or a
    // count that is not the scan's law count empty them. Failures are logged.
    void buildExtractionLayout(DataLayoutRecord& record);
    // A point's level (percent of full screen height) to sample codes: both factors apply.
    static constexpr double levelPercentScale = 0.01;
    static constexpr double levelCodeScale = 32767.0;
    // A coordinate of a point of a cursor's box: axis 0 is x, 2 is z of its position.
    // Caller holds the tree lock; Exception code 2 when the point has none.
    static double boxPointCoordinate(hmi::model::CursorNode* cursor, int index, int axis);
    // The box the view follows when it is its own and not placed yet: laid over the
    // beams' coverage of the part (ownExtractionBox). False when it is not the view's own,
    // is placed already, or the scan gives no beam outlines yet. Caller holds the tree lock.
    bool placeOwnBox(hmi::model::CursorNode* cursor);
    // Puts the point the view owns on the first law while it stands on none. Caller holds
    // the tree lock.
    void placeOwnPoint(hmi::model::CursorNode* cursor);

private:
    // The image's extent across the lines: its height for orientations 0 and 1, else
    // its width.
    int imageExtentAcross() const;
    // L from a length in samples, at most limit, never below 1; the sample range and S
    // follow it.
    void setLineLengthWithSamples(double length, int limit);
    // The plan views' samples along the index axis: its length plus the scan's lateral
    // extent e, at least 1; and the value window from the view node's two window values.
    void applyPlanWindow(hmi::model::ViewNode* node);
    int planSamples(hmi::model::ScanNode* scan, double& lateralExtent) const;

public:
    // --- what the cursors read of the view; the view kinds keep them -----------------------
    // The sample axis shown from the start of the A-scan rather than from its start value.
    bool isZeroOffset() const { return m_zeroOffset; }
    void setZeroOffset(bool on) { m_zeroOffset = on; }
    // The samples are depths (sample positions) rather than amplitudes.
    bool isDepthData() const { return m_depthData; }
    void setDepthData(bool on) { m_depthData = on; }
    // The part's reference value (the file's part node's, copied by the view kind).
    double partReference() const { return m_partReference; }
    void setPartReference(double value) { m_partReference = value; }
    // The record index of the first sample buffer the view hands its cursors.
    int firstIndex() const { return m_firstIndex; }
    void setFirstIndex(int index) { m_firstIndex = index; }
    // The samples the view's data are shifted by: cursors add it to the sample they read
    // unless the view node says the data start at the plain index.
    int dataOffset() const { return m_dataOffset; }
    void setDataOffset(int offset) { m_dataOffset = offset; }
    // The metal path reference at a pixel column; none (0.0) unless the view kind keeps one.
    virtual double pathReferenceAt(int x) const
    {
        Q_UNUSED(x)
        return 0.0;
    }

private:
    bool m_zeroOffset = false;
    bool m_depthData = false;
    double m_partReference = 0.0;
    int m_firstIndex = 0;
    int m_dataOffset = 0;
};

} // namespace hmi::views2d
