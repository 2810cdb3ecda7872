/*
 * Translates between names and integer codes for view types, cursor kinds, auxiliary content and
 * link kinds. The first three use NameTable, which compares names in a normalised form; link kinds
 * use exact strings. Each table is built at its first use and kept.
 */
#include "model/state/kindnames.h"

#include "param/enumcatalogue.h"

namespace hmi::model {

namespace {

template <typename E>
NameTable catalogueNames()
{
    using Info = hmi::param::EnumInfo<E>;
    NameTable table;
    // Both bounds apply: the loop stops at the smaller of the name list's length and the
    // enumeration's count.
    for (int code = 0; code < Info::nameCount() && code < Info::count; ++code)
        table.insert(QLatin1String(Info::nameList[code]), code);
    return table;
}

} // namespace

QString normaliseTypeName(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // "Top-View 2" becomes "topview2"; underscores stay.
        if (c != QLatin1Char('-') && !c.isSpace())
            result += c.toLower();
    }
    return result;
}

NameTable::NameTable(std::initializer_list<std::pair<const char*, int>> rows)
{
    for (const auto& row : rows)
        insert(QLatin1String(row.first), row.second);
}

void NameTable::insert(const QString& name, int code)
{
    const QString normal = normaliseTypeName(name);
    // A repeated name takes the newest code, while a repeated code keeps its first name, so
    // several spellings may share a code and name() still gives one answer.
    m_codes.insert(normal, code);
    if (!m_names.contains(code))
        m_names.insert(code, normal);
}

int NameTable::code(const QString& text, int missing) const
{
    return m_codes.value(normaliseTypeName(text), missing);
}

bool NameTable::contains(const QString& text) const
{
    return m_codes.contains(normaliseTypeName(text));
}

QString NameTable::name(int code) const
{
    // Gives the normalised form, not the spelling inserted; an unknown code gives a null string.
    return m_names.value(code);
}

const NameTable& viewTypeNames()
{
    static const NameTable table = catalogueNames<hmi::param::ViewTypeEnum>();
    return table;
}

const NameTable& cursorKindNames()
{
    static const NameTable table = catalogueNames<hmi::param::CursorPrimaryEnum>();
    return table;
}

const NameTable& auxContentNames()
{
    // None is an entry of its own at -1, so contains() tells it from unknown text even where
    // code() is asked with -1 as the missing value.
    static const NameTable table{{"Model3DType0", 0}, {"Model3DType1", 1}, {"Model3DType2", 2},
                                 {"Model3DType3", 3}, {"Model3DType4", 4}, {"Model3DType5", 5},
                                 {"Model3DType6", 6}, {"Model3DType7", 7}, {"None", -1}};
    return table;
}

const QStringList& linkKindNames()
{
    static const QStringList names = [] {
        using Info = hmi::param::EnumInfo<hmi::param::LinkKind>;
        QStringList list;
        for (int value = 0; value < Info::count; ++value)
            list << QLatin1String(Info::nameList[value]);
        return list;
    }();
    return names;
}

int linkKindOfName(const QString& name)
{
    static const QHash<QString, int> values = [] {
        QHash<QString, int> hash;
        for (int value = 0; value < linkKindNames().size(); ++value)
            hash.insert(linkKindNames().at(value), value);
        return hash;
    }();
    // Matches case and hyphens exactly, unlike NameTable; an unknown name gives -1.
    return values.value(name, -1);
}

} // namespace hmi::model
