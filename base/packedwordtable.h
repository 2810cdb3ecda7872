#pragma once
// A small table of packed 16-bit words: a 12-bit value (bits 0-11), a 3-bit field
// (bits 12-14) and a flag (bit 15) each.

#include <QVector>
#include <QtGlobal>

namespace hmi {

class PackedWordTable
{
public:
    static const int defaultSize = 32;

    PackedWordTable();
    explicit PackedWordTable(const QVector<quint16>& words);

    const QVector<quint16>& words() const { return m_words; }
    // Zeroes every word; the size is kept.
    void clear();
    // In word index mod count: sets the flag and stores (index / count) mod 8 in the
    // 3-bit field, keeping the value. Raises Exception (code 5) for a count of 0 or
    // one larger than the table.
    void mark(quint32 index, quint32 count);
    // The largest 12-bit value; 0 for an empty table.
    int maxValue() const;

private:
    QVector<quint16> m_words;
};

} // namespace hmi
