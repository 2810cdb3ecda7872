#pragma once
// The focal-law calculator's records as the configuration holds them: the probe geometry
// record under its stored value-type name, the law status codes under their enumeration
// names, and the calculator's namespace under the name the configuration code uses.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"
#include "param/storednames.h"

#include <QStringList>

namespace hmi::param {
template <>
struct StoredValueTypeName<hmi::geometry::GeometryRecord>
{
    static constexpr char text[] = "model::GeometryRecord";
};
} // namespace hmi::param

namespace hmi::model {

namespace focal = hmi::geometry::focal;
using hmi::geometry::ElementLayout;
using hmi::geometry::ElementRecord;
using hmi::geometry::GeometryRecord;
using hmi::geometry::fillElementCentres;

// The name of a code; the generic out-of-range form past the last one.
QString lawStatusName(int code);
// The status codes' type name and value names, as the enumeration registry lists them.
const char* lawStatusTypeName();
const QStringList& lawStatusNames();

} // namespace hmi::model
