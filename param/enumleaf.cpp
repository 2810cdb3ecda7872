/*
 * Stores an enumerated leaf as a plain number and converts it to and from texts and variants with
 * the help of its catalogue row. Incoming values are decoded here and passed to setIndex(), which
 * reaches the typed leaf's setValue() and by default returns to storeIndex(). Reads likewise go
 * through currentIndex(), so a subclass that overrides value() or a limit changes texts, checks
 * and commits too. The snapshot holds the last committed number, which revert() restores.
 */
#include "param/enumleaf.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::param {

bool traits::parseEnumText(const QStringList& names, const QString& typeName, int count, const QString& text,
                           int& value)
{
    // The later of two equal names wins, as the name table maps it.
    const int named = names.lastIndexOf(text);
    if (named >= 0) {
        value = named;
        return true;
    }
    // A value of the enumeration that has no name is written as "Type::n(BAD)"; reading
    // it back keeps the value instead of losing it. Values outside the enumeration stay refused.
    const QString prefix = typeName + QLatin1String("::");
    const QString suffix = QStringLiteral("(BAD)");
    // The prefix ends in a colon and the suffix has none, so the two cannot overlap and the length
    // taken below is never negative.
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return false;
    // Only the exact text the writer makes: no sign, blank or leading zero, so that one
    // value has one text.
    const QStringRef digits = text.midRef(prefix.size(), text.size() - prefix.size() - suffix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    // Comparing with the number written back refuses "07" and "+7". With 4 values and 3 names only
    // 3 passes: 2 has a name and must be given by it, 4 is outside.
    if (!ok || digits != QString::number(number) || number < 0 || number >= count || number < names.size())
        return false;
    value = number;
    return true;
}

// The row is kept by reference and must outlive the leaf, as the static table behind enumRow()
// does.
EnumLeafBase::EnumLeafBase(Param* parent, const QString& name, const EnumRow& row, qint32 initial, int holderKind)
    : Leaf(parent, name)
    , m_value(initial)
    , m_snapshot(initial)
    , m_row(row)
{
    if (holderKind != NoHolder)
        throwNoDisplaySide(this);
}

qint32 EnumLeafBase::lockedIndex() const
{
    ParamSysLocker locker(true);
    return m_value;
}

qint32 EnumLeafBase::lockedSnapshotIndex() const
{
    ParamSysLocker locker(true);
    return m_snapshot;
}

bool EnumLeafBase::storeIndex(qint32 value)
{
    ParamSysLocker locker(false);
    // An equal value takes no serial and wakes no observer. Limits are not tested here: a number
    // outside them is stored, and checkRange() reports it.
    if (isWriteProtected() || m_value == value)
        return false;
    m_value = value;
    // The serial is taken before the notification, so observers already find the new value and
    // serial.
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

bool EnumLeafBase::inRangeIndex(qint32 value) const
{
    // Both ends belong to the range, and the limits are asked for on every call because subclasses
    // may override them.
    return limitIndex(Limit::Minimum) <= value && value <= limitIndex(Limit::Maximum);
}

bool EnumLeafBase::setFromVariant(const QVariant& variant)
{
    qint32 taken = 0;
    // With 4 values an unsigned 3 is taken and 4 refused, as is a signed 3. The comparison is made
    // unsigned, before narrowing, so 4294967295 cannot slip through as -1.
    if (variant.userType() == m_row.metaTypeId)
        taken = EnumRow::valueOf(variant);
    else if (variant.userType() == QMetaType::UInt && variant.toUInt() <= uint(m_row.count - 1))
        taken = qint32(variant.toUInt());
    else
        return false;
    return setIndex(taken);
}

bool EnumLeafBase::setFromString(const QString& text)
{
    int parsed = 0;
    if (!traits::parseEnumText(*m_row.names, *m_row.typeName, m_row.count, text, parsed)) {
        logError(QStringLiteral("%1: \"%2\" is not a value of this parameter").arg(path(), text));
        return false;
    }
    // False can also mean that the value was already held or the leaf is write-protected; only an
    // unreadable text is logged.
    return setIndex(parsed);
}

QVariant EnumLeafBase::toVariant() const
{
    return m_row.variant(currentIndex());
}

QString EnumLeafBase::toString() const
{
    return m_row.text(currentIndex());
}

QString EnumLeafBase::snapshotToString() const
{
    // Reads the stored snapshot directly, not through an overridable member as toString() does.
    return m_row.text(lockedSnapshotIndex());
}

QString EnumLeafBase::roundedText() const
{
    return m_row.text(roundedIndex(currentIndex()));
}

QString EnumLeafBase::attributeText() const
{
    return Leaf::attributeText(*m_row.typeName);
}

NamedValueList EnumLeafBase::values(bool onlyAccepted) const
{
    if (!onlyAccepted)
        return m_row.values;
    // One lock spans the whole loop, so all acceptance answers come from the same state. The
    // position serves as the value because rows list values from 0 upwards.
    ParamSysLocker locker(true);
    NamedValueList accepted;
    for (qint32 i = 0; i < m_row.values.size(); ++i)
        if (acceptsIndex(i))
            accepted << m_row.values.at(i);
    return accepted;
}

bool EnumLeafBase::equals(const QVariant& other) const
{
    // Another type reads as the first value.
    const qint32 taken = other.userType() == m_row.metaTypeId ? EnumRow::valueOf(other) : 0;
    // An int variant holding 2 therefore equals this leaf only while the leaf is at 0.
    return currentIndex() == taken;
}

int EnumLeafBase::checkRange(QString& message) const
{
    const qint32 current = currentIndex();
    if (acceptsIndex(current))
        return 2;
    // A null message means the caller wants only the result; passing an empty but non-null string
    // asks for the text.
    if (message.isNull())
        return 0;
    // Reached only when a subclass's accepts() is stricter than the limits, since the default
    // accepts() is the range test itself.
    if (inRangeIndex(current)) {
        message = leaftexts::refusedValue(label(), displayText());
        return 0;
    }
    const qint32 minimum = limitIndex(Limit::Minimum);
    const qint32 maximum = limitIndex(Limit::Maximum);
    // With the default limits of PartFeatureKind, the minimum "NoFeature" has nine letters and
    // equals the class minimum 0, so it becomes the no-limit wording. The maximum 6 differs from
    // the class maximum 0 and keeps its name.
    QString minimumText = m_row.text(minimum);
    QString maximumText = m_row.text(maximum);
    // The class's own extreme bounds mean "no limit"; long names say so in words.
    if (minimum == limitIndex(Limit::ClassMinimum) && minimumText.size() > 6)
        minimumText = leaftexts::noLimit();
    if (maximum == limitIndex(Limit::ClassMaximum) && maximumText.size() > 6)
        maximumText = leaftexts::noLimit();
    message = leaftexts::outOfRange(label(), displayText(), minimumText, maximumText);
    return 0;
}

QVariant EnumLeafBase::traits(bool useRangeLimits) const
{
    const QVariant places(decimals());
    const QVariant increment = m_row.variant(limitIndex(Limit::Step));
    const QVariant initial = m_row.variant(limitIndex(Limit::Default));
    const QVariant upper = m_row.variant(limitIndex(useRangeLimits ? Limit::RangeMaximum : Limit::Maximum));
    const QVariant lower = m_row.variant(limitIndex(useRangeLimits ? Limit::RangeMinimum : Limit::Minimum));
    Traits description;
    description.reserve(5);
    // Readers find these by position: minimum, maximum, default, step, decimals. The first four
    // are variants of the enumeration, even the step.
    description << lower << upper << initial << increment << places;
    return QVariant(traitsMetaTypeId(), &description);
}

void EnumLeafBase::setHolderUnit(const int& /*code*/)
{
    throw Exception(path()
                        + QCoreApplication::translate("hmi::param::ValueLeaf",
                                                      ": the value has no holder to show it in another unit"),
                    InternalError);
}

void EnumLeafBase::commit()
{
    // Takes the value through currentIndex(), so an overridden value() is what gets committed, not
    // necessarily m_value.
    m_snapshot = currentIndex();
    touchTransaction();
}

void EnumLeafBase::revert()
{
    if (isChanged()) {
        // Writes the member directly, past setValue() and the write protection; the new serial
        // marks that the value has changed again.
        m_value = m_snapshot;
        setSerial(nextSerial());
    }
    clearChanged();
}

// Supplies the one instantiation of each typed leaf that the header declares extern; without it,
// users of the header would fail to link. New catalogue entries are covered automatically.
#define VORLAN_ENUM_LEAF(Name, ...) template class ValueLeaf<Name>;
VORLAN_ENUMERATIONS(VORLAN_ENUM_LEAF)
#undef VORLAN_ENUM_LEAF

} // namespace hmi::param
