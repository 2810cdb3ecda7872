/*
 * Keeps the state that curve cursors share and draws their curves from pixel vectors. The
 * constructor connects the tree values that affect a curve's place to markDirty, and
 * viewNotification derives the sample offset from the first buffer and marks the curve dirty as
 * well. The base only sets m_dirty: filling m_curvePixels and m_vertexPixels and resetting the
 * flag are left to subclasses. Vertex selection works on m_vertexPixels, and drawCurve combines
 * the selected handle, the point marks and the line. Methods that read the tree either take the
 * tree lock or expect the caller to hold it.
 */
#include "views2d/cursors/polycursorbase.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/echowindow.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QPainter>
#include <QPen>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

PolyCursorBase::PolyCursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind)
    : CursorBase(cursorNumber, view, styles, kind, 0, false)
{
    // Failures end here in the log, so construction still succeeds. The connections are made in
    // order: an exception at one of them skips those after it.
    try {
        ParamSysLocker locker;
        hmi::model::ViewNode* viewNode = viewNodeOrNull();
        if (!viewNode)
            throw Exception(QStringLiteral("the view's node is gone"), NotFoundError);
        // The law the followed cursor stands on chooses the curve.
        CursorNode* followed = view->boundCursorNode();
        // A cursor without points has no path index to follow. SLOT names the method as text that
        // Qt resolves at run time, so renaming markDirty without changing these lines still
        // compiles but breaks the connection.
        if (followed->points->elementCount() > 0)
            followed->point(0)->pathIndex->connectChanged(this, SLOT(markDirty()));
        // Where the samples are read, and which law the A-scan shows.
        viewNode->dataOffsetFlag.connectChanged(this, SLOT(markDirty()));
        // The setting is optional: a view without it gives null and is simply not followed.
        if (auto* lawOverride = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                viewNode->settings, hmi::model::ViewRoleDefinitions::LawOverride))
            lawOverride->connectChanged(this, SLOT(markDirty()));
        // Where the sample axis starts.
        if (hmi::model::ScanNode* scan = viewNode->scan())
            scan->rangeStart().connectChanged(this, SLOT(markDirty()));
    } catch (const std::exception& e) {
        logPrintfError("[%s] curve cursor %s: %s", currentThreadName(), qPrintable(id()), e.what());
    }
}

PolyCursorBase::~PolyCursorBase() = default;

AScanView* PolyCursorBase::aScan() const
{
    return qobject_cast<AScanView*>(view());
}

hmi::model::ViewNode* PolyCursorBase::viewNodeOrNull() const
{
    return view()->viewNode();
}

hmi::model::ScanNode* PolyCursorBase::scanOrNull() const
{
    hmi::model::ViewNode* node = viewNodeOrNull();
    return node ? node->scan() : nullptr;
}

void PolyCursorBase::markDirty()
{
    m_dirty = true;
}

int PolyCursorBase::frameIndex() const
{
    try {
        ParamSysLocker locker;
        CursorNode* followed = view()->boundCursorNode();
        if (followed->points->elementCount() == 0)
            return -1;
        // The same index whose changes the constructor connects to markDirty, so a new key and a
        // rebuild of the curve go together.
        return followed->point(0)->pathIndex->value();
    } catch (const Exception&) {
        return -1;
    }
}

void PolyCursorBase::selectNextVertex()
{
    const int n = m_vertexPixels.size();
    if (n == 0)
        m_selectedVertex = -1;
    else
        m_selectedVertex = m_selectedVertex >= n - 1 ? 0 : m_selectedVertex + 1;
}

void PolyCursorBase::selectPreviousVertex()
{
    const int n = m_vertexPixels.size();
    if (n == 0)
        m_selectedVertex = -1;
    else if (m_selectedVertex == 0)
        m_selectedVertex = n - 1;
    else
        --m_selectedVertex;
}

void PolyCursorBase::beginDrag(int x, int y, int pointIndex)
{
    // Selected before the base starts the drag, so the base's handling already sees the new
    // selection.
    m_selectedVertex = pointIndex;
    CursorBase::beginDrag(x, y, pointIndex);
}

void PolyCursorBase::setLastPointActive(bool active)
{
    // Switching the toggle off keeps the selected vertex.
    if (active)
        selectNextVertex();
}

void PolyCursorBase::placeDefault()
{
    logPrintfDebug("[%s] curve cursor %s: curves are not placed", currentThreadName(), qPrintable(id()));
}

void PolyCursorBase::draw(QPainter* painter)
{
    if (m_enabled)
        drawCurve(painter, m_curvePixels, isCurrent(), QColor::fromRgba(m_color), nullptr);
}

void PolyCursorBase::drawCurve(QPainter* painter, const QVector<QPoint>& vertices, bool highlighted,
                               const QColor& colour, const QVector<QPoint>* polyline)
{
    // Tested here as well as in draw, because this method is public and can be called directly.
    if (!m_enabled || !painter)
        return;
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    painter->save();
    // Has to precede drawVertexHandle and the single-point square, which both take their size from
    // it.
    m_handleHalfSize = int(preferences.targetPixelSize);
    const int width = highlighted ? highlightWidth : int(preferences.cursorLineWidth);
    // The selection indexes m_vertexPixels, not the vertices passed in. The range test is needed
    // because that vector can become shorter while the selection stays.
    if (highlighted && m_selectedVertex >= 0 && m_selectedVertex < m_vertexPixels.size())
        drawVertexHandle(painter, m_vertexPixels[m_selectedVertex], highlightWidth, colour);
    const AScanView* ascan = aScan();
    // aScan is null on any other kind of view, which then gets no point marks.
    if (ascan && ascan->showsPoints())
        drawPointMarks(painter, vertices, colour);
    drawPolyline(painter, polyline ? *polyline : vertices, width, colour);
    // QPainter draws nothing for a polyline of one point. The square uses the pen that
    // drawPolyline has just set, so it has to come after that call; a coordinate of -1 means there
    // is no pixel to mark.
    if (vertices.size() == 1) {
        // A single point draws no line: its square shows where it is.
        painter->setBrush(Qt::NoBrush);
        const QPoint p = vertices.first();
        const int h = m_handleHalfSize;
        if (isCurrent() && p.x() != -1 && p.y() != -1)
            painter->drawRect(QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h - 1, p.y() + h - 1)));
    }
    painter->restore();
}

void PolyCursorBase::drawVertexHandle(QPainter* painter, const QPoint& p, int width, const QColor& colour)
{
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(m_dashed ? Qt::DashLine : Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int h = m_handleHalfSize;
    painter->drawRect(QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h - 1, p.y() + h - 1)));
}

void PolyCursorBase::drawPointMarks(QPainter* painter, const QVector<QPoint>& points, const QColor& colour)
{
    QPen pen(colour);
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int width = view()->image().width;
    const int height = view()->image().height;
    for (const QPoint& p : points) {
        // In an image 640 pixels wide x may run from 1 to 638, so the square's corners at p - 1
        // and p + 1 still lie inside the image. Points at -1 drop out by the same test.
        if (p.x() > 0 && p.x() < width - 1 && p.y() > 0 && p.y() < height - 1)
            painter->drawRect(QRect(QPoint(p.x() - 1, p.y() - 1), QPoint(p.x() + 1, p.y() + 1)));
    }
}

void PolyCursorBase::drawPolyline(QPainter* painter, const QVector<QPoint>& points, int width, const QColor& colour)
{
    // Returns before the pen is set, so an empty curve leaves the painter's pen as it was.
    if (points.isEmpty())
        return;
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(m_dashed ? Qt::DashLine : Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points.constData(), points.size());
}

void PolyCursorBase::viewNotification(const QList<SampleBuffer>& buffers, const int&, const int&)
{
    // Both values are reset first, so each early return below leaves offset 0 and the flag off
    // instead of values from earlier buffers.
    m_sampleOffset = 0;
    m_noSampleOffset = false;
    if (buffers.isEmpty())
        return;
    EchoWindow window;
    {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNodeOrNull();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (!scan || !echoWindowOf(*node, *scan, window))
            return;
        // Copied under the lock together with the window; the search through the samples then runs
        // without holding the tree lock.
        m_noSampleOffset = node->dataOffsetFlag.value();
    }
    // The offset is worked out even when m_noSampleOffset is set; whoever reads the samples has to
    // check readsPlainSamples.
    m_sampleOffset = echoSampleIn(buffers.first(), window);
    m_dirty = true;
}

CursorNode* PolyCursorBase::findGateCursorNode() const
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileNode();
    if (!file)
        return nullptr;
    const QList<hmi::param::Param*> cursors = file->worker()->itemsA->children();
    for (hmi::param::Param* child : cursors) {
        // The list may hold other parameter types, which the cast filters out before the kind is
        // tested.
        auto* cursor = dynamic_cast<CursorNode*>(child);
        if (!cursor || cursor->kindValue() != GateKind)
            continue;
        const hmi::model::ViewNode* shownOn = cursor->view();
        // The node a view follows by itself is of the gate's kind but no gate of the view.
        if (shownOn && shownOn->objectName() == view()->viewId() && view()->cursors().indexOfId(cursor->objectName()) >= 0)
            return cursor;
    }
    return nullptr;
}

} // namespace hmi::views2d
