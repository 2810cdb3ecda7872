#include "model/config/focallawtypes.h"

namespace hmi::model {

const char* lawStatusTypeName()
{
    return "LawStatusCode";
}

const QStringList& lawStatusNames()
{
    static const QStringList names = {
        QStringLiteral("Success"),
        QStringLiteral("SolverLimit"),
        QStringLiteral("WedgeLongerThanPart"),
        QStringLiteral("WedgeWiderThanPart"),
        QStringLiteral("PairWiderThanPart"),
        QStringLiteral("PairSurfacesDiffer"),
        QStringLiteral("SingleRowWithRows"),
        QStringLiteral("UnusedCode7"),
        QStringLiteral("ProjectionAcrossZero"),
        QStringLiteral("TooManyElements"),
        QStringLiteral("UnusedCode10"),
        QStringLiteral("ElementOutsideWedge"),
        QStringLiteral("ExitOutsideWedge"),
        QStringLiteral("MatrixStepping"),
        QStringLiteral("UnusedCode14"),
        QStringLiteral("AngleUnreachable"),
        QStringLiteral("FocusAboveExit"),
        QStringLiteral("RangeLengthsDiffer"),
        QStringLiteral("RangeShorterThanAperture"),
        QStringLiteral("EmptyRange"),
        QStringLiteral("FlatWedgeAngled"),
        QStringLiteral("NegativeProjectionStart"),
        QStringLiteral("ModeNotSupported"),
        QStringLiteral("ProjectionWithoutWedge"),
        QStringLiteral("KindNotSupported"),
        QStringLiteral("ConfigurationError"),
        QStringLiteral("InvalidProbeSetup"),
        QStringLiteral("NoRefractedAngle"),
        QStringLiteral("NoSectionRay"),
        QStringLiteral("SectionInContact"),
    };
    Q_ASSERT(names.size() == focal::LawStatusCodeCount);
    return names;
}

QString lawStatusName(int code)
{
    if (code >= 0 && code < focal::LawStatusCodeCount)
        return lawStatusNames().at(code);
    return QStringLiteral("%1::%2(BAD)").arg(QLatin1String(lawStatusTypeName())).arg(code);
}

} // namespace hmi::model
