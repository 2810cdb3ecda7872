#pragma once
// The peak of the frame intervals a unit reports, over windows of two seconds. The
// pump records from the unit's thread while the GUI thread reads the value and the
// window timer starts new windows, so every field is atomic.

#include <QObject>
#include <QTimer>

#include <atomic>

namespace hmi::model {

class PeakIntervalMeter : public QObject
{
    Q_OBJECT
public:
    static const int windowMs = 2000;
    // Interval ticks per second: the units count intervals in milliseconds.
    static constexpr float ticksPerSecond = 1000.0f;

    explicit PeakIntervalMeter(QObject* parent = nullptr, bool start = true);
    ~PeakIntervalMeter() override;

    // 0 is no measurement and is ignored.
    void record(quint64 interval);
    void setFactor(double factor) { m_factor.store(factor); }
    double factor() const { return m_factor.load(); }
    quint64 peak() const { return m_peak.load(); }
    // Frames per second at the peak interval, divided by the factor; 0 without a peak.
    double value() const;

public slots:
    void slotResetWindow();

private:
    std::atomic<double> m_factor{1.0};
    std::atomic<quint64> m_peak{0};
    std::atomic<bool> m_resetPending{true};
    QTimer m_timer;
};

} // namespace hmi::model
