/*
 * Finds the largest interval of each window without a lock. The timer slot only sets a flag; the
 * next record() clears it and replaces the old peak, so value() goes on answering the last
 * window's peak until a new interval comes.
 */
#include "model/worker/peakintervalmeter.h"

namespace hmi::model {

PeakIntervalMeter::PeakIntervalMeter(QObject* parent, bool start) : QObject(parent), m_timer(this)
{
    m_timer.setSingleShot(false);
    m_timer.setInterval(windowMs);
    if (start) {
        connect(&m_timer, &QTimer::timeout, this, &PeakIntervalMeter::slotResetWindow);
        m_timer.start();
    }
}

PeakIntervalMeter::~PeakIntervalMeter()
{
    m_timer.stop();
}

void PeakIntervalMeter::record(quint64 interval)
{
    if (interval == 0)
        return;
    if (m_resetPending.exchange(false)) {
        m_peak.store(interval);
        return;
    }
    quint64 peak = m_peak.load();
    // A failed exchange loads the current peak into peak, so the test starts over.
    while (interval > peak && !m_peak.compare_exchange_weak(peak, interval)) {
    }
}

double PeakIntervalMeter::value() const
{
    const quint64 peak = m_peak.load();
    if (peak == 0)
        return 0.0;
    return double(ticksPerSecond) / (double(peak) * m_factor.load());
}

void PeakIntervalMeter::slotResetWindow()
{
    m_resetPending.store(true);
}

} // namespace hmi::model
