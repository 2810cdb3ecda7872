/*
 * Gives the focal-law status codes their text form and hands it to the generic enumeration code.
 * The EnumInfo specialisation at the end exposes one name table; the name list, the registration
 * and the code-to-text conversion go through the templates of param instead of reading the table
 * themselves.
 */
#include "model/config/focallawtypes.h"

#include <iterator>

namespace hmi::model {

const char* lawStatusTypeName()
{
    return "LawStatusCode";
}

namespace {
// clang-format off
const char* const focalLawTypesStatusNames[] = {
    "Success", "SolverLimit", "WedgeLongerThanPart", "WedgeWiderThanPart", "PairWiderThanPart",
    "PairSurfacesDiffer", "SingleRowWithRows", "ElementRangeOutside", "ProjectionAcrossZero", "TooManyElements",
    "EmptyAperture", "ElementOutsideWedge", "ExitOutsideWedge", "MatrixStepping", "NoLaws",
    "AngleUnreachable", "FocusAboveExit", "RangeLengthsDiffer", "RangeShorterThanAperture", "EmptyRange",
    "FlatWedgeAngled", "NegativeProjectionStart", "ModeNotSupported", "ProjectionWithoutWedge", "KindNotSupported",
    "ConfigurationError", "InvalidProbeSetup", "NoRefractedAngle", "NoSectionRay", "SectionInContact",
};
// clang-format on
static_assert(std::size(focalLawTypesStatusNames) == std::size_t(focal::LawStatusCodeCount));
} // namespace

const QStringList& lawStatusNames()
{
    return param::enumNames<focal::LawStatusCode>();
}

int registerLawStatusType()
{
    return param::registerEnumeration<focal::LawStatusCode>();
}

QString lawStatusName(int code)
{
    return param::enumToString(focal::LawStatusCode(code));
}

} // namespace hmi::model

// The assertion below the table compares only its size with the code count. Two names in the wrong
// order would still compile, so a new status needs its name at the position of its code.
const char* const* hmi::param::EnumInfo<hmi::geometry::focal::LawStatusCode>::names()
{
    return hmi::model::focalLawTypesStatusNames;
}
