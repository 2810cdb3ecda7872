#pragma once
// The member definitions of ValueLeaf<T>. Included only where instances are
// compiled (valueleaf.cpp, and the files that add value types of their own).

#include "base/logger.h"
#include "base/typename.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

namespace hmi::param {

// Builds the display holder of the given kind for a leaf under construction.
template <typename T>
Param* createLeafHolder(ValueLeaf<T>* owner, int kind);
// Refuses a display holder for a leaf whose value type has none.
[[noreturn]] void throwNoDisplaySide(const Param* leaf);

namespace leaftexts {
QString refusedValue(const QString& caption, const QString& displayText);
QString outOfRange(const QString& caption, const QString& displayText, const QString& minimum, const QString& maximum);
QString noLimit();
} // namespace leaftexts

template <typename T>
ValueLeaf<T>::ValueLeaf(Param* parent, const QString& name, const T& initial, int holderKind)
    : Leaf(parent, name)
    , m_value(initial)
    , m_snapshot(initial)
{
    if (holderKind == NoHolder)
        return;
    if constexpr (std::is_enum_v<T>)
        throwNoDisplaySide(this);
    else
        m_holder = createLeafHolder<T>(this, holderKind);
}

template <typename T>
ValueLeaf<T>::~ValueLeaf()
{
    delete m_holder;
}

template <typename T>
T ValueLeaf<T>::value() const
{
    ParamSysLocker locker(true);
    return m_value;
}

template <typename T>
T ValueLeaf<T>::snapshotValue() const
{
    ParamSysLocker locker(true);
    return m_snapshot;
}

template <typename T>
T ValueLeaf<T>::fitted(const T& value) const
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
        const int longest = qMax(0, decimals());
        if (value.size() > longest)
            return value.mid(0, longest);
    }
    return value;
}

template <typename T>
bool ValueLeaf<T>::setValue(const T& value)
{
    ParamSysLocker locker(false);
    const T stored = fitted(value);
    if (isWriteProtected() || ValueTraitsType::equal(m_value, stored))
        return false;
    m_value = stored;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

template <typename T>
bool ValueLeaf<T>::setFromVariant(const QVariant& variant)
{
    T taken{};
    if (!ValueTraitsType::takeVariant(variant, taken))
        return false;
    return setValue(taken);
}

template <typename T>
bool ValueLeaf<T>::setFromString(const QString& text)
{
    T parsed{};
    if (!ValueTraitsType::parse(text, parsed)) {
        logError(QStringLiteral("%1: \"%2\" is not a value of this parameter").arg(path(), text));
        return false;
    }
    return setValue(parsed);
}

template <typename T>
QVariant ValueLeaf<T>::toVariant() const
{
    return ValueTraitsType::toVariant(value());
}

template <typename T>
QString ValueLeaf<T>::toString() const
{
    return ValueTraitsType::toText(value());
}

template <typename T>
QString ValueLeaf<T>::snapshotToString() const
{
    return ValueTraitsType::toText(snapshotValue());
}

template <typename T>
QString ValueLeaf<T>::roundedText() const
{
    if constexpr (std::is_same_v<T, double> || isPointValue<T>)
        return ValueTraitsType::fixedText(rounded(value()), decimals());
    else
        return ValueTraitsType::toText(rounded(value()));
}

template <typename T>
QString ValueLeaf<T>::attributeText() const
{
    return Leaf::attributeText(storedValueTypeName<T>());
}

template <typename T>
int ValueLeaf<T>::metaTypeId() const
{
    if constexpr (isPointValue<T>)
        return qMetaTypeId<T>();
    else
        return ValueTraitsType::variantType();
}

template <typename T>
bool ValueLeaf<T>::accepts(const T& value) const
{
    return inRange(value);
}

template <typename T>
bool ValueLeaf<T>::inRange(const T& value) const
{
    if constexpr (std::is_same_v<T, QString>)
        return ValueTraitsType::within(value, T(), T(), decimals());
    else
        return ValueTraitsType::within(value, minimum(), maximum(), decimals());
}

template <typename T>
T ValueLeaf<T>::rounded(const T& value) const
{
    return ValueTraitsType::round(value, decimals());
}

template <typename T>
bool ValueLeaf<T>::equalRounded(const T& a, const T& b) const
{
    return ValueTraitsType::equal(rounded(a), rounded(b));
}

template <typename T>
NamedValueList ValueLeaf<T>::values(bool onlyAccepted) const
{
    if (!onlyAccepted)
        return valueList();
    ParamSysLocker locker(true);
    NamedValueList accepted;
    for (const NamedValue& entry : valueList())
        if (accepts(ValueTraitsType::fromVariant(entry.second)))
            accepted << entry;
    return accepted;
}

template <typename T>
bool ValueLeaf<T>::equals(const QVariant& other) const
{
    if constexpr (isPointValue<T>) {
        return toVariant() == other; // in the single precision of the variant form
    } else {
        const T taken = ValueTraitsType::fromVariant(other);
        if constexpr (std::is_same_v<T, double>)
            return value() == taken; // exact, unlike the tolerant setter
        else
            return ValueTraitsType::equal(value(), taken);
    }
}

template <typename T>
int ValueLeaf<T>::checkRange(QString& message) const
{
    const T current = value();
    if (accepts(current))
        return 2;
    if (message.isNull())
        return 0;
    if (m_holder && m_holder->validityMode(message) == 0)
        return 0;
    if (inRange(current)) {
        message = leaftexts::refusedValue(label(), displayText());
        return 0;
    }
    QString minimumText = ValueTraitsType::toText(minimum());
    QString maximumText = ValueTraitsType::toText(maximum());
    // The class's own extreme bounds mean "no limit"; long numbers say so in words.
    if (ValueTraitsType::equal(minimum(), classMinimum()) && minimumText.size() > 6)
        minimumText = leaftexts::noLimit();
    if (ValueTraitsType::equal(maximum(), classMaximum()) && maximumText.size() > 6)
        maximumText = leaftexts::noLimit();
    message = leaftexts::outOfRange(label(), displayText(), minimumText, maximumText);
    return 0;
}

template <typename T>
QVariant ValueLeaf<T>::traits(bool useRangeLimits) const
{
    if constexpr (std::is_same_v<T, Point3>)
        return QVariant(); // a point in space has no range for an editor to offer
    const QVariant places(decimals());
    const QVariant increment = ValueTraitsType::toVariant(step());
    const QVariant initial = ValueTraitsType::toVariant(defaultValue());
    const QVariant upper = ValueTraitsType::toVariant(useRangeLimits ? rangeMaximum() : maximum());
    const QVariant lower = ValueTraitsType::toVariant(useRangeLimits ? rangeMinimum() : minimum());
    Traits description;
    description.reserve(5);
    description << lower << upper << initial << increment << places;
    return QVariant(traitsMetaTypeId(), &description);
}

template <typename T>
void ValueLeaf<T>::setHolderUnit(const int& code)
{
    auto* presenter = dynamic_cast<Leaf*>(m_holder);
    if (!presenter)
        throw Exception(path()
                            + QCoreApplication::translate("hmi::param::ValueLeaf",
                                                          ": the value has no holder to show it in another unit"),
                        InternalError);
    presenter->setDisplayUnit(code);
}

template <typename T>
void ValueLeaf<T>::commit()
{
    m_snapshot = value();
    touchTransaction();
}

template <typename T>
void ValueLeaf<T>::revert()
{
    if (isChanged()) {
        m_value = m_snapshot;
        setSerial(nextSerial());
    }
    clearChanged();
}

template <typename T>
const QString& ValueLeaf<T>::staticClassName()
{
    return storedValueInstanceName<StoredTemplate::ValueLeaf, T>();
}

template <typename T>
const QString& ValueLeaf<T>::staticTypeName()
{
    static const QString name = composeTypeName(Leaf::staticTypeName(), staticClassName());
    return name;
}

template <typename T>
const NamedValueList& ValueLeaf<T>::valueList()
{
    static const NamedValueList values = ValueTraitsType::namedValues();
    return values;
}

} // namespace hmi::param
