/*
 * Computes the level figures of a cursor point from its own values and from the levels of its
 * scan. Each figure is a leaf that carries a plain compute function; recompute() runs it under the
 * tree lock and stores the result, and validate() runs it again to see whether a value exists at
 * all. The constructors link the leaves to their sources. The scan is looked up afresh on each
 * computation, and a point without one yields no value instead of an exception.
 */
#include "model/state/annotationmeasurements.h"

#include "base/basicvalues.h"
#include "model/config/pointtableitemmaps.h"
#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "model/state/cursorlookup.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"
#include "param/storednames.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"

#include <QCoreApplication>

#include <cmath>
#include <iterator>
#include <limits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

// The set level has no limit of its own but stays finite: the largest float either way.
constexpr double levelLimit = double(std::numeric_limits<float>::max());

// The order is that of VORLAN_NODE_SET_DEFINITIONS, whose enumerators count the rows:
// NodeSetValue1Part3 is enumerator 5 and therefore the sixth row. QT_TRANSLATE_NOOP only marks a
// text for extraction and leaves it untranslated here.
constexpr Row nodeSetRows[] = {
    Row("NodeSets::NodeSetDoubleSetting")
        .label(QT_TRANSLATE_NOOP("NodeSets::NodeSetDoubleSetting", "Input level"))
        .infoText(QT_TRANSLATE_NOOP("NodeSets::NodeSetDoubleSetting",
                                    "The level set for the point; its decibels are figured from its magnitude."))
        .flags(0x5F)
        .limits(-levelLimit, levelLimit),
    Row("AnnotationMeasurements::NodeSetValue1"),
    Row("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Base").decimals(1),
    // The four terms keep the one-letter names they are stored under.
    Row("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part1")
        .label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part1", "r")),
    Row("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part2")
        .label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part2", "s")),
    // The path count is a whole number.
    Row("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part3")
        .label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part3", "p"))
        .decimals(0),
    Row("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part4")
        .label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue1::NodeSetValue1Part4", "t")),
    Row("AnnotationMeasurements::NodeSetValue2").label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue2", "LdB")),
    Row("AnnotationMeasurements::NodeSetValue3")
        .label(QT_TRANSLATE_NOOP("AnnotationMeasurements::NodeSetValue3", "Beam reading")),
};
// Catches a missing or surplus row, not two rows in the wrong order.
static_assert(std::size(nodeSetRows) == NodeSetDefinitions::RowCount);

// The values record of the point's scan; logged at the critical level and null when the
// point has no cursor or scan yet.
ScanValuesRecord* levelValuesOrNull(AnnotationMeasurements* point)
{
    // The constructors call this, so a missing scan must not escape as an exception: the point
    // would then fail to build. Callers leave out the scan's sources on null.
    try {
        return ScanValuesRecord::of(cursorScanOf(point));
    } catch (const Exception& e) {
        logCritical(QStringLiteral("%1: the levels are built without their scan: %2").arg(point->path(), e.message()));
        return nullptr;
    }
}

// Unlike levelValuesOrNull this lets the exception of a missing scan through; LevelLeaf::recompute
// and validate catch it and report no value.
double levelMember(const AnnotationMeasurements& point, ScanValuesRecord::DoubleMember member)
{
    return ScanValuesRecord::of(cursorScanOf(const_cast<AnnotationMeasurements*>(&point)))
        ->doubleMember(member)
        .value();
}

bool inputLevelDbOf(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    // The sign is dropped before the logarithm, so levels of 0.5 and -0.5 both give 20 ·
    // log10(0.5), about -6.02.
    value = LevelConstants::k2 * std::log10(LevelConstants::k1 * std::abs(point.inputLevel.value()));
    return true;
}

// The value of the item of the point's beam in the scan's item map, at the point's step.
bool beamLookupOf(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    auto* self = const_cast<AnnotationMeasurements*>(&point);
    ScanEntry* entry = cursorScanOf(self)->entry();
    const int beam = point.pathIndex->value();
    for (Param* child : entry->children()) {
        // The point maps of the entry (its sampled map, a path geometry), not its curve sets.
        ScanItemMapBase* map = dynamic_cast<ScanPointTableParam*>(child);
        // Either cast may give null. An entry child that is neither kind of map, or a map without
        // this beam, is passed over.
        if (!map)
            map = dynamic_cast<PathGeometryNode*>(child);
        if (!map || !map->contains(beam))
            continue;
        // The first map that contains the beam decides; later children are not consulted, even
        // when this one has no point at the step.
        const CurveHandle item = map->item(beam);
        const int step = point.stepIndex->value();
        for (const AxisPoint& itemPoint : item->points()) {
            if (itemPoint.index == step) {
                value = itemPoint.value;
                // A reading within the tolerance of zero counts as no reading, although value has
                // already been set; callers must go by the result.
                return !fuzzyIsZero(value, defaultTolerance);
            }
        }
        // The beam is there but none of its points has the step's index.
        value = 0.0;
        return false;
    }
    return false;
}

bool ratioDbOf(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    // With a first level of 80, a second of 6 and a point value of 40 the ratio is 6 + 20 ·
    // log10(80 / 40), about 12.02. A first level of zero gives minus infinity and is turned away
    // by the finite test below, as a zero point value is.
    const double first = levelMember(point, ScanValuesRecord::LevelFirst);
    const double second = levelMember(point, ScanValuesRecord::LevelSecond);
    // A point at no amplitude (a new gate's level record) has no ratio: no value rather
    // than an infinite or undefined one.
    const double ratio = second + LevelConstants::k3 * std::log10(std::abs(first / point.unitScaledValue->value()));
    if (!std::isfinite(ratio))
        return false;
    value = ratio;
    return true;
}

bool scanTermOf(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    value = levelMember(point, ScanValuesRecord::LevelThird);
    return true;
}

bool pathCountOfPoint(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    return AnnotationMeasurements::pathCountOf(point.pathDistance->value(), value);
}

bool termBalanceOf(const AnnotationMeasurements& point, const LevelLeaf&, double& value)
{
    const LevelTermsNode& terms = point.levelTerms;
    // Without a ratio the balance has none either.
    double ratio = 0.0;
    // Calls the compute function instead of reading the ratioDb leaf, because its result tells
    // whether there is a ratio; a leaf's value alone would not. With a ratio of 12.02, a scan term
    // of 3 and a count of 2 the balance is 7.02.
    if (!ratioDbOf(point, terms.ratioDb, ratio))
        return false;
    const double scan = terms.scanTerm.value();
    const double count = terms.pathCount.value();
    value = ratio - scan - count;
    return std::isfinite(value);
}

} // namespace

const DefinitionRow* const NodeSetDefinitions::rows = nodeSetRows;
// The point builds its children itself: no placements.
const DefinitionTable NodeSetDefinitions::table = {"NodeSets", nodeSetRows, int(std::size(nodeSetRows)), nullptr, 0};

#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, NodeSetDefinitions, NodeSetDefinitions::Name)
// The order matters for the compiler too: NodeSetValue1Base is the base of the four parts, so the
// header's expansion must declare its alias before theirs.
VORLAN_NODE_SET_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

LevelLeaf::LevelLeaf(Param* parent, const QString& name, AnnotationMeasurements* point, Compute compute)
    : hmi::param::DerivedLeaf<double>(parent, name)
    , m_point(point)
    , m_compute(compute)
{
}

// The lock spans the whole computation, so the inputs cannot change between two reads under it.
// Without a result nothing is stored, and an Exception is logged and ends here.
bool LevelLeaf::recompute() const
{
    ParamSysLocker locker;
    try {
        double value = 0.0;
        if (!m_compute(*m_point, *this, value))
            return false;
        store(value);
        return true;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: the level is not computed: %2").arg(path(), e.message()));
        return false;
    }
}

bool LevelLeaf::validate(QString& message) const
{
    // The set level and the point come first, so that an invalid input is reported through message
    // before anything is computed.
    if (!m_point->inputLevel.validate(message) || !m_point->validate(message))
        return false;
    // A level that cannot be computed now (a ratio over a zero value) is not valid.
    double computed = 0.0;
    // The result goes into a local and is dropped: this run only answers whether there is a value,
    // and the range check afterwards works on the leaf itself. A failure is not logged here,
    // unlike in recompute().
    try {
        if (!m_compute(*m_point, *this, computed))
            return false;
    } catch (const Exception&) {
        return false;
    }
    return checkRange(message) != 0;
}

// Replaces the check of LevelLeaf rather than extending it: no range is tested, and the scan's
// switch decides at the end. Zero is refused first because the lookup treats it as no reading. A
// point without a scan is invalid, not an error.
bool BeamLookupLeaf::validate(QString& message) const
{
    if (fuzzyIsZero(value(), defaultTolerance))
        return false;
    if (!point()->inputLevel.validate(message) || !point()->validate(message))
        return false;
    try {
        return ScanValuesRecord::of(cursorScanOf(parentParam()))->intMember(ScanValuesRecord::LevelSwitch).value() != 0;
    } catch (const Exception&) {
        return false;
    }
}

bool AnnotationMeasurements::pathCountOf(double pathDistance, double& count)
{
    // With K4 = 0.5 this comes to v = p - 2. A distance of 5.5 gives v = 3.5 and a count of 4; a
    // distance of 0.5 gives v = -1.5 and a count of -2.
    const double v = 2.0 * (pathDistance * LevelConstants::k4 - 1.0);
    // Rounds the magnitude and leaves the sign for later, since floor on a negative v would round
    // halves toward zero: floor(-1.5 + 0.5) is -1, not -2.
    const double magnitude = std::floor(std::abs(v) + LevelConstants::k5);
    // No number, or none an int holds: no count rather than an undefined conversion.
    if (!std::isfinite(magnitude) || magnitude > double(std::numeric_limits<int>::max()))
        return false;
    // The magnitude is at most the largest int here, so negating it cannot overflow.
    const int rounded = int(magnitude);
    count = v < 0.0 ? -rounded : rounded;
    return true;
}

LevelTermsNode::LevelTermsNode(AnnotationMeasurements* point, const QString& name)
    : Param(point, name)
    , ratioDb(this, QStringLiteral("r"), point, ratioDbOf)
    , scanTerm(this, QStringLiteral("s"), point, scanTermOf)
    , pathCount(this, QStringLiteral("p"), point, pathCountOfPoint)
    , termBalance(this, QStringLiteral("t"), point, termBalanceOf)
{
    // Runs while the point is still under construction. Only its base class and the members
    // declared before levelTerms are complete, which is enough for unitScaledValue and
    // pathDistance.
    ParamSysLocker locker;
    ratioDb.addSource(point->unitScaledValue);
    if (ScanValuesRecord* values = levelValuesOrNull(point)) {
        ratioDb.addSource(&values->doubleMember(ScanValuesRecord::LevelFirst));
        scanTerm.addSource(&values->doubleMember(ScanValuesRecord::LevelThird));
    }
    pathCount.addSource(point->pathDistance);
    // The balance is linked to its sibling terms and reaches the values of the point and the scan
    // through them.
    termBalance.addSource(&ratioDb);
    termBalance.addSource(&scanTerm);
    termBalance.addSource(&pathCount);
}

// Members are built in declaration order, so levelTerms comes last and its constructor may use
// what the base class has set up. The links below follow once all the leaves exist.
AnnotationMeasurements::AnnotationMeasurements(Param* parent, const QString& name)
    : CursorMeasurements(parent, name)
    , inputLevel(this, QStringLiteral("inputLevel"), 0.0)
    , inputLevelDb(this, QStringLiteral("inputLevelDb"), this, inputLevelDbOf)
    , beamLookupValue(this, QStringLiteral("beamLookupValue"), this, beamLookupOf)
    , levelTerms(this, QStringLiteral("levelTerms"))
{
    ParamSysLocker locker;
    inputLevel.addDependency(unitScaledValue);
    inputLevelDb.addSource(&inputLevel);
    beamLookupValue.addSource(pathIndex);
    beamLookupValue.addSource(pathDistance);
    // The lookup does not read the set level, but the leaf's validate() does; the same holds for
    // the level switch below.
    beamLookupValue.addSource(&inputLevel);
    if (ScanValuesRecord* values = levelValuesOrNull(this)) {
        beamLookupValue.addSource(&values->intMember(ScanValuesRecord::LevelSwitch));
        beamLookupValue.addSource(&values->doubleMember(ScanValuesRecord::LevelFirst));
        beamLookupValue.addSource(&values->doubleMember(ScanValuesRecord::LevelSecond));
    }
}

AnnotationMeasurements::~AnnotationMeasurements() = default;

const QString& AnnotationMeasurements::staticClassName()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays usable.
    static const QString name = QString::fromLatin1(storedClassName);
    return name;
}

const QString& AnnotationMeasurements::staticTypeName()
{
    static const QString name = hmi::param::composeTypeName(CursorMeasurements::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::model
