/*
 * Turns a cursor level in percent into a 16-bit sample code and reads that level from a view's
 * bound cursor. Failures of the read leave the caller's value alone.
 */
#include "views2d/levelmarker.h"

#include "views2d/viewbase.h"

#include "base/exception.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"

#include <cmath>
#include <exception>
#include <limits>

namespace hmi::views2d {

qint16 levelCodeOf(double percent)
{
    const double code = percent * ViewBase::levelPercentScale * ViewBase::levelCodeScale;
    if (!std::isfinite(code))
        return 0;
    // Held to the range before the conversion: 120 percent gives 39320.4, which does not fit and
    // becomes 32767.
    return qint16(qRound(qBound<double>(std::numeric_limits<qint16>::min(), code, std::numeric_limits<qint16>::max())));
}

bool readLevelMarker(const ViewBase& view, qint16& value)
{
    try {
        hmi::param::ParamSysLocker locker;
        hmi::model::CursorNode* cursor = view.boundCursorNode();
        hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
        // The lock must cover this test and the read below.
        if (!point || !point->extractionLevel)
            return false;
        value = levelCodeOf(point->extractionLevel->value());
        return true;
    } catch (const Exception&) {
        // A view whose cursor has gone keeps its marker.
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace hmi::views2d
