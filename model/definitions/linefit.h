#pragma once
// A straight line y = intercept + slope * x fitted by least squares to sampled values of
// a scan, and the parameters of its owner that read the line.
//
// The owner (`LineFitOwner`) sits under a scan list element and holds one entry per
// index (a step, a low and a high value; the entry's value lies between them at the
// step's share of the scan's step count) and one direction per index. The fit takes
// the scan's index range (its first index and index count): either the interpolated
// values against the indexes' positions (index times the probe's index spacing), or
// the points reached along the directions at the interpolated lengths, relative to the
// owner's origin. A range that the entries or the directions do not cover, fewer than
// two entries or fewer than three indexes give the line (0, 0).
//
// Values that cannot be finite (a step count of 0, a direction of length 0, indexes that
// all lie at one position, the arcsine of a slope beyond 1, a span over a zero speed)
// are stored as they come out, but the parameters holding them are invalid; none of
// them is ever converted to an integer.

#include "base/numeric.h"
#include "model/config/modelnode.h"
#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "model/definitions/valuepairdefinitions.h" // KeptDerivedLeaf
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/paramref.h"

#include <QPointer>
#include <QVector>

namespace hmi::model {

class ScanNode;
class ProbeNode;
class LineFitOwner;

// --- the fit itself ------------------------------------------------------------------------------

struct FitSample
{
    quint32 step = 0;
    double lowValue = 0.0;
    double highValue = 0.0;
};

struct FittedLine
{
    double intercept = 0.0;
    double slope = 0.0;
};

// lowValue + (highValue - lowValue) * (step / stepCount), divided as unsigned numbers
// in double precision: not finite for a step count of 0.
double interpolatedValue(const FitSample& sample, quint32 stepCount);

// The least-squares line through (x[i], y[i]), x taken about its mean: the normal
// equations solved through a Householder QR of the 2x2 system. (0, 0) when the sizes
// differ or fewer than two points are given; not finite when every x is the same (a
// spacing of 0), which fixes no slope.
FittedLine solveLine(const QVector<double>& x, const QVector<double>& y);

// The inputs of one fit: what the owner, its scan and the scan's probe hold.
struct LineFitInputs
{
    QVector<FitSample> entries;
    QVector<Vector2> directions;
    bool usePoints = false;
    double originX = 0.0;
    double originY = 0.0;
    double valueOffset = 0.0;
    qint32 firstIndex = 0;
    qint32 indexCount = 0;
    quint32 stepCount = 0;
    double indexSpacing = 0.0;
};

// The interpolated values of the range against the positions of their indexes; (0, 0)
// when the entries do not cover the range.
FittedLine fitSamples(const LineFitInputs& inputs);
// The points along the range's directions, scaled to the interpolated values plus the
// offset, relative to the origin; (0, 0) when the entries or the directions do not
// cover the range.
FittedLine fitPoints(const LineFitInputs& inputs);
// What the owner's fit answers: (0, 0) for fewer than two entries or fewer than three
// indexes, else the fit the inputs choose.
FittedLine fitLine(const LineFitInputs& inputs);

// --- the owner's classes -------------------------------------------------------------------------

// One entry of the owner's list.
class FitEntry : public ModelNode<FitEntry>
{
public:
    static constexpr char storedClassName[] = "model::FitEntry";
    static constexpr int storedVersion = 1;

    FitEntry(hmi::param::Param* parent, const QString& name);
    FitSample sample() const;

    hmi::param::ValueLeaf<quint32> step{this, QStringLiteral("step"), 0u};
    hmi::param::DoubleLeaf lowValue{this, QStringLiteral("lowValue"), 0.0};
    hmi::param::DoubleLeaf highValue{this, QStringLiteral("highValue"), 0.0};
};

// The owner's entries: an entry added or removed makes the owner's line due again.
class FitEntryList : public NamedList<FitEntry>
{
public:
    using NamedList::NamedList;
    void childAdded(hmi::param::Param* child) override;
    void childRemoved(hmi::param::Param* child) override;

private:
    void entriesChanged();
};

// The line itself: a derived node holding the two coefficients.
class LineFitParam : public hmi::param::DerivedParam
{
public:
    LineFitParam(hmi::param::Param* parent, const QString& name);
    double intercept() const;
    double slope() const;
    // Invalid while a coefficient is not finite; the message names the node.
    bool validate(QString& message) const override;
    // A change of what the fit reads makes the line due again.
    void dependencyChanged(hmi::param::Param* source) override;
    QString label() const override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    // Always true once the inputs were read; a scan that cannot be reached is logged
    // and keeps the previous line.
    bool recompute() override;

private:
    FittedLine m_line;
};

} // namespace hmi::model

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_LINE_FIT_DEFINITIONS(X)                                                                                 \
    X(GroupFlag, ParameterLeaf<param::BooleanLeaf>)                                                                    \
    X(TargetProduct, ParameterLeaf<param::StringLeaf>)                                                                 \
    X(GroupChoice, ParameterLeaf<param::IntegerLeaf>)                                                                  \
    X(GroupItem4, param::Param)                                                                                        \
    X(GroupNodeBase, param::Param)                                                                                     \
    X(GroupNodeLevel, linefit::GroupNodeBase)                                                                          \
    X(GroupNode, linefit::GroupNodeLevel)                                                                              \
    X(GroupValue6, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(FitAngle, param::DerivedLeaf<double>)                                                                            \
    X(GroupValue8, KeptDerivedLeaf<double>)                                                                            \
    X(FitSpan, param::DerivedLeaf<double>)                                                                             \
    X(FitLineValue, param::DerivedLeaf<double>)                                                                        \
    X(GroupValue12, ParameterLeaf<param::RealLeaf>)                                                                    \
    X(GroupValue13, ParameterLeaf<param::RealLeaf>)                                                                    \
    X(GroupQuantity, ParameterLeaf<param::LengthLeaf>)

namespace hmi::model {

struct LineFitDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_LINE_FIT_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The angle's scale (degrees per radian, c1 / c2).
    static constexpr double angleScaleNumerator = 180.0;
    static constexpr double angleScaleDenominator = 3.14159265358979323846;
    // The share of the probe's second value in the position the line is evaluated at.
    static constexpr float positionShare = 0.5f;
    static constexpr float value12Highest = 100.0f;
    static constexpr float value13Highest = 250.0f;
};

namespace linefit {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, LineFitDefinitions, LineFitDefinitions::Name>;
VORLAN_LINE_FIT_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace linefit

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, LineFitDefinitions, LineFitDefinitions::Name)
VORLAN_LINE_FIT_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The product the owner's settings are meant for: the default product at first; any
// text is accepted (the catalogue decides what it offers).
class TargetProductParam : public linefit::TargetProduct
{
public:
    using linefit::TargetProduct::TargetProduct;
    QString defaultValue() const override;
    bool accepts(const QString&) const override { return true; }
    // The catalogue's products, listed once.
    static QStringList availableProducts();
};

// A flag of the group that names its owner's class.
class FitOwnerFlag : public linefit::GroupValue6
{
public:
    using linefit::GroupValue6::GroupValue6;
    static const QString& ownerTypeName();
};

// A double computed from the owner's line: invalid while it is not finite.
template <typename Definition>
class FittedValueLeaf : public Definition
{
public:
    FittedValueLeaf(LineFitOwner* owner, const QString& name);
    bool accepts(const double& value) const override;

protected:
    LineFitOwner* owner() const;
};

// asin(slope) in degrees, or atan(slope) while the owner fits points.
class FitAngleParam : public FittedValueLeaf<linefit::FitAngle>
{
public:
    using FittedValueLeaf::FittedValueLeaf;

protected:
    bool recompute() const override;
};

// 2 * |intercept - the wedge's height| / the scan's velocity.
class FitSpanParam : public FittedValueLeaf<linefit::FitSpan>
{
public:
    using FittedValueLeaf::FittedValueLeaf;

protected:
    bool recompute() const override;
};

// The line at v = wedge height + probe pitch + probe element size * share:
// intercept - v * slope.
class FitLineValueParam : public FittedValueLeaf<linefit::FitLineValue>
{
public:
    using FittedValueLeaf::FittedValueLeaf;

protected:
    bool recompute() const override;
};

// The owner of the fit; placed under a scan list element, whose scan gives the range.
class LineFitOwner : public ModelNode<LineFitOwner>
{
public:
    static constexpr char storedClassName[] = "model::LineFitOwner";
    static constexpr int storedVersion = 1;

    // The child of the scan's probe that gives the index spacing.
    static constexpr char spacingPath[] = "pitchPrimary";

    LineFitOwner(hmi::param::Param* parent, const QString& name);
    ~LineFitOwner() override;

    // The scan of the list element above; null when there is none.
    ScanNode* scan() const;
    // The probe the scan's first reference designates; ParamNotFoundException when it
    // designates none.
    ProbeNode* probe() const;

    // The directions, one per index (not a node: set as a whole).
    const QVector<Vector2>& directions() const { return m_directions; }
    void setDirections(const QVector<Vector2>& directions);

    // Everything the fit reads, under the tree lock; the scan's values only when there
    // is a scan, the probe's spacing only when the scan has a probe.
    LineFitInputs fitInputs() const;

private:
    QVector<Vector2> m_directions;
    QPointer<hmi::param::ParamRef> m_probeRef;

public:
    FitEntryList entries{this, QStringLiteral("entries")};
    hmi::param::BoolValueLeaf usePoints{this, QStringLiteral("usePoints"), false};
    hmi::param::DoubleLeaf originX{this, QStringLiteral("originX"), 0.0};
    hmi::param::DoubleLeaf originY{this, QStringLiteral("originY"), 0.0};
    hmi::param::DoubleLeaf valueOffset{this, QStringLiteral("valueOffset"), 0.0};
    linefit::GroupFlag groupFlag{this, QStringLiteral("groupFlag")};
    TargetProductParam targetProduct{this, QStringLiteral("targetProduct")};
    linefit::GroupChoice groupChoice{this, QStringLiteral("groupChoice")};
    FitOwnerFlag ownerFlag{this, QStringLiteral("ownerFlag")};
    LineFitParam lineFit{this, QStringLiteral("lineFit")};
    FitAngleParam fitAngle{this, QStringLiteral("fitAngle")};
    FitSpanParam fitSpan{this, QStringLiteral("fitSpan")};
    FitLineValueParam fitLineValue{this, QStringLiteral("fitLineValue")};
    linefit::GroupValue12 value12{this, QStringLiteral("value12")};
    linefit::GroupValue13 value13{this, QStringLiteral("value13")};
    linefit::GroupQuantity quantity{this, QStringLiteral("quantity")};
};

extern template class FittedValueLeaf<linefit::FitAngle>;
extern template class FittedValueLeaf<linefit::FitSpan>;
extern template class FittedValueLeaf<linefit::FitLineValue>;

} // namespace hmi::model
