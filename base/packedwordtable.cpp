/*
 * Packs a value, a 3-bit field and a flag into each 16-bit word; marking a word goes through masks
 * so that its value survives.
 */
#include "base/packedwordtable.h"

#include "base/exception.h"

#include <QString>

namespace hmi {

namespace {
const quint16 valueBits = 0x0FFF;
const int fieldShift = 12;
const quint16 flagBit = 0x8000;
} // namespace

PackedWordTable::PackedWordTable()
    : m_words(defaultSize, 0)
{
}

PackedWordTable::PackedWordTable(const QVector<quint16>& words)
    : m_words(words)
{
}

void PackedWordTable::clear()
{
    m_words.fill(0);
}

void PackedWordTable::mark(quint32 index, quint32 count)
{
    // Keeps the modulo below from dividing by zero and the word number inside the table.
    if (count == 0 || count > quint32(m_words.size()))
        throw Exception(QStringLiteral("Cannot mark a word among %1 of a table of %2").arg(count).arg(m_words.size()),
                        InternalError);
    // With count 32, index 70 selects word 6 and field 2, so 0x0123 becomes 0xA123.
    quint16& word = m_words[int(index % count)];
    const quint16 field = quint16(((index / count) % 8) << fieldShift);
    word = quint16((word & valueBits) | field | flagBit);
}

int PackedWordTable::maxValue() const
{
    int largest = 0;
    for (const quint16 word : m_words)
        largest = qMax(largest, int(word & valueBits));
    return largest;
}

} // namespace hmi
