#pragma once
// Builds acquisition block chains for the sample-path tests, with two helpers for buffers: blocks of a given beam and
// point count, decimation and block index, with samples from a function of (block, beam,
// point). The bytes are little-endian as a unit writes them.

#include "views2d/samples/samplebuffer.h"

#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <functional>

namespace chaintest {

struct ChainSpec
{
    quint32 blockCount = 1;     // written into every header
    int blocks = 1;             // blocks actually laid out
    quint32 beams = 1;
    quint32 points = 4;         // points per beam after decimation
    quint32 decimation = 1;
    quint32 attributeA = 0;
    quint32 attributeB = 0;
    std::function<qint16(int block, int beam, int point)> sample = [](int, int beam, int point) {
        return qint16(100 * beam + point);
    };
};

// An owned buffer holding the given samples, and the samples of a buffer.
inline hmi::views2d::SampleBuffer bufferOf(const QVector<int>& values)
{
    hmi::views2d::SampleBuffer buffer = hmi::views2d::SampleBuffer::zeros(quint32(values.size()));
    for (int i = 0; i < values.size(); ++i)
        buffer.set(quint32(i), qint16(values[i]));
    return buffer;
}

inline QVector<int> valuesOf(const hmi::views2d::SampleBuffer& buffer)
{
    QVector<int> values;
    for (quint32 i = 0; i < buffer.count(); ++i)
        values.append(buffer.at(i));
    return values;
}

inline void writeHeader(uchar* header, quint32 blockCount, quint32 attributeA, quint32 attributeB, quint32 beams,
                        quint32 blockIndex, quint32 decimation, quint32 rawPoints)
{
    qToLittleEndian<quint32>(blockCount, header + 4);
    qToLittleEndian<quint32>(attributeA, header + 8);
    qToLittleEndian<quint32>(attributeB, header + 12);
    qToLittleEndian<quint32>((beams & 0x7FF) | ((blockIndex & 0xFFFF) << 11), header + 16);
    header[20] = uchar(((decimation - 1) & 1) << 7);
    header[21] = uchar(((decimation - 1) >> 1) & 0x7F);
    qToLittleEndian<quint32>(rawPoints & 0x1FFFFF, header + 28);
}

inline QByteArray chainOf(const ChainSpec& spec)
{
    QByteArray chain;
    for (int block = 0; block < spec.blocks; ++block) {
        const int length = 256 + int(spec.beams) * (16 + 2 * int(spec.points));
        QByteArray bytes(length, '\0');
        auto* header = reinterpret_cast<uchar*>(bytes.data());
        writeHeader(header, spec.blockCount, spec.attributeA, spec.attributeB, spec.beams, quint32(block),
                    spec.decimation, spec.points * spec.decimation);
        uchar* samples = header + 256 + 16 * spec.beams;
        for (quint32 beam = 0; beam < spec.beams; ++beam) {
            for (quint32 point = 0; point < spec.points; ++point)
                qToLittleEndian<qint16>(spec.sample(block, int(beam), int(point)),
                                        samples + 2 * (beam * spec.points + point));
        }
        chain.append(bytes);
    }
    return chain;
}

} // namespace chaintest
