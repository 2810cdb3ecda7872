/*
 * Places crosshair cursors on a view, paints them and, for the cartesian kind, publishes the
 * positions measured where it stands. An unplaced cursor first gets a default place from the
 * view's axis value sources; updatePixelPositions then brings the stored point to m_pixel[0],
 * which the hit regions and the painting work from. The linked crosshair reuses the cartesian
 * placement, regions and readings, but paints itself and ties its point to other cursors of the
 * same file. The hover crosshair builds on the common base directly and adds neither regions nor
 * readings. Order matters for the readings: nameChanged registers them under the cursor's name,
 * and viewNotification finds them again by that name.
 */
#include "views2d/cursors/crosshaircursors.h"

#include "views2d/cursors/positionlabel.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/scannode.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/publishedvalues.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

namespace {

// Style kinds whose coordinate placeAt leaves alone when its caller asks to skip unbound axes.
bool isUnboundStyleKind(int kind)
{
    return kind == 6 || kind == 7;
}

// Read from the preferences at each call, so a changed width shows at the next paint. The cast
// drops any fraction: 1.8 gives 1.
int lineWidth()
{
    return int(hmi::model::DisplayPreferences::instance().cursorLineWidth);
}

// Closed outline of five points, the first repeated at the end. QRect counts its right and bottom
// pixels as inside, and QPolygon puts the far corners one further: left 7 and right 13 give
// corners at 7 and 14.
QPolygon rectanglePolygon(int left, int top, int right, int bottom)
{
    return QPolygon(QRect(QPoint(left, top), QPoint(right, bottom)), true);
}

// What the published readings divide by: a zero divisor makes the reading unavailable
// rather than infinite.
void markUnavailable(hmi::model::CursorValueDefinition* leaf)
{
    leaf->setInvalid(true);
}

void markUnavailable(hmi::model::PublishedRatioLeaf* leaf)
{
    leaf->setUnavailable(true);
}

// Stores a finite value and returns true. A null leaf or a NaN or infinite value returns false,
// the latter after marking the leaf through the overload for its type. Success does not clear an
// earlier mark, so callers reset the flag before they write.
template <typename Leaf>
bool writeReading(Leaf* leaf, double value)
{
    if (!leaf)
        return false;
    if (!std::isfinite(value)) {
        markUnavailable(leaf);
        return false;
    }
    leaf->setValue(value);
    return true;
}

} // namespace

// --- cartesian -------------------------------------------------------------------------------

CartesianCursor::CartesianCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles,
                                 const int& kind)
    : CursorBase(cursorNumber, view, styles, kind, 1, false)
{
}

// Gives the cursor's first point the coordinates found at the given fraction of each axis. A
// cursor that is already placed keeps its position, which makes repeated calls harmless to a point
// the user has moved. With skipUnboundAxes, an axis of style kind 6 or 7 keeps whatever coordinate
// it has.
void CartesianCursor::placeAt(double fraction, bool skipUnboundAxes)
{
    // The value sources take the view lock: read before the tree lock.
    const double x = view()->axisValueSource(1)->valueAt(fraction);
    const double y = view()->axisValueSource(2)->valueAt(fraction);
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->placed.value() || cursor->points->elementCount() == 0)
            return;
        hmi::model::CursorMeasurements* point = cursor->point(0);
        if (skipUnboundAxes) {
            if (!isUnboundStyleKind(cursor->styles.second.kind()))
                cursor->styles.second.setCoordinate(point, y);
            if (!isUnboundStyleKind(cursor->styles.first.kind()))
                cursor->styles.first.setCoordinate(point, x);
        } else {
            cursor->styles.first.setCoordinate(point, x);
            cursor->styles.second.setCoordinate(point, y);
        }
    } catch (...) {
        // A placement that fails leaves the cursor unplaced: it has no region to hit.
    }
}

// Sets both axes whatever their style kind; LinkedCrosshairCursor overrides this to skip the
// unbound ones.
void CartesianCursor::prepareRefresh()
{
    placeAt(defaultFraction, false);
}

void CartesianCursor::updatePixelPositions()
{
    readAxisSpans();
    try {
        // The tree lock comes first, then the cursor's mutex. HoverCrosshairCursor takes them in
        // the same order; reversing it in one place could deadlock two threads.
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        if (!placedPointPixel())
            return;
        const int x = m_pixel[0].x();
        const int y = m_pixel[0].y();
        const int h = m_handleHalfSize;
        const int width = view()->image().width;
        const int height = view()->image().height;
        // Rebuilt from scratch so that no region of the former position remains. The handle box is
        // entered ahead of the two full-length line strips, which overlap it at the crossing. With
        // x = 50 and h = 4 the box is built from 46 to 54.
        m_hitRegions.clear();
        m_hitRegions.append({11, rectanglePolygon(x - h, y - h, x + h, y + h), 0});
        m_hitRegions.append({6, rectanglePolygon(x - lineTolerance, 0, x + lineTolerance, height - 1), 0});
        m_hitRegions.append({5, rectanglePolygon(0, y - lineTolerance, width - 1, y + lineTolerance), 0});
    } catch (...) {
        return;
    }
    // Reached only with a placed point, and after both locks have been released at the end of the
    // try block.
    view()->requestRepaint();
}

void CartesianCursor::draw(QPainter* painter)
{
    drawOnePoint(painter, true);
}

void CartesianCursor::stylesChanged()
{
    rebuildPositionLabels();
}

// Publishes the readings under the cursor's current name and registers each as a derived node.
// Views whose type publishes no readings stop after the base setup. A missing cursor or file ends
// the method before the sort.
void CartesianCursor::nameChanged()
{
    setupDerivedNodes();
    if (!publishesReadings(view()->typeCode()))
        return;
    try {
        {
            ParamSysLocker locker;
            CursorNode* cursor = node();
            if (!cursor || !fileNode())
                return;
            hmi::model::PublishedValues values;
            hmi::model::publishValues(values, *cursor, hmi::model::PublishedGroup::Cartesian,
                                      cursor->primaryTextLeaf.value());
            for (const QPointer<hmi::param::Param>& value : values)
                registerDerivedNode(value);
        }
        // The tree lock is taken anew here, since the block above has released it. Sorting comes
        // last so that the new entries are included.
        ParamSysLocker locker;
        if (hmi::model::FileNode* file = fileNode())
            file->measurementPool()->sortElements();
    } catch (const Exception& e) {
        logError(QStringLiteral("Cursor %1: its readings could not be published: %2").arg(id(), e.message()));
    }
}

// Converts the measured record at the cursor into published readings: three positions, a fourth
// position, and that one's deviation from the part reference. The grid, the offset mode and the
// reference are fetched from the view before the tree lock is taken.
void CartesianCursor::viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode)
{
    CursorBase::viewNotification(buffers, gateMode, dataMode);
    if (buffers.isEmpty() || !publishesReadings(view()->typeCode()))
        return;
    double start = 0.0;
    double range = 0.0;
    {
        // Held just long enough to copy start and range from the same state of the grid, and
        // released before the tree lock below.
        ViewLocker viewLock(view());
        start = double(view()->grid().sampleStart);
        range = double(view()->grid().sampleEnd) - start;
    }
    const bool zeroOffset = view()->isZeroOffset();
    const double reference = view()->partReference();
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || !cursor->placed.value() || cursor->points->elementCount() == 0)
            return;
        SampleBuffer record;
        if (dataMode == 2) {
            record = buffers.first();
        } else if (dataMode == 1 || dataMode == 3) {
            // The buffers start at the view's first index, so the cursor's step is made relative
            // to it: step 120 with first index 100 picks buffer 20. Outside the list an empty
            // sample is stored and the published readings are not touched.
            const int index = cursor->point(0)->stepIndex->value() - view()->firstIndex();
            if (index < 0 || index >= buffers.size()) {
                storeSample(false, false, 0, 0, 0, 0.0, 0.0);
                return;
            }
            record = buffers.at(index);
        } else {
            return;
        }
        hmi::model::FileNode* file = fileNode();
        hmi::param::ListParam* pool = file ? file->measurementPool() : nullptr;
        if (!pool)
            return;
        // The four positions and the deviation, by the names the rows give them.
        const QString name = cursor->primaryTextLeaf.value();
        const hmi::model::PublishedRows rows = hmi::model::publishedValueRows(hmi::model::PublishedGroup::Cartesian);
        // The fixed indices below rely on the row order, with rows 0 to 3 as positions and row 4
        // as the deviation. Changing the published rows means changing this method too.
        Q_ASSERT(rows.count == 5);
        hmi::model::CursorValueDefinition* positions[4] = {};
        for (int k = 0; k < 4; ++k)
            positions[k] = dynamic_cast<hmi::model::CursorValueDefinition*>(
                pool->elementNamed(name + QLatin1String(rows.rows[k].suffix)));
        // The cast yields null when the pool has no such entry or one of another type; the writes
        // below allow for that.
        auto* deviation =
            dynamic_cast<hmi::model::PublishedRatioLeaf*>(pool->elementNamed(name + QLatin1String(rows.rows[4].suffix)));

        const bool present = !record.isNull();
        const bool invalid = present && record.isUnmeasured();
        const double count = present ? double(record.count()) : 0.0;
        // With zero offset, positions count from the start of the grid instead of including it.
        // For a grid from 10 to 50 and a record of 512 samples, position 128 gives 128 / 512 · 40
        // + 10 = 20, or 10 with zero offset.
        const double offset = zeroOffset ? 0.0 : start;
        auto positionOf = [&](int k) { return double(quint32(record.result(k))); };
        for (int k = 0; k < 3; ++k) {
            hmi::model::CursorValueDefinition* leaf = positions[k];
            if (!leaf)
                continue;
            const double position = present ? positionOf(k) : 0.0;
            // Zero is a legitimate position in a measured record, so it counts as invalid only
            // when the record is also unmeasured. A record with a count of zero divides to a
            // non-finite value, which writeReading marks.
            leaf->setInvalid(!present || (position == 0.0 && invalid));
            if (!present)
                leaf->setValue(std::numeric_limits<double>::quiet_NaN());
            else
                writeReading(leaf, position / count * range + offset);
        }
        // Stricter than the first three: an unmeasured record invalidates this position whatever
        // its value, and the deviation with it.
        if (positions[3])
            positions[3]->setInvalid(!present || invalid);
        if (deviation)
            deviation->setUnavailable(!present || invalid);
        if (present && !invalid) {
            const double v = positionOf(3) / count * range + offset;
            if (!writeReading(positions[3], v)) {
                if (deviation)
                    deviation->setUnavailable(true);
            } else if (!zeroOffset) {
                // Positive when the position lies below the reference: reference 10 and position 8
                // give 0.2 · deviationFactor. A zero reference makes the quotient non-finite, and
                // the reading becomes unavailable.
                writeReading(deviation, (reference - v) / reference * deviationFactor);
            } else if (deviation) {
                // A position counted from the grid start cannot be compared with the reference, so
                // no deviation is given.
                deviation->setUnavailable(true);
            }
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Cursor %1: its readings could not be taken: %2").arg(id(), e.message()));
    }
}

// --- linked crosshair ---------------------------------------------------------------------------

LinkedCrosshairCursor::LinkedCrosshairCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : CartesianCursor(cursorNumber, view, styles, LinkedCrosshairKind)
{
    m_singleLine = true;
}

// Leaves axes of style kind 6 or 7 without a default, unlike the cartesian cursor.
void LinkedCrosshairCursor::prepareRefresh()
{
    placeAt(defaultFraction, true);
}

// Paints each line as three parallel strokes, a centre one with a neighbour on either side.
// Highlighted, the outer strokes take the cursor's colour as it is; otherwise they are blended by
// difference with the image beneath.
void LinkedCrosshairCursor::draw(QPainter* painter)
{
    Q_ASSERT(view());
    painter->save();
    // Must be set before updatePixelPositions, which sizes the handle's hit region from it.
    m_handleHalfSize = int(hmi::model::DisplayPreferences::instance().targetPixelSize);
    updatePixelPositions();
    bool highlighted = false;
    try {
        ParamSysLocker locker;
        if (CursorNode* cursor = node())
            highlighted = cursor->extraFlag1.value();
    } catch (...) {
        highlighted = false;
    }
    const int x = m_pixel[0].x();
    const int y = m_pixel[0].y();
    const int width = view()->image().width;
    const int height = view()->image().height;
    QPen pen(QColor::fromRgba(highlighted ? m_color : outerLineColor));
    pen.setWidth(lineWidth());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (!highlighted)
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
    painter->drawLine(x - 1, 0, x - 1, height);
    painter->drawLine(x + 1, 0, x + 1, height);
    painter->drawLine(0, y + 1, width, y + 1);
    painter->drawLine(0, y - 1, width, y - 1);
    pen.setColor(QColor::fromRgba(centreLineColor));
    painter->setPen(pen);
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    painter->drawLine(x, 0, x, height);
    painter->drawLine(0, y, width, y);
    // Back to normal painting, or the labels would be blended with the image as well.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool shown = isCurrent() && hmi::model::DisplayPreferences::instance().autoShowPosition;
    drawPositionLabels(painter, shown, true);
    painter->restore();
}

// The null test stands ahead of the calls on scan, so a view without a scan simply does not link.
bool LinkedCrosshairCursor::linksAngularCursors(int typeCode, const hmi::model::ScanNode* scan)
{
    return (typeCode == 9 || typeCode == 0) && scan && scan->isKind1()
        && fuzzyEqual(scan->rangeStart().value(), 0.0, angularLinkTolerance);
}

// Ties this crosshair to the linked crosshairs of the bound cursor's view, then to that bound
// cursor itself, and finally to the angular cursors of its own view where linksAngularCursors
// allows it.
void LinkedCrosshairCursor::applyViewLinks()
{
    CartesianCursor::applyViewLinks();
    try {
        ParamSysLocker locker;
        CursorNode* own = node();
        hmi::model::FileNode* file = fileNode();
        if (!own || !file || own->points->elementCount() == 0)
            return;
        hmi::param::Param* ownPoint = own->point(0);
        const QString ownView = own->viewRef.requestedName();
        const QList<hmi::param::Param*> cursors = file->worker()->itemsA->children();
        // Links this cursor's point with the first point of every other cursor of the given kind
        // in the given view, once per handle. Cursors without points are passed over, as point(0)
        // needs one.
        auto linkAll = [&](int kind, const QString& viewId, std::initializer_list<hmi::model::StyleHandle> handles) {
            for (hmi::param::Param* child : cursors) {
                auto* other = dynamic_cast<CursorNode*>(child);
                if (!other || other == own || other->kindValue() != kind || other->viewRef.requestedName() != viewId
                    || other->points->elementCount() == 0)
                    continue;
                for (const hmi::model::StyleHandle& handle : handles)
                    handle.linkCursors(ownPoint, other->point(0));
            }
        };
        CursorNode* bound = nullptr;
        try {
            // Caught here rather than by the outer handler, so that a failure drops only the
            // bound-cursor links and the angular ones are still tried.
            bound = view()->boundCursorNode();
        } catch (const Exception&) {
            bound = nullptr;
        }
        // A bound cursor in this same view needs no link across views.
        if (bound && bound->viewRef.requestedName() != ownView) {
            linkAll(LinkedCrosshairKind, bound->viewRef.requestedName(),
                    {hmi::model::StyleHandle(6), hmi::model::StyleHandle(7), hmi::model::StyleHandle(2),
                     own->styles.first, own->styles.second});
            // The view that holds the sheet's cursor shows it as its crosshair and makes no
            // crosshair of its own: this one joins that cursor and takes its place, rather
            // than giving it this one's. Its z joins once: the depth's second link back
            // would move the sheet's cursor off the law a bar put it on.
            if (bound->kindValue() != LinkedCrosshairKind && bound->points->elementCount() > 0)
                for (const hmi::model::StyleHandle& handle :
                     {hmi::model::StyleHandle(6), hmi::model::StyleHandle(7), own->styles.first, own->styles.second})
                    handle.linkCursors(bound->point(0), ownPoint);
        }
        // On the sector views of a scan that starts at zero the crosshair and the view's
        // angular cursors share their x.
        hmi::model::ScanNode* scan = nullptr;
        try {
            // A scan that cannot be resolved counts as none, which rules out the angular links
            // below.
            scan = own->scan();
        } catch (const Exception&) {
            scan = nullptr;
        }
        if (linksAngularCursors(view()->typeCode(), scan))
            linkAll(AngularKind, ownView, {hmi::model::StyleHandle(hmi::model::StyleKind::XAxis)});
    } catch (...) {
        logPrintfWarning("thread:\"%s\" - linked crosshair: its view links could not be taken", currentThreadName());
    }
}

// --- hover crosshair ------------------------------------------------------------------------------

HoverCrosshairCursor::HoverCrosshairCursor(ViewBase* view, const hmi::model::StylePair& styles)
    : CursorBase(-1, view, styles, HoverCrosshairKind, 1, false)
{
    // Hidden from the start, so it takes a later setVisible(true) to bring it up.
    setVisible(false);
}

// Follows the same steps as CartesianCursor::placeAt, with values read before the tree lock, but
// sets both axes without looking at their style kinds. A failure leaves the cursor unplaced.
void HoverCrosshairCursor::prepareRefresh()
{
    const double x = view()->axisValueSource(1)->valueAt(defaultFraction);
    const double y = view()->axisValueSource(2)->valueAt(defaultFraction);
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->placed.value() || cursor->points->elementCount() == 0)
            return;
        cursor->styles.first.setCoordinate(cursor->point(0), x);
        cursor->styles.second.setCoordinate(cursor->point(0), y);
    } catch (...) {
    }
}

// Has no handler of its own, so an exception from the locked block passes on to the caller, draw
// included. The inner scope ends both locks before the repaint is requested.
void HoverCrosshairCursor::updatePixelPositions()
{
    readAxisSpans();
    {
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        if (!placedPointPixel())
            return;
    }
    view()->requestRepaint();
}

void HoverCrosshairCursor::stylesChanged()
{
    rebuildPositionLabels();
}

void HoverCrosshairCursor::draw(QPainter* painter)
{
    Q_ASSERT(view());
    painter->save();
    updatePixelPositions();
    QPen pen(QColor::fromRgba(m_color));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(lineWidth());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int x = m_pixel[0].x();
    const int y = m_pixel[0].y();
    painter->drawLine(x, 0, x, view()->image().height);
    painter->drawLine(0, y, view()->image().width, y);
    // The label at index 2 may be absent. Its name has to be switched off before the labels are
    // drawn to take effect in this paint.
    if (PositionLabel* third = positionLabel(2))
        third->setShowName(false);
    drawPositionLabels(painter, true, true);
    painter->restore();
}

} // namespace hmi::views2d
