/*
 * Each cycle first checks the frame limit, then waits while the frame is withheld, adds the pace
 * delay, and stamps the positions before KdlUnit produces the frame.
 */
#include "model/worker/replayunit.h"

namespace hmi::model {

ReplayUnit::ReplayUnit(const QString& name, const QString& dataFile)
    : KdlUnit(name, name), m_dataFile(dataFile)
{
}

ReplayUnit::~ReplayUnit()
{
    // The hooks read this object's members.
    shutDownThread();
}

void ReplayUnit::setPositionTable(const QVector<std::pair<int, int>>& positions)
{
    m_positions = positions;
}

void ReplayUnit::produceFrame()
{
    const qint64 count = frameCount();
    if (m_frameLimit > 0 && count >= m_frameLimit)
        throw RunStopped{};
    for (;;) {
        const qint64 from = m_withheldFrom.load();
        if (from < 0 || count < from)
            break;
        sleepMilliseconds(1.0);
        // Without this a withheld frame would keep a stop request waiting.
        throwIfStopRequested();
    }
    if (m_paceMs.load() > 0)
        sleepMilliseconds(double(m_paceMs.load()));
    if (!m_positions.isEmpty()) {
        // With 3 rows, count 5 takes row 2, the last.
        const auto& position = m_positions.at(int(qMin<qint64>(count, m_positions.size() - 1)));
        stampValues(position.first, position.second);
    }
    KdlUnit::produceFrame();
}

} // namespace hmi::model
