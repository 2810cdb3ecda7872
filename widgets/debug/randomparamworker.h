#pragma once
// A developer's stress object: driven by its own timer, it keeps setting randomly chosen
// parameters of a randomly chosen open file to random values within their limits, every
// few milliseconds, until it is deleted. Every change is logged at the information level.
// Each worker draws from a generator of its own, so a run is repeated by its seed.
//
//     auto* worker = new RandomParamWorker(0, seed); // runs one step at once
//     ...
//     delete worker;                                  // the changes stop

#include <QObject>
#include <QRandomGenerator>

class QTimer;

namespace hmi::param {
class Leaf;
class Param;
} // namespace hmi::param

namespace hmi::widgets {

class RandomParamWorker : public QObject
{
    Q_OBJECT
public:
    // The resolution of the random values (1/K) and the width of the window around the
    // current value (K steps each way).
    static constexpr double resolution = 10.0;
    // Changes a step tries on one candidate before it gives up.
    static constexpr int attemptsPerNode = 15;

    // Starts the timer and runs one step at once.
    RandomParamWorker(const int& index, quint32 seed);
    ~RandomParamWorker() override;

    QTimer* stepTimer() const { return m_stepTimer; }

    // One random step: under the tree lock, a random candidate node of a random open
    // file gets a random child changed (about one step in twenty changes nothing). What
    // the model throws is logged; the worker goes on.
    void randomStep();
    // Up to attemptsPerNode attempts on random direct children of node; a node without
    // children is passed over.
    void randomizeChild(hmi::param::Param* node);
    // Whether the worker may change the leaf: writable, applicable, and allowed by its
    // file's inspection switch, data and configuration kind.
    bool isApplicable(hmi::param::Leaf* leaf);

public slots:
    // randomStep, then the timer again with a random interval below 5 ms.
    virtual void step();

private:
    // A number in [0, n); n must be above 0.
    quint32 below(quint32 n);
    bool changeNumeric(hmi::param::Leaf* leaf);
    void changeByName(hmi::param::Leaf* leaf);

    QTimer* m_stepTimer = nullptr;
    QRandomGenerator m_random;
};

} // namespace hmi::widgets
