/*
 * Builds part features from four quadrants and keeps their values, heights and sums in step. The
 * functions handed to QuadComputed and QuadValue hold the arithmetic, and the sources and
 * dependencies registered beside them tell when it is due again. A feature builds its quadrants,
 * then the sums that read them, then registers the values its coupling starts from, and couples
 * once at the end. Later changes arrive in dependencyChanged, where couple copies left to right or
 * forces lower values from the width. A height that cannot be computed travels as not-a-number
 * until validate reports it.
 */
#include "model/config/quadfeatures.h"

#include "model/config/partnode.h"
#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomElement>

#include <cmath>
#include <limits>
#include <utility>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// f(a) = tan((90 - a) degrees). In single precision an angle near 0 rounds onto the
// right angle itself, whose tangent flips sign: double keeps the steep faces' heights.
constexpr double rightAngle = 90.0;
constexpr double pi = 3.14159265358979323846;
constexpr double halfTurn = 180.0;

// Indexed by the Quadrant enum and used as child names, so the order here must stay that of the
// enum.
const char* const quadrantNames[4] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};

} // namespace

double quadHeightA(double run, double angleDegrees)
{
    // Outside (0, 90] the tangent runs off to huge or negative ratios: no height there.
    if (!(angleDegrees > 0.0 && angleDegrees <= rightAngle))
        return notANumber;
    // An angle of 60 gives tan(30 degrees), about 0.577, so a run of 5 yields a height of about
    // 2.89; at 90 the ratio and the height are 0.
    const double ratio = std::tan((rightAngle - angleDegrees) * pi / halfTurn);
    const double height = run * ratio;
    // The angle test says nothing about the run: an infinite or not-a-number run, or an
    // overflowing product, is caught here.
    return std::isfinite(height) ? height : notANumber;
}

// --- leaves ---------------------------------------------------------------------------------------

template <typename Definition>
QuadComputed<Definition>::QuadComputed(Param* parent, const QString& name, const QVector<Param*>& sources,
                                       std::function<double()> compute)
    : Definition(parent, name)
    , m_compute(std::move(compute))
{
    ParamSysLocker locker;
    // The function is opaque to the leaf, so a node it reads but that is not listed in sources
    // could change without the leaf computing again.
    for (Param* source : sources)
        this->addSource(source);
}

template <typename Definition>
bool QuadComputed<Definition>::recompute() const
{
    // Not-a-number is stored like a usable result and still answers true; validate is where it
    // turns into an error.
    this->store(m_compute());
    return true;
}

template <typename Definition>
bool QuadComputed<Definition>::validate(QString& message) const
{
    // Tested before the definition's own rules, because a not-a-number compares false with both
    // limits and could slip through a range check.
    if (std::isnan(this->value())) {
        message = QCoreApplication::translate("hmi::model::ComputedDouble", "%1 cannot be computed from the values given.")
                      .arg(this->objectName());
        return false;
    }
    return Definition::validate(message);
}

template <typename Definition>
QuadValue<Definition>::QuadValue(Param* parent, const QString& name, double initial, Bound lower, Bound upper)
    : Definition(parent, name, initial)
    , m_lower(std::move(lower))
    , m_upper(std::move(upper))
{
}

template <typename Definition>
double QuadValue<Definition>::minimum() const
{
    // An empty function means no computed bound. A given one runs at each call, so the limit
    // follows the leaves it reads instead of freezing at construction.
    return m_lower ? m_lower() : Definition::minimum();
}

template <typename Definition>
double QuadValue<Definition>::maximum() const
{
    return m_upper ? m_upper() : Definition::maximum();
}

// The member templates are defined in this source file, so other units can link only to the
// instantiations listed here; a new alias in the header over another definition needs its own
// line.
template class QuadComputed<quaddef::RightRemainder>;
template class QuadComputed<quaddef::LeftRemainder>;
template class QuadComputed<quaddef::BottomOffsets>;
template class QuadComputed<quaddef::TopOffsets>;
template class QuadComputed<ModeQualified<quaddef::HeightB>>;
template class QuadComputed<ModeQualified<quaddef::HeightA>>;
template class QuadValue<ModeQualified<quaddef::Extent>>;
template class QuadValue<ModeQualified<quaddef::Inset>>;
template class QuadValue<ModeQualified<quaddef::Shift>>;
template class QuadValue<ModeQualified<quaddef::OffsetB>>;
template class QuadValue<ModeQualified<quaddef::OffsetA>>;
template class QuadValue<ModeQualified<quaddef::Angle>>;

bool QuadAngle::setValue(const double& value)
{
    // Refusing leaves the held angle as it was. The finite test comes first, so inRange is not
    // asked about infinities or not-a-number.
    if (!std::isfinite(value) || !inRange(value))
        return false;
    return QuadValue::setValue(value);
}

void QuadAngle::fromXml(const QDomElement& element)
{
    const QLatin1String attribute(xml::valueAttribute);
    double stored = 0.0;
    // An absent value, text that does not parse and an acceptable angle all take the ordinary
    // path; only a number that was read and is out of limits, or not finite, goes on to the
    // warning.
    if (!element.hasAttribute(attribute) || !ValueTraits<double>::parse(element.attribute(attribute), stored)
        || (std::isfinite(stored) && inRange(stored))) {
        QuadValue::fromXml(element);
        return;
    }
    logWarning(QStringLiteral("%1: the stored angle %2 lies outside %3 to %4 degrees and is not taken")
                   .arg(path(), element.attribute(attribute), QString::number(minimum()), QString::number(maximum())));
    // The stored document is not the reader's to change.
    QDomElement kept = element.cloneNode(true).toElement();
    // Copies of a QDomElement share one node, which is why the attribute is removed from a deep
    // clone. The base then reads the rest of the element as if no value had been stored.
    kept.removeAttribute(attribute);
    QuadValue::fromXml(kept);
}

// --- quadrants -----------------------------------------------------------------------------------

template <typename Index>
QuadSegment::QuadSegment(Param* parent, const QString& name, int index, Index*)
    : Param(parent, name)
{
    ParamSysLocker locker;
    // The unnamed Index pointer is there for deduction alone: a constructor template cannot be
    // given its argument explicitly, so the families pass a typed null. The parameter hides the
    // member of the same name, hence this->index.
    this->index = new Index(this, QStringLiteral("index"), index);
}

QuadSegmentA::QuadSegmentA(Param* parent, const QString& name, int index, QuadFeatureBase* feature)
    : QuadSegment(parent, name, index, static_cast<quaddef::IndexA*>(nullptr))
{
    ParamSysLocker locker;
    // The offset may reach half the width, 10 for the default width of 20. That limit moves with
    // the width, so the width is added as a dependency below.
    auto* ownOffset = new QuadOffsetA(this, QStringLiteral("offset"), quad::defaultOffset, {},
                                      [feature] { return quad::widthFactor * feature->widthValue(); });
    offset = ownOffset;
    offset->addDependency(&feature->width);
    angle = new QuadAngle(this, QStringLiteral("angle"), quad::defaultAngle);
    QuadAngle* const ownAngle = angle;
    // With the defaults the run is 0.5 x 20 - 5 = 5, and 60 degrees make the height about 2.89.
    height = new QuadHeightA(this, QStringLiteral("height"), {angle, offset, &feature->width}, [=] {
        return quadHeightA(quad::widthFactor * feature->widthValue() - ownOffset->value(), ownAngle->value());
    });
    // The order must match QuadSegmentA::forced: the offset is forced, the angle is left alone.
    values = {offset, angle};
}

QuadSegmentB::QuadSegmentB(Param* parent, const QString& name, int index, QuadFeatureBase* feature)
    : QuadSegment(parent, name, index, static_cast<quaddef::IndexB*>(nullptr))
{
    ParamSysLocker locker;
    extent = new QuadExtent(this, QStringLiteral("extent"), quad::defaultOffset);
    extent->addDependency(&feature->width);
    QuadExtent* const ownExtent = extent;
    // Extent and inset together may not exceed the part's thickness: for a thickness of 20 and an
    // extent of 5 the inset ends at 15.
    inset = new QuadInset(this, QStringLiteral("inset"), 0.0, {},
                          [=] { return feature->thicknessValue() - ownExtent->value(); });
    inset->addDependency(feature->thicknessLeaf());
    inset->addDependency(extent);
    shift = new QuadShift(this, QStringLiteral("shift"), 0.0);
    shift->addDependency(extent);
    QuadInset* const ownInset = inset;
    QuadShift* const ownShift = shift;
    height = new QuadHeightB(this, QStringLiteral("height"), {inset, extent, &feature->width},
                             [=] { return ownExtent->value() - ownInset->value(); });
    // Here the function is the lower bound: the offset may not fall below extent plus shift, which
    // is 5 + 0 = 5 with the defaults.
    offset = new QuadOffsetB(this, QStringLiteral("offset"), quad::defaultOffset,
                             [=] { return ownExtent->value() + ownShift->value(); });
    offset->addDependency(&feature->width);
    offset->addDependency(extent);
    offset->addDependency(inset);
    offset->addDependency(shift);
    // This is the row order of QuadSegmentB::forced, not the order of creation; changing one
    // without the other would force the wrong leaves.
    values = {offset, inset, shift, extent};
}

// --- features --------------------------------------------------------------------------------------

QuadFeatureBase::QuadFeatureBase(Param* parent, const QString& name)
    : PartFeature(parent, name)
    , width(this, QStringLiteral("width"), quad::defaultWidth, true)
{
}

double QuadFeatureBase::widthValue() const
{
    ParamSysLocker locker(true);
    return width.value();
}

Param* QuadFeatureBase::thicknessLeaf() const
{
    // The part is used unchecked, and buildChildren calls this during construction, so a feature
    // must be created where part() already answers.
    return part()->thickness();
}

double QuadFeatureBase::thicknessValue() const
{
    ParamSysLocker locker(true);
    return part()->thickness()->value();
}

template <typename Segment>
void QuadFeatureBase::buildChildren()
{
    ParamSysLocker locker;
    // couple reads this table, so it has to be set before the first coupling.
    m_forced = Segment::forced;
    for (int i = 0; i < 4; ++i)
        quadrants[i] = new Segment(this, QString::fromLatin1(quadrantNames[i]), i, this);
    // Points at the member array, so the functions below look the quadrants up when they run. The
    // sums come after the loop because their source lists need the finished heights and offsets.
    QuadSegment* const* q = quadrants;
    Param* thickness = thicknessLeaf();
    // With a thickness of 20 and two heights of 5 the remainder is 10. A not-a-number height
    // carries over, making the remainder invalid too.
    auto remainder = [this, q](int upper, int lower) {
        return [this, q, upper, lower] {
            return thicknessValue() - (q[upper]->height->value() + q[lower]->height->value());
        };
    };
    auto sum = [q](int first, int second) {
        return [q, first, second] { return q[first]->offset->value() + q[second]->offset->value(); };
    };
    rightRemainder = new QuadSum(this, QStringLiteral("rightRemainder"),
                                        {q[TopRight]->height, q[BottomRight]->height, thickness},
                                        remainder(TopRight, BottomRight));
    leftRemainder = new QuadLeftSum(this, QStringLiteral("leftRemainder"),
                                       {q[TopLeft]->height, q[BottomLeft]->height, thickness},
                                       remainder(TopLeft, BottomLeft));
    bottomOffsets = new QuadBottomSum(this, QStringLiteral("bottomOffsets"),
                                       {q[BottomLeft]->offset, q[BottomRight]->offset}, sum(BottomLeft, BottomRight));
    topOffsets = new QuadTopSum(this, QStringLiteral("topOffsets"), {q[TopLeft]->offset, q[TopRight]->offset},
                                    sum(TopLeft, TopRight));
}

void QuadFeatureBase::addCouplingDependencies(QuadCoupling coupling, const int* /*forced*/)
{
    // Registers only what a coupling reads, not the quadrants it writes, so its own writes do not
    // come back through these dependencies.
    switch (coupling) {
    case QuadCoupling::None:
        break;
    // The feature hears of offset changes here, although couple has nothing to copy for this case.
    case QuadCoupling::Free:
        for (QuadSegment* quadrant : quadrants)
            addDependency(quadrant->offset);
        break;
    case QuadCoupling::Symmetric:
        for (DoubleLeaf* value : quadrants[TopLeft]->values)
            addDependency(value);
        for (DoubleLeaf* value : quadrants[BottomLeft]->values)
            addDependency(value);
        break;
    case QuadCoupling::OneSided:
        addDependency(&width);
        break;
    case QuadCoupling::OneSidedSymmetric:
        addDependency(&width);
        for (DoubleLeaf* value : quadrants[TopLeft]->values)
            addDependency(value);
        break;
    }
}

void QuadFeatureBase::couple(QuadCoupling coupling)
{
    ParamSysLocker locker;
    // Goes by row number, which works because all four quadrants of a feature are of one family.
    auto copy = [this](int from, int to) {
        for (int i = 0; i < quadrants[from]->values.size(); ++i) {
            const double value = quadrants[from]->values[i]->value();
            quadrants[to]->values[i]->setValue(value);
        }
    };
    // With a width of 20, v is 10. Family A gets lower offsets of 10, leaving a run and height of
    // 0; family B is given offset 10, shift -10 and extent 10. Rows marked 0, the angle or the
    // inset, keep their values.
    auto forceLower = [this] {
        const double v = quad::widthFactor * widthValue();
        for (int quadrant : {BottomRight, BottomLeft})
            for (int i = 0; i < quadrants[quadrant]->values.size(); ++i)
                if (m_forced[i] != 0)
                    quadrants[quadrant]->values[i]->setValue(m_forced[i] * v);
    };
    switch (coupling) {
    case QuadCoupling::None:
    case QuadCoupling::Free:
        break;
    case QuadCoupling::Symmetric:
        copy(TopLeft, TopRight);
        copy(BottomLeft, BottomRight);
        break;
    case QuadCoupling::OneSided:
        forceLower();
        break;
    case QuadCoupling::OneSidedSymmetric:
        // Only the upper pair is mirrored; unforced lower values stay independent on each side.
        copy(TopLeft, TopRight);
        forceLower();
        break;
    }
}

template <int Row>
QuadFeature<Row>::QuadFeature(Param* parent, const QString& name)
    : QuadFeatureBase(parent, name)
{
    ParamSysLocker locker;
    buildChildren<Segment>();
    // Needs the quadrants from buildChildren, since it takes their leaves as dependencies.
    addCouplingDependencies(row.coupling, Segment::forced);
    kind.invalidate();
    notifyObservers();
    // Brings fresh defaults under the rule at once: a one-sided feature's lower offsets go from 5
    // to 10 at the default width.
    couple(row.coupling);
}

template <int Row>
void QuadFeature<Row>::dependencyChanged(Param* source)
{
    // Coupling runs before the base reacts, so the base finds the quadrants already adjusted.
    // While notifications are blocked the values stay as they are.
    if (!notificationsBlocked())
        couple(row.coupling);
    QuadFeatureBase::dependencyChanged(source);
}

template <int... Rows>
void registerRows(TypeRegistry* registry, std::integer_sequence<int, Rows...>)
{
    (registry->registerFactory(QuadFeature<Rows>::staticClassName(), &createNode<QuadFeature<Rows>>), ...);
}

void registerQuadFeatures(TypeRegistry* registry)
{
    // The sequence is sized from the class table, so a row added there is registered too, in table
    // order.
    registerRows(registry, std::make_integer_sequence<int, quadFeatureClassCount>());
}

} // namespace hmi::model
