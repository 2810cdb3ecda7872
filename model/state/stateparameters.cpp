/*
 * Defines the "StateModel" definition table, which gives the state model's parameters their
 * labels, info texts, decimals and limits, and implements three leaf classes whose bases come from
 * the same set of definitions. The rows are constant data; the macro list below them makes an
 * instance per definition, and StateDefinitions publishes the rows through its pointer and its
 * table. Two of the leaves work on values that live with an owner object: OwnerLeafSetter passes a
 * written value on to one of the owner's two target leaves, while FollowingIntLeaf copies an
 * owner's value into itself when told of a change. Both reach their leaves through the owner on
 * each use.
 */
#include "model/state/stateparameters.h"

#include "model/state/readingrows.h"

#include "base/numeric.h"
#include "param/paramsys.h"

#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

using hmi::param::LeafClassId;

// Row texts pass through QT_TRANSLATE_NOOP, which only marks a literal for translation and leaves
// it as it is, so the source text stays in the table and has to be translated where it is
// displayed. Its context repeats the row's key; renaming a key in one place alone separates the
// text from its translations. A row without label or info text carries the key and whatever
// display settings are chained to it. The table is constexpr, so the helpers used in it must be
// constexpr too, and the rows are ready before any dynamic initialisation runs. Limits are given
// as lowest and highest value: WorkerDataState takes 0 to 3, its four states.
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
    Row("StateModel::WorkerRunState")
        .label(QT_TRANSLATE_NOOP("StateModel::WorkerRunState", "Run state"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::WorkerRunState", "Whether the file's unit is stopped (0), running (1 or 2) or recording (3).")),
    Row("StateModel::BindingEnabled")
        .label(QT_TRANSLATE_NOOP("StateModel::BindingEnabled", "Unit binding"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::BindingEnabled", "Whether the update cycle binds the file's processing unit.")),
    Row("StateModel::WorkerDataState")
        .label(QT_TRANSLATE_NOOP("StateModel::WorkerDataState", "Data state"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::WorkerDataState", "Whether nothing is loaded (0), the file's data are about to arrive (1), are available (2) or need no further action (3)."))
        .limits(0, 3),
    Row("StateModel::CursorFlagA"),
    Row("StateModel::CursorFlagB"),
    Row("StateModel::PlacedFlag")
        .label(QT_TRANSLATE_NOOP("StateModel::PlacedFlag", "Placed"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::PlacedFlag", "Whether the cursor's points have been placed.")),
    Row("StateModel::ExtraFlag1")
        .label(QT_TRANSLATE_NOOP("StateModel::ExtraFlag1", "Distance switch"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ExtraFlag1", "A switch the points' path distance follows.")),
    Row("StateModel::ExtraFlag2")
        .label(QT_TRANSLATE_NOOP("StateModel::ExtraFlag2", "Second switch"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ExtraFlag2", "A switch of the cursor kept for its views.")),
    Row("StateModel::ExtraFlag3")
        .label(QT_TRANSLATE_NOOP("StateModel::ExtraFlag3", "Extraction switch"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ExtraFlag3", "Whether the box views hand their decoders the extraction at the box's level.")),
    Row("StateModel::ExtraFlag4")
        .label(QT_TRANSLATE_NOOP("StateModel::ExtraFlag4", "Fourth switch"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ExtraFlag4", "A switch of the cursor kept for its views.")),
    Row("StateModel::AuxiliaryPointFlag")
        .label(QT_TRANSLATE_NOOP("StateModel::AuxiliaryPointFlag", "Auxiliary point"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::AuxiliaryPointFlag", "Whether the auxiliary point is used.")),
    Row("StateModel::AnnotationKindA")
        .label(QT_TRANSLATE_NOOP("StateModel::AnnotationKindA", "Annotation kind"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::AnnotationKindA", "The first kind of an annotation cursor.")),
    Row("StateModel::AnnotationKindB")
        .label(QT_TRANSLATE_NOOP("StateModel::AnnotationKindB", "Annotation shape"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::AnnotationKindB", "The second kind of an annotation cursor.")),
    Row("StateModel::KindLeaf"),
    Row("StateModel::Locked"),
    Row("StateModel::RepositionFlag")
        .label(QT_TRANSLATE_NOOP("StateModel::RepositionFlag", "Keep in the scan"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::RepositionFlag", "Whether the points are moved back into the scan's region.")),
    Row("StateModel::ViewLinkState")
        .label(QT_TRANSLATE_NOOP("StateModel::ViewLinkState", "Followed by a view"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ViewLinkState", "Whether a view follows this cursor.")),
    Row("StateModel::ScanValueCopy")
        .label(QT_TRANSLATE_NOOP("StateModel::ScanValueCopy", "Scan value"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanValueCopy", "A value of the scan the cursor's view shows.")),
    Row("StateModel::ScanIntValue")
        .label(QT_TRANSLATE_NOOP("StateModel::ScanIntValue", "Scan number"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanIntValue", "A number of the scan the cursor's view shows.")),
    Row("StateModel::CursorColor"),
    Row("StateModel::FollowsView")
        .label(QT_TRANSLATE_NOOP("StateModel::FollowsView", "Follows the view"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FollowsView", "Whether the points take their position from the view.")),
    Row("StateModel::Width"),
    Row("StateModel::Length")
        .label(QT_TRANSLATE_NOOP("StateModel::Length", "Length"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::Length", "The distance of a freehand cursor's two points.")),
    Row("StateModel::ScanFlag")
        .label(QT_TRANSLATE_NOOP("StateModel::ScanFlag", "Scan flag"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanFlag", "Whether the scan's flag applies to the cursor.")),
    Row("StateModel::PathIndex")
        .label(QT_TRANSLATE_NOOP("StateModel::PathIndex", "Path"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::PathIndex", "The scan's path the point lies on.")),
    Row("StateModel::StepIndex")
        .label(QT_TRANSLATE_NOOP("StateModel::StepIndex", "Step"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::StepIndex", "The point's step along its path.")),
    // The amplitude the point reads: the labels on an A-scan give it as its amplitude
    // ruler does, in percent to a tenth.
    shownAs(Row("StateModel::UnitScaledValue"), LeafClassId::Percent)
        .label(QT_TRANSLATE_NOOP("StateModel::UnitScaledValue", "Scaled value"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::UnitScaledValue", "The point's value in the scan's unit.")),
    // A view's axes are lengths, times, angles or indexes by its kind: the decimals of a
    // length, and no unit that could name the wrong one.
    Row("StateModel::PointX").decimals(hmi::param::leafClassRow(LeafClassId::Length).decimals),
    Row("StateModel::PointY").decimals(hmi::param::leafClassRow(LeafClassId::Length).decimals),
    Row("StateModel::XIndex")
        .label(QT_TRANSLATE_NOOP("StateModel::XIndex", "Index position"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::XIndex", "The cell of the point along the encoder's second axis.")),
    Row("StateModel::YIndex")
        .label(QT_TRANSLATE_NOOP("StateModel::YIndex", "Scan position"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::YIndex", "The cell of the point along the encoder's first axis.")),
    Row("StateModel::ScanPoint")
        .label(QT_TRANSLATE_NOOP("StateModel::ScanPoint", "Point in the scan"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanPoint", "The point in the scan's frame.")),
    shownAs(Row("StateModel::ScanX"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ScanX", "Scan x"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanX", "The point's x in the scan's frame.")),
    shownAs(Row("StateModel::ScanY"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ScanY", "Scan y"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanY", "The point's y in the scan's frame.")),
    shownAs(Row("StateModel::ScanZ"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ScanZ", "Scan z"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanZ", "The point's z in the scan's frame.")),
    shownAs(Row("StateModel::PathDistance"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::PathDistance", "Path distance"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::PathDistance", "The point's distance along its path.")),
    shownAs(Row("StateModel::ScanModeValue"), LeafClassId::Angle)
        .label(QT_TRANSLATE_NOOP("StateModel::ScanModeValue", "Mode value"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ScanModeValue", "The point's value of the scan's mode.")),
    Row("StateModel::HasData")
        .label(QT_TRANSLATE_NOOP("StateModel::HasData", "Has data"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::HasData", "Whether the point lies on the scan's data.")),
    Row("StateModel::PointFrameNode")
        .label(QT_TRANSLATE_NOOP("StateModel::PointFrameNode", "Point frame"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::PointFrameNode", "The frame the point's view position gives.")),
    Row("StateModel::FramePoint")
        .label(QT_TRANSLATE_NOOP("StateModel::FramePoint", "Point in the cursor's frame"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FramePoint", "The point mapped into the cursor's frame.")),
    shownAs(Row("StateModel::FrameCoordX"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::FrameCoordX", "Frame x"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FrameCoordX", "The point's x in the cursor's frame.")),
    shownAs(Row("StateModel::FrameCoordY"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::FrameCoordY", "Frame y"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FrameCoordY", "The point's y in the cursor's frame.")),
    shownAs(Row("StateModel::FrameCoordZ"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::FrameCoordZ", "Frame z"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::FrameCoordZ", "The point's z in the cursor's frame.")),
    Row("StateModel::ChainPoint")
        .label(QT_TRANSLATE_NOOP("StateModel::ChainPoint", "Point through the chain"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ChainPoint", "The point mapped through the scan's transform chain.")),
    shownAs(Row("StateModel::ChainX"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ChainX", "Index (x)"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ChainX", "The point's x through the scan's transform chain.")),
    shownAs(Row("StateModel::ChainY"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ChainY", "Scan (y)"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ChainY", "The point's y through the scan's transform chain.")),
    shownAs(Row("StateModel::ChainZ"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::ChainZ", "Depth (z)"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ChainZ", "The point's z through the scan's transform chain.")),
    inUnitOf(Row("StateModel::PartDepth"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::PartDepth", "Depth"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::PartDepth", "The point's depth in the part.")),
    Row("StateModel::ReferencePoint")
        .label(QT_TRANSLATE_NOOP("StateModel::ReferencePoint", "Reference point"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ReferencePoint", "The point the inspection settings choose as reference.")),
    shownAs(Row("StateModel::ReferenceX"), LeafClassId::Length),
    shownAs(Row("StateModel::ReferenceY"), LeafClassId::Length),
    shownAs(Row("StateModel::ReferenceZ"), LeafClassId::Length),
    Row("StateModel::SizingCurveId")
        .label(QT_TRANSLATE_NOOP("StateModel::SizingCurveId", "Sizing curve"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::SizingCurveId", "The beam whose sizing curve sizes the point.")),
    shownAs(Row("StateModel::SizingAbscissa"), LeafClassId::Length)
        .label(QT_TRANSLATE_NOOP("StateModel::SizingAbscissa", "Sizing distance"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::SizingAbscissa", "The sound path distance the point is sized at.")),
    shownAs(Row("StateModel::SizingAmplitude"), LeafClassId::Percent)
        .label(QT_TRANSLATE_NOOP("StateModel::SizingAmplitude", "Sizing amplitude"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::SizingAmplitude", "The amplitude measured at the point, in percent of full screen height.")),
    shownAs(Row("StateModel::ExtractionLevel"), LeafClassId::Percent)
        .label(QT_TRANSLATE_NOOP("StateModel::ExtractionLevel", "Extraction level"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::ExtractionLevel", "The amplitude, in percent of full screen height, below which a box view's extraction ignores a sample.")),
    shownAs(Row("StateModel::BeamAngle"), LeafClassId::Angle)
        .label(QT_TRANSLATE_NOOP("StateModel::BeamAngle", "Beam angle"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::BeamAngle", "The beam's angle from the surface normal, in degrees, that the back-wall path and the skip lines follow.")),
    Row("StateModel::GateEnabled")
        .label(QT_TRANSLATE_NOOP("StateModel::GateEnabled", "Measure at the gate"))
        .infoText(QT_TRANSLATE_NOOP("StateModel::GateEnabled", "Whether the point measures the sample at its gate position.")),
};
// Stops the build when a row is added or removed here without the matching change in
// StateDefinitions. Only the number is compared: two rows in exchanged places still compile, so a
// new row has to be put at the position its constant has there.
static_assert(std::size(stateRows) == StateDefinitions::RowCount);

} // namespace

// Adapts one entry of the definition list, a name and its base, to the instance macro. The base is
// passed on as it stands, while the name is turned into the StateDefinitions constant, so an entry
// whose name has no such constant does not compile.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, StateDefinitions, StateDefinitions::Name)
// Runs the adapter once per entry of the list, so a definition added to the list gets its instance
// without an edit here. The adapter is undefined straight after, as it has no other use.
VORLAN_STATE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const StateDefinitions::rows = stateRows;
// The state nodes build their children themselves: no placements.
const DefinitionTable StateDefinitions::table = {"StateModel", stateRows, int(std::size(stateRows)), nullptr, 0};

// Hands its base an empty text and NoHolder, so a creator supplies only the parent and the name.
FlaggedTextLeaf::FlaggedTextLeaf(Param* parent, const QString& name)
    : statedef::FlaggedTextLeafRow(parent, name, QString(), hmi::param::NoHolder)
{
    // Set in the body, once the base is complete: a new leaf starts with its flag on, and whoever
    // wants it off has to clear it afterwards.
    setFlag(true);
}

// Only stores the owner and the choice of target. Neither target is asked for here, so an owner
// may create this leaf before its target leaves exist; they have to be there by the first call
// that needs one. The choice is made once, at construction.
OwnerLeafSetter::OwnerLeafSetter(Param* parent, const QString& name, TargetLeafPair* owner, bool selectSecond)
    : statedef::OwnerLeafSetterRow(parent, name)
    , m_owner(owner)
    , m_selectSecond(selectSecond)
{
}

// Looks the target up through the owner on every call and keeps no copy of the pointer, so a leaf
// the owner has replaced is found at the next use. The owner is not tested for null: it must be
// alive whenever this runs.
hmi::param::DoubleLeaf* OwnerLeafSetter::targetLeaf() const
{
    // With selectSecond false the first target is taken, with true the second; a pair of setters
    // built with one value each therefore covers both leaves of an owner.
    return m_selectSecond ? m_owner->secondTarget() : m_owner->firstTarget();
}

// Writes through to the owner's leaf: nothing is stored in this leaf here. False means that the
// target was left alone, because it is protected or already holds the value; otherwise the result
// is the target's own. A caller that has to tell the two refusals apart must look at the target
// itself.
bool OwnerLeafSetter::setValue(const double& value)
{
    // Converted first, because both the comparison and the write below are made in the target's
    // stored form, not in the form the caller uses.
    const double stored = toStored(value);
    // Held until the return, so that the protection test, the comparison and the write belong to
    // one step under the lock.
    ParamSysLocker locker;
    hmi::param::DoubleLeaf* target = targetLeaf();
    // Tested before the comparison, so a protected target gives false whatever the value is.
    if (target->isWriteProtected())
        return false;
    // A value within the tolerance counts as no change: with 5.0 in the target and 5.0 coming in,
    // the target's setValue is not called. This keeps the rounding of a conversion there and back
    // from turning into a write.
    if (fuzzyEqual(target->value(), stored, tolerance))
        return false;
    // Passes the converted value; handing over the caller's would leave the target in the wrong
    // form wherever the two differ.
    return target->setValue(stored);
}

// Reads both leaves from the owner at once, unlike OwnerLeafSetter, so the owner must have made
// its switch and its followed value before it creates this leaf. No value is copied here; the
// copying is done in dependencyChanged.
FollowingIntLeaf::FollowingIntLeaf(Param* parent, const QString& name, FollowedLeaves* owner)
    : statedef::FollowingIntLeafRow(parent, name)
    , m_owner(owner)
{
    ParamSysLocker locker;
    // The switch is a dependency as well as the value: turning it off then brings the leaf up to
    // the followed value at once, without waiting for that value's next change.
    addDependency(owner->followSwitch());
    addDependency(owner->followedValue());
}

// Called for a change of the switch or of the followed value, and treats both alike: it reads the
// current state of the two and does not ask which one sent the notice.
void FollowingIntLeaf::dependencyChanged(Param* source)
{
    // Copies while the switch is off. With the switch at 0, the followed value at 4 and this leaf
    // at 2, setValue(4) is called, and if it reports true the notice ends here. With the switch
    // on, the followed value is not even read and the leaf keeps what it has.
    if (!m_owner->followSwitch()->value() && setValue(m_owner->followedValue()->value()))
        return;
    // Reached when the switch is on or setValue returned false, so a notice that changed nothing
    // here still gets the base's handling.
    statedef::FollowingIntLeafRow::dependencyChanged(source);
}

} // namespace hmi::model
