#pragma once
// The enumerated leaves: the value leaf of every catalogued enumeration. Texts are the
// enumeration's value names; a variant is taken only when it holds the enumeration
// itself or an unsigned number within its values (Qt 5 would otherwise convert ints,
// doubles and strings into an enumeration where the stored formats expect them refused).
//
// The leaf's work is done once for all enumerations, on the value as a number, by
// EnumLeafBase over the enumeration's catalogue row (EnumRow); ValueLeaf<E> only adds the typed
// members that subclasses override (value, limits, accepts) and hands them to the base.

#include "param/enumcatalogue.h"
#include "param/valueleaf.h"

namespace hmi::param {

namespace traits {
// Reads a value name, or the "Type::n(BAD)" text of a value in range that has no name.
bool parseEnumText(const QStringList& names, const QString& typeName, int count, const QString& text, int& value);
} // namespace traits

template <typename E>
struct ValueTraits<E, std::enable_if_t<IsCataloguedEnum<E>::value>>
{
    static int variantType() { return registerEnumeration<E>(); }
    static bool equal(const E& a, const E& b) { return a == b; }
    static QVariant toVariant(const E& value)
    {
        variantType();
        return QVariant::fromValue(value);
    }
    static QString toText(const E& value) { return enumToString(value); }
    // No conversion into an enumeration: another type reads as the first value.
    static E fromVariant(const QVariant& variant)
    {
        return variant.userType() == variantType() ? variant.value<E>() : E(0);
    }
    static bool takeVariant(const QVariant& variant, E& value)
    {
        if (variant.userType() == variantType()) {
            value = variant.value<E>();
            return true;
        }
        if (variant.userType() == QMetaType::UInt && variant.toUInt() <= uint(EnumInfo<E>::count - 1)) {
            value = E(variant.toUInt());
            return true;
        }
        return false;
    }
    static bool parse(const QString& text, E& value)
    {
        int read = 0;
        if (!traits::parseEnumText(enumNames<E>(), storedValueTypeName<E>(), EnumInfo<E>::count, text, read))
            return false;
        value = E(read);
        return true;
    }
    static bool isDiscrete() { return true; }
    static QList<QPair<QString, QVariant>> namedValues()
    {
        QList<QPair<QString, QVariant>> list;
        for (int i = 0; i < EnumInfo<E>::count; ++i)
            list.append({enumToString(E(i)), toVariant(E(i))});
        return list;
    }
    static E lowest() { return E(0); }
    static E highest() { return E(EnumInfo<E>::count - 1); }
    // Only a maximum of the first value would stand for "no limit" in messages.
    static E noLimitMaximum() { return E(0); }
    static E defaultStep() { return E(1); }
    static int defaultDecimals() { return 0; }
    static bool within(const E& value, const E& minimum, const E& maximum, int)
    {
        return int(minimum) <= int(value) && int(value) <= int(maximum);
    }
    static E round(const E& value, int) { return value; }
};

// The value leaf of every enumeration, on the value as a number: storage, texts,
// variants, limit checks and messages. The typed leaf above it answers the limits and
// the acceptance test, which its subclasses may override, through the hooks below.
class EnumLeafBase : public Leaf
{
public:
    // The typed members a hook stands for.
    enum class Limit { Minimum, Maximum, RangeMinimum, RangeMaximum, Default, Step, ClassMinimum, ClassMaximum };

    const EnumRow& row() const { return m_row; }

    bool setFromVariant(const QVariant& value) override;
    bool setFromString(const QString& text) override;
    QVariant toVariant() const override;
    QString toString() const override;
    QString snapshotToString() const override;
    QString roundedText() const override;
    QString attributeText() const override;
    using Leaf::attributeText;
    int decimals() const override { return 0; }
    bool isDiscrete() const override { return true; }
    NamedValueList values(bool onlyAccepted) const override;
    bool equals(const QVariant& value) const override;
    int checkRange(QString& message) const override;
    QVariant traits(bool useRangeLimits) const override;
    int dataType() const override { return m_row.metaTypeId; }
    void commit() override;
    void revert() override;

    // An enumeration has no display holder: always refused (code 5).
    void setHolderUnit(const int& code);
    int metaTypeId() const { return m_row.metaTypeId; }

protected:
    EnumLeafBase(Param* parent, const QString& name, const EnumRow& row, qint32 initial, int holderKind);

    // The typed leaf's value(), setValue(), limits, accepts() and rounded().
    virtual qint32 currentIndex() const = 0;
    virtual bool setIndex(qint32 value) = 0;
    virtual qint32 limitIndex(Limit which) const = 0;
    virtual bool acceptsIndex(qint32 value) const = 0;
    virtual qint32 roundedIndex(qint32 value) const = 0;

    qint32 lockedIndex() const;
    qint32 lockedSnapshotIndex() const;
    // Stores under the tree lock, takes a serial and notifies; false when write-protected or equal.
    bool storeIndex(qint32 value);
    bool inRangeIndex(qint32 value) const;

    qint32 m_value;
    qint32 m_snapshot;

private:
    const EnumRow& m_row;
};

// The stored value of an enumerated leaf as its typed leaf hands it to subclasses.
template <typename E>
class EnumSlot
{
public:
    explicit EnumSlot(qint32& slot)
        : m_slot(slot)
    {
    }
    operator E() const { return E(m_slot); }
    EnumSlot& operator=(const E& value)
    {
        m_slot = qint32(value);
        return *this;
    }

private:
    qint32& m_slot;
};

template <typename E>
class ValueLeaf<E, std::enable_if_t<IsCataloguedEnum<E>::value>> : public EnumLeafBase
{
public:
    using ValueType = E;
    using ValueTraitsType = ValueTraits<E>;

    ValueLeaf(Param* parent, const QString& name, const E& initial = E(), int holderKind = NoHolder)
        : EnumLeafBase(parent, name, enumRow(EnumInfo<E>::index), qint32(initial), holderKind)
    {
    }

    virtual E value() const { return E(lockedIndex()); }
    virtual bool setValue(const E& value) { return storeIndex(qint32(value)); }
    virtual E defaultValue() const { return E(0); }
    virtual E maximum() const { return E(EnumInfo<E>::count - 1); }
    virtual E minimum() const { return E(0); }
    virtual E rangeMaximum() const { return maximum(); }
    virtual E rangeMinimum() const { return minimum(); }
    virtual E step() const { return E(1); }
    virtual bool accepts(const E& value) const { return inRange(value); }
    virtual E rounded(const E& value) const { return value; }
    virtual bool equalRounded(const E& a, const E& b) const { return rounded(a) == rounded(b); }
    bool inRange(const E& value) const { return inRangeIndex(qint32(value)); }
    virtual E classMinimum() const { return E(0); }
    // Only a maximum of the first value would stand for "no limit" in messages.
    virtual E classMaximum() const { return E(0); }

    E snapshotValue() const { return E(lockedSnapshotIndex()); }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName() { return storedValueInstanceName<StoredTemplate::ValueLeaf, E>(); }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(Leaf::staticTypeName(), staticClassName());
        return name;
    }
    static const NamedValueList& valueList() { return enumRow(EnumInfo<E>::index).values; }

protected:
    EnumSlot<E> storedValue() { return EnumSlot<E>(m_value); }
    E storedValue() const { return E(m_value); }
    EnumSlot<E> committedValue() { return EnumSlot<E>(m_snapshot); }
    // An enumeration holds any value as it is (the other value types cut texts).
    E fitted(const E& value) const { return value; }

    qint32 currentIndex() const override { return qint32(value()); }
    bool setIndex(qint32 value) override { return setValue(E(value)); }
    qint32 limitIndex(Limit which) const override
    {
        switch (which) {
        case Limit::Minimum: return qint32(minimum());
        case Limit::Maximum: return qint32(maximum());
        case Limit::RangeMinimum: return qint32(rangeMinimum());
        case Limit::RangeMaximum: return qint32(rangeMaximum());
        case Limit::Default: return qint32(defaultValue());
        case Limit::Step: return qint32(step());
        case Limit::ClassMinimum: return qint32(classMinimum());
        case Limit::ClassMaximum: return qint32(classMaximum());
        }
        return 0;
    }
    bool acceptsIndex(qint32 value) const override { return accepts(E(value)); }
    qint32 roundedIndex(qint32 value) const override { return qint32(rounded(E(value))); }
};

#define VORLAN_EXTERN_ENUM_LEAF(Name, ...) extern template class ValueLeaf<Name>;
VORLAN_ENUMERATIONS(VORLAN_EXTERN_ENUM_LEAF)
#undef VORLAN_EXTERN_ENUM_LEAF

} // namespace hmi::param
