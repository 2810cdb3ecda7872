// The view base's extent: how many samples one displayed line of a strip, box, plan or
// merged view holds (the view line length L, the extent the extent-based buffer rules
// size by), by the extent group of the view's type code. It runs on the GUI thread and on
// the worker (through the buffer-size rules), under the view lock, reading the tree under
// the tree lock only.

#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The largest extent a view sizes by: counts from a file beyond it are cut to it (the
// buffer-size rules refuse what would still be too much).
constexpr double largestExtent = double(1 << 28);

// Only the views whose data come from the sample image or its slices (first stages 3
// and 4) size their lines by an extent.
bool stageSizesByExtent(int stageCode)
{
    return stageCode == 3 || stageCode == 4;
}

// A count read from a file or computed from one, as an int within [1, largestExtent].
int boundedCount(double value)
{
    if (!std::isfinite(value) || value < 1.0)
        return 1;
    return int(std::min(value, largestExtent));
}

} // namespace

double ViewBase::boxPointCoordinate(hmi::model::CursorNode* cursor, int index, int axis)
{
    hmi::model::CursorMeasurements* point = cursor->point(index);
    auto* leaf = point ? dynamic_cast<hmi::param::ValueLeaf<double>*>(point->scanPoint->source(axis)) : nullptr;
    if (!leaf)
        throw Exception(QStringLiteral("%1 has no coordinate %2 at point %3").arg(cursor->path()).arg(axis).arg(index), 2);
    return leaf->value();
}

ViewBase::ExtentGroup ViewBase::extentGroupOf(int typeCode)
{
    const hmi::model::ViewKindRow* row = hmi::model::viewKindRow(typeCode);
    return row ? row->extentGroup : ExtentGroup::Default;
}

int ViewBase::imageExtentAcross() const
{
    return isOrientationHorizontal() ? m_image.height : m_image.width;
}

void ViewBase::setLineLengthWithSamples(double length, int limit)
{
    // A box of no width (or one drawn backwards) still shows one sample.
    const int lineLength = std::min(boundedCount(std::ceil(length)), std::max(1, limit));
    m_image.viewLineLength = lineLength;
    m_image.firstSample = 0;
    m_image.lastSample = lineLength - 1;
    m_grid.samplesPerLine = lineLength;
}

void ViewBase::applyPlanWindow(hmi::model::ViewNode* node)
{
    const double start = node->value1.value();
    m_image.valueWindowStart = start;
    m_image.valueWindowExtent = node->value2.value() + start;
}

int ViewBase::planSamples(hmi::model::ScanNode* scan, double& lateralExtent) const
{
    hmi::model::BeamOutlineTable& table = scan->beamTable();
    table.refresh();
    const QVector<hmi::model::BeamOutlineRecord> records = table.first();
    lateralExtent = hmi::model::vectorExtentMax(records) - hmi::model::vectorExtentMin(records);
    const hmi::model::EncoderAxisNode* indexAxis = scan->config()->encoderSetup()->axis(1);
    return boundedCount(std::trunc(indexAxis->end()->value() - indexAxis->start()->value() + lateralExtent));
}

void ViewBase::recomputeLayout()
{
    ViewLocker locker(this);
    const ExtentGroup group = extentGroupOf(m_typeCode);
    if (!stageSizesByExtent(m_plan.firstStageCode) || group == ExtentGroup::Default) {
        m_image.viewLineLength = 1;
        return;
    }
    const int across = imageExtentAcross();
    try {
        ParamSysLocker treeLocker;
        hmi::model::ViewNode* node = viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (!scan)
            throw Exception(QStringLiteral("View %1 shows no scan").arg(m_viewId), 2);
        switch (group) {
        case ExtentGroup::LineChart: m_image.viewLineLength = std::max(1, scan->beamCount()); break;
        case ExtentGroup::Top: {
            hmi::model::CursorNode* cursor = boundCursorNode();
            setLineLengthWithSamples((boxPointCoordinate(cursor, 2, 0) - boxPointCoordinate(cursor, 0, 0)) * boxLengthFactor,
                                     across);
            break;
        }
        case ExtentGroup::End: {
            hmi::model::CursorNode* cursor = boundCursorNode();
            setLineLengthWithSamples((boxPointCoordinate(cursor, 1, 2) - boxPointCoordinate(cursor, 0, 2)) * boxLengthFactor,
                                     across);
            break;
        }
        case ExtentGroup::Plan: {
            m_image.viewLineLength = std::max(1, scan->beamCount());
            applyPlanWindow(node);
            double lateralExtent = 0.0;
            const int samples = planSamples(scan, lateralExtent);
            m_grid.samplesPerLine = scan->isKind2or3() ? 1 : samples;
            m_image.extentScale = float(lateralExtent / m_grid.samplesPerLine * across);
            break;
        }
        case ExtentGroup::MergedTop: setLineLengthWithSamples(across, across); break;
        case ExtentGroup::MergedPlan: {
            int lineLength = std::max(1, across);
            if (scan->isKind2or3()) {
                lineLength = boundedCount(scan->config()->encoderSetup()->axis(1)->count()->value());
                m_grid.samplesPerLine = 1;
            } else {
                double lateralExtent = 0.0;
                m_grid.samplesPerLine = planSamples(scan, lateralExtent);
            }
            m_image.viewLineLength = lineLength;
            applyPlanWindow(node);
            m_image.firstSample = 0;
            m_image.lastSample = lineLength - 1;
            break;
        }
        case ExtentGroup::Default: break;
        }
    } catch (const Exception& e) {
        // A view whose followed cursor or scan is gone keeps the extent it had.
        logError(QStringLiteral("View %1 keeps its extent: %2").arg(m_viewId, e.message()));
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 keeps its extent: %2").arg(m_viewId, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace hmi::views2d
