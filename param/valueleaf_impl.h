/*
 * Moves a value between its outside forms, the current value and the committed copy. Variants and
 * texts are converted, tested by isStorable() and handed to setValue(), the one setter here that
 * writes m_value; reading goes through value(), so the output forms follow an override of it.
 * Differences between value types are settled at compile time, by ValueTraits<T> and by if
 * constexpr. Limits come in only when checkRange() asks accepts(), after the value has been
 * stored.
 */
#pragma once
// The member definitions of ValueLeaf<T>. Included only where instances are
// compiled (valueleaf.cpp, and the files that add value types of their own).

#include "base/logger.h"
#include "base/typename.h"
#include "param/numbertext.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace hmi::param {

namespace valueleafdetail {
// The text QVariant::toString gives the values of the types it converts itself, made
// without a variant: a file writes one per leaf, and making and dispatching the variant
// cost more than the number's text.
template <typename T>
QString valueText(const T& value)
{
    // The shortest text that reads back as the same double, so 0.1 is written as "0.1" and nothing
    // is lost.
    if constexpr (std::is_same_v<T, double>)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    else if constexpr (std::is_same_v<T, qint32> || std::is_same_v<T, quint32>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else
        return ValueTraits<T>::toText(value);
}
} // namespace valueleafdetail

// Builds the display holder of the given kind for a leaf under construction.
template <typename T>
Param* createLeafHolder(ValueLeaf<T>* owner, int kind);

// The initial value goes in as given, without fitted() or isStorable(), and both copies start
// equal. The holder is built last, when the leaf it refers to has its values.
template <typename T, typename Enable>
ValueLeaf<T, Enable>::ValueLeaf(Param* parent, const QString& name, const T& initial, int holderKind)
    : Leaf(parent, name)
    , m_value(initial)
    , m_snapshot(initial)
{
    if (holderKind != NoHolder)
        m_holder = createLeafHolder<T>(this, holderKind);
}

template <typename T, typename Enable>
ValueLeaf<T, Enable>::~ValueLeaf()
{
    // Null for a leaf that is its own holder, since adoptHolder() never stores the leaf itself
    // here; otherwise this would delete the leaf a second time.
    delete m_holder;
}

template <typename T, typename Enable>
T ValueLeaf<T, Enable>::value() const
{
    // The lock covers the copying of the result, so the caller keeps a whole value after the
    // release.
    ParamSysLocker locker(true);
    return m_value;
}

template <typename T, typename Enable>
T ValueLeaf<T, Enable>::snapshotValue() const
{
    ParamSysLocker locker(true);
    return m_snapshot;
}

template <typename T, typename Enable>
T ValueLeaf<T, Enable>::fitted(const T& value) const
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
        // A negative decimals() counts as 0 and leaves nothing; passed on as -1, mid() would
        // return the whole text. With decimals() 3, "abcd" becomes "abc".
        const int longest = qMax(0, decimals());
        if (value.size() > longest)
            return value.mid(0, longest);
    }
    return value;
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::setValue(const T& value)
{
    ParamSysLocker locker(false);
    // Cut before the comparison: with "abc" stored and three characters allowed, "abcd" is cut to
    // "abc", counts as unchanged and returns false without a notification.
    const T stored = fitted(value);
    if (isWriteProtected() || !isStorable(stored) || ValueTraitsType::equal(m_value, stored))
        return false;
    // The value and its serial are in place before the observers are told, so an observer that
    // reads the leaf finds the new state.
    m_value = stored;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::isStorable(const T& value) const
{
    if constexpr (std::is_same_v<T, double>)
        return std::isfinite(value) || mayHoldNonFinite(value);
    else
        return true;
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::setFromVariant(const QVariant& variant)
{
    T taken{};
    // Tested here as well as in setValue(), which is virtual: an override of it receives only
    // storable values from this path. A false result can also mean that the value was already
    // stored.
    if (!ValueTraitsType::takeVariant(variant, taken) || !isStorable(taken))
        return false;
    return setValue(taken);
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::setFromString(const QString& text)
{
    T parsed{};
    if (!ValueTraitsType::parse(text, parsed)) {
        logError(QStringLiteral("%1: \"%2\" is not a value of this parameter").arg(path(), text));
        return false;
    }
    // setValue() would refuse this too, but its false also stands for an unchanged or
    // write-protected leaf; testing first lets the log name the reason.
    if (!isStorable(parsed)) {
        logError(QStringLiteral("%1: \"%2\" is no number this parameter can hold; it keeps its value").arg(path(), text));
        return false;
    }
    return setValue(parsed);
}

template <typename T, typename Enable>
QVariant ValueLeaf<T, Enable>::toVariant() const
{
    return ValueTraitsType::toVariant(value());
}

template <typename T, typename Enable>
QString ValueLeaf<T, Enable>::toString() const
{
    return valueleafdetail::valueText(value());
}

template <typename T, typename Enable>
void ValueLeaf<T, Enable>::setValueAttribute(XmlAttributes& attributes, QLatin1String name) const
{
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, qint32> || std::is_same_v<T, quint32>
                  || std::is_same_v<T, bool>) {
        // Read once, so the text and its size come from the same value even if another thread sets
        // the leaf meanwhile.
        const T current = value();
        char text[numberTextCapacity];
        int size = 0;
        if constexpr (std::is_same_v<T, double>)
            size = doubleText(current, text);
        else if constexpr (std::is_same_v<T, bool>) {
            // The lengths of "true" and "false". No terminating zero is copied, so the text is
            // valid only together with size.
            size = current ? 4 : 5;
            std::memcpy(text, current ? "true" : "false", size_t(size));
        } else
            size = integerText(current, text);
        if (size >= 0) {
            // A class that words its values its own way (toString) and did not override
            // this would save other text than it shows: every save in a debug build checks.
            Q_ASSERT_X(QLatin1String(text, size) == toString(), "ValueLeaf::setValueAttribute",
                       "toString() is overridden: override setValueAttribute as well");
            attributes.setPlain(name, text, size);
            return;
        }
        // No number: a class that holds one stands for a word of its own (see
        // mayHoldNonFinite), which its toString() gives.
        attributes.set(name, toString());
    } else {
        attributes.set(name, toString());
    }
}

template <typename T, typename Enable>
QString ValueLeaf<T, Enable>::snapshotToString() const
{
    return valueleafdetail::valueText(snapshotValue());
}

template <typename T, typename Enable>
QString ValueLeaf<T, Enable>::roundedText() const
{
    // Doubles and points are rounded and then written with decimals() places; other types have no
    // places and use their ordinary text.
    if constexpr (std::is_same_v<T, double> || isPointValue<T>)
        return ValueTraitsType::fixedText(rounded(value()), decimals());
    else
        return ValueTraitsType::toText(rounded(value()));
}

template <typename T, typename Enable>
QString ValueLeaf<T, Enable>::attributeText() const
{
    return Leaf::attributeText(storedValueTypeName<T>());
}

template <typename T, typename Enable>
int ValueLeaf<T, Enable>::metaTypeId() const
{
    if constexpr (isPointValue<T>)
        return qMetaTypeId<T>();
    else
        return ValueTraitsType::variantType();
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::accepts(const T& value) const
{
    return inRange(value);
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::inRange(const T& value) const
{
    // For a text minimum() and maximum() are not asked; decimals() is the only limit passed to the
    // test.
    if constexpr (std::is_same_v<T, QString>)
        return ValueTraitsType::within(value, T(), T(), decimals());
    else
        return ValueTraitsType::within(value, minimum(), maximum(), decimals());
}

template <typename T, typename Enable>
T ValueLeaf<T, Enable>::rounded(const T& value) const
{
    return ValueTraitsType::round(value, decimals());
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::equalRounded(const T& a, const T& b) const
{
    // Both sides go through the virtual rounded(), so a class that rounds its own way also decides
    // which values count as equal here.
    return ValueTraitsType::equal(rounded(a), rounded(b));
}

template <typename T, typename Enable>
NamedValueList ValueLeaf<T, Enable>::values(bool onlyAccepted) const
{
    if (!onlyAccepted)
        return valueList();
    // Held over the whole loop, so that the entries are all judged against one state of the tree.
    // A value type without named values gives an empty list.
    ParamSysLocker locker(true);
    NamedValueList accepted;
    for (const NamedValue& entry : valueList())
        if (accepts(ValueTraitsType::fromVariant(entry.second)))
            accepted << entry;
    return accepted;
}

template <typename T, typename Enable>
bool ValueLeaf<T, Enable>::equals(const QVariant& other) const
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

// Returns 2 for an accepted value and 0 for a refused one; storing is not undone here.
template <typename T, typename Enable>
int ValueLeaf<T, Enable>::checkRange(QString& message) const
{
    const T current = value();
    if (accepts(current))
        return 2;
    // A null message asks for the verdict alone and saves building the texts. An empty string that
    // is not null does get a message, so callers choose by how they initialise it.
    if (message.isNull())
        return 0;
    // The holder is asked first because it shows the value in its own unit; when it answers 0, the
    // message stays as the holder left it.
    if (m_holder && m_holder->validityMode(message) == 0)
        return 0;
    // Within the limits and still refused: a rule that a derived class added in accepts() failed,
    // so naming the limits would mislead the user.
    if (inRange(current)) {
        message = leaftexts::refusedValue(label(), displayText());
        return 0;
    }
    QString minimumText = ValueTraitsType::toText(minimum());
    QString maximumText = ValueTraitsType::toText(maximum());
    // The class's own extreme bounds mean "no limit"; long numbers say so in words.
    if (ValueTraitsType::equal(minimum(), classMinimum()) && minimumText.size() > 6)
        minimumText = leaftexts::noLimit();
    // A bound whose text has at most six characters, such as 9999, is shown as the number even
    // when it is the class's own.
    if (ValueTraitsType::equal(maximum(), classMaximum()) && maximumText.size() > 6)
        maximumText = leaftexts::noLimit();
    message = leaftexts::outOfRange(label(), displayText(), minimumText, maximumText);
    return 0;
}

template <typename T, typename Enable>
QVariant ValueLeaf<T, Enable>::traits(bool useRangeLimits) const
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
    // The entries carry no names, so readers depend on this order: minimum, maximum, default,
    // step, decimals.
    description << lower << upper << initial << increment << places;
    // QVariant copies the object at this address, so the local may go out of scope.
    return QVariant(traitsMetaTypeId(), &description);
}

template <typename T, typename Enable>
void ValueLeaf<T, Enable>::setHolderUnit(const int& code)
{
    // Uses m_holder and not holder(), which would answer the leaf itself when there is none. The
    // cast gives null for a missing holder and for one that is not a Leaf, and both throw.
    auto* presenter = dynamic_cast<Leaf*>(m_holder);
    if (!presenter)
        throw Exception(path()
                            + QCoreApplication::translate("hmi::param::ValueLeaf",
                                                          ": the value has no holder to show it in another unit"),
                        InternalError);
    presenter->setDisplayUnit(code);
}

template <typename T, typename Enable>
void ValueLeaf<T, Enable>::commit()
{
    // value() is virtual, so the committed copy takes what an override answers, which may differ
    // from m_value.
    m_snapshot = value();
    touchTransaction();
}

template <typename T, typename Enable>
void ValueLeaf<T, Enable>::revert()
{
    // An unchanged leaf keeps its serial. A changed one gets a fresh serial rather than its
    // earlier one, so whoever compares serials sees that the value moved again. No observer is
    // notified from here.
    if (isChanged()) {
        m_value = m_snapshot;
        setSerial(nextSerial());
    }
    // Comes after the test above, which reads the mark that this clears.
    clearChanged();
}

template <typename T, typename Enable>
const QString& ValueLeaf<T, Enable>::staticClassName()
{
    return storedValueInstanceName<StoredTemplate::ValueLeaf, T>();
}

template <typename T, typename Enable>
const QString& ValueLeaf<T, Enable>::staticTypeName()
{
    // Built on the first call, once per instance of the template, and kept until the program ends,
    // so the returned reference stays valid.
    static const QString name = composeTypeName(Leaf::staticTypeName(), staticClassName());
    return name;
}

template <typename T, typename Enable>
const NamedValueList& ValueLeaf<T, Enable>::valueList()
{
    // The named values are fetched once and shared by all leaves of this instance; names that
    // change later do not reach the list.
    static const NamedValueList values = ValueTraitsType::namedValues();
    return values;
}

} // namespace hmi::param
