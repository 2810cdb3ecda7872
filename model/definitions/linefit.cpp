/*
 * Fits a straight line to a run of entries and derives an angle, a span and a value on the line
 * from it. Changes of the entries, the options, the directions or the followed scan children
 * arrive at LineFitParam::dependencyChanged, which marks a stamp stale so that the line becomes
 * due. Its recompute takes a snapshot of the inputs through fitInputs, hands it to the free
 * fitting functions and stores the result. The three derived leaves refresh the line before they
 * read it. An Exception thrown during a recompute is logged there and turned into a false return.
 */
#include "model/definitions/linefit.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/productcatalogue.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

#include <Eigen/Dense>

#include <cmath>
#include <iterator>
#include <limits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

// --- the fit itself ------------------------------------------------------------------------------

double interpolatedValue(const FitSample& sample, quint32 stepCount)
{
    // With a low value of 10, a high value of 20 and step 3 of 4 this gives 17.5. Both counts are
    // converted first, since an integer division would give 0 there. A stepCount of 0 yields a
    // value that is not finite, which LineFitParam::validate later refuses.
    return sample.lowValue + (sample.highValue - sample.lowValue) * (double(sample.step) / double(stepCount));
}

// Least squares line through the points. For x = 1, 2, 3 and y = 3, 5, 7 the mean is 2, the
// centred positions are -1, 0, 1, the solution is (5, 2), and the result is intercept 1 and slope
// 2. Sizes that differ, or fewer than two points, give the default line.
FittedLine solveLine(const QVector<double>& x, const QVector<double>& y)
{
    // Sizes are settled here: Eigen's own checks would stop the process.
    if (x.size() != y.size() || x.size() < 2)
        return {};
    const Eigen::Index n = x.size();
    // The positions are taken about their mean: far from 0 the normal equations of the
    // raw positions lose most of their digits to the large, nearly equal sums.
    double mean = 0.0;
    for (double value : x)
        mean += value;
    mean /= double(n);
    Eigen::MatrixX2d a(n, 2);
    Eigen::VectorXd b(n);
    bool spread = false;
    for (Eigen::Index i = 0; i < n; ++i) {
        a(i, 0) = 1.0;
        a(i, 1) = x.at(int(i)) - mean;
        b(i) = y.at(int(i));
        // The raw positions are compared with the first one, not the centred ones, so rounding in
        // the mean can't make equal positions look different.
        spread = spread || x.at(int(i)) != x.at(0);
    }
    // Positions that all coincide fix no slope: no line, rather than one made up.
    if (!spread)
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    // Centred positions add up to about 0, so the off-diagonal terms nearly vanish and the two
    // unknowns hardly disturb each other.
    const Eigen::Matrix2d normal = a.transpose() * a;
    const Eigen::Vector2d right = a.transpose() * b;
    const Eigen::Vector2d solution = normal.householderQr().solve(right);
    // The solved constant is the height at the mean position. Moving back by slope times mean
    // gives the intercept at position 0, in the example 5 - 2 * 2 = 1.
    return {solution(0) - solution(1) * mean, solution(1)};
}

namespace {

// Whether [first, first + count) lies within a container of size elements.
bool lineFitCovers(qint32 first, qint32 count, int size)
{
    // The sum is formed in 64 bits because first and count may each be close to the 32-bit limit:
    // 2147483647 + 1 would overflow there and could pass as a small number. An empty range at the
    // very end is accepted, and solveLine then returns the default line.
    return first >= 0 && count >= 0 && qint64(first) + qint64(count) <= qint64(size);
}

} // namespace

FittedLine fitSamples(const LineFitInputs& inputs)
{
    const qint32 first = inputs.firstIndex;
    const qint32 count = inputs.indexCount;
    if (!lineFitCovers(first, count, inputs.entries.size()))
        return {};
    QVector<double> x(count);
    QVector<double> y(count);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 k = first + i;
        // The position uses the index k in the whole entry list, not i, so the intercept belongs
        // to index 0 even when the run starts later. A first index of 4 with spacing 0.5 gives
        // 2.0, 2.5, 3.0. A spacing of 0 makes all positions coincide and leads to the NaN line.
        x[i] = double(k) * inputs.indexSpacing;
        y[i] = interpolatedValue(inputs.entries.at(k), inputs.stepCount);
    }
    return solveLine(x, y);
}

// Turns each entry into a point at its length along its direction, so entries and directions have
// to cover the same index range. The value offset enters only here; fitSamples leaves it out.
FittedLine fitPoints(const LineFitInputs& inputs)
{
    const qint32 first = inputs.firstIndex;
    const qint32 count = inputs.indexCount;
    if (!lineFitCovers(first, count, inputs.entries.size()) || !lineFitCovers(first, count, inputs.directions.size()))
        return {};
    QVector<double> x(count);
    QVector<double> y(count);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 k = first + i;
        const double length = interpolatedValue(inputs.entries.at(k), inputs.stepCount) + inputs.valueOffset;
        const Vector2& direction = inputs.directions.at(k);
        // A direction of length 0 scales by a value that is not finite, and so does the line.
        const double scale = length / direction.norm();
        // Dividing by the norm makes the length of the direction irrelevant. Direction (3, 4) with
        // length 10 gives scale 2 and the point (6, 8), before the origin is taken off.
        x[i] = direction.x() * scale - inputs.originX;
        y[i] = direction.y() * scale - inputs.originY;
    }
    return solveLine(x, y);
}

FittedLine fitLine(const LineFitInputs& inputs)
{
    // At least three indices are required. A negative count becomes a very large unsigned number
    // and passes this test, but the range check in both fitting functions then rejects it.
    if (inputs.entries.size() < 2 || quint32(inputs.indexCount) <= 2u)
        return {};
    return inputs.usePoints ? fitPoints(inputs) : fitSamples(inputs);
}

// --- the entries ---------------------------------------------------------------------------------

FitEntry::FitEntry(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    // The owner's line follows the values of its entries.
    ParamSysLocker locker;
    // The owner is two levels up, since the list stands between it and the entry. An entry built
    // elsewhere registers nothing.
    if (auto* owner = dynamic_cast<LineFitOwner*>(parent ? parent->parentParam() : nullptr))
        for (Param* value : std::initializer_list<Param*>{&step, &lowValue, &highValue})
            owner->lineFit.addDependency(value);
}

FitSample FitEntry::sample() const
{
    ParamSysLocker locker;
    return {step.value(), lowValue.value(), highValue.value()};
}

void FitEntryList::childAdded(Param* child)
{
    // The base class goes first, so the list is already up to date when the line is told to follow
    // it.
    NamedList::childAdded(child);
    entriesChanged();
}

void FitEntryList::childRemoved(Param* child)
{
    NamedList::childRemoved(child);
    entriesChanged();
}

void FitEntryList::entriesChanged()
{
    ParamSysLocker locker;
    if (auto* owner = dynamic_cast<LineFitOwner*>(parentParam()))
        owner->lineFit.dependencyChanged(this);
}

// --- the line ------------------------------------------------------------------------------------

LineFitParam::LineFitParam(Param* parent, const QString& name)
    : DerivedParam(parent, name)
{
}

// Returns the stored value without refreshing it. A caller that needs the current line has to call
// refresh first, as lineFitOf does.
double LineFitParam::intercept() const
{
    ParamSysLocker locker;
    return m_line.intercept;
}

double LineFitParam::slope() const
{
    ParamSysLocker locker;
    return m_line.slope;
}

bool LineFitParam::validate(QString& message) const
{
    if (!DerivedParam::validate(message))
        return false;
    ParamSysLocker locker;
    if (std::isfinite(m_line.intercept) && std::isfinite(m_line.slope))
        return true;
    // The text is composed only for a caller that passes a non-null string; the return value is
    // the same either way.
    if (!message.isNull())
        message = QCoreApplication::translate("LineFitOwner::LineFitParam", "%1: the fitted line is not finite.")
                      .arg(path());
    return false;
}

void LineFitParam::dependencyChanged(Param* source)
{
    // The owner's members are no sources of the stamp (an invalid entry list must still
    // give the empty line): their changes mark the stamp stale, whose own change then
    // makes the line due.
    if (source != &stamp()) {
        stamp().markStale();
        return;
    }
    DerivedParam::dependencyChanged(source);
}

const QString& LineFitParam::staticClassName()
{
    static const QString name = QStringLiteral("model::LineFitParam");
    return name;
}

const QString& LineFitParam::staticTypeName()
{
    static const QString name = hmi::param::composeTypeName(DerivedParam::staticTypeName(), staticClassName());
    return name;
}

QString LineFitParam::label() const
{
    return QCoreApplication::translate("LineFitOwner::LineFitParam", "Fitted line");
}

bool LineFitParam::recompute()
{
    ParamSysLocker locker;
    try {
        auto* owner = parentAs<LineFitOwner>();
        FittedLine line;
        // An invalid entry list is not a failure: the default line is stored and the recompute
        // succeeds, so values of an earlier fit don't linger.
        if (owner->entries.isValid()) {
            const LineFitInputs inputs = owner->fitInputs();
            line = fitLine(inputs);
        }
        // Assigned only after everything that may throw, so a failed recompute leaves the earlier
        // line whole.
        m_line = line;
        return true;
    } catch (const Exception& error) {
        logError(path() + QStringLiteral(": the line keeps its last fit: ") + error.message());
        return false;
    }
}

// --- the owner's parameters ----------------------------------------------------------------------

QString TargetProductParam::defaultValue() const
{
    return ProductCatalogue::defaultProductId();
}

QStringList TargetProductParam::availableProducts()
{
    // The catalogue is asked once, on the first call. Products added to it later don't appear
    // while the process runs.
    static const QStringList products = productCatalogue().listProductFiles();
    return products;
}

const QString& FitOwnerFlag::ownerTypeName()
{
    static const QString name = hmi::param::composeTypeName(Param::staticTypeName(), LineFitOwner::staticClassName());
    return name;
}

template <typename Definition>
FittedValueLeaf<Definition>::FittedValueLeaf(LineFitOwner* owner, const QString& name)
    : Definition(owner, name)
{
    ParamSysLocker locker;
    this->addSource(&owner->lineFit);
    this->addSource(&owner->usePoints);
}

template <typename Definition>
bool FittedValueLeaf<Definition>::accepts(const double& value) const
{
    // The finite test comes first, so the definition's own check never sees a NaN or an infinity.
    return std::isfinite(value) && Definition::accepts(value);
}

template <typename Definition>
LineFitOwner* FittedValueLeaf<Definition>::owner() const
{
    return this->template parentAs<LineFitOwner>();
}

// The template members are defined in this source file, so other files can link only against the
// instances listed here. A further definition needs its own line.
template class FittedValueLeaf<linefit::FitAngle>;
template class FittedValueLeaf<linefit::FitSpan>;
template class FittedValueLeaf<linefit::FitLineValue>;

namespace {

// The owner's line, brought up to date; a failure is logged and leaves the caller's
// value as it was.
const LineFitParam* lineFitOf(LineFitOwner* owner)
{
    owner->lineFit.refresh();
    return &owner->lineFit;
}

double lineFitLeafValue(const Param* node)
{
    // The cast is unchecked: the node passed in has to be a DoubleLeaf.
    return static_cast<const hmi::param::DoubleLeaf*>(node)->value();
}

} // namespace

bool FitAngleParam::recompute() const
{
    ParamSysLocker locker;
    try {
        LineFitOwner* fitOwner = owner();
        const double s = lineFitOf(fitOwner)->slope();
        // With points, the slope is a rise over a run, hence the arc tangent; with samples, it is
        // a change of value per distance along the row, hence the arc sine. A slope of 1 gives
        // about 0.785 or 1.571 before scaling. Beyond 1 in size the arc sine is NaN, which accepts
        // refuses.
        const double angle = fitOwner->usePoints.value() ? std::atan(s) : std::asin(s);
        store(angle * LineFitDefinitions::angleScaleNumerator / LineFitDefinitions::angleScaleDenominator);
        return true;
    } catch (const Exception& error) {
        logError(path() + QStringLiteral(": ") + error.message());
        return false;
    }
}

bool FitSpanParam::recompute() const
{
    ParamSysLocker locker;
    try {
        LineFitOwner* fitOwner = owner();
        const double a = lineFitOf(fitOwner)->intercept();
        ScanNode* scan = fitOwner->scan();
        if (!scan)
            throw Exception(path() + QStringLiteral(": no scan above the fit"), WrongTypeError);
        const double b = fitOwner->probe()->wedge()->height.value();
        const double c = scan->childAs<hmi::param::DerivedLeaf<double>>(14)->value();
        // An intercept of 12, a height of 2 and a divisor of 4 give 5. The absolute value makes
        // the order of the two heights irrelevant.
        store(2.0 * std::abs(a - b) / c);
        return true;
    } catch (const Exception& error) {
        logError(path() + QStringLiteral(": ") + error.message());
        return false;
    }
}

bool FitLineValueParam::recompute() const
{
    ParamSysLocker locker;
    try {
        LineFitOwner* fitOwner = owner();
        ProbeNode* probe = fitOwner->probe();
        const double a = probe->wedge()->height.value();
        const double b = lineFitLeafValue(probe->definition(ProbeDefinitions::PitchPrimary));
        const double c = lineFitLeafValue(probe->definition(ProbeDefinitions::ElementSizePrimary));
        const double v = a + b + c * double(LineFitDefinitions::positionShare);
        const LineFitParam* line = lineFitOf(fitOwner);
        Eigen::RowVector2d m(1.0, -v);
        const Eigen::Vector2d w(line->intercept(), line->slope());
        // The product is intercept - v * slope, the line's height at position -v. Intercept 10,
        // slope 2 and v = 3 give 4. It is a 1 by 1 matrix, from which value() takes the number.
        store((m * w).value());
        return true;
    } catch (const Exception& error) {
        logError(path() + QStringLiteral(": ") + error.message());
        return false;
    }
}

// --- the owner -----------------------------------------------------------------------------------

LineFitOwner::LineFitOwner(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    for (Param* input : std::initializer_list<Param*>{&entries, &usePoints, &originX, &originY, &valueOffset})
        lineFit.addDependency(input);
    // Without a scan above, the line follows only the owner's own members. The child numbers below
    // are positions in the scan node, and fitInputs reads 52, 56 and 4 by the same numbers, so
    // both places have to change together.
    if (ScanNode* found = scan()) {
        // The first index, the last one, the count, the step count and the probe
        // reference; and the spacing of whichever probe the reference designates.
        for (int number : {52, 53, 56, 4, 7})
            lineFit.addDependency(found->child(number));
        // Kept so that the destructor can undo the binding on the same reference, without
        // searching for the scan again.
        m_probeRef = &found->probeRef();
        m_probeRef->bindPaths(&lineFit.stamp(), {QLatin1String(spacingPath)});
    }
    groupFlag.setValue(groupFlag.defaultValue());
    targetProduct.setValue(targetProduct.defaultValue());
    groupChoice.setValue(groupChoice.defaultValue());
    ownerFlag.setValue(ownerFlag.defaultValue());
    value12.setValue(value12.defaultValue());
    value13.setValue(value13.defaultValue());
    quantity.setValue(quantity.defaultValue());
}

LineFitOwner::~LineFitOwner()
{
    ParamSysLocker locker;
    // A reference that is itself being destroyed is left alone.
    if (m_probeRef && !m_probeRef->isDestroying())
        m_probeRef->unbind(&lineFit.stamp());
}

ScanNode* LineFitOwner::scan() const
{
    ParamSysLocker locker;
    return scanOf(parentParam());
}

ProbeNode* LineFitOwner::probe() const
{
    ParamSysLocker locker;
    ScanNode* found = scan();
    if (!found)
        throw Exception(path() + QStringLiteral(": no scan above the fit"), WrongTypeError);
    return found->probeRef().typedTarget();
}

void LineFitOwner::setDirections(const QVector<Vector2>& directions)
{
    ParamSysLocker locker;
    m_directions = directions;
    // The directions are a plain vector without a parameter of their own, so the change is
    // reported by hand with the owner as source. Any source other than the stamp marks the stamp
    // stale.
    lineFit.dependencyChanged(this);
}

// Copies everything the fit needs under one lock, so the fitting functions work on plain data.
// Children that are not a FitEntry are skipped and take up no index. Without a scan, the index
// range, step count and spacing keep their defaults.
LineFitInputs LineFitOwner::fitInputs() const
{
    ParamSysLocker locker;
    LineFitInputs inputs;
    for (Param* element : entries.children())
        if (auto* entry = dynamic_cast<FitEntry*>(element))
            inputs.entries << entry->sample();
    inputs.directions = m_directions;
    inputs.usePoints = usePoints.value();
    inputs.originX = originX.value();
    inputs.originY = originY.value();
    inputs.valueOffset = valueOffset.value();
    if (ScanNode* found = scan()) {
        inputs.firstIndex = found->childAs<hmi::param::IntLeaf>(52)->value();
        inputs.indexCount = found->childAs<hmi::param::ValueLeaf<qint32>>(56)->value();
        inputs.stepCount = quint32(found->childAs<hmi::param::ValueLeaf<qint32>>(4)->value());
        // A missing probe is tolerated here: the spacing then keeps its default.
        if (Param* target = found->probeRef().tryTarget())
            inputs.indexSpacing =
                lineFitLeafValue(static_cast<ProbeNode*>(target)->definition(ProbeDefinitions::PitchPrimary));
    }
    return inputs;
}

// --- the rows ------------------------------------------------------------------------------------

namespace {

using Row = DefinitionRow;
using LD = LineFitDefinitions;

constexpr Row lineFitRows[] = {
    Row("LineFitOwner::GroupFlag").attribute(0),
    Row("LineFitOwner::TargetProduct").attribute(1),
    Row("LineFitOwner::GroupChoice")
        .infoText(QT_TRANSLATE_NOOP("LineFitOwner::GroupChoice", "Which group of values the fit serves."))
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::GroupChoice", "Fit group")),
    // Node classes of the group, known by their names: the group's item, and its node
    // two levels below a plain node.
    Row("LineFitOwner::GroupItem4"),
    Row("LineFitOwner::GroupNodeBase"),
    Row("LineFitOwner::GroupNodeLevel"),
    Row("LineFitOwner::GroupNode"),
    Row("LineFitOwner::GroupValue6"),
    Row("LineFitOwner::FitAngle")
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::FitAngle", "Fitted angle")),
    // A value of the group its owner computes into it.
    Row("LineFitOwner::GroupValue8")
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::GroupValue8", "Fit group value")),
    Row("LineFitOwner::FitSpan")
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::FitSpan", "Fitted span")),
    Row("LineFitOwner::FitLineValue")
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::FitLineValue", "Value on the fitted line")),
    Row("LineFitOwner::GroupValue12").maximum(LD::value12Highest),
    Row("LineFitOwner::GroupValue13").maximum(LD::value13Highest),
    Row("LineFitOwner::GroupQuantity")
        .infoText(QT_TRANSLATE_NOOP("LineFitOwner::GroupQuantity", "Fit length"))
        .longLabel(QT_TRANSLATE_NOOP("LineFitOwner::GroupQuantity", "Fit length"))
        .flags(0x6)
        .minimum(0.0),
};
// Checks the number of rows only. Two swapped rows would still compile, and each would then
// describe the other's definition.
static_assert(std::size(lineFitRows) == LD::RowCount);

// The owner builds every child itself; the places are its children's.
constexpr DefinitionPlacement lineFitPlacements[] = {
    {6, "groupFlag", LD::GroupFlag, nullptr},       {7, "targetProduct", LD::TargetProduct, nullptr},
    {8, "groupChoice", LD::GroupChoice, nullptr},   {9, "ownerFlag", LD::GroupValue6, nullptr},
    {11, "fitAngle", LD::FitAngle, nullptr},        {12, "fitSpan", LD::FitSpan, nullptr},
    {13, "fitLineValue", LD::FitLineValue, nullptr}, {14, "value12", LD::GroupValue12, nullptr},
    {15, "value13", LD::GroupValue13, nullptr},     {16, "quantity", LD::GroupQuantity, nullptr},
};

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, LineFitDefinitions, LineFitDefinitions::Name)
VORLAN_LINE_FIT_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const LineFitDefinitions::rows = lineFitRows;
// Both counts come from the arrays, so they follow when an entry is added. Only 10 of the 15 rows
// have a place; the others describe classes that are not direct children here.
const DefinitionTable LineFitDefinitions::table = {"LineFitOwner", lineFitRows, int(std::size(lineFitRows)),
                                                   lineFitPlacements, int(std::size(lineFitPlacements))};

} // namespace hmi::model
