#pragma once
// The parameter classes of the view and cursor state. Each child of a state node is a
// class of its own so that it has its own class name, type path, texts and constants;
// those come from one row each of the table below (the definition frame's Defined<>),
// over a handful of bases: a plain value leaf, a derived leaf, a text leaf (directly,
// through TextLeafBase or FlaggedTextBase) and a reference. The classes add no
// destructors: their members are ordered so that the derived part goes first, then an
// embedded stamp, then a display holder unless the leaf is its own, then the node.
//
// The classes with behaviour of their own are small subclasses of their row's alias:
//
//     FollowingIntLeaf follow(owner, QStringLiteral("count"), owner);  // follows owner's leaves
//     ViewRefChild* ref = ...; ref->checkedTarget();                   // throws when gone

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"
#include "param/flagleaf.h"
#include "param/leafclasses.h"
#include "param/paramref.h"
#include "param/transformset.h"
#include "param/typedlist.h"
#include "param/valueleaf.h"

// X(Name, Base): one row and one alias per class, in the order of the table's rows.
#define VORLAN_STATE_DEFINITIONS(X)                                                                                    \
    X(TextLeafBase, param::TextLeaf)                                                                                   \
    X(FlaggedTextBase, param::TextLeaf)                                                                                \
    X(FlaggedTextLeaf, FlaggedTextBase)                                                                                \
    X(ViewRefChild, param::ParamRef)                                                                                   \
    X(OwnerLeafSetter, param::DoubleLeaf)                                                                              \
    X(FollowingIntLeaf, param::IntLeaf)                                                                                \
    X(EncoderPositionNode, param::Param)                                                                               \
    X(EncoderPositionLeaf, param::CoordinateLeaf)                                                                      \
    X(SnappedPositionLeaf, param::DerivedLeaf<double>)                                                                 \
    X(PositionTransform, param::TransformSet)                                                                          \
    X(WorkerRunState, param::IntLeaf)                                                                                  \
    X(BindingEnabled, param::BoolValueLeaf)                                                                            \
    X(WorkerDataState, param::IntLeaf)                                                                                 \
    X(CursorFlagA, param::BoolValueLeaf)                                                                               \
    X(CursorFlagB, param::BoolValueLeaf)                                                                               \
    X(PlacedFlag, statedef::CursorFlagBRow)                                                                            \
    X(ExtraFlag1, statedef::CursorFlagARow)                                                                            \
    X(ExtraFlag2, statedef::CursorFlagBRow)                                                                            \
    X(ExtraFlag3, statedef::CursorFlagBRow)                                                                            \
    X(ExtraFlag4, statedef::CursorFlagBRow)                                                                            \
    X(AuxiliaryPointFlag, statedef::CursorFlagBRow)                                                                    \
    X(AnnotationKindA, param::IntLeaf)                                                                                 \
    X(AnnotationKindB, param::IntLeaf)

// Rows over the cursor node's classes with behaviour of their own; their aliases
// (cursordef) are declared with those classes in cursornode.h.
#define VORLAN_CURSOR_STATE_DEFINITIONS(X)                                                                             \
    X(KindLeaf, CursorKindText)                                                                                        \
    X(Locked, LockedText)                                                                                              \
    X(RepositionFlag, RepositionFlagLeaf)                                                                              \
    X(ViewLinkState, ViewLinkStateLeaf)                                                                                \
    X(ScanValueCopy, ScanValueCopyLeaf)                                                                                \
    X(ScanIntValue, ScanIntValueLeaf)                                                                                  \
    X(CursorColor, CursorColorText)                                                                                    \
    X(FollowsView, FollowsViewLeaf)                                                                                    \
    X(Width, WidthLeaf)                                                                                                \
    X(Length, LengthLeaf)                                                                                              \
    X(ScanFlag, ScanFlagStateLeaf)

// Rows over the classes of a cursor point's children; their aliases (pointdef) are
// declared with those classes in pointleaves.h.
#define VORLAN_POINT_STATE_DEFINITIONS(X)                                                                              \
    X(PathIndex, PathIndexLeaf)                                                                                        \
    X(StepIndex, StepIndexLeaf)                                                                                        \
    X(UnitScaledValue, UnitScaledLeaf)                                                                                 \
    X(PointX, PointXLeaf)                                                                                              \
    X(PointY, PointYLeaf)                                                                                              \
    X(XIndex, EncoderIndexLeaf)                                                                                        \
    X(YIndex, EncoderIndexLeaf)                                                                                        \
    X(ScanPoint, MeasurementPoint)                                                                                     \
    X(ScanX, ScanXLeaf)                                                                                                \
    X(ScanY, ScanYLeaf)                                                                                                \
    X(ScanZ, ScanZLeaf)                                                                                                \
    X(PathDistance, PathDistanceLeaf)                                                                                  \
    X(ScanModeValue, PointModeLeaf)                                                                                    \
    X(HasData, HasDataLeaf)                                                                                            \
    X(PointFrameNode, PointFrame)                                                                                      \
    X(FramePoint, MeasurementPoint)                                                                                    \
    X(FrameCoordX, FrameCoordinateLeaf)                                                                                \
    X(FrameCoordY, FrameCoordinateLeaf)                                                                                \
    X(FrameCoordZ, FrameCoordinateLeaf)                                                                                \
    X(ChainPoint, MeasurementPoint)                                                                                    \
    X(ChainX, FrameCoordinateLeaf)                                                                                     \
    X(ChainY, FrameCoordinateLeaf)                                                                                     \
    X(ChainZ, FrameCoordinateLeaf)                                                                                     \
    X(PartDepth, PartDepthLeaf)                                                                                        \
    X(ReferencePoint, MeasurementPoint)                                                                                \
    X(ReferenceX, ReferenceCoordinateLeaf)                                                                             \
    X(ReferenceY, ReferenceCoordinateLeaf)                                                                             \
    X(ReferenceZ, ReferenceCoordinateLeaf)                                                                             \
    X(SizingCurveId, param::IntLeaf)                                                                                   \
    X(SizingAbscissa, SizingAbscissaLeaf)                                                                              \
    X(SizingAmplitude, param::DoubleLeaf)                                                                              \
    X(ExtractionLevel, param::DoubleLeaf)                                                                              \
    X(BeamAngle, param::DoubleLeaf)                                                                                    \
    X(GateEnabled, param::FlagLeaf)

namespace hmi::model {

class FlaggedTextBase;

struct StateDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_STATE_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_CURSOR_STATE_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_POINT_STATE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// The row classes; the names without "Row" are the classes that complete them.
namespace statedef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name##Row = Defined<Base, StateDefinitions, StateDefinitions::Name>;
VORLAN_STATE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace statedef

// The intermediate class of the plain text parameters.
using TextLeafBase = statedef::TextLeafBaseRow;

// A text parameter with an activity flag: the leaf is active exactly while the flag is set.
class FlaggedTextBase : public statedef::FlaggedTextBaseRow
{
public:
    using statedef::FlaggedTextBaseRow::FlaggedTextBaseRow;

    bool isChildActive(const hmi::param::Param* child) const override
    {
        return child ? statedef::FlaggedTextBaseRow::isChildActive(child) : m_flag;
    }
    bool flag() const { return m_flag; }
    void setFlag(bool on) { m_flag = on; }

private:
    bool m_flag = false;
};

// A flagged text that is its own holder: a null text, active from the start.
class FlaggedTextLeaf : public statedef::FlaggedTextLeafRow
{
public:
    FlaggedTextLeaf(hmi::param::Param* parent, const QString& name);
};

// The reference of a cursor node to the view the cursor belongs to.
class ViewRefChild : public statedef::ViewRefChildRow
{
public:
    using statedef::ViewRefChildRow::ViewRefChildRow;

    // The designated view node. Whatever finding it throws reaches the caller.
    hmi::param::Param* checkedTarget() const { return target(); }
};

// The owner of the two leaves an OwnerLeafSetter writes.
class TargetLeafPair
{
public:
    virtual hmi::param::DoubleLeaf* firstTarget() const = 0;
    virtual hmi::param::DoubleLeaf* secondTarget() const = 0;

protected:
    ~TargetLeafPair() = default;
};

// A value that is written into one of two leaves of its owner, converted on the way.
class OwnerLeafSetter : public statedef::OwnerLeafSetterRow
{
public:
    // Values this close to the target's count as equal.
    static constexpr double tolerance = 1e-9;

    OwnerLeafSetter(hmi::param::Param* parent, const QString& name, TargetLeafPair* owner, bool selectSecond);

    // False when the target is write-protected or already holds the value; otherwise
    // the target stores it and tells its observers.
    bool setValue(const double& value) override;
    hmi::param::DoubleLeaf* targetLeaf() const;

protected:
    // The value the target stores for a value given to the setter.
    virtual double toStored(double value) const { return value; }

private:
    TargetLeafPair* m_owner;
    bool m_selectSecond;
};

// The owner of the two leaves a FollowingIntLeaf follows.
class FollowedLeaves
{
public:
    virtual hmi::param::BoolValueLeaf* followSwitch() const = 0;
    virtual hmi::param::IntLeaf* followedValue() const = 0;

protected:
    ~FollowedLeaves() = default;
};

// A number that takes its owner's followed value whenever that or the switch changes,
// unless the switch is on; then a change only passes on.
class FollowingIntLeaf : public statedef::FollowingIntLeafRow
{
public:
    FollowingIntLeaf(hmi::param::Param* parent, const QString& name, FollowedLeaves* owner);

    void dependencyChanged(hmi::param::Param* source) override;

private:
    FollowedLeaves* m_owner;
};

// A list whose elements must all be of the class Element: validation names the first
// stranger, its type and the list's type.
template <typename Element>
class ElementTypeCheck : public hmi::param::TypedList<Element>
{
public:
    using hmi::param::TypedList<Element>::TypedList;

    bool checkCount(bool checkAccess, QString* message) const override
    {
        for (const hmi::param::Param* child : this->children()) {
            if (dynamic_cast<const Element*>(child))
                continue;
            if (message && !message->isNull())
                *message = QCoreApplication::translate("hmi::model::ElementTypeCheck",
                                                       "\"%1\" is a %2, which %3 cannot hold")
                               .arg(child->objectName(), child->typeName(), this->typeName());
            return false;
        }
        return hmi::param::ListParam::checkCount(checkAccess, message);
    }
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, StateDefinitions, StateDefinitions::Name)
VORLAN_STATE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
