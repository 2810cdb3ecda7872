/*
 * Computes differences of two watched parameters and keeps them current as the parameters change.
 * A change arrives in dependencyChanged, which either takes the leaf out of its list, when the
 * parameter is going away, or hands the change to the base; a later recompute reads both inputs as
 * doubles and stores the result. The difference leaves take their description from the first
 * parameter and fall back on their definition when it is missing. Template bodies are kept here,
 * so each leaf type used elsewhere needs an explicit instantiation in this file.
 */
#include "model/definitions/cursordefinitions.h"

#include "model/config/encoderaxisnode.h"
#include "param/listparam.h"

#include <cmath>
#include <iterator>

namespace hmi::model {

namespace {

constexpr char twoInputContext[] = "CursorBase::TwoInputLeaf";

// The rows carry names and nothing else, because units, flags, decimals and notes are taken from
// parameter A at run time. Their order has to match the header's list; the assertion below
// compares just the counts.
constexpr DefinitionRow cursorRows[] = {
    DefinitionRow("CursorBase::DifferenceA"),
    DefinitionRow("CursorBase::DifferenceB"),
    DefinitionRow("CursorBase::DifferenceC"),
    DefinitionRow("CursorBase::DifferenceCountA"),
    DefinitionRow("CursorBase::DifferenceCountB"),
};
static_assert(std::size(cursorRows) == CursorDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, CursorDefinitions, CursorDefinitions::Name)
VORLAN_CURSOR_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const CursorDefinitions::rows = cursorRows;
const DefinitionTable CursorDefinitions::table = {"CursorBase", cursorRows, int(std::size(cursorRows)), nullptr, 0};

// --- two inputs ---------------------------------------------------------------------------

template <typename Base>
TwoInputLeaf<Base>::TwoInputLeaf(param::Param* parent, const QString& name, param::Param* first,
                                 param::Param* second)
    : Base(parent, name)
{
    setInputs(first, second);
}

template <typename Base>
void TwoInputLeaf<Base>::setInputs(param::Param* first, param::Param* second)
{
    param::ParamSysLocker locker;
    // Runs before the members are overwritten, while they still name the old nodes. Going from
    // (x1, x2) to (x2, x3) drops x1, leaves x2 watched and adds x3; a node already destroyed reads
    // as null and is skipped.
    for (param::Param* old : {m_first.data(), m_second.data()})
        if (old && old != first && old != second)
            this->removeDependency(old);
    // Adding once matters when a node was already watched or is given as both inputs.
    for (param::Param* input : {first, second})
        if (input)
            this->addDependencyOnce(input);
    m_first = first;
    m_second = second;
    // The stored result belongs to the former inputs, so it has to be computed again even if no
    // node reports a change.
    this->invalidate();
}

template <typename Base>
bool TwoInputLeaf<Base>::validate(QString& message) const
{
    if (!hasInputs()) {
        // A null message means the caller wants no text, whereas an empty but non-null one is
        // filled. The text is appended, so what earlier checks wrote is kept.
        if (!message.isNull())
            message += QCoreApplication::translate(twoInputContext, "%1 lacks one of the two nodes it is computed from.")
                           .arg(this->path());
        return false;
    }
    return Base::validate(message);
}

template <typename Base>
bool TwoInputLeaf<Base>::inputValues(double& first, double& second) const
{
    // On failure both output arguments keep the values the caller gave them.
    if (!hasInputs())
        return false;
    first = m_first->toVariant().toDouble();
    second = m_second->toVariant().toDouble();
    return true;
}

template <typename Base>
void TwoInputLeaf<Base>::dependencyChanged(param::Param* source)
{
    // A null source is not counted as an input, so it goes straight to the base, as does a change
    // from some other dependency.
    const bool input = source && (source == first() || source == second());
    if (input && source->notificationsBlocked()) {
        if (this->notificationsBlocked())
            return;
        // With no parent, or a parent that is not a list, the cast gives null and the change is
        // handled as an ordinary one below.
        if (auto* list = dynamic_cast<param::ListParam*>(this->parentParam())) {
            list->removeElement(this); // deletes this leaf: nothing may follow
            return;
        }
    }
    Base::dependencyChanged(source);
}

template class TwoInputLeaf<param::DerivedLeaf<double>>;
template class TwoInputLeaf<param::DerivedLeaf<qint32>>;

// --- difference leaves --------------------------------------------------------------------

template <typename Definition>
ForwardedDifferenceLeaf<Definition>::ForwardedDifferenceLeaf(param::Param* parent, const QString& name, const QString& text,
                                                  param::Param* a, param::Param* b)
    : Base(parent, name, a, b)
    , m_text(text)
{
}

// Null when A is missing and also when it is a parameter but not a leaf; values, unit and decimals
// then come from the definition.
template <typename Definition>
const param::Leaf* ForwardedDifferenceLeaf<Definition>::leafA() const
{
    return dynamic_cast<const param::Leaf*>(sourceA());
}

template <typename Definition>
param::NamedValueList ForwardedDifferenceLeaf<Definition>::values(bool onlyAccepted) const
{
    const param::Leaf* a = leafA();
    return a ? a->values(onlyAccepted) : Base::values(onlyAccepted);
}

template <typename Definition>
QString ForwardedDifferenceLeaf<Definition>::infoText() const
{
    return sourceA() ? sourceA()->infoText() : Base::infoText();
}

template <typename Definition>
param::Param::Flags ForwardedDifferenceLeaf<Definition>::flags() const
{
    return sourceA() ? sourceA()->flags() : Base::flags();
}

template <typename Definition>
int ForwardedDifferenceLeaf<Definition>::unit() const
{
    const param::Leaf* a = leafA();
    return a ? a->unit() : Base::unit();
}

// A null child asks about this leaf itself, which is inactive as soon as either input is missing.
template <typename Definition>
bool ForwardedDifferenceLeaf<Definition>::isChildActive(const param::Param* child) const
{
    if (child)
        return Base::isChildActive(child);
    return sourceA() && sourceA()->isActive() && sourceB() && sourceB()->isActive();
}

template <typename Definition>
bool ForwardedDifferenceLeaf<Definition>::validate(QString& message) const
{
    // Lets the base report the missing input, and guards the calls below from a null source. With
    // both present, the base's own validation is not run.
    if (!this->hasInputs())
        return Base::validate(message);
    return sourceA()->validate(message) && sourceB()->validate(message);
}

template <typename Definition>
QString ForwardedDifferenceLeaf<Definition>::noteText() const
{
    return sourceA() ? sourceA()->noteText() : Base::noteText();
}

template <typename Definition>
int ForwardedDifferenceLeaf<Definition>::decimals() const
{
    const param::Leaf* a = leafA();
    return a ? a->decimals() : Base::decimals();
}

template <typename Definition>
bool ForwardedDifferenceLeaf<Definition>::recompute() const
{
    double a = 0.0;
    double b = 0.0;
    // Returning false without storing leaves the leaf dirty, so a later read tries again.
    if (!this->inputValues(a, b))
        return false;
    // Subtracting as doubles keeps large counts from overflowing: 2000000000 - (-2000000000) is
    // 4000000000, stored as 2147483647. Fractions are cut, so 7.5 - 10.0 stores -2.
    if constexpr (std::is_integral_v<typename Base::ValueType>)
        this->store(saturatedInt(a - b));
    else
        this->store(a - b);
    return true;
}

template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions, CursorDefinitions::DifferenceA>>;
template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions, CursorDefinitions::DifferenceB>>;
template class ForwardedDifferenceLeaf<Defined<param::DerivedLeaf<double>, CursorDefinitions, CursorDefinitions::DifferenceC>>;
template class ForwardedDifferenceLeaf<
    Defined<param::DerivedLeaf<qint32>, CursorDefinitions, CursorDefinitions::DifferenceCountA>>;
template class ForwardedDifferenceLeaf<
    Defined<param::DerivedLeaf<qint32>, CursorDefinitions, CursorDefinitions::DifferenceCountB>>;
// These two plain forms are the bases of the absolute differences below.
template class ForwardedDifferenceLeaf<param::DerivedLeaf<double>>;
template class ForwardedDifferenceLeaf<param::DerivedLeaf<qint32>>;

// --- absolute differences -----------------------------------------------------------------

template <typename T, int Number>
bool AbsoluteDifference<T, Number>::recompute() const
{
    double first = 0.0;
    double second = 0.0;
    if (!this->inputValues(first, second))
        return false;
    // The magnitude is taken before the conversion to int, so the lowest int is never negated,
    // which would overflow. Inputs 2.0 and 5.75 give 3.75, stored as 3 by the integer form.
    const double difference = std::fabs(first - second);
    if constexpr (std::is_integral_v<T>)
        this->store(T(saturatedInt(difference)));
    else
        this->store(difference);
    return true;
}

template class AbsoluteDifference<qint32, 1>;
template class AbsoluteDifference<double, 2>;
template class AbsoluteDifference<double, 3>;
template class AbsoluteDifference<double, 4>;

// --- always true --------------------------------------------------------------------------

const QString& TrueFlagLeaf::staticClassName()
{
    static const QString name = QStringLiteral("model::TrueFlagLeaf");
    return name;
}

// Composed from the base's name on the first call and then kept, so the returned reference stays
// valid.
const QString& TrueFlagLeaf::staticTypeName()
{
    static const QString name = param::composeTypeName(DerivedLeaf::staticTypeName(), staticClassName());
    return name;
}

// Reads no input, so unlike the two-input leaves it cannot fail.
bool TrueFlagLeaf::recompute() const
{
    store(true);
    return true;
}

} // namespace hmi::model
