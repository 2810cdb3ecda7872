#pragma once
// Part features described by four quadrants of the part's cross-section (upper left,
// upper right, lower left, lower right). Family A gives each quadrant an offset from
// the centre line and an angle; family B lengths only (extent, inset, shift, offset).
// Both have the same width, quadrant keys and derived sums, so a kind change carries
// the shared values over. The classes of a family differ only in how they couple
// quadrants: the right ones follow the left ones, the lower ones are forced from the
// width, or both for the upper pair.

#include "model/config/partfeature.h"
#include "model/definitions/quaddefinitions.h"
#include "param/leafclasses.h"

#include <functional>

namespace hmi::model {

namespace quad {
// The factor of the width that bounds an offset and sets the one-sided quadrants.
inline constexpr double widthFactor = 0.5;
inline constexpr double defaultWidth = 20.0;
inline constexpr double defaultOffset = 5.0;
inline constexpr double defaultAngle = 60.0;
} // namespace quad

// A double computed from other nodes by a function the owner gives, over its definition.
template <typename Definition>
class QuadComputed : public Definition
{
public:
    QuadComputed(hmi::param::Param* parent, const QString& name, const QVector<hmi::param::Param*>& sources,
                 std::function<double()> compute);
    // A value that cannot be computed (not a number) makes the leaf invalid.
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;

private:
    std::function<double()> m_compute;
};

// A quadrant value over its definition; some answer computed bounds, which stand
// before the definition's.
template <typename Definition>
class QuadValue : public Definition
{
public:
    using Bound = std::function<double()>;
    QuadValue(hmi::param::Param* parent, const QString& name, double initial, Bound lower = {}, Bound upper = {});
    double minimum() const override;
    double maximum() const override;

private:
    Bound m_lower;
    Bound m_upper;
};

// The feature's sums and the quadrants' values and heights under their definitions;
// a quadrant's are named after it.
using QuadSum = QuadComputed<quaddef::RightRemainder>;
using QuadLeftSum = QuadComputed<quaddef::LeftRemainder>;
using QuadBottomSum = QuadComputed<quaddef::BottomOffsets>;
using QuadTopSum = QuadComputed<quaddef::TopOffsets>;
using QuadHeightB = QuadComputed<ModeQualified<quaddef::HeightB>>;
using QuadHeightA = QuadComputed<ModeQualified<quaddef::HeightA>>;
using QuadExtent = QuadValue<ModeQualified<quaddef::Extent>>;
using QuadInset = QuadValue<ModeQualified<quaddef::Inset>>;
using QuadShift = QuadValue<ModeQualified<quaddef::Shift>>;
using QuadOffsetB = QuadValue<ModeQualified<quaddef::OffsetB>>;
using QuadOffsetA = QuadValue<ModeQualified<quaddef::OffsetA>>;

// A family-A angle. Its limits hold even while the configuration does not validate: near
// 0 degrees the face's height runs off far beyond any part. So an angle outside them is
// refused when set, and not taken when read from a file (the leaf keeps what it holds,
// and says so in the log).
class QuadAngle : public QuadValue<ModeQualified<quaddef::Angle>>
{
public:
    using QuadValue::QuadValue;
    bool setValue(const double& value) override;
    void fromXml(const QDomElement& element) override;
};

class QuadFeatureBase;

// The height of a family-A face: the run left by the offset times the ratio that the
// angle (degrees, within (0, 90]) gives, tan(90 - angle) in double precision; not a
// number outside that range.
double quadHeightA(double run, double angleDegrees);

class QuadSegment : public hmi::param::Param
{
public:
    // Builds the index (first child) of the family's class.
    template <typename Index>
    QuadSegment(hmi::param::Param* parent, const QString& name, int index, Index*);

    hmi::param::IntLeaf* index = nullptr;
    // The values the couplings copy and force, in the family's row order.
    QVector<hmi::param::DoubleLeaf*> values;
    hmi::param::DoubleLeaf* offset = nullptr;
    hmi::param::DerivedLeaf<double>* height = nullptr;
};

class QuadSegmentA : public QuadSegment
{
public:
    // The rows of the coupled values: offset, angle.
    static constexpr int valueCount = 2;
    // Per row, how the one-sided rule forces a lower quadrant's value from k x width.
    static constexpr int forced[valueCount] = {1, 0};

    QuadSegmentA(hmi::param::Param* parent, const QString& name, int index, QuadFeatureBase* feature);
    QuadAngle* angle = nullptr;
};

class QuadSegmentB : public QuadSegment
{
public:
    // The rows of the coupled values: offset, inset, shift, extent.
    static constexpr int valueCount = 4;
    static constexpr int forced[valueCount] = {1, 0, -1, 1};

    QuadSegmentB(hmi::param::Param* parent, const QString& name, int index, QuadFeatureBase* feature);
    QuadExtent* extent = nullptr;
    QuadInset* inset = nullptr;
    QuadShift* shift = nullptr;
};

enum class QuadCoupling { None, Free, Symmetric, OneSided, OneSidedSymmetric };

class QuadFeatureBase : public PartFeature
{
public:
    enum Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };

    QuadFeatureBase(hmi::param::Param* parent, const QString& name);
    bool hasSide() const override { return true; }
    double widthValue() const;
    double thicknessValue() const;
    hmi::param::Param* thicknessLeaf() const;

    quaddef::Width width;
    QuadSegment* quadrants[4] = {};
    QuadSum* rightRemainder = nullptr;
    QuadLeftSum* leftRemainder = nullptr;
    QuadBottomSum* bottomOffsets = nullptr;
    QuadTopSum* topOffsets = nullptr;

protected:
    // Builds the quadrants (the family's) and the derived sums, in the stored order.
    template <typename Segment>
    void buildChildren();
    void couple(QuadCoupling coupling);
    void addCouplingDependencies(QuadCoupling coupling, const int* forced);

private:
    const int* m_forced = nullptr;
};

// What a family answers, whatever its coupling: the code the part's scene chooses the
// section's geometry by, and the format version of the stored feature. Family A (three
// values a quadrant) is row 0, family B (five) row 1.
struct QuadFamilyRow
{
    int typeCode;
    int version;
};
inline constexpr QuadFamilyRow quadFamilyRows[] = {
    {3, 1},
    {5, 4},
};

// The stored class names, kinds and couplings of the quadrant classes, in registration
// order after the feature base; rows 0 to 3 family A, 4 to 8 family B.
struct QuadFeatureClassRow
{
    const char* className;
    int kind;
    bool selectable;
    int family;
    QuadCoupling coupling;
};
inline constexpr QuadFeatureClassRow quadFeatureClassRows[] = {
    {"model::QuadFeatureA", 1, true, 0, QuadCoupling::None},
    {"model::QuadFeatureASymmetric", 2, true, 0, QuadCoupling::Symmetric},
    // Not selectable: reports the kind of the one-sided symmetric form.
    {"model::QuadFeatureAOneSided", 3, false, 0, QuadCoupling::OneSided},
    {"model::QuadFeatureAOneSidedSymmetric", 3, true, 0, QuadCoupling::OneSidedSymmetric},
    {"model::QuadFeatureBSymmetric", 4, true, 1, QuadCoupling::Symmetric},
    {"model::QuadFeatureBFree", 5, true, 1, QuadCoupling::Free},
    {"model::QuadFeatureBOneSidedSymmetric", 6, true, 1, QuadCoupling::OneSidedSymmetric},
    // Not selectable: report the kinds of the free and the one-sided symmetric forms.
    {"model::QuadFeatureB", 5, false, 1, QuadCoupling::None},
    {"model::QuadFeatureBOneSided", 6, false, 1, QuadCoupling::OneSided},
};
inline constexpr int quadFeatureClassCount = int(sizeof(quadFeatureClassRows) / sizeof(quadFeatureClassRows[0]));

template <int Row>
class QuadFeature : public QuadFeatureBase
{
public:
    static constexpr const QuadFeatureClassRow& row = quadFeatureClassRows[Row];
    using Segment = std::conditional_t<row.family == 0, QuadSegmentA, QuadSegmentB>;

    QuadFeature(hmi::param::Param* parent, const QString& name);

    int classCode() const override { return row.kind; }
    int typeCode() const override { return quadFamilyRows[row.family].typeCode; }
    int version() const override { return quadFamilyRows[row.family].version; }
    void dependencyChanged(hmi::param::Param* source) override;

    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName()
    {
        static const QString name = QString::fromLatin1(row.className);
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(PartFeature::staticTypeName(), staticClassName());
        return name;
    }
};

using QuadFeatureA = QuadFeature<0>;
using QuadFeatureASymmetric = QuadFeature<1>;
using QuadFeatureAOneSided = QuadFeature<2>;
using QuadFeatureAOneSidedSymmetric = QuadFeature<3>;
using QuadFeatureBSymmetric = QuadFeature<4>;
using QuadFeatureBFree = QuadFeature<5>;
using QuadFeatureBOneSidedSymmetric = QuadFeature<6>;
using QuadFeatureB = QuadFeature<7>;
using QuadFeatureBOneSided = QuadFeature<8>;

// Registers every quadrant class with the feature registry.
void registerQuadFeatures(hmi::param::TypeRegistry* registry);

} // namespace hmi::model
