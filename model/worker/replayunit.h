#pragma once
// A processing unit that replays a unit data file of the caller's choice: frame k (from
// 0) carries the scan and index positions of row k of a table (the last row repeats),
// the run ends on its own after a given number of frames, and frames can be withheld
// (held back from a given count on) or paced. Tests and the sample-data tool use it
// where a real unit would run.

#include "base/kdlunit.h"

#include <QVector>

#include <atomic>
#include <mutex>
#include <utility>

namespace hmi::model {

class ReplayUnit : public KdlUnit
{
    Q_OBJECT
public:
    // Registered under name, like every unit.
    ReplayUnit(const QString& name, const QString& dataFile);
    ~ReplayUnit() override;

    // Set before start().
    void setPositionTable(const QVector<std::pair<int, int>>& positions);
    // 0: no limit. Set before start().
    void setFrameLimit(qint64 frames) { m_frameLimit = frames; }
    // Frames from this count on are held back until it moves; -1 holds back none.
    void withholdFrom(qint64 count) { m_withheldFrom = count; }
    // Milliseconds added to each cycle.
    void setPaceMs(int milliseconds) { m_paceMs = milliseconds; }
    // False replays as fast as the frames are taken: no unit timing, no late frames.
    void setPaced(bool paced) { m_paced = paced; }

protected:
    QString dataFilePath() const override { return m_dataFile; }
    void produceFrame() override;
    bool isPaced() const override { return m_paced.load(); }

private:
    const QString m_dataFile;
    QVector<std::pair<int, int>> m_positions; // fixed during a run
    qint64 m_frameLimit = 0;                 // fixed during a run
    std::atomic<qint64> m_withheldFrom{-1};
    std::atomic<int> m_paceMs{0};
    std::atomic<bool> m_paced{true};
};

} // namespace hmi::model
