#pragma once
// The names under which layouts store view types, cursor kinds, the 3D item's view types
// and the kinds of links between cursors. The first three are looked up loosely: a name
// is held, and a text looked up, in its normal form (lower case, without blanks and
// hyphens), so "A-Scan View" finds "ascanview". Link kind names are compared exactly.
//
//     const int code = viewTypeNames().code(QStringLiteral("C-Scan View"));   // 7
//     const QString name = viewTypeNames().name(7);                          // "cscanview"

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace hmi::model {

// The text without blanks and hyphens, in lower case.
QString normaliseTypeName(const QString& text);

// Names in their normal form to 16-bit codes; several names may share a code, and the
// first name entered for a code is the one written for it.
class NameTable
{
public:
    NameTable() = default;
    NameTable(std::initializer_list<std::pair<const char*, int>> rows);

    void insert(const QString& name, int code);
    // The code of the text's normal form, or missing.
    int code(const QString& text, int missing = -1) const;
    bool contains(const QString& text) const;
    // The name written for a code; null when none has it.
    QString name(int code) const;
    int size() const { return int(m_codes.size()); }

private:
    QHash<QString, int> m_codes;
    QHash<int, QString> m_names;
};

// The view type names of the catalogue's ViewTypeEnum, one per code 0 to 46.
const NameTable& viewTypeNames();
// The cursor kind names of the catalogue's CursorPrimaryEnum.
const NameTable& cursorKindNames();
// The 3D model item's content names: its eight view types and "none" (-1).
const NameTable& auxContentNames();
// The link kinds as stored, in value order: the LinkKind catalogue's names, not translated.
const QStringList& linkKindNames();
// The value of a link kind name compared exactly, or -1.
int linkKindOfName(const QString& name);

} // namespace hmi::model
