#pragma once
// The focal-law calculator's records as the configuration holds them: the probe geometry
// record under its stored value-type name, the law status codes under their enumeration
// names, and the calculator's namespace under the name the configuration code uses.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"
#include "param/enumnames.h"
#include "param/storednames.h"

#include <QMetaType>
#include <QStringList>

namespace hmi::param {
template <>
struct StoredValueTypeName<hmi::geometry::GeometryRecord>
{
    static constexpr char text[] = "model::GeometryRecord";
};

template <>
struct StoredValueTypeName<hmi::geometry::focal::LawStatusCode>
{
    static constexpr char text[] = "LawStatusCode";
};

// The status codes as a parameter enumeration: their names are the text form, and a
// value streams as its 32-bit integer.
template <>
struct EnumInfo<hmi::geometry::focal::LawStatusCode>
{
    static constexpr int count = hmi::geometry::focal::LawStatusCodeCount;
    static const char* const* names();
    static constexpr int nameCount() { return count; }
};
} // namespace hmi::param

Q_DECLARE_METATYPE(hmi::geometry::focal::LawStatusCode)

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
// Registers the status code type with the metatype system, its stream operators and its
// names (idempotent); answers its metatype id.
int registerLawStatusType();

} // namespace hmi::model
