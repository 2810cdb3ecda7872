#pragma once
// The value leaf: one typed value with its committed copy. setValue() stores under
// the tree lock, takes a fresh serial and notifies; the commit hook keeps the value
// as the committed copy, the revert hook goes back to it. A value is never checked
// when it is stored: checkRange() refuses it when the transaction is validated, and
// the whole transaction is then rolled back.
//
// One template serves every value type through ValueTraits<T>; the common instances
// are compiled once in valueleaf.cpp. Classes derived from an instance answer their
// own parameter's limits, default, step, unit and decimals.

#include "param/displayunits.h"
#include "param/leaf.h"
#include "param/valuetraits.h"

namespace hmi::param {

using NamedValues = NamedValueList;

// The text-list leaf: an ordered list of texts, at most decimals() of them. Its text
// form is a JSON array of strings, which keeps every text (commas, quotes, empty
// entries) and reads back as the same list.
namespace traits {
QString textListText(const QStringList& value);
bool parseTextList(const QString& text, QStringList& value);
} // namespace traits

template <>
struct ValueTraits<QStringList> : PlainValueTraits<QStringList, QMetaType::QStringList>
{
    static QString toText(const QStringList& value) { return traits::textListText(value); }
    static bool parse(const QString& text, QStringList& value) { return traits::parseTextList(text, value); }
    static QStringList lowest() { return {}; }
    static QStringList highest() { return {}; }
    static QStringList noLimitMaximum() { return {}; }
    static QStringList defaultStep() { return {}; }
    static int defaultDecimals() { return 9999; }
    // A list is tested by its length only: decimals is the longest list allowed.
    static bool within(const QStringList& value, const QStringList&, const QStringList&, int decimals)
    {
        return value.size() <= decimals;
    }
    static QStringList round(const QStringList& value, int) { return value; }
};

// Refuses a display holder for a leaf whose value type has none.
[[noreturn]] void throwNoDisplaySide(const Param* leaf);

// The messages of a refused value, the same for every value leaf.
namespace leaftexts {
QString refusedValue(const QString& caption, const QString& displayText);
QString outOfRange(const QString& caption, const QString& displayText, const QString& minimum, const QString& maximum);
QString noLimit();
} // namespace leaftexts

// Enable selects a specialisation for a family of value types: the catalogued
// enumerations share one base instead of an instance each (enumleaf.h).
template <typename T, typename Enable = void>
class ValueLeaf : public Leaf
{
public:
    using ValueType = T;
    using ValueTraitsType = ValueTraits<T>;

    ValueLeaf(Param* parent, const QString& name, const T& initial = T(), int holderKind = NoHolder);
    ~ValueLeaf() override;

    // The current value, read under the tree lock.
    virtual T value() const;
    // False when write-protected, not storable (isStorable) or equal to the stored
    // value; true when it stored. A text or text list longer than decimals() allows is
    // cut to that length first.
    virtual bool setValue(const T& value);
    virtual T defaultValue() const { return T(); }
    virtual T maximum() const { return ValueTraitsType::highest(); }
    virtual T minimum() const { return ValueTraitsType::lowest(); }
    virtual T rangeMaximum() const { return maximum(); }
    virtual T rangeMinimum() const { return minimum(); }
    virtual T step() const { return ValueTraitsType::defaultStep(); }
    // Whether a value lies within the limits; derived classes add rules of their own.
    virtual bool accepts(const T& value) const;
    // Whether the leaf may hold the value at all, whatever its limits: a double leaf
    // holds NaN or an infinity only where its class allows that value, so that what a
    // user or a file gives stays a number. Every setter refuses what this refuses.
    bool isStorable(const T& value) const;
    // A double leaf's class allows here the values that are no finite number it may
    // hold (a marker of its own, such as "no value"); its text form must then read
    // back as the same value. None is allowed by default.
    virtual bool mayHoldNonFinite(const T& value) const
    {
        Q_UNUSED(value);
        return false;
    }
    virtual T rounded(const T& value) const;
    virtual bool equalRounded(const T& a, const T& b) const;
    // The limit test alone, never a derived class's further rules.
    bool inRange(const T& value) const;
    // The bounds of the leaf class itself, which stand for "no limit" in messages;
    // classes with constants of their own answer them here as well as in the limits.
    virtual T classMinimum() const { return ValueTraitsType::lowest(); }
    virtual T classMaximum() const { return ValueTraitsType::noLimitMaximum(); }

    bool setFromVariant(const QVariant& value) override;
    bool setFromString(const QString& text) override;
    QVariant toVariant() const override;
    QString toString() const override;
    // Numbers and truth values as bytes, the text toString() gives.
    void setValueAttribute(XmlAttributes& attributes, QLatin1String name) const override;
    QString snapshotToString() const override;
    QString roundedText() const override;
    // The attribute's name and the value type's, e.g. "Plain:double".
    QString attributeText() const override;
    using Leaf::attributeText;
    int decimals() const override { return ValueTraitsType::defaultDecimals(); }
    bool isDiscrete() const override { return ValueTraitsType::isDiscrete(); }
    NamedValueList values(bool onlyAccepted) const override;
    bool equals(const QVariant& value) const override;
    int checkRange(QString& message) const override;
    QVariant traits(bool useRangeLimits) const override;
    Param* holder() const override { return m_holder ? m_holder : const_cast<ValueLeaf*>(this); }
    // Chooses the unit the holder shows the value in, among those its kind allows;
    // a leaf built without a holder, or a code the holder does not offer, throws (code 5).
    void setHolderUnit(const int& code);
    int dataType() const override { return ValueTraitsType::variantType(); }
    void commit() override;
    void revert() override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    // The committed value, read under the tree lock.
    T snapshotValue() const;
    // The stored value in place, for large records that are read without a copy; the
    // caller holds the tree lock for as long as it reads through the address.
    const T* valuePtr() const { return &m_value; }
    // The variant type of the value; the points answer their own registered types,
    // although their variant forms are Qt's vectors.
    int metaTypeId() const;

    static const QString& staticClassName();
    static const QString& staticTypeName();
    // The named values the leaf offers; empty unless the value type names its values.
    static const NamedValueList& valueList();

protected:
    // Stores without any check or notification; for subclasses that decide themselves.
    T& storedValue() { return m_value; }
    const T& storedValue() const { return m_value; }
    T& committedValue() { return m_snapshot; }
    // The value as the leaf can hold it: texts and text lists cut to their longest length.
    T fitted(const T& value) const;
    // Takes a display holder of a class of the leaf's own (built on the leaf, which was
    // built without one); the leaf owns it from then on. The leaf itself as holder is
    // the same as none: it is never deleted as a holder.
    void adoptHolder(Param* holder)
    {
        if (m_holder != this)
            delete m_holder;
        m_holder = holder == this ? nullptr : holder;
    }

private:
    Param* m_holder = nullptr;
    T m_value;
    T m_snapshot;
};

extern template class ValueLeaf<bool>;
extern template class ValueLeaf<qint32>;
extern template class ValueLeaf<quint32>;
extern template class ValueLeaf<double>;
extern template class ValueLeaf<QString>;
extern template class ValueLeaf<QDateTime>;
extern template class ValueLeaf<Point2>;
extern template class ValueLeaf<Point3>;
extern template class ValueLeaf<QHostAddress>;
extern template class ValueLeaf<QStringList>;

using BoolValueLeaf = ValueLeaf<bool>;
using IntLeaf = ValueLeaf<qint32>;
using UIntLeaf = ValueLeaf<quint32>;
using DoubleLeaf = ValueLeaf<double>;
using TextLeaf = ValueLeaf<QString>;
using DateTimeLeaf = ValueLeaf<QDateTime>;
using Point2Leaf = ValueLeaf<Point2>;
using Point3Leaf = ValueLeaf<Point3>;
using AddressLeaf = ValueLeaf<QHostAddress>;
using TextListLeaf = ValueLeaf<QStringList>;

// Sets a text leaf from 8-bit text (Latin-1, of which ASCII is a part).
bool setTextFromAscii(TextLeaf& leaf, const QByteArray& text);

} // namespace hmi::param
