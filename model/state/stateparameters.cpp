#include "model/state/stateparameters.h"

#include "base/numeric.h"
#include "param/paramsys.h"

#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

constexpr Row stateRows[] = {
    Row("StateModel::TextLeafBase"),
    Row("StateModel::FlaggedTextBase"),
    Row("StateModel::FlaggedTextLeaf")
        .label(QT_TRANSLATE_NOOP("StateModel::FlaggedTextLeaf", "Text"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FlaggedTextLeaf", "A text shown while it is active.")),
    Row("StateModel::ViewRefChild")
        .label(QT_TRANSLATE_NOOP("StateModel::ViewRefChild", "View"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ViewRefChild", "The view the cursor belongs to.")),
    Row("StateModel::OwnerLeafSetter"),
    Row("StateModel::FollowingIntLeaf"),
    Row("StateModel::EncoderPositionNode")
        .label(QT_TRANSLATE_NOOP("StateModel::EncoderPositionNode", "Encoder position")),
    Row("StateModel::EncoderPositionLeaf")
        .longLabel(QT_TRANSLATE_NOOP("StateModel::EncoderPositionLeaf", "Encoder position"))
        .shortLabel(QT_TRANSLATE_NOOP("StateModel::EncoderPositionLeaf", "Position"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::EncoderPositionLeaf", "Position along an encoder axis.")),
    Row("StateModel::SnappedPositionLeaf")
        .longLabel(QT_TRANSLATE_NOOP("StateModel::SnappedPositionLeaf", "Grid position"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::SnappedPositionLeaf", "The position on the grid of its encoder axis.")),
    Row("StateModel::PositionTransform"),
};
static_assert(std::size(stateRows) == StateDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base) template class Defined<Base, StateDefinitions, StateDefinitions::Name>;
VORLAN_STATE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const StateDefinitions::rows = stateRows;
// The state nodes build their children themselves: no placements.
const DefinitionTable StateDefinitions::table = {"StateModel", stateRows, int(std::size(stateRows)), nullptr, 0};

FlaggedTextLeaf::FlaggedTextLeaf(Param* parent, const QString& name)
    : statedef::FlaggedTextLeafRow(parent, name, QString(), hmi::param::NoHolder)
{
    setFlag(true);
}

OwnerLeafSetter::OwnerLeafSetter(Param* parent, const QString& name, TargetLeafPair* owner, bool selectSecond)
    : statedef::OwnerLeafSetterRow(parent, name)
    , m_owner(owner)
    , m_selectSecond(selectSecond)
{
}

hmi::param::DoubleLeaf* OwnerLeafSetter::targetLeaf() const
{
    return m_selectSecond ? m_owner->secondTarget() : m_owner->firstTarget();
}

bool OwnerLeafSetter::setValue(const double& value)
{
    const double stored = toStored(value);
    ParamSysLocker locker;
    hmi::param::DoubleLeaf* target = targetLeaf();
    if (target->isWriteProtected())
        return false;
    if (fuzzyEqual(target->value(), stored, tolerance))
        return false;
    return target->setValue(stored);
}

FollowingIntLeaf::FollowingIntLeaf(Param* parent, const QString& name, FollowedLeaves* owner)
    : statedef::FollowingIntLeafRow(parent, name)
    , m_owner(owner)
{
    ParamSysLocker locker;
    addDependency(owner->followSwitch());
    addDependency(owner->followedValue());
}

void FollowingIntLeaf::dependencyChanged(Param* source)
{
    if (!m_owner->followSwitch()->value() && setValue(m_owner->followedValue()->value()))
        return;
    statedef::FollowingIntLeafRow::dependencyChanged(source);
}

} // namespace hmi::model
