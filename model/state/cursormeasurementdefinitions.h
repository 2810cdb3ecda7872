#pragma once
// The parameter classes of a cursor point's measured values (owner "CursorMeasurements"),
// one row of CursorMeasurementDefinitions each. Most answer constants; the others read
// the point that owns them, through the point's twenty children (measurementField):
//
//   - mirrored values answer the texts (and flags and step) of a sibling: another view of
//     the same measurement (MirroredMeasurement<Definition, Field, WithFlags>);
//   - cursor-qualified labels name the owning cursor's kind beside the label
//     (CursorQualifiedMeasurement, SuffixedMeasurement);
//   - live editability follows the point's data flag, child 10 (LiveEditableMeasurement).
//
//     point->legText->label();   // the point's depth's name, whatever it is now
//
// Four of them are children of every point, over the classes that compute those
// children: the record-frame positions frameX and frameY (05 and 02, another view of
// pointX and pointY), the leg text (04, the depth shown as text) and the data index (03,
// editable while the point has data). The values whose computation is not given here
// stay due (PendingLeaf): their owner supplies what they compute.

#include "model/definitions/defined.h"
#include "model/state/cursormeasurements.h"
#include "model/state/pointleaves.h"
#include "model/state/stateparameters.h"
#include "param/derivedleaf.h"

namespace hmi::model {

// The bases the rows stand on: derived values that stay due until their owner computes
// them, and a plain node.
using MeasurementDoubleBase = PendingLeaf<hmi::param::DerivedLeaf<double>>;
using MeasurementIntBase = PendingLeaf<hmi::param::DerivedLeaf<qint32>>;

// X(Name, Base): the intermediate classes first, then the thirty measurement classes
// whose base needs no computing class.
#define VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(X)                                                                        \
    X(DerivedIntValue, MeasurementIntBase)                                                                             \
    X(DerivedDoubleValue, MeasurementDoubleBase)                                                                       \
    X(DerivedDoubleValueB, MeasurementDoubleBase)                                                                      \
    X(MeasurementDoubleLevel, MeasurementDoubleBase)                                                                   \
    X(MeasurementNodeLevel, hmi::param::Param)

#define VORLAN_MEASUREMENT_DEFINITIONS(X)                                                                              \
    X(CursorMeasurementParam01, MeasurementDoubleBase)                                                                 \
    X(CursorMeasurementParam02, FrameAxisLeaf)                                                                         \
    X(CursorMeasurementParam03, LinearIndexLeaf)                                                                       \
    X(CursorMeasurementParam04, LegTextLeaf)                                                                           \
    X(CursorMeasurementParam05, FrameAxisLeaf)                                                                         \
    X(CursorMeasurementParam06, measurementdef::DerivedDoubleValue)                                                    \
    X(CursorMeasurementParam07, hmi::param::Param)                                                                     \
    X(CursorMeasurementParam08, MeasurementDoubleBase)                                                                 \
    X(CursorMeasurementParam09, measurementdef::DerivedDoubleValue)                                                    \
    X(CursorMeasurementParam10, measurementdef::DerivedDoubleValueB)                                                   \
    X(CursorMeasurementParam11, measurementdef::DerivedDoubleValue)                                                    \
    X(CursorMeasurementParam12, measurementdef::DerivedDoubleValueB)                                                   \
    X(CursorMeasurementParam13, measurementdef::DerivedDoubleValue)                                                    \
    X(CursorMeasurementParam14, measurementdef::DerivedDoubleValueB)                                                   \
    X(CursorMeasurementParam15, measurementdef::MeasurementNodeLevel)                                                  \
    X(CursorMeasurementParam16, measurementdef::DerivedIntValue)                                                       \
    X(CursorMeasurementParam20, measurementdef::DerivedIntValue)                                                       \
    X(CursorMeasurementParam21, MeasurementDoubleBase)                                                                 \
    X(CursorMeasurementParam22, measurementdef::MeasurementDoubleLevel)                                                \
    X(CursorMeasurementParam23, measurementdef::MeasurementDoubleLevel)                                                \
    X(CursorMeasurementParam24, measurementdef::DerivedIntValue)

// The rows over another measurement class: the three cursor-qualified values over
// Param21, and one further class over each of them (X(Name, Base) with Base a class of
// measurementdef).
#define VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(X)                                                                    \
    X(CursorMeasurementParam25, CursorMeasurementParam21)                                                              \
    X(CursorMeasurementParam27, CursorMeasurementParam21)                                                              \
    X(CursorMeasurementParam29, CursorMeasurementParam21)
#define VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(X)                                                                      \
    X(CursorMeasurementParam17, CursorMeasurementParam25)                                                              \
    X(CursorMeasurementParam18, CursorMeasurementParam27)                                                              \
    X(CursorMeasurementParam19, CursorMeasurementParam29)                                                              \
    X(CursorMeasurementParam26, CursorMeasurementParam25)                                                              \
    X(CursorMeasurementParam28, CursorMeasurementParam27)                                                              \
    X(CursorMeasurementParam30, CursorMeasurementParam29)

struct CursorMeasurementDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// The point that owns a measurement parameter. Exception code 3 without a parent, code 1
// when the parent is no cursor point.
CursorMeasurements* measurementOwner(const hmi::param::Param* parameter);
// Child k (0 to 19, construction order, pointChildNames) of a point; null for any other k.
hmi::param::Param* measurementField(const CursorMeasurements* point, int field);

// The fields the members read.
enum MeasurementField { PointXField = 3, PointYField = 4, HasDataField = 10, FramePointField = 12, PartDepthField = 16 };

// Another view of the sibling in field Field: its name, texts, qualified label and unit
// text, and with WithFlags its flags and step too.
template <typename Definition, int Field, bool WithFlags>
class MirroredMeasurement : public Definition
{
public:
    using Definition::Definition;

    QString label() const override { return sibling()->label(); }
    QString longLabel() const override { return sibling()->longLabel(); }
    QString shortLabel() const override { return sibling()->shortLabel(); }
    QString infoText() const override { return sibling()->infoText(); }
    QString qualifiedLabel() const override { return parameterQualifiedLabel(sibling()); }
    QString unitText() const override { return parameterUnitText(sibling()); }
    hmi::param::Param::Flags flags() const override
    {
        if constexpr (WithFlags)
            return sibling()->flags();
        else
            return Definition::flags();
    }
    typename Definition::ValueType step() const override
    {
        if constexpr (WithFlags) {
            using Value = typename Definition::ValueType;
            if (const auto* leaf = dynamic_cast<const hmi::param::ValueLeaf<Value>*>(sibling()))
                return leaf->step();
        }
        return Definition::step();
    }

private:
    const hmi::param::Param* sibling() const { return measurementField(measurementOwner(this), Field); }
};

// Editable exactly while the point's data flag (field 10) holds true; reading the flag
// computes it first when it is due.
template <typename Definition>
class LiveEditableMeasurement : public Definition
{
public:
    using Definition::Definition;
    bool isEditable() const override;
};

// The label as shown beside the owning cursor: "<label> of the <kind> cursor".
template <typename Definition>
class CursorQualifiedMeasurement : public Definition
{
public:
    using Definition::Definition;
    QString qualifiedLabel() const override { return measurementOwner(this)->pointLabel(this->label()); }
};

// The value shown with the frame point's description, and a cursor-qualified label with
// a suffix of its own.
template <typename Definition>
class SuffixedMeasurement : public Definition
{
public:
    using Definition::Definition;
    QString qualifiedLabel() const override;
    QString infoText() const override;
};

namespace measurementdef {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name>;
VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
using DerivedIntValue = DerivedIntValueRow;
using DerivedDoubleValue = DerivedDoubleValueRow;
using DerivedDoubleValueB = DerivedDoubleValueBRow;
using MeasurementDoubleLevel = MeasurementDoubleLevelRow;
using MeasurementNodeLevel = MeasurementNodeLevelRow;

#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name>;
VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// The classes, each its row's class or the computing class over it.
using CursorMeasurementParam01 = SuffixedMeasurement<CursorMeasurementParam01Row>;
using CursorMeasurementParam02 = MirroredMeasurement<CursorMeasurementParam02Row, PointYField, true>;
using CursorMeasurementParam03 = LiveEditableMeasurement<CursorMeasurementParam03Row>;
using CursorMeasurementParam04 = MirroredMeasurement<CursorMeasurementParam04Row, PartDepthField, false>;
using CursorMeasurementParam05 = MirroredMeasurement<CursorMeasurementParam05Row, PointXField, true>;
using CursorMeasurementParam06 = CursorMeasurementParam06Row;
using CursorMeasurementParam07 = CursorMeasurementParam07Row;
using CursorMeasurementParam08 = LiveEditableMeasurement<CursorMeasurementParam08Row>;
using CursorMeasurementParam09 = CursorMeasurementParam09Row;
using CursorMeasurementParam10 = CursorMeasurementParam10Row;
using CursorMeasurementParam11 = CursorMeasurementParam11Row;
using CursorMeasurementParam12 = CursorMeasurementParam12Row;
using CursorMeasurementParam13 = CursorMeasurementParam13Row;
using CursorMeasurementParam14 = CursorMeasurementParam14Row;
using CursorMeasurementParam15 = CursorMeasurementParam15Row;
using CursorMeasurementParam16 = LiveEditableMeasurement<CursorMeasurementParam16Row>;
using CursorMeasurementParam20 = LiveEditableMeasurement<CursorMeasurementParam20Row>;
using CursorMeasurementParam21 = CursorMeasurementParam21Row;
using CursorMeasurementParam22 = CursorMeasurementParam22Row;
using CursorMeasurementParam23 = CursorMeasurementParam23Row;
using CursorMeasurementParam24 = CursorMeasurementParam24Row;

#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name>;                 \
    using Name = CursorQualifiedMeasurement<Name##Row>;
VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name>;                 \
    using Name = Name##Row;
VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace measurementdef

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name)
VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name)
VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(measurementdef::Base, CursorMeasurementDefinitions,                                  \
                                  CursorMeasurementDefinitions::Name)
VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
