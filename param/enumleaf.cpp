#include "param/enumleaf.h"

#include "param/valueleaf_impl.h"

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
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return false;
    // Only the exact text the writer makes: no sign, blank or leading zero, so that one
    // value has one text.
    const QStringRef digits = text.midRef(prefix.size(), text.size() - prefix.size() - suffix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || digits != QString::number(number) || number < 0 || number >= count || number < names.size())
        return false;
    value = number;
    return true;
}

#define VORLAN_ENUM_LEAF(Name, ...) template class ValueLeaf<Name>;
VORLAN_ENUMERATIONS(VORLAN_ENUM_LEAF)
#undef VORLAN_ENUM_LEAF

} // namespace hmi::param
