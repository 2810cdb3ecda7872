// What the view base computes from the beam geometry and its followed cursor: the
// back-wall path and the skip lines drawn at its multiples, and the box extraction of the
// top, end and merged views. The tree is read under the tree lock only; the pure
// computations are those of layers/beampaths.h.

#include "views2d/viewbase.h"
#include "views2d/layers/beampaths.h"
#include "views2d/levelmarker.h"
#include "views2d/viewlocker.h"
#include "views2d/viewpartoverlay.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/style.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QPainter>
#include <QtMath>

#include <cmath>
#include <exception>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The first point of a cursor; Exception code 2 without one.
hmi::model::CursorMeasurements* viewbeampathsFirstPoint(hmi::model::CursorNode* cursor)
{
    hmi::model::CursorMeasurements* point = cursor->point(0);
    if (!point)
        throw Exception(QStringLiteral("%1 has no point").arg(cursor->path()), 2);
    return point;
}

} // namespace

// Takes the tree lock itself and returns both results through its parameters. A view without a
// file node or view node, or a cursor without a first point, ends in an exception instead of a
// default, so a caller has to catch, as paintOverlay does.
void ViewBase::backWallPath(double& path, int& legs)
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileNode();
    hmi::model::ViewNode* node = viewNode();
    if (!file || !node)
        throw Exception(QStringLiteral("View %1 has no file or view node").arg(m_viewId), 2);
    hmi::model::PartNode* part = file->config()->part();
    LegPart leg;
    leg.thickness = part->thickness()->value();
    leg.radius = part->radius()->value();
    // Shape values 1 and 2 both count as curved; with any other value the leg is passed on as
    // flat, whatever its radius holds.
    leg.curved = part->shape()->isValue1or2();
    const double angle = qDegreesToRadians(viewbeampathsFirstPoint(boundCursorNode())->beamAngle->value());
    auto* legCount = hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::LegCount);
    // The setting counts from zero, so a value of 2 gives 3 legs, and a view without the setting
    // still gets 1.
    legs = (legCount ? legCount->value() : 0) + 1;
    // The namespace qualifier is needed: inside this method the plain name finds the member, which
    // hides the free function taking three arguments.
    path = views2d::backWallPath(m_typeCode, leg, angle);
}

// Draws the skip lines first and the part overlay, if there is one, on top of them. Each early
// return skips both, so the part is never drawn without valid skip line data.
void ViewBase::paintOverlay(QPainter* painter)
{
    if (!painter || !m_image.painter || !drawsSkipLines(m_typeCode))
        return;
    double path = 0.0;
    int legs = 0;
    // A failure is logged and ends this overlay only; no exception of these two kinds leaves the
    // paint call.
    try {
        backWallPath(path, legs);
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1 draws no skip lines: %2").arg(m_viewId, e.message()));
        return;
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 draws no skip lines: %2").arg(m_viewId, QString::fromLocal8Bit(e.what())));
        return;
    }
    SkipLineAxis axis;
    const int orientation = m_image.orientation;
    if (orientation < 0 || orientation > 3)
        return;
    // Orientations 0 and 1 measure along the vertical axis, 2 and 3 along the horizontal one, and
    // the odd value of each pair runs backwards. Orientation 3, for example, is horizontal and
    // reversed.
    if (orientation < 2)
        verticalAxisInfo(axis.high, axis.low, axis.extent, axis.horizontal, m_image.painter.get());
    else
        horizontalAxisInfo(axis.high, axis.low, axis.extent, axis.horizontal, m_image.painter.get());
    axis.reversed = orientation == 1 || orientation == 3;
    drawSkipLines(*painter, m_image.painter->size(), skipLinePositions(path, legs, axis), axis.horizontal);
    if (!m_partOverlay)
        return;
    // The part runs along the other screen axis, mirrored as the picture is.
    SkipLineAxis along;
    if (orientation < 2)
        horizontalAxisInfo(along.high, along.low, along.extent, along.horizontal, m_image.painter.get());
    else
        verticalAxisInfo(along.high, along.low, along.extent, along.horizontal, m_image.painter.get());
    // Which mirror flag applies depends on along.horizontal, so this line has to follow the axis
    // call above that is handed that field.
    along.reversed = along.horizontal ? mirrorsX() : mirrorsY();
    paintPartOverlay(*painter, *m_partOverlay, axis, along);
}

// Returns true only when the corners were written; every refusal comes before the first write and
// leaves the cursor as it was. It takes no lock, so the caller must hold the tree lock, as
// buildExtractionLayout does.
bool ViewBase::placeOwnBox(hmi::model::CursorNode* cursor)
{
    // The placed test makes this a one-time step: a box that already has its place is not moved
    // back by a later build.
    if (!m_ownsBoundCursor || !cursor || cursor->objectName() != m_boundCursorId || cursor->placed.value()
        || cursor->kindValue() != hmi::model::CursorNode::RectBoxKind || cursor->points->elementCount() < 4)
        return false;
    hmi::model::FileNode* file = fileNode();
    hmi::model::ScanNode* scan = scanNode();
    hmi::model::ScanValuesRecord* values = scan ? hmi::model::ScanValuesRecord::ofOrNull(scan) : nullptr;
    hmi::model::PartNode* part = file ? file->config()->part() : nullptr;
    QVector<PathSegment> paths;
    ExtractionBox box;
    // The order counts: values and part are tested before they are dereferenced, and the segments
    // must be filled before the box is computed from them.
    if (!values || !part || !sampleAxisSegments(*values, paths)
        || !ownExtractionBox(paths, part->thickness()->value(), box))
        return false;
    const hmi::model::StyleHandle x(hmi::model::StyleKind::XAxis);
    const hmi::model::StyleHandle z(hmi::model::StyleKind::ZAxis);
    // Corners 0 and 1 share x0, 2 and 3 share x2, while 0 and 2 share z0, 1 and 3 share z1.
    // buildExtractionLayout relies on this numbering when it reads x from points 0 and 2 and z
    // from points 0 and 1.
    const double xs[4] = {box.x0, box.x0, box.x2, box.x2};
    const double zs[4] = {box.z0, box.z1, box.z0, box.z1};
    // One update opened at the far corner, as a box places itself: a corner written
    // alone would carry its linked neighbours along. The scope marks the box placed.
    hmi::model::CursorUpdateScope scope(*cursor, 3);
    for (int i : {0, 3, 1, 2}) {
        x.setCoordinate(cursor->point(i), xs[i]);
        z.setCoordinate(cursor->point(i), zs[i]);
    }
    return true;
}

// Acts only on the view's own cursor with exactly one point, and only while its path index is
// negative; a point that already stands on a law is left alone.
void ViewBase::placeOwnPoint(hmi::model::CursorNode* cursor)
{
    if (!m_ownsBoundCursor || !cursor || cursor->objectName() != m_boundCursorId || cursor->points->elementCount() != 1)
        return;
    hmi::model::CursorMeasurements* point = cursor->point(0);
    if (point->pathIndex->value() >= 0)
        return;
    // The view draws the first frame's first law while its point stands on none: the point
    // stands there, so that what the view publishes and exports names what it draws.
    try {
        // A step index that is already valid is kept: 5 stays 5, while -1 becomes 0.
        point->setPositionFromView(std::max(0, int(point->stepIndex->value())), 0);
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1: its cursor stays on no law: %2").arg(m_viewId, e.message()));
    }
}

// Works in stages: the cursor and then the scan are copied out under the tree lock, each in its
// own scope, and the tables are built under the view lock. Failures are logged, not thrown. The
// level and flag in the record are set early, so they may change even when the tables do not.
void ViewBase::buildExtractionLayout(DataLayoutRecord& record)
{
    try {
        ExtractionBox box;
        int lawCount = 0;
        int samplesPerLaw = 0;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = boundCursorNode();
            // Has to run before the corners are read, so that a box placed just now is already
            // used by this build.
            placeOwnBox(cursor);
            record.extractionLevel = levelCodeOf(viewbeampathsFirstPoint(cursor)->extractionLevel->value());
            record.extractionFlag = cursor->extractionSwitch().value();
            box.x0 = boxPointCoordinate(cursor, 0, 0);
            box.x2 = boxPointCoordinate(cursor, 2, 0);
            box.z0 = boxPointCoordinate(cursor, 0, 2);
            box.z1 = boxPointCoordinate(cursor, 1, 2);
        }
        // Written as negated comparisons so that a NaN width or height is refused along with zero
        // and negative ones. The gate tables keep their former content.
        if (!(box.x2 - box.x0 > 0.0) || !(box.z1 - box.z0 > 0.0))
            return;
        // The line-sizing rule brings the extent (the column count) up to date; a view
        // without one takes it from the extent group directly.
        if (!applyBufferSizeRule())
            recomputeLayout();
        QVector<PathSegment> paths;
        double indexSpan = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = scanNode();
            if (!scan)
                throw Exception(QStringLiteral("View %1 shows no scan").arg(m_viewId), 2);
            lawCount = scan->beamCount();
            samplesPerLaw = scan->childAs<hmi::model::PointCountLeaf>(40)->value();
            hmi::model::ScanValuesRecord* values = hmi::model::ScanValuesRecord::ofOrNull(scan);
            if (values) {
                // Segments left by a failed call are dropped, so the count test below cannot
                // accept a partial set.
                if (!sampleAxisSegments(*values, paths))
                    paths.clear();
            }
            const hmi::model::EncoderAxisNode* indexAxis = scan->config()->encoderSetup()->axis(1);
            indexSpan = indexAxis->end()->value() - indexAxis->start()->value();
        }
        // Each law needs its own segment: 63 outlines for 64 laws extract nothing. Unlike the
        // other early returns, this one empties the tables, so no columns of an earlier layout
        // remain.
        if (paths.isEmpty() || paths.size() != lawCount) {
            record.gateTables.clear();
            logError(QStringLiteral("View %1 extracts nothing: %2 beam outlines for %3 laws")
                         .arg(m_viewId)
                         .arg(paths.size())
                         .arg(lawCount));
            return;
        }
        ViewLocker viewLocker(this);
        ExtractionColumns columns;
        if (!extractionColumnsFor(m_typeCode, box, m_image.viewLineLength, paths, indexSpan, columns))
            return;
        // The value window covers the box side that the columns do not run along. With columns
        // along Z and a box from x0 = 5 to x2 = 25, it starts at 5 and extends 20. For any other
        // column axis the window stays unchanged.
        if (columns.axis == ColumnAxis::Z) {
            m_image.valueWindowStart = box.x0;
            m_image.valueWindowExtent = std::abs(box.x2 - box.x0);
        } else if (columns.axis == ColumnAxis::X) {
            m_image.valueWindowStart = box.z0;
            m_image.valueWindowExtent = std::abs(box.z1 - box.z0);
        }
        // Still inside the view lock, so the window set above and the tables change under the same
        // hold.
        buildExtractionColumns(paths, lawCount, samplesPerLaw, box, columns, record.gateTables);
    } catch (const Exception& e) {
        // An exception thrown before the tables are built leaves them as they were, so the view
        // goes on with its previous columns.
        logError(QStringLiteral("View %1 keeps its extraction: %2").arg(m_viewId, e.message()));
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 keeps its extraction: %2").arg(m_viewId, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace hmi::views2d
