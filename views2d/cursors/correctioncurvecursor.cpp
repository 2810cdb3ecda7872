/*
 * Shows and edits the correction curve of the current frame on the A-scan and runs the timed
 * adjustment that fits the curve to a measured echo. Changed settings refresh cached members and
 * raise m_dirty or m_levelsDirty, from which draw rebuilds the pixel geometry; edits go to the
 * tree and raise m_dirty in turn. startAdjustment enters the first value, then applyStep and
 * adjustmentStep take turns through the timer until the last step, sharing m_step, m_stepSample
 * and the arrays of applied and measured values. Where the view lock and the tree lock are held
 * together, the view lock is taken first.
 */
#include "views2d/cursors/correctioncurvecursor.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/correctionadjustment.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/curvesetedits.h"
#include "model/curves/scanlevels.h"
#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using hmi::model::CorrectionCurveMapNode;
using hmi::model::CorrectionCurveNode;
using hmi::model::MapItemHandle;
using hmi::param::ParamSysLocker;

namespace {

// The scan's children the cursor reads: its sample count, the end of its sample axis.
constexpr int sampleCountChild = 40;
constexpr int sampleAxisEndChild = 35;
// The first-axis and second-axis style kinds that carry the sample axis.
constexpr int sampleAxisKindFirst = 4;
constexpr int sampleAxisKindSecond = 5;
const QColor curveColour(0x00, 0xFF, 0xFF);
const QColor levelColour(0x00, 0xFF, 0x00);

CorrectionCurveNode* settingsOf(const hmi::model::ScanNode* scan)
{
    return scan ? hmi::model::correctionCurveSettingsOf(scan->entry()) : nullptr;
}

// A missing child reads as 0, the same as a stored 0: rebuildLevelLines then draws the mirrored
// lines, and modelChanged clips the curve with a sample count of 0.
int intChild(const hmi::model::ScanNode& scan, int number)
{
    const hmi::param::Param* child = scan.child(number);
    return child ? child->toVariant().toInt() : 0;
}

} // namespace

CorrectionCurveCursor::CorrectionCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : PolyCursorBase(cursorNumber, view, styles, CorrectionCurveKind)
    , m_stepTimer(this)
{
    {
        // Connecting and reading the first values share one lock scope, so no change can slip in
        // between the two.
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = scanOrNull();
        m_curveMapNode = scan ? hmi::model::correctionCurvesOf(scan->entry()) : nullptr;
        CorrectionCurveNode* settings = settingsOf(scan);
        hmi::model::ViewNode* viewNode = viewNodeOrNull();
        // A change of the map leads to nameChanged, which adds a missing set for the frame and has
        // the curve drawn anew.
        if (m_curveMapNode)
            m_curveMapNode->connectChanged(this, SLOT(nameChanged()));
        if (settings) {
            settings->displayParameter.connectChanged(this, SLOT(nameChanged()));
            for (hmi::param::Param* leaf : {static_cast<hmi::param::Param*>(&settings->enabled),
                                            static_cast<hmi::param::Param*>(&settings->messageMode),
                                            static_cast<hmi::param::Param*>(&settings->tolerance)})
                leaf->connectChanged(this, SLOT(slotSettingsChanged()));
            m_enabled = settings->enabled.value();
            m_messageMode = settings->messageMode.value();
            m_tolerance = settings->tolerance.value();
        }
        if (viewNode) {
            viewNode->editFlag.connectChanged(this, SLOT(slotSettingsChanged()));
            m_viewEditFlag = viewNode->editFlag.value();
        }
        if (scan) {
            scan->child(24)->connectChanged(this, SLOT(slotSettingsChanged()));
            m_referenceLevel = hmi::model::scanReferenceLevel(*scan);
        }
        m_levelsDirty = true;
    }
    // Single shot, since applyStep starts the timer again for each further step.
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &CorrectionCurveCursor::adjustmentStep);
}

CorrectionCurveCursor::~CorrectionCurveCursor()
{
    // Drops a waiting adjustment step before the members it works on go away.
    m_stepTimer.stop();
}

void CorrectionCurveCursor::setReferenceLevel(double level)
{
    // Only the cached level changes here; the pixel lines follow at the next draw through
    // m_levelsDirty.
    m_referenceLevel = level;
    m_levelsDirty = true;
}

void CorrectionCurveCursor::setTolerance(double tolerance)
{
    m_tolerance = tolerance;
    m_levelsDirty = true;
}

// One slot serves the watched settings without knowing which one changed, so it reads them all
// again. Without a scan or settings node the cached values stay as they were.
void CorrectionCurveCursor::slotSettingsChanged()
{
    try {
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = scanOrNull();
        if (hmi::model::ViewNode* viewNode = viewNodeOrNull())
            m_viewEditFlag = viewNode->editFlag.value();
        if (scan)
            setReferenceLevel(hmi::model::scanReferenceLevel(*scan));
        if (CorrectionCurveNode* settings = settingsOf(scan)) {
            setTolerance(settings->tolerance.value());
            m_messageMode = settings->messageMode.value();
            setEnabled(settings->enabled.value());
        }
        m_dirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

void CorrectionCurveCursor::nameChanged()
{
    try {
        const int frame = frameIndex();
        ParamSysLocker locker;
        // A frame without a set gets one as soon as it is shown. The contains test also ends a
        // possible loop: a map change raised by addItem would come back to this slot and then find
        // the set.
        if (m_curveMapNode && hmi::model::ItemMap::isValidId(frame) && !m_curveMapNode->contains(frame))
            m_curveMapNode->addItem(frame);
        m_dirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

// Takes no lock itself; canEdit, draw, modelChanged and editSelectedVertex call it with the tree
// lock held. Without settings the mode is 0.
int CorrectionCurveCursor::displayMode() const
{
    const CorrectionCurveNode* settings = settingsOf(scanOrNull());
    return settings ? settings->displayMode.value() : 0;
}

bool CorrectionCurveCursor::canEdit()
{
    // The cached flags are tested first, which spares the tree lock when editing is off anyway.
    if (!m_curveMapNode || !m_enabled || !m_viewEditFlag)
        return false;
    ParamSysLocker locker;
    const hmi::model::FileNode* file = fileNode();
    // Besides the edit mode this asks for a file without data: once the file holds data, the curve
    // can be looked at but not edited through the methods that test this.
    return displayMode() == CorrectionCurveNode::editMode && file && !file->hasData();
}

hmi::model::ItemMapParam* CorrectionCurveCursor::curveMap()
{
    ParamSysLocker locker;
    hmi::model::ScanNode* scan = scanOrNull();
    return scan ? hmi::model::correctionCurvesOf(scan->entry()) : nullptr;
}

bool CorrectionCurveCursor::mapHoldsSet(int frame) const
{
    // Also false when the whole map has no points, so the callers treat such a map as having no
    // curve at this frame.
    return m_curveMapNode && !m_curveMapNode->hasNoPoints() && m_curveMapNode->contains(frame);
}

// The edits' way to a set: a missing one is created. draw and modelChanged ask mapHoldsSet
// instead, so painting adds nothing to the tree.
MapItemHandle CorrectionCurveCursor::curveSet(int frame)
{
    if (!m_curveMapNode)
        return {};
    if (m_curveMapNode->contains(frame))
        return m_curveMapNode->itemRef(frame);
    return m_curveMapNode->addItem(frame);
}

void CorrectionCurveCursor::rebuildLevelLines()
{
    m_levelLines.clear();
    // Cleared before the view is looked up, so a cursor without an A-scan does not try again at
    // each draw.
    m_levelsDirty = false;
    AScanView* a = aScan();
    if (!a)
        return;
    bool mirrored = false;
    {
        // This scope releases the tree lock before the view lock is taken below, which keeps the
        // order of the two locks.
        ParamSysLocker locker;
        if (hmi::model::ScanNode* scan = scanOrNull())
            mirrored = intChild(*scan, hmi::model::SignedAmplitudeChild) == 0;
    }
    ViewLocker viewLocker(a);
    const double full = double(a->grid().fullScaleCode);
    // The order counts: draw tells the reference line from the band's edges by the index modulo 3,
    // and the mirrored lines repeat the same order.
    const double levels[] = {m_referenceLevel, m_referenceLevel + m_tolerance, m_referenceLevel - m_tolerance};
    auto lineAt = [&](int amplitude) {
        // A line of constant amplitude from sample 0 to traceEnd; the view turns both ends into
        // pixels, so it fits any orientation.
        return QLine(a->pixelOfTracePoint(amplitude, 0), a->pixelOfTracePoint(amplitude, traceEnd));
    };
    // With a full scale of 16377 and a percentBase of 100, level 80 and tolerance 5 give the
    // amplitudes 13101, 13920 and 12282.
    for (double v : levels)
        m_levelLines.append(lineAt(int(std::trunc(full * v / percentBase))));
    if (mirrored) {
        for (double v : levels) {
            // Limited to 16 bits before the conversion, which would otherwise wrap: with the same
            // scale, level 250 gives -40942 and is held at -32768.
            const double code = std::clamp(std::trunc(full * -v / percentBase), -32768.0, 32767.0);
            m_levelLines.append(lineAt(int(qint16(code))));
        }
    }
}

void CorrectionCurveCursor::modelChanged()
{
    // Cleared first, so the early returns below also count as up to date and draw does not call
    // again for the same change.
    m_dirty = false;
    m_curvePixels.clear();
    rebuildLevelLines();
    AScanView* a = aScan();
    if (!m_curveMapNode || !m_enabled || !a)
        return;
    const int frame = frameIndex();
    ViewLocker viewLocker(a);
    ParamSysLocker locker;
    // The hit regions, vertex pixels and vertex values are emptied and refilled under one hold of
    // the mutex, so another holder does not meet them half filled.
    QMutexLocker guard(&mutex());
    m_hitRegions.clear();
    m_vertexPixels.clear();
    m_vertexValues.clear();
    // Left after the clearing, so a frame without a curve keeps no handles of the frame shown
    // before.
    if (!mapHoldsSet(frame))
        return;
    hmi::model::ScanNode* scan = scanOrNull();
    const int n = scan ? intChild(*scan, sampleCountChild) : 0;
    MapItemHandle set = m_curveMapNode->itemRef(frame);
    // A read-only set is drawn dashed, see draw.
    m_dashed = hmi::model::isReadOnlyCurveSet(*set);
    const hmi::model::AxisPointList vertices = set->curve()->clippedPoints(n);
    for (const hmi::model::AxisPoint& vertex : vertices) {
        int doublings = 0;
        // Doubles the value scale until the vertex fits: from a limit of 20 a vertex of 70 dB
        // takes two doublings, to 80. The result stays in the members, so the scale does not
        // shrink when the vertex moves back. Infinite values are left out and doublingLimit bounds
        // the loop.
        while (std::isfinite(vertex.value) && m_valueLimit < std::abs(vertex.value) && doublings++ < doublingLimit) {
            m_valueLimit *= 2.0;
            m_valueHalfRange *= 2.0;
        }
    }
    // Maps the values from -m_valueHalfRange to +m_valueHalfRange onto 0 to fullScaleCode x
    // scaleShare, so 0 dB lies in the middle of that span.
    const double k = double(a->grid().fullScaleCode) * scaleShare / (2.0 * m_valueHalfRange);
    auto amplitudeOf = [&](double v) {
        // The limits keep the conversion to int defined for very large values.
        return int(std::clamp(std::trunc((v + m_valueHalfRange) * k), -2147483648.0, 2147483647.0));
    };
    const bool grabbable = displayMode() == CorrectionCurveNode::editMode;
    const int h = m_handleHalfSize;
    for (int i = 0; i < vertices.size(); ++i) {
        const QPoint p = a->pixelOfTracePoint(amplitudeOf(vertices.at(i).value), vertices.at(i).index);
        // A coordinate of -1 is taken as no pixel; such a vertex gets neither a mark nor a handle.
        if (p.x() == -1 || p.y() == -1)
            continue;
        m_curvePixels.append(p);
        m_vertexPixels.append(p);
        m_vertexValues.append(vertices.at(i).value);
        // Handles exist in edit mode only. 11 is the part code dragTo accepts, and i is the
        // vertex's index in the curve, not in the pixel list.
        if (grabbable)
            m_hitRegions.append({11, QPolygon(QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h, p.y() + h))), i});
    }
    if (!vertices.isEmpty()) {
        // The curve goes on flat beyond its outer vertices: both ends take the value of the
        // nearest vertex, at sample 0 and at traceEnd.
        m_leftEnd = a->pixelOfTracePoint(amplitudeOf(vertices.first().value), 0);
        m_rightEnd = a->pixelOfTracePoint(amplitudeOf(vertices.last().value), traceEnd);
    }
    // Brings the selection back into the list: index 5 with three vertices left becomes 2, and an
    // empty list gives 0.
    if (m_vertexPixels.isEmpty() || m_selectedVertex < 0)
        m_selectedVertex = 0;
    else if (m_selectedVertex >= m_vertexPixels.size())
        m_selectedVertex = m_vertexPixels.size() - 1;
}

QPoint CorrectionCurveCursor::labelPosition(const QPoint& p) const
{
    const ViewImage& image = view()->image();
    // Each direction is decided on its own: the label goes left of and above the vertex where the
    // image has room, else right or below. Near the top left corner both change sides.
    const int x = p.x() - labelLeft >= image.offsetX ? p.x() - labelLeft : p.x() + labelRightGap;
    const int y = p.y() - labelTopClearance >= image.offsetY ? p.y() - labelAbove : p.y() + labelBelow;
    return {x, y};
}

void CorrectionCurveCursor::draw(QPainter* painter)
{
    if (!m_enabled || !painter)
        return;
    // The painter's state is saved here, so each return below has to restore it first.
    painter->save();
    if (m_levelsDirty)
        rebuildLevelLines();
    // Set before modelChanged runs, which builds the grab squares from this size.
    m_handleHalfSize = int(hmi::model::DisplayPreferences::instance().targetPixelSize);
    m_color = curveColour.rgba();
    if (m_dirty)
        modelChanged();
    // In this mode the message stands in place of the curve, its label and the level lines.
    if (m_messageMode) {
        painter->setPen(QPen(curveColour, 0));
        painter->setBrush(Qt::NoBrush);
        painter->drawText(QPoint(view()->image().width - messageInset, messageBaseline),
                          tr("Correction curve set by the instrument"));
        painter->restore();
        return;
    }
    // -1 stands for a frame that mapHoldsSet refuses and ends the drawing; 0 is a set without
    // vertices, for which the level lines still appear.
    int vertexCount = -1;
    int mode = 0;
    {
        const int frame = frameIndex();
        ParamSysLocker locker;
        if (mapHoldsSet(frame))
            vertexCount = m_curveMapNode->item(frame)->size();
        mode = displayMode();
    }
    if (vertexCount < 0) {
        painter->restore();
        return;
    }
    // The view lock comes before the tree lock: the geometry is brought up to date
    // between the two reads of the tree, not under it.
    if (vertexCount != m_vertexPixels.size())
        modelChanged();
    PolyCursorBase::draw(painter);
    if (!m_curvePixels.isEmpty()) {
        QPen pen(curveColour, isCurrent() ? highlightWidth : int(hmi::model::DisplayPreferences::instance().cursorLineWidth));
        pen.setStyle(m_dashed ? Qt::DashLine : Qt::SolidLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The flat pieces from the trace's start to the first vertex and from the last vertex to
        // its end.
        painter->drawLine(m_leftEnd, m_curvePixels.first());
        painter->drawLine(m_curvePixels.last(), m_rightEnd);
        if (mode != CorrectionCurveNode::noLabelMode && m_selectedVertex >= 0
            && m_selectedVertex < m_vertexPixels.size()) {
            const double value = m_vertexValues.value(m_selectedVertex);
            painter->setPen(QPen(curveColour, 0));
            // Only the plus needs adding, since a negative number brings its own sign; 0 is shown
            // without one.
            const QString sign = value > 0.0 ? tr("+") : QString();
            painter->drawText(labelPosition(m_vertexPixels.at(m_selectedVertex)),
                              sign + tr("%1 dB").arg(value, 0, 'f', 1));
        }
    }
    // The reference level and its tolerance band show only while the view's edit flag is set.
    if (m_viewEditFlag) {
        for (int i = 0; i < m_levelLines.size(); ++i) {
            QPen pen(levelColour, 0);
            // The reference line (and its mirror) is dashed, the band's edges solid.
            pen.setStyle(i % 3 == 0 ? Qt::DashLine : Qt::SolidLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(m_levelLines.at(i));
        }
    }
    painter->restore();
}

double CorrectionCurveCursor::vertexStepFactor() const
{
    // One key step moves a vertex by the samples one pixel of the sample axis spans.
    AScanView* a = aScan();
    if (!a)
        return 1.0;
    const ViewImage& image = a->image();
    const int pixels = a->orientation() >= 2 ? image.height : image.width;
    const int samples = a->traceLength();
    // 4000 samples on 800 pixels give 5. With no more samples than pixels the factor is 1, so that
    // a key step still moves by a whole sample.
    return pixels > 0 && samples > pixels ? double(samples) / pixels : 1.0;
}

void CorrectionCurveCursor::nudge(int steps, int axis)
{
    AScanView* a = aScan();
    if (!a)
        return;
    const int orientation = a->orientation();
    // Rounded to whole samples: 1600 samples on 1000 pixels give a factor of 1.6, so one step
    // moves by 2 samples and two steps by 3.
    const int positionSteps = int(std::lround(steps * vertexStepFactor()));
    // In orientations 0 and 1 axis 1 moves the vertex along the samples and axis 2 changes its
    // value; in 2 and 3 the two axes change roles.
    if (orientation == 0 || orientation == 1) {
        if (axis == 2)
            moveSelectedVertexValue(-steps);
        else if (axis == 1)
            moveSelectedVertexPosition(positionSteps);
    } else if (orientation == 2 || orientation == 3) {
        if (axis == 1)
            moveSelectedVertexValue(steps);
        else if (axis == 2)
            moveSelectedVertexPosition(positionSteps);
    }
}

// The position jumps to the pointer's sample, while the value moves by one dragValueStep per call,
// so it approaches the pointer over repeated calls.
void CorrectionCurveCursor::dragTo(const int& part, int x, int y, int pointIndex)
{
    if (part != 11)
        return;
    const ViewImage& image = view()->image();
    // An image without extent would make the conversion below divide by zero.
    if (image.width <= 0 || image.height <= 0)
        return;
    // A pointer dragged out of the image counts as being on its edge.
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    view()->mirrorPixel(x, y);
    float fromX = 0, toX = 0, fromY = 0, toY = 0;
    rangeX(fromX, toX);
    rangeY(fromY, toY);
    // Linear from pixels to the axis range: with a range of 0 to 50 and a width of 1000, pixel 250
    // gives 12.5.
    const double X = fromX + (toX - fromX) * double(x) / image.width;
    const double Y = fromY + (toY - fromY) * double(y) / image.height;
    // Selected before the tree is read, because the move methods called below work on the
    // selection and not on an index passed to them.
    m_selectedVertex = pointIndex;
    const int frame = frameIndex();
    int n = 0;
    double start = 0.0;
    double end = 0.0;
    int sampleIndex = 0;
    int firstKind = 0;
    int secondKind = 0;
    {
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = scanOrNull();
        if (!scan || !mapHoldsSet(frame))
            return;
        n = intChild(*scan, sampleCountChild);
        start = scan->rangeStart().value();
        end = scan->child(sampleAxisEndChild)->toVariant().toDouble();
        // The reference into the set is used only inside this lock scope; the sample index is
        // copied out, and the edits below take the lock again themselves.
        const hmi::model::AxisPointList& points = m_curveMapNode->item(frame)->points();
        if (pointIndex < 0 || pointIndex >= points.size())
            return;
        sampleIndex = points.at(pointIndex).index;
        hmi::model::CursorNode* cursor = node();
        if (!cursor)
            return;
        firstKind = cursor->styles.handle(1).kind();
        secondKind = cursor->styles.handle(2).kind();
    }
    const QPoint vertex = m_selectedVertex < m_vertexPixels.size() ? m_vertexPixels.at(m_selectedVertex) : QPoint();
    // The samples run along x here and along y in the next branch; any other pair of axis kinds is
    // logged and moves nothing.
    if (secondKind == sampleAxisKindSecond || firstKind == sampleAxisKindFirst) {
        // The edit takes a difference, not a target: pointer at sample 120, vertex at sample 100,
        // so it moves by +20.
        moveSelectedVertexPosition(hmi::model::indexOfCoordinate(X, start, end, n) - sampleIndex);
        const int compared = image.height - y;
        if (vertex.y() < compared)
            moveSelectedVertexValue(-dragValueStep);
        else if (vertex.y() > compared)
            moveSelectedVertexValue(dragValueStep);
    } else if (secondKind == sampleAxisKindFirst || firstKind == sampleAxisKindSecond) {
        moveSelectedVertexPosition(hmi::model::indexOfCoordinate(Y, start, end, n) - sampleIndex);
        if (vertex.x() < x)
            moveSelectedVertexValue(dragValueStep);
        else if (vertex.x() > x)
            moveSelectedVertexValue(-dragValueStep);
    } else {
        logError(QStringLiteral("Correction curve %1: no sample axis among the axis kinds %2 and %3")
                     .arg(id())
                     .arg(firstKind)
                     .arg(secondKind));
    }
}

void CorrectionCurveCursor::editSelectedVertex(bool value, int delta)
{
    if (m_selectedVertex < 0 || !canEdit())
        return;
    try {
        const int frame = frameIndex();
        ParamSysLocker locker;
        // Tested again although canEdit did so, because the lock was released in between and the
        // mode may have changed.
        if (displayMode() != CorrectionCurveNode::editMode)
            return;
        if (MapItemHandle set = curveSet(frame)) {
            if (value)
                hmi::model::moveVertexValue(*set, m_selectedVertex, delta);
            else
                hmi::model::moveVertexPosition(*set, m_selectedVertex, delta);
        }
        // The geometry is not rebuilt here but at the next draw, so several edits between two
        // draws, such as the two of one drag, cost one rebuild.
        m_dirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

void CorrectionCurveCursor::moveSelectedVertexValue(int delta)
{
    editSelectedVertex(true, delta);
}

void CorrectionCurveCursor::moveSelectedVertexPosition(int delta)
{
    editSelectedVertex(false, delta);
}

void CorrectionCurveCursor::deleteSelectedVertex()
{
    if (m_selectedVertex < 0 || !canEdit())
        return;
    try {
        const int frame = frameIndex();
        {
            // The lock ends with this block, because modelChanged below takes the view lock first
            // and must not be entered with the tree lock held.
            ParamSysLocker locker;
            if (!mapHoldsSet(frame))
                return;
            hmi::model::removeVertex(*m_curveMapNode->itemRef(frame), m_selectedVertex);
        }
        // The selection steps back before the geometry is rebuilt, since modelChanged then fits it
        // to the vertices that are left.
        selectPreviousVertex();
        modelChanged();
        // Set after modelChanged, which clears the flag at its start; the next draw therefore
        // builds the geometry once more.
        m_dirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

void CorrectionCurveCursor::clearCurve()
{
    if (!canEdit())
        return;
    const int frame = frameIndex();
    ParamSysLocker locker;
    // Goes through curveSet, so a frame without a set gets an empty one.
    if (MapItemHandle set = curveSet(frame))
        hmi::model::clearVertices(*set);
    m_dirty = true;
}

void CorrectionCurveCursor::appendVertex()
{
    try {
        const int frame = frameIndex();
        ParamSysLocker locker;
        MapItemHandle set = curveSet(frame);
        hmi::model::AxisPointCurve* curve = CorrectionCurveMapNode::curveOf(set.data());
        if (!curve)
            return;
        // An empty curve first gets a vertex of 0 dB at sample 0, so that appendPoint finds one to
        // continue from. The map is told about this insertion separately.
        if (curve->isEmpty()) {
            curve->insertPoint(curve->makePoint(0, 0.0));
            m_curveMapNode->pointListChanged(frame);
        }
        m_selectedVertex = curve->appendPoint();
        m_dirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

void CorrectionCurveCursor::startAdjustment(hmi::model::CursorNode* source)
{
    if (!source)
        return;
    try {
        const int frame = frameIndex();
        ParamSysLocker locker;
        hmi::model::CursorMeasurements* measurement = source->firstMeasurementNode();
        // Without a valid measurement nothing has been changed yet, neither the curve nor the
        // remembered source.
        if (!measurement || !measurement->validFlag())
            return;
        // Remembered so that the later steps read the same cursor's echo again after the wait.
        m_measurementSource = source;
        MapItemHandle set = curveSet(frame);
        hmi::model::AxisPointCurve* curve = CorrectionCurveMapNode::curveOf(set.data());
        if (!curve)
            return;
        m_dirty = true;
        const int i = measurement->stepIndex->value();
        const double b = std::abs(measurement->sizingAmplitude->value());
        // The correction already in force at the echo's sample; the new value builds on it,
        // because the echo was measured with it applied.
        const double a0 = curve->valueAtIndex(i);
        const std::optional<double> a1 = correctionFirstValue(a0, m_referenceLevel, b);
        if (!a1) {
            // No echo to adjust on: nothing goes into the curve.
            logInfo(QStringLiteral("Correction curve %1: no echo at sample %2, no adjustment").arg(id()).arg(i));
            return;
        }
        // An empty curve also gets a vertex at coordinate 0 with the same value, so the correction
        // is flat from there to the echo.
        if (curve->isEmpty())
            curve->insertPoint(hmi::model::AxisPoint{0.0, curve->axis()->indexOf(0.0), *a1});
        // Both arrays are written afresh so that nothing of an earlier adjustment enters the
        // slopes. This must come before applyStep, which puts the first value into slot 1.
        m_appliedValues = {a0, 0.0, 0.0, 0.0};
        m_measuredAmplitudes = {b, 0.0, 0.0};
        applyStep(i, *a1, 1);
        // Looked at after applyStep, because the vertex it inserts belongs to the curve whose
        // start is tested here.
        if (!curve->hasFlatStart())
            curve->anchorStart();
        m_curveMapNode->pointListChanged(frame);
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

// Enters one value of the adjustment into the curve and, unless it was the last, starts the wait
// after which adjustmentStep measures its effect.
void CorrectionCurveCursor::applyStep(int sampleIndex, double value, int step)
{
    m_step = step;
    m_stepSample = sampleIndex;
    // Slot k holds the value applied in step k and slot 0 the starting value, so step must lie
    // between 1 and 3.
    m_appliedValues[size_t(step)] = value;
    const int frame = frameIndex();
    // Stays 0 without a scan, which correctionStepInterval turns into its shortest wait of 200 ms.
    double period = 0.0;
    {
        ParamSysLocker locker;
        MapItemHandle set = curveSet(frame);
        hmi::model::AxisPointCurve* curve = CorrectionCurveMapNode::curveOf(set.data());
        if (!curve)
            return;
        // insertPoint gives the vertex's index, so the vertex being adjusted becomes the selected
        // one and carries the value label.
        m_selectedVertex = curve->insertPoint(curve->makePoint(sampleIndex, value));
        m_curveMapNode->pointListChanged(frame);
        m_dirty = true;
        if (step < correctionLastStep)
            if (hmi::model::ScanNode* scan = scanOrNull())
                period = hmi::model::adjustmentPeriod(*scan);
    }
    // Started after the lock scope. Starting a running timer restarts it, so a new adjustment
    // replaces the wait of an earlier one. Step 3 starts none and ends the procedure.
    if (step < correctionLastStep)
        m_stepTimer.start(correctionStepInterval(period));
}

void CorrectionCurveCursor::adjustmentStep()
{
    try {
        if (!m_measurementSource)
            return;
        const int k = m_step;
        // Keeps k at 1 or 2: slot 0 of the measured amplitudes belongs to startAdjustment, and
        // slot 2 is the last.
        if (k < 1 || k >= correctionLastStep)
            return;
        {
            ParamSysLocker locker;
            hmi::model::CursorMeasurements* measurement = m_measurementSource->firstMeasurementNode();
            if (!measurement || !measurement->validFlag())
                return;
            // The echo as it stands with the value of step k applied. With k = 1 the arrays now
            // hold two pairs, enough for the change from which the value of step 2 follows.
            m_measuredAmplitudes[size_t(k)] = std::abs(measurement->sizingAmplitude->value());
        }
        const std::optional<double> next
            = correctionNextValue(m_referenceLevel, m_appliedValues, m_measuredAmplitudes, k);
        // An empty answer ends the adjustment quietly; the curve keeps the value applied last.
        if (!next)
            return;
        // The sample stays the one the adjustment began with, even if the measurement now reports
        // its echo elsewhere, so that the steps keep acting on one place of the curve.
        applyStep(m_stepSample, *next, k + 1);
    } catch (const Exception& e) {
        logError(QStringLiteral("Correction curve %1: %2").arg(id(), e.message()));
    }
}

} // namespace hmi::views2d
