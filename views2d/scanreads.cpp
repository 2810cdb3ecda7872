// The conversions and ranges that read the parameter tree rather than the view's cached
// records: the sound paths of the grid's scan, the value source of its file and scan,
// and the points of the cursor the grid's view follows. Each takes the tree lock itself
// and releases it on every path.

#include "views2d/axisranges.h"
#include "views2d/layers/beampaths.h"
#include "views2d/measurementmapping.h"
#include "views2d/pixelconversions.h"
#include "views2d/pixelmath_p.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/valuerecord.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/pathpolyline.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace hmi::views2d {

using pixelmath::finite;
using pixelmath::truncated;

namespace {

QString scanreadsText(const char* text)
{
    return QCoreApplication::translate("hmi::views2d::ScanReads", text);
}

// The open file the grid names; NotFoundError when there is none.
model::FileNode* scanreadsFile(const DataGrid& grid)
{
    model::FilesSection* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(grid.fileId)) : nullptr;
    if (!file)
        throw Exception(scanreadsText("%1 is no open file").arg(grid.fileId), NotFoundError);
    return file;
}

// The values record of the grid's scan, its sound paths brought up to date; the tree
// lock is held by the caller.
model::ScanValuesRecord* scanreadsValues(const DataGrid& grid)
{
    model::FileNode* file = scanreadsFile(grid);
    model::ScanListNode* scans = file->config() ? file->config()->scans() : nullptr;
    model::ScanNode* scan = scans ? model::scanOf(scans->tryChild(grid.scanId)) : nullptr;
    if (!scan)
        throw Exception(scanreadsText("%1 of %2 is no scan").arg(grid.scanId, grid.fileId), NotFoundError);
    model::ScanValuesRecord* values = model::ScanValuesRecord::of(scan);
    values->pathList().refresh();
    return values;
}

// The scan's sound paths when there is one per line of the grid; null, and the error
// logged, otherwise.
const QVector<model::PathPolyline>* scanreadsPathsPerLine(const DataGrid& grid, model::ScanValuesRecord* values)
{
    const QVector<model::PathPolyline>& paths = values->pathList().records();
    if (paths.isEmpty() || paths.size() != grid.lineCount) {
        logError(scanreadsText("The sound paths of scan %1 of %2 (%3) do not match the view's %4 lines")
                     .arg(grid.scanId, grid.fileId)
                     .arg(paths.size())
                     .arg(grid.lineCount));
        return nullptr;
    }
    return &paths;
}

// The point of a cursor's coordinate in the scan's frame, recomputed when it is due.
double scanreadsCursorCoordinate(model::CursorNode* cursor, int point, int axis)
{
    if (point >= cursor->points->children().size())
        throw Exception(scanreadsText("The cursor %1 has no point %2").arg(cursor->objectName()).arg(point),
                        NotFoundError);
    model::MeasurementPoint* set = cursor->point(point)->scanPoint;
    auto* leaf = set ? dynamic_cast<hmi::param::ValueLeaf<double>*>(set->source(axis)) : nullptr;
    if (!leaf)
        throw Exception(scanreadsText("The cursor %1 has no coordinate %2").arg(cursor->objectName()).arg(axis),
                        NotFoundError);
    return leaf->value();
}

// The coordinate along the axis of point 0 and of point upperPoint of the cursor the
// grid's view follows; the tree lock is held by the caller.
ValueInterval scanreadsCursorSpan(const DataGrid& grid, int upperPoint, int axis)
{
    model::FileNode* file = scanreadsFile(grid);
    model::FileWorkerNode* worker = file->worker();
    auto* view = worker && worker->itemsC ? dynamic_cast<model::ViewNode*>(worker->itemsC->tryChild(grid.viewId))
                                          : nullptr;
    if (!view)
        throw Exception(scanreadsText("%1 of %2 is no view").arg(grid.viewId, grid.fileId), NotFoundError);
    auto* cursor = dynamic_cast<model::CursorNode*>(view->followedCursor.targetIfSet());
    if (!cursor)
        throw Exception(scanreadsText("The view %1 follows no cursor").arg(grid.viewId), NotFoundError);
    return ValueInterval{scanreadsCursorCoordinate(cursor, 0, axis), scanreadsCursorCoordinate(cursor, upperPoint, axis)};
}

// Lower from point 0 and upper from point upperPoint, both along the axis; both
// outputs or neither.
void scanreadsCursorRange(const DataGrid& grid, float& lower, float& upper, int upperPoint, int axis)
{
    hmi::param::ParamSysLocker locker;
    const ValueInterval span = scanreadsCursorSpan(grid, upperPoint, axis);
    const float low = float(span.low);
    const float high = float(span.high);
    if (finite(low) && finite(high)) {
        lower = low;
        upper = high;
    }
}

} // namespace

void beamPointToPixel(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample)
{
    out = QPoint(0, 0);
    if (line < 0 || line >= grid.lineCount)
        return;
    hmi::param::ParamSysLocker locker;
    model::ScanValuesRecord* values = scanreadsValues(grid);
    QVector<PathSegment> segments;
    // An outline table that does not match the view's lines is not the one the view shows.
    if (!values || !sampleAxisSegments(*values, segments) || segments.size() != grid.lineCount) {
        logError(scanreadsText("Line %1 of scan %2 has no beam outline to place sample %3 on (%4 outlines, %5 lines)")
                     .arg(line)
                     .arg(grid.scanId)
                     .arg(sample)
                     .arg(segments.size())
                     .arg(grid.lineCount));
        return;
    }
    // Sample 0 lies at the start of the line's sample axis, sample S at its end.
    const QPointF first = segments[line].start;
    const QPointF last = segments[line].end;
    const double f = double(sample) / grid.samplesPerLine;
    const double x = (first.x() + (last.x() - first.x()) * f) / image.horizontalScale - image.offsetX + pixelCentre;
    const double y = (first.y() + (last.y() - first.y()) * f) / image.verticalScale - image.offsetY + pixelCentre;
    int px = 0;
    int py = 0;
    if (truncated(x, px) && truncated(y, py))
        out = QPoint(px, py);
}

bool sampleAxisSegments(const model::ScanValuesRecord& values, QVector<PathSegment>& segments)
{
    // Each law's beam outline runs from the point of sample 0 (the start distance from the
    // exit point) to the end of the sample axis, straight: the samples past the back wall
    // lie below it, where the skip lines mark the legs, and the cursors' points take the
    // same outline.
    model::RecordTableParam<model::IndexGeometryRecord>& geometry = values.indexGeometry();
    geometry.refresh();
    const QVector<model::IndexGeometryRecord>& records = geometry.records();
    QVector<PathSegment> result;
    result.reserve(records.size());
    for (const model::IndexGeometryRecord& record : records) {
        const PathSegment segment{QPointF(record.v[12], record.v[14]), QPointF(record.v[15], record.v[17])};
        if (!finite(segment.start.x()) || !finite(segment.start.y()) || !finite(segment.end.x())
            || !finite(segment.end.y()))
            return false;
        result << segment;
    }
    segments = result;
    return true;
}

void sectorRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    try {
        hmi::param::ParamSysLocker locker;
        model::ScanValuesRecord* values = scanreadsValues(grid);
        const QVector<model::PathPolyline>* paths = scanreadsPathsPerLine(grid, values);
        if (!paths)
            return;
        // The visible range held to the lines there are; its last line gives the upper angle.
        const int lastLine = std::clamp(image.lastLine, 0, int(paths->size()) - 1);
        if (grid.lineAngles.size() <= lastLine) {
            logError(scanreadsText("The view of scan %1 of %2 has no angle for line %3")
                         .arg(grid.scanId, grid.fileId)
                         .arg(lastLine));
            return;
        }
        // The beams' exit points: where the first and the last beam enter the part.
        const model::PathPolyline* ends[2] = {&paths->first(), &paths->last()};
        double xmin = 0.0;
        double xmax = 0.0;
        bool any = false;
        for (const model::PathPolyline* path : ends) {
            if (path->isEmpty())
                continue;
            const double x = path->first().point[0];
            xmin = any ? std::min(xmin, x) : x;
            xmax = any ? std::max(xmax, x) : x;
            any = true;
        }
        if (!any) {
            logError(scanreadsText("The sound paths of scan %1 of %2 are empty").arg(grid.scanId, grid.fileId));
            return;
        }
        const double start = grid.sampleStart;
        const float low = float(std::sin(double(grid.lineAngles.first())) * start + xmin);
        const float high = float(std::sin(double(grid.lineAngles.at(lastLine))) * start + xmax);
        if (finite(low) && finite(high)) {
            lower = low;
            upper = high;
        }
    } catch (const Exception& e) {
        logError(scanreadsText("No sector range for scan %1 of %2: %3").arg(grid.scanId, grid.fileId, e.message()));
    }
}

void cursorPointRangeX(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    try {
        scanreadsCursorRange(grid, lower, upper, 2, 0);
    } catch (const Exception&) {
        // A view without its cursor shows no box: nothing to tell.
    }
}

void cursorPointRangeY(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    try {
        scanreadsCursorRange(grid, lower, upper, 1, 1);
    } catch (const Exception& e) {
        logError(scanreadsText("No cursor range for view %1 of %2: %3").arg(grid.viewId, grid.fileId, e.message()));
    }
}

ValueInterval followedCursorSpan(const DataGrid& grid, int axis)
{
    hmi::param::ParamSysLocker locker;
    return scanreadsCursorSpan(grid, 3, axis);
}

void valueSourceRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    model::ValueRecordPtr record = model::makeValueRecord();
    try {
        hmi::param::ParamSysLocker locker;
        scanreadsFile(grid);
        model::makeFileValueSource2(record, grid.fileId, grid.scanId, false);
    } catch (const Exception& e) {
        logError(scanreadsText("No value source for scan %1 of %2: %3").arg(grid.scanId, grid.fileId, e.message()));
        model::releaseValueSourcePtr(record);
        return;
    }
    const float low = float(record->valueAt(0.0));
    const float high = float(record->valueAt(1.0));
    model::releaseValueSourcePtr(record);
    if (finite(low) && finite(high)) {
        lower = low;
        upper = high;
    }
}

} // namespace hmi::views2d
