/*
 * Keeps a view's cursors in a fixed array of slots, makes and removes them, and routes mouse, key,
 * drawing and model updates to them. Each new cursor goes through add, which picks a table row by
 * kind code, checks its condition and hands the result to append, which owns it from then on. The
 * current cursor takes key steps and double clicks, while the grabbed one takes the drag between
 * mouse press and release. Model values are read under ParamSysLocker, and updates arriving from
 * another thread are queued to the list's own thread.
 */
#include "views2d/cursors/cursorlist.h"

#include "views2d/cursors/angularboxcursor.h"
#include "views2d/cursors/angularcursor.h"
#include "views2d/cursors/computedcurvecursor.h"
#include "views2d/cursors/correctioncurvecursor.h"
#include "views2d/cursors/crosshaircursors.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/freehandcursor.h"
#include "views2d/cursors/gatecursor.h"
#include "views2d/cursors/hyperboliccursor.h"
#include "views2d/cursors/linecursors.h"
#include "views2d/cursors/recordedcurvecursor.h"
#include "views2d/cursors/rectboxcursor.h"
#include "views2d/cursors/scangatecursor.h"
#include "views2d/ascanview.h"
#include "views2d/paintercontext.h"
#include "views2d/viewbase.h"
#include "views2d/viewimage.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/correctioncurvenode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/scangatesettings.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include <iterator>
#include <optional>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;


namespace {

// What a factory asks before it makes a cursor.
enum class FactoryCondition { None, AcquisitionData, ScanOption };

using CursorCreator = CursorBase* (*)(ViewBase* view, const hmi::model::StylePair& styles, int number,
                                      bool annotation);

// One row per kind code: what the factory asks first and what makes the cursor (null: the
// kind's class is not built). What the kind's node needs, and whether a list holds at most
// one of it, is the model's row (cursorKindRow).
struct CursorFactoryRow
{
    // Repeats the row's own index in factoryRows, so that the order of the table can be checked at
    // compile time.
    int kind;
    // Checked by add under the tree lock, before the creator runs.
    FactoryCondition condition;
    // May throw Exception; add catches it, logs it and returns an empty id.
    CursorCreator create;
};

// The creators share one signature so that a table row can point to each of them; a parameter that
// a kind has no use for stays unnamed.
CursorBase* createCartesian(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new CartesianCursor(number, view, styles, CartesianKind);
}

CursorBase* createAngular(ViewBase* view, const hmi::model::StylePair&, int number, bool annotation)
{
    return new AngularCursor(number, view, annotation);
}

CursorBase* createRectBox(ViewBase* view, const hmi::model::StylePair& styles, int number, bool annotation)
{
    return new RectBoxCursor(number, view, styles, annotation);
}

CursorBase* createAngularBox(ViewBase* view, const hmi::model::StylePair&, int number, bool)
{
    return new AngularBoxCursor(number, view);
}

CursorBase* createFreehand(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new FreehandCursor(number, view, styles, FreehandKind);
}

// A gate measures the A-scan's trace and draws through its mapping: nowhere else.
CursorBase* createGate(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    // The cast gives null for another view class, and the throw then ends in add as a log line and
    // an empty id.
    if (!qobject_cast<AScanView*>(view))
        throw Exception(QStringLiteral("a gate needs an A-scan view"), WrongTypeError);
    return new GateCursor(number, view, styles, GateKind);
}

CursorBase* createScanGate(ViewBase* view, const hmi::model::StylePair& styles, int, bool)
{
    if (!qobject_cast<AScanView*>(view))
        throw Exception(QStringLiteral("the scan's gate needs an A-scan view"), WrongTypeError);
    // The number handed in is not used: this cursor is made with -1, as are the recorded and the
    // computed curve.
    return new ScanGateCursor(-1, view, styles);
}

// The recorded reference curve draws through the A-scan's mapping: nowhere else.
CursorBase* createRecordedCurve(ViewBase* view, const hmi::model::StylePair& styles, int, bool)
{
    if (!qobject_cast<AScanView*>(view))
        throw Exception(QStringLiteral("a reference curve needs an A-scan view"), WrongTypeError);
    return new RecordedCurveCursor(-1, view, styles);
}

CursorBase* createComputedCurve(ViewBase* view, const hmi::model::StylePair& styles, int, bool)
{
    if (!qobject_cast<AScanView*>(view))
        throw Exception(QStringLiteral("a reference curve needs an A-scan view"), WrongTypeError);
    return new ComputedCurveCursor(-1, view, styles);
}

// Whether the scan option of an A-scan option cursor is on. Caller holds the tree lock.
bool scanOptionOn(const ViewBase& view, int kind)
{
    const hmi::model::ViewNode* node = view.viewNode();
    // Without a view node there is no option to read, which counts as off, so add makes no cursor.
    if (!node)
        return false;
    switch (kind) {
    case ScanGateKind: return hmi::model::ScanGateSettings::of(*node).isOn();
    // The scan is tested before it is dereferenced, so a view without one has the option off.
    case RecordedCurveKind: return node->scan() && RecordedCurveCursor::isOptionOn(*node->scan());
    case ComputedCurveKind: return node->scan() && ComputedCurveCursor::isOptionOn(*node->scan());
    case CorrectionCurveKind: {
        const hmi::model::ScanNode* scan = node->scan();
        const auto* settings = scan ? hmi::model::correctionCurveSettingsOf(scan->entry()) : nullptr;
        // Missing settings, whether the scan or its entry's part is absent, count as switched off.
        return settings && settings->enabled.value();
    }
    // A row with the ScanOption condition needs a case above: without one it lands here and add
    // refuses its kind each time.
    default: return false;
    }
}

// The correction curve is drawn through the A-scan's mapping: nowhere else.
CursorBase* createCorrectionCurve(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    if (!qobject_cast<AScanView*>(view))
        throw Exception(QStringLiteral("a correction curve needs an A-scan view"), WrongTypeError);
    return new CorrectionCurveCursor(number, view, styles);
}

CursorBase* createHyperbolic(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new HyperbolicCursor(number, view, styles);
}

CursorBase* createSegmentLine(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new SegmentLineCursor(number, view, styles);
}

CursorBase* createFrameExtractor(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new FrameExtractorCursor(number, view, styles);
}

CursorBase* createLinkedCrosshair(ViewBase* view, const hmi::model::StylePair& styles, int number, bool)
{
    return new LinkedCrosshairCursor(number, view, styles);
}

CursorBase* createHoverCrosshair(ViewBase* view, const hmi::model::StylePair& styles, int, bool)
{
    return new HoverCrosshairCursor(view, styles);
}

// Indexed directly by kind code, so add(GateKind) reads row 5 and calls createGate. The codes 0
// and 8 keep placeholder rows with a null creator, because leaving them out would shift the rows
// behind them.
constexpr CursorFactoryRow factoryRows[cursorKindCount] = {
    {0, FactoryCondition::None, nullptr},
    {CartesianKind, FactoryCondition::None, &createCartesian},
    {SegmentLineKind, FactoryCondition::None, &createSegmentLine},
    {AngularKind, FactoryCondition::None, &createAngular},
    {FreehandKind, FactoryCondition::None, &createFreehand},
    {GateKind, FactoryCondition::None, &createGate},
    {RectBoxKind, FactoryCondition::None, &createRectBox},
    {AngularBoxKind, FactoryCondition::None, &createAngularBox},
    {8, FactoryCondition::None, nullptr},
    {HyperbolicKind, FactoryCondition::None, &createHyperbolic},
    {FrameExtractorKind, FactoryCondition::None, &createFrameExtractor},
    {LinkedCrosshairKind, FactoryCondition::AcquisitionData, &createLinkedCrosshair},
    {CorrectionCurveKind, FactoryCondition::ScanOption, &createCorrectionCurve},
    {RecordedCurveKind, FactoryCondition::ScanOption, &createRecordedCurve},
    {ComputedCurveKind, FactoryCondition::ScanOption, &createComputedCurve},
    {ScanGateKind, FactoryCondition::ScanOption, &createScanGate},
    {HoverCrosshairKind, FactoryCondition::AcquisitionData, &createHoverCrosshair},
};

// Compares each row's kind with its index. If the rows for 9 and 10 changed places,
// factoryRows[9].kind would be 10 and the build would stop at the assertion below.
constexpr bool rowsFollowKinds()
{
    for (int i = 0; i < cursorKindCount; ++i)
        if (factoryRows[i].kind != i)
            return false;
    return true;
}
static_assert(rowsFollowKinds(), "the factory table is indexed by the kind code");

// The pointer shape of a part code 0..11: 0 reset, whole cursor and point size-all, the
// edges at y vertical, at x horizontal, the corner pairs one diagonal each.
enum class PointerShape { Reset, None, All, Vertical, Horizontal, DiagonalA, DiagonalB };
// Indexed by part code: 3 and 5 are vertical, 4 and 6 horizontal, 7 and 9 share one diagonal, 8
// and 10 the other. Part 1 maps to None, which leaves the widget's shape as it is.
constexpr PointerShape pointerShapes[12] = {
    PointerShape::Reset,      PointerShape::None,       PointerShape::All,       PointerShape::Vertical,
    PointerShape::Horizontal, PointerShape::Vertical,   PointerShape::Horizontal, PointerShape::DiagonalA,
    PointerShape::DiagonalB,  PointerShape::DiagonalA,  PointerShape::DiagonalB, PointerShape::All};

// In orientation 1 the first and the last x exchange places on screen.
int orientationOnePart(int part)
{
    // The swaps 4 with 6, 7 with 10 and 8 with 9 undo themselves when applied twice; 3 and 5 lie
    // on y and stay. Parts 4 and 6 share a shape, so the visible effect is on the corners: 7
    // becomes 10 and so takes the other diagonal.
    switch (part) {
    case 4: return 6;
    case 6: return 4;
    case 7: return 10;
    case 10: return 7;
    case 8: return 9;
    case 9: return 8;
    default: return part;
    }
}

// The global position of the last mouse move any list saw: a move is one when the
// pointer really went elsewhere.
std::optional<QPoint>& lastMovePosition()
{
    // One value for the lists of all views, in global coordinates, so that a pointer crossing from
    // one view to another is still compared with its real last place. It is empty until the first
    // move.
    static std::optional<QPoint> position;
    return position;
}

} // namespace

// The view becomes the QObject parent and so deletes the list along with itself. The style pair is
// kept because add passes it to the creators.
CursorList::CursorList(ViewBase* view, bool cursorStyleFlag, const hmi::model::StyleHandle& horizontal,
                       const hmi::model::StyleHandle& vertical)
    : QObject(view)
    , m_view(view)
    , m_styles(horizontal, vertical, cursorStyleFlag, false, false)
{
}

CursorList::~CursorList()
{
    clear();
}

// Deletes from the last slot to the first, without the lock and use checks of removeCursor and
// without emitting signalCursorListChanged.
void CursorList::clear()
{
    while (m_count > 0) {
        // The count drops and the slot is emptied before the delete, so a walk over the list
        // during the destructor no longer meets this cursor.
        CursorBase* cursor = m_cursors[size_t(--m_count)];
        m_cursors[size_t(m_count)] = nullptr;
        QCoreApplication::removePostedEvents(cursor);
        delete cursor;
    }
    // Both pointers only refer to cursors the slots owned, so they must not outlive the loop.
    m_current = nullptr;
    m_grabbed = nullptr;
}

// --- factories -----------------------------------------------------------------------------

QString CursorList::add(int kind, int cursorNumber, bool annotation)
{
    // An unknown code ends with an empty id instead of a read outside the table. An empty id is
    // the answer of every path here that adds no cursor.
    if (kind < 0 || kind >= cursorKindCount)
        return QString();
    const CursorFactoryRow& row = factoryRows[kind];
    if (!row.create)
        return QString();
    // Asked before the condition, so a second cursor of a one-per-list kind is refused without the
    // locked check and without a log line.
    if (hmi::model::cursorKindRow(kind).onePerList && hasKind(kind))
        return QString();
    if (row.condition != FactoryCondition::None) {
        bool allowed = false;
        {
            // The lock covers only the condition and is released before the log line and before
            // the creator runs.
            ParamSysLocker locker;
            // A file id that is unknown, or that names another class of node, gives null here and
            // so refuses the cursor.
            auto* file = dynamic_cast<hmi::model::FileNode*>(
                hmi::model::FilesSection::instance()->tryChild(m_view->fileId()));
            if (row.condition == FactoryCondition::AcquisitionData)
                allowed = file && file->hasData();
            else
                allowed = file && scanOptionOn(*m_view, kind);
        }
        if (!allowed) {
            logInfo(QStringLiteral("View %1: no cursor of kind %2 here").arg(m_view->viewId()).arg(kind));
            return QString();
        }
    }
    try {
        // The creator's result goes straight to append, which takes ownership and may still turn
        // the cursor down when the list is full.
        return append(row.create(m_view, m_styles, cursorNumber, annotation));
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1: a cursor of kind %2 could not be made: %3")
                     .arg(m_view->viewId())
                     .arg(kind)
                     .arg(e.message()));
        return QString();
    }
}

// The wrappers fix the kind code and hand back add's answer: the new cursor's id, or an empty
// string when none was made.
QString CursorList::addCartesianCursor(int cursorNumber) { return add(CartesianKind, cursorNumber); }
QString CursorList::addSegmentLineCursor(int cursorNumber) { return add(SegmentLineKind, cursorNumber); }
QString CursorList::addAngularCursor(int cursorNumber) { return add(AngularKind, cursorNumber); }
QString CursorList::addFreehandCursor(int cursorNumber) { return add(FreehandKind, cursorNumber); }
QString CursorList::addGateCursor(int cursorNumber) { return add(GateKind, cursorNumber); }
QString CursorList::addRectBoxCursor(int cursorNumber, bool annotation)
{
    return add(RectBoxKind, cursorNumber, annotation);
}
QString CursorList::addAngularBoxCursor(int cursorNumber) { return add(AngularBoxKind, cursorNumber); }
QString CursorList::addHyperbolicCursor(int cursorNumber) { return add(HyperbolicKind, cursorNumber); }
QString CursorList::addFrameExtractorCursor(int cursorNumber) { return add(FrameExtractorKind, cursorNumber); }
QString CursorList::addLinkedCrosshairCursor(int cursorNumber) { return add(LinkedCrosshairKind, cursorNumber); }
// The A-scan's automatic cursors and the hover crosshair take no number from the caller; -1 goes
// in its place.
QString CursorList::addCorrectionCurveCursor() { return add(CorrectionCurveKind, -1); }
QString CursorList::addRecordedCurveCursor() { return add(RecordedCurveKind, -1); }
QString CursorList::addComputedCurveCursor() { return add(ComputedCurveKind, -1); }
QString CursorList::addScanGateCursor() { return add(ScanGateKind, -1); }
// The id is dropped, so a caller does not learn here whether the hover crosshair was made.
void CursorList::addHoverCrosshairCursor() { add(HoverCrosshairKind, -1); }

// Takes ownership of the cursor in every case: it is either stored in the next free slot or
// deleted.
QString CursorList::append(CursorBase* cursor)
{
    if (!cursor) {
        logPrintfDebug("thread:\"%s\" - no cursor to append", currentThreadName());
        return QString();
    }
    // Without this check the store below would write behind the last slot.
    if (m_count >= maxCursors) {
        logInfo(QStringLiteral("View %1 holds %2 cursors already").arg(m_view->viewId()).arg(maxCursors));
        delete cursor;
        return QString();
    }
    // Refreshed before it is stored, so the selection and the listeners of the signal come after
    // the refresh.
    cursor->refreshAll();
    m_cursors[size_t(m_count++)] = cursor;
    // A cursor that cannot be selected leaves the current one as it was.
    if (cursor->isSelectable())
        setCurrent(m_count - 1);
    emit signalCursorListChanged(cursor);
    return cursor->id();
}

// --- removal ---------------------------------------------------------------------------------

void CursorList::removeCursor(CursorBase* cursor)
{
    if (!cursor)
        return;
    // Under the lock the node decides: a locked cursor stays silently, one that a view follows
    // stays with a message. A missing node throws into the handler below, which only logs, so that
    // an orphaned cursor can still be removed.
    try {
        bool inUse = false;
        {
            ParamSysLocker locker;
            CursorNode* node = cursor->node();
            if (!node)
                throw Exception(QStringLiteral("The node of cursor %1 is gone").arg(cursor->id()), 2);
            if (node->locked.value())
                return;
            // Copied out of the lock's scope so that the message box opens with the tree unlocked.
            inUse = node->viewLinkState.value();
            // With its node present a linked crosshair is refused either way: in use it gets the
            // message, otherwise this log line. It goes with clear, or when its node is gone.
            if (!inUse && node->kindValue() == LinkedCrosshairKind) {
                logInfo(QStringLiteral("View %1: its linked crosshair stays").arg(m_view->viewId()));
                return;
            }
        }
        if (inUse) {
            showMessageBox(3,
                           QCoreApplication::translate("hmi::views2d::CursorList",
                                                       "A view follows this cursor: it cannot be deleted."),
                           QCoreApplication::translate("hmi::views2d::CursorList", "Cursor in use"));
            return;
        }
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1: cursor %2 is removed without its node: %3")
                       .arg(m_view->viewId(), cursor->id(), e.message()));
        logWarning(QStringLiteral("View %1: the cursor's lock and use were not checked").arg(m_view->viewId()));
        logWarning(QStringLiteral("View %1: the cursor goes anyway").arg(m_view->viewId()));
    }
    // Found by pointer. A cursor that is not in this list is neither touched nor deleted.
    int position = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_cursors[size_t(i)] == cursor)
            position = i;
    if (position < 0)
        return;
    // Closes the gap and keeps the order. With five cursors and position 1, slots 2 to 4 move to 1
    // to 3, then slot 4 is set to null and the count becomes 4.
    for (int i = position; i + 1 < m_count; ++i)
        m_cursors[size_t(i)] = m_cursors[size_t(i + 1)];
    m_cursors[size_t(--m_count)] = nullptr;
    if (m_grabbed == cursor)
        m_grabbed = nullptr;
    // Cleared before the new selection, because setCurrent would otherwise still reset flags on
    // the cursor that is leaving.
    if (m_current == cursor)
        m_current = nullptr;
    // Read before the delete. The selection goes to the first selectable cursor of the same kind,
    // or else to the first selectable one at all.
    const int kind = cursor->kind();
    selectFirstOfKind(kind);
    // Events still queued for the cursor (a model change, a timer) would reach a deleted
    // object: they go with it.
    QCoreApplication::removePostedEvents(cursor);
    delete cursor;
    // Null tells listeners of a removal, where append passes the new cursor. By now the list no
    // longer holds the deleted one.
    emit signalCursorListChanged(nullptr);
}

// Runs backwards because each removal shifts the later cursors down by one. The test against
// m_count covers a removal that shortened the list by more than one, and cursors that removeCursor
// refuses simply stay.
void CursorList::removeCursorsOfKind(int kind)
{
    for (int i = m_count - 1; i >= 0; --i)
        if (i < m_count && m_cursors[size_t(i)]->kind() == kind)
            removeCursor(m_cursors[size_t(i)]);
}

// An id not in the list does nothing; a known one meets the same refusals as in removeCursor.
void CursorList::removeCursorById(const QString& id)
{
    const int index = indexOfId(id);
    if (index >= 0)
        removeCursor(m_cursors[size_t(index)]);
}

namespace {

// What the delete key does with the current cursor of a kind.
enum class DeleteAction {
    Refuse,           // logged, nothing removed
    RemoveUnlessEdit, // refused while the view's cursors are being edited
    Remove
};

// Maps a kind to what deleteSelected does. Refuse does not exclude the deletion of a curve point,
// which deleteSelected handles itself.
constexpr DeleteAction deleteActionOf(int kind)
{
    switch (kind) {
    case GateKind:
        // A gate is what the view's editing works on: it stays while the edit lasts.
        return DeleteAction::RemoveUnlessEdit;
    case CorrectionCurveKind:
    case RecordedCurveKind:
    case ComputedCurveKind:
    case ScanGateKind:
        // The A-scan's automatic cursors go with their scan options, not on request; the
        // curve cursors delete their selected point instead (with their classes).
        return DeleteAction::Refuse;
    // This includes the linked crosshair, which removeCursor then turns down by its own rule.
    default:
        return DeleteAction::Remove;
    }
}

} // namespace

// Removes the current cursor, or only its selected point when it is a recorded or a correction
// curve. The decision is made on values copied under the lock and carried out after it is
// released.
void CursorList::deleteSelected()
{
    if (!m_current)
        return;
    try {
        int kind = 0;
        bool editing = false;
        {
            ParamSysLocker locker;
            CursorNode* node = m_current->node();
            // Unlike removeCursor, which goes on without a node, the key leaves such a cursor in
            // place.
            if (!node)
                return;
            kind = node->kindValue();
            if (hmi::model::ViewNode* viewNode = m_view->viewNode())
                editing = viewNode->editFlag.value();
        }
        // The recorded curve deletes its selected point instead.
        if (auto* recorded = qobject_cast<RecordedCurveCursor*>(m_current); recorded && kind == RecordedCurveKind) {
            recorded->deleteSelectedVertex();
            return;
        }
        switch (deleteActionOf(kind)) {
        case DeleteAction::Refuse:
            // Of the refused kinds reaching this point, the correction curve still loses its
            // selected point; the others only get the log line.
            if (auto* correction = qobject_cast<CorrectionCurveCursor*>(m_current)) {
                correction->deleteSelectedVertex();
                return;
            }
            logInfo(QStringLiteral("View %1: the cursor goes with its scan option").arg(m_view->viewId()));
            return;
        case DeleteAction::RemoveUnlessEdit:
            if (editing) {
                logInfo(QStringLiteral("View %1: the cursor stays while the view is being edited").arg(m_view->viewId()));
                return;
            }
            break;
        case DeleteAction::Remove:
            break;
        }
        // The lock and in-use checks are still to come there, so the cursor may yet stay.
        removeCursor(m_current);
    } catch (...) {
    }
}

namespace {

// A null cursor gives null, so recordCurvePoint can pass m_current without testing it.
PolyCursorBase* curveCursorOf(CursorBase* cursor)
{
    return qobject_cast<PolyCursorBase*>(cursor);
}

} // namespace

// Uses the same test by which recordCurvePoint looks for its curve.
bool CursorList::hasCurveCursor() const
{
    for (int i = 0; i < m_count; ++i)
        if (curveCursorOf(m_cursors[size_t(i)]))
            return true;
    return false;
}

// Prefers the current cursor if it is a curve, else takes the first curve in list order. The
// result says whether a curve was there, not whether it took the point: a refused point also
// returns true.
bool CursorList::recordCurvePoint()
{
    PolyCursorBase* curve = curveCursorOf(m_current);
    for (int i = 0; !curve && i < m_count; ++i)
        curve = curveCursorOf(m_cursors[size_t(i)]);
    if (!curve)
        return false;
    // A refused point is told to the user by the curve; nothing crosses the event loop.
    try {
        curve->recordPoint();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1: the curve took no point: %2")
                     .arg(m_view->viewId(), QString::fromLocal8Bit(e.what())));
    }
    m_view->repaint();
    return true;
}

// --- selection ---------------------------------------------------------------------------------

QString CursorList::currentCursorId() const
{
    return m_current ? m_current->id() : QString();
}

// Takes -1 as the last cursor and m_count as the first, so stepping wraps: with three cursors, -1
// selects 2 and 3 selects 0. A larger index such as 5 drops the selection and searches from the
// start. It does not test isSelectable; that is left to the callers.
void CursorList::setCurrent(int index)
{
    // With no cursor left, the placeholder text replaces the last id at the listeners.
    if (m_count == 0) {
        emit signalCursorGotFocus(QLatin1String(emptyFocusText));
        return;
    }
    if (index < 0)
        index = m_count - 1;
    else if (index == m_count)
        index = 0;
    // The old cursor gives up its flags first, even when it is chosen again, so its active last
    // point does not survive a selection.
    if (m_current) {
        m_current->setLastPointActive(false);
        m_current->setCurrentFlag(false);
    }
    if (index < m_count) {
        m_current = m_cursors[size_t(index)];
        m_current->setCurrentFlag(true);
        emit signalCursorGotFocus(m_current->id());
        m_view->requestRepaint();
    } else {
        // Set to null first, so if no cursor is selectable the list is left without a current one.
        // The index selectFrom passes back is in range, so this branch is not entered again.
        m_current = nullptr;
        selectFrom(0, true);
    }
}

// Looks for a selectable cursor from index on, in the given direction and around the ends; if
// there is none, the selection stays unchanged. With three cursors of which 2 is not selectable,
// starting at 2 forward goes to 3, wraps to 0 and tests that one.
void CursorList::selectFrom(int index, bool forward)
{
    if (m_count == 0)
        return;
    int p = index;
    // Since the count does not exceed maxCursors, this many probes reach each cursor at least
    // once, and the loop ends even when none is selectable.
    for (int probe = 0; probe < maxCursors; ++probe) {
        if (p >= m_count)
            p = 0;
        if (p < 0)
            p = m_count - 1;
        if (m_cursors[size_t(p)]->isSelectable()) {
            setCurrent(p);
            return;
        }
        p += forward ? 1 : -1;
    }
}

void CursorList::selectNext()
{
    // With no current cursor the index is -1, so the search starts at 0.
    selectFrom(indexOfCurrent() + 1, true);
}

void CursorList::selectPrevious()
{
    // With no current cursor this gives -2, which selectFrom turns into the last index.
    selectFrom(indexOfCurrent() - 1, false);
}

void CursorList::selectFirstOfKind(int kind)
{
    for (int p = 0; p < m_count; ++p) {
        if (m_cursors[size_t(p)]->kind() == kind && m_cursors[size_t(p)]->isSelectable()) {
            setCurrent(p);
            return;
        }
    }
    selectFrom(0, true);
}

int CursorList::indexOfId(const QString& id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_cursors[size_t(i)]->id() == id)
            return i;
    return -1;
}

int CursorList::indexOfCurrent() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_cursors[size_t(i)] == m_current)
            return i;
    return -1;
}

bool CursorList::hasKind(int kind) const
{
    return findByKind(kind) != nullptr;
}

// Searches from the end, so among several cursors of a kind the one added last is found.
CursorBase* CursorList::findByKind(int kind) const
{
    for (int i = m_count - 1; i >= 0; --i)
        if (m_cursors[size_t(i)]->kind() == kind)
            return m_cursors[size_t(i)];
    return nullptr;
}

// --- hit tests ---------------------------------------------------------------------------------

CursorList::Hit CursorList::hitAt(const QPoint& pixel) const
{
    Hit best;
    // The tree lock is taken before a cursor's mutex, here and in hoverPartAt; the opposite order
    // elsewhere could deadlock.
    ParamSysLocker locker;
    for (int i = 0; i < m_count; ++i) {
        CursorBase* cursor = m_cursors[size_t(i)];
        if (!cursor->isVisible())
            continue;
        QMutexLocker guard(&cursor->mutex());
        for (const HitRegion& region : cursor->hitRegions()) {
            if (!region.area.containsPoint(pixel, Qt::OddEvenFill))
                continue;
            // The higher part code wins, so a corner (7) beats a whole cursor (2) lying over it.
            // On equal parts the current cursor wins, otherwise the one earlier in the list.
            if (region.part > best.part || (region.part == best.part && cursor == m_current)) {
                best.part = region.part;
                best.pointIndex = region.pointIndex;
                best.position = i;
            }
        }
    }
    return best;
}

QString CursorList::cursorIdAt(const QPoint& pixel) const
{
    const Hit hit = hitAt(pixel);
    return hit.position >= 0 ? m_cursors[size_t(hit.position)]->id() : QString();
}

int CursorList::hoverPartAt(const QPoint& pixel) const
{
    int best = 0;
    ParamSysLocker locker;
    // The exchange concerns only the part returned for the pointer shape; drags use the
    // untranslated part from hitAt.
    const bool exchanged = m_view->orientation() == 1;
    for (int i = 0; i < m_count; ++i) {
        CursorBase* cursor = m_cursors[size_t(i)];
        CursorNode* node = cursor->node();
        // Locked cursors are left out, so they give no pointer shape, although hitAt still finds
        // them for selection. A cursor without a node counts as not locked.
        if (!cursor->isVisible() || (node && node->locked.value()))
            continue;
        QMutexLocker guard(&cursor->mutex());
        for (const HitRegion& region : cursor->hitRegions()) {
            if (region.part > best && region.area.containsPoint(pixel, Qt::OddEvenFill)) {
                best = region.part;
                if (exchanged && best >= 4 && best <= 10)
                    best = orientationOnePart(best);
            }
        }
    }
    return best;
}

void CursorList::setPointerShape(QWidget* widget, int part) const
{
    if (!widget || part < 0 || part >= int(std::size(pointerShapes)))
        return;
    // Mirroring one axis turns a diagonal into the other; mirroring both, or neither, leaves its
    // slant as it is.
    const bool mirrorsAgree = m_view->mirrorsX() == m_view->mirrorsY();
    switch (pointerShapes[part]) {
    case PointerShape::Reset: widget->unsetCursor(); break;
    case PointerShape::None: break;
    case PointerShape::All: widget->setCursor(Qt::SizeAllCursor); break;
    case PointerShape::Vertical: widget->setCursor(Qt::SizeVerCursor); break;
    case PointerShape::Horizontal: widget->setCursor(Qt::SizeHorCursor); break;
    case PointerShape::DiagonalA: widget->setCursor(mirrorsAgree ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor); break;
    case PointerShape::DiagonalB: widget->setCursor(mirrorsAgree ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor); break;
    }
}

// --- mouse and keys ----------------------------------------------------------------------------

// A coordinate the scan cannot take (a depth without the geometry it needs) stops the move
// where it is: the mouse or key event goes on, the cursor stays where it got.
template <typename Move>
void CursorList::movedSafely(CursorBase* cursor, Move&& move)
{
    try {
        move();
    } catch (const std::exception& e) {
        // Exception carries its text as a QString; for other exceptions the bytes of what() are
        // decoded from the local encoding.
        const auto* own = dynamic_cast<const Exception*>(&e);
        logError(QStringLiteral("View %1: cursor %2 is not moved there: %3")
                     .arg(m_view->viewId(), cursor->id(), own ? own->message() : QString::fromLocal8Bit(e.what())));
    }
}

bool CursorList::mousePress(QWidget* widget, QMouseEvent* event)
{
    Q_UNUSED(widget)
    const Hit hit = hitAt(event->pos());
    // Part and point are kept for the whole drag, because mouseMove passes them to dragTo without
    // another hit test.
    m_grabbedPart = hit.part;
    m_grabbedPoint = hit.pointIndex;
    m_grabbed = nullptr;
    if (hit.part != 0) {
        // A hit selects the cursor with whichever button, but a drag needs the left button and a
        // part above 1.
        setCurrent(hit.position);
        if (hit.part > 1 && event->button() == Qt::LeftButton && m_current) {
            m_grabbed = m_current;
            CursorBase* grabbed = m_grabbed;
            movedSafely(grabbed, [&] { grabbed->beginDrag(event->x(), event->y(), m_grabbedPoint); });
        }
    }
    updateHoverCrosshair(true, hit.part, event->pos());
    // True means a drag has begun; it stays true if beginDrag threw, since movedSafely only logs
    // that.
    return m_grabbed != nullptr;
}

void CursorList::mouseMove(QWidget* widget, QMouseEvent* event)
{
    std::optional<QPoint>& last = lastMovePosition();
    // The first move seen has nothing to compare with and counts as not moved, so it does not
    // bring up the hover crosshair.
    const bool moved = last.has_value() && *last != event->globalPos();
    last = event->globalPos();
    if (m_grabbed) {
        CursorBase* grabbed = m_grabbed;
        movedSafely(grabbed, [&] { grabbed->dragTo(m_grabbedPart, event->x(), event->y(), m_grabbedPoint); });
        // During a drag the pointer shape and the hover crosshair are left alone.
        return;
    }
    const int part = hoverPartAt(event->pos());
    setPointerShape(widget, part);
    updateHoverCrosshair(moved, part, event->pos());
}

void CursorList::mouseRelease(QWidget* widget, QMouseEvent* event)
{
    // The grab must end first, because updateHoverCrosshair hides the crosshair as long as a
    // cursor is grabbed.
    m_grabbed = nullptr;
    const int part = hoverPartAt(event->pos());
    setPointerShape(widget, part);
    updateHoverCrosshair(true, part, event->pos());
}

bool CursorList::mouseMoved(QWidget* host, QMouseEvent* event)
{
    mouseMove(host, event);
    return true;
}

bool CursorList::mouseReleased(QWidget* host, QMouseEvent* event)
{
    mouseRelease(host, event);
    return true;
}

bool CursorList::mouseDoubleClicked(QWidget* host, QMouseEvent* event)
{
    Q_UNUSED(host)
    pointClicked(event);
    // Tells whether there is a current cursor, not whether the click moved it.
    return m_current != nullptr;
}

void CursorList::pointClicked(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_current)
        return;
    const int kind = m_current->kind();
    // These kinds are not placed by a double click.
    if (kind == FreehandKind || kind == GateKind || kind == ScanGateKind)
        return;
    m_current->setPositionFromPixel(event->x(), event->y());
}

void CursorList::updateHoverCrosshair(bool moved, int part, const QPoint& pixel)
{
    CursorBase* hover = findByKind(HoverCrosshairKind);
    if (!hover)
        return;
    // Shown over free space (0) or a whole cursor (2), but not over edges and corners, during a
    // drag, or when the pointer has not really moved.
    const bool show = (part == 0 || part == 2) && moved && !m_grabbed;
    hover->setVisible(show);
    if (show)
        hover->dragTo(2, pixel.x(), pixel.y(), 0);
}

void CursorList::hideHoverCrosshair()
{
    if (CursorBase* hover = findByKind(HoverCrosshairKind))
        hover->setVisible(false);
}

// The limit is tested before the multiplication, so the last growth can carry the scale past it.
void CursorList::growStepScale()
{
    if (m_stepScale < stepGrowthLimit)
        m_stepScale *= stepGrowthFactor;
}

void CursorList::stepCurrent(int steps, int axis)
{
    // Grown before use, so even the first step after a reset is already scaled once.
    growStepScale();
    // The product is cut towards zero: 3 steps at a scale of 1.5 give 4, and -3 give -4.
    if (CursorBase* current = m_current)
        movedSafely(current, [&] { current->nudge(int(steps * m_stepScale), axis); });
}

// Horizontal becomes axis 1, every other value axis 2. The result only says whether there was a
// current cursor to step.
bool CursorList::keyStep(int step, int orientation)
{
    stepCurrent(step, orientation == int(Qt::Horizontal) ? 1 : 2);
    return m_current != nullptr;
}

bool CursorList::plusMinusStep(bool plus)
{
    forwardToCurrent(plus);
    return m_current != nullptr;
}

// Ends a drag and returns key steps to their base size; the current cursor stays selected.
void CursorList::resetInteraction()
{
    m_grabbed = nullptr;
    m_stepScale = 1.0;
}

void CursorList::toggleLastPointActive()
{
    if (m_current)
        m_current->setLastPointActive(!m_current->isLastPointActive());
}

void CursorList::forwardToCurrent(bool value)
{
    if (CursorBase* current = m_current)
        movedSafely(current, [&] { current->stepAlongScan(value); });
}

// --- drawing and passes --------------------------------------------------------------------------

void CursorList::drawCursors(QPainter* painter)
{
    // The others are drawn in list order and the current cursor last, so it lies on top where they
    // overlap.
    for (int i = 0; i < m_count; ++i) {
        CursorBase* cursor = m_cursors[size_t(i)];
        if (cursor != m_current && cursor->isVisible())
            cursor->draw(painter);
    }
    if (m_current && m_current->isVisible())
        m_current->draw(painter);
}

void CursorList::updateCursors()
{
    // Cursors live on the GUI thread: a call from the view's worker is posted there.
    if (QThread::currentThread() != thread()) {
        // The list is the context object of the queued call, so the call is dropped if the list is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { updateCursors(); }, Qt::QueuedConnection);
        return;
    }
    // A model update also ends the growth of key steps, as resetInteraction does.
    m_stepScale = 1.0;
    for (int i = 0; i < m_count; ++i) {
        m_cursors[size_t(i)]->updateFromModel();
        m_cursors[size_t(i)]->modelChanged();
    }
}

void CursorList::notifyCursors(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode,
                               int snapshotFirst, int snapshotSecond)
{
    if (QThread::currentThread() != thread()) {
        // The buffers may point into frame bytes that die with the worker's result.
        QList<SampleBuffer> owned = buffers;
        for (SampleBuffer& buffer : owned)
            buffer.makeOwned();
        {
            // The mutex guards m_pending, which the calling thread fills here and the list's
            // thread empties.
            std::lock_guard<std::mutex> lock(m_pendingMutex);
            m_pending.push_back({std::move(owned), gateMode, dataMode, snapshotFirst, snapshotSecond});
        }
        // Invoked by name, so takePendingNotifications must stay known to the meta-object system.
        // One call is queued per notification; the first may deliver several, and the later ones
        // then find nothing.
        QMetaObject::invokeMethod(this, "takePendingNotifications", Qt::QueuedConnection);
        return;
    }
    // Stored before the loop, so the values already belong to this notification while the cursors
    // handle it.
    m_snapshotFields = {snapshotFirst, snapshotSecond};
    for (int i = 0; i < m_count; ++i)
        m_cursors[size_t(i)]->viewNotification(buffers, gateMode, dataMode);
}

void CursorList::takePendingNotifications()
{
    std::vector<PendingNotification> taken;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // Swapped out under the mutex and delivered after its release, so the worker can add more
        // while the cursors work. The order of arrival is kept, and as this runs on the list's
        // thread, notifyCursors delivers directly instead of queueing again.
        taken.swap(m_pending);
    }
    for (const PendingNotification& notification : taken)
        notifyCursors(notification.buffers, notification.gateMode, notification.dataMode,
                      notification.snapshotFirst, notification.snapshotSecond);
}

void CursorList::setStylePair(const hmi::model::StylePair& styles)
{
    // Kept for cursors made later; the existing ones receive the pair below, each followed by
    // modelChanged.
    m_styles = styles;
    for (int i = 0; i < m_count; ++i) {
        m_cursors[size_t(i)]->setStyles(m_styles);
        m_cursors[size_t(i)]->modelChanged();
    }
}

} // namespace hmi::views2d
