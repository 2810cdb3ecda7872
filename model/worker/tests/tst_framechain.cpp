// Frame chain handles: the order in which frames are released, the elements that
// release nothing, and handles that outlive their owner or its run.

#include "model/worker/framechain.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace hmi::model;

namespace {

// Records the releases it hears, from any thread.
class RecordingOwner : public FrameChainOwner
{
public:
    RecordingOwner() : block(std::make_shared<FrameOwnerBlock>(this)) {}
    ~RecordingOwner() override { block->detach(); }

    void releaseFrame(quint64 id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        released.push_back(id);
    }
    UnitPort* boundUnit() const override { return nullptr; }

    std::vector<quint64> releases() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return released;
    }

    // The pump's part: frames first .. last become the head in turn.
    void pump(GuardedFrameHead& head, quint64 first, quint64 last)
    {
        for (quint64 id = first; id <= last; ++id)
            head.advance(ChainHandle(id, nullptr, block));
    }

    std::shared_ptr<FrameOwnerBlock> block;
    mutable std::mutex mutex;
    std::vector<quint64> released;
};

// Hears the frames freed together as one range; a single frame as (id, id).
class RangeOwner : public RecordingOwner
{
public:
    void releaseFrame(quint64 id) override { releaseFrames(id, id); }
    void releaseFrames(quint64 first, quint64 last) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ranges.emplace_back(first, last);
    }
    std::vector<std::pair<quint64, quint64>> ranges;
};

std::vector<quint64> range(quint64 first, quint64 last)
{
    std::vector<quint64> ids;
    for (quint64 id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

} // namespace

class TestFrameChain : public QObject
{
    Q_OBJECT

private slots:
    void heldFrameKeepsNewerFrames()
    {
        RecordingOwner owner;
        GuardedFrameHead head;
        owner.pump(head, 1, 5);
        ChainHandle held = head.current();
        QCOMPARE(held.id(), quint64(5));
        owner.pump(head, 6, 9);
        QCOMPARE(owner.releases(), range(1, 4));

        // The holder walks forward without missing a frame.
        ChainHandle walker = held;
        std::vector<quint64> seen{walker.id()};
        while (walker.hasNext()) {
            walker = walker.next();
            seen.push_back(walker.id());
        }
        QCOMPARE(seen, range(5, 9));
        walker.reset();

        held.reset();
        QCOMPARE(owner.releases(), range(1, 8));
        head.reset();
        QCOMPARE(owner.releases(), range(1, 9));
    }

    // Frames a drop frees together reach the owner as one range, so that an owner can
    // tell its unit once; frames of an earlier run among them are still left out.
    void framesFreedTogetherAreOneRange()
    {
        using Ranges = std::vector<std::pair<quint64, quint64>>;
        RangeOwner owner;
        GuardedFrameHead head;
        owner.pump(head, 1, 3);
        ChainHandle held = head.current();
        owner.pump(head, 4, 9);
        QCOMPARE(owner.ranges, (Ranges{{1, 1}, {2, 2}}));
        held.reset();
        QCOMPARE(owner.ranges, (Ranges{{1, 1}, {2, 2}, {3, 8}}));
        head.reset();
        QCOMPARE(owner.ranges, (Ranges{{1, 1}, {2, 2}, {3, 8}, {9, 9}}));

        // The ids follow on, the runs do not.
        owner.ranges.clear();
        ChainHandle earlier(1, nullptr, owner.block);
        owner.block->beginRun();
        {
            ChainHandle first(2, nullptr, owner.block);
            ChainHandle second(3, nullptr, owner.block);
            earlier.setNext(first);
            first.setNext(second);
        }
        earlier.reset();
        QCOMPARE(owner.ranges, (Ranges{{2, 3}}));
    }

    void emptyAndEndOfDataElements()
    {
        RecordingOwner owner;
        {
            ChainHandle empty;
            ChainHandle endOfData(0, nullptr, owner.block);
            QCOMPARE(empty.id(), quint64(0));
            QCOMPARE(endOfData.id(), quint64(0));
            QVERIFY(empty.isEmpty());
            QVERIFY(!endOfData.isEmpty());
            QVERIFY(*empty.frameSlot() == nullptr);
            empty.reset();
            QVERIFY(owner.releases().empty());
        }
        QCOMPARE(owner.releases(), std::vector<quint64>{0});
    }

    void setNextTwiceKeepsOneLink()
    {
        RecordingOwner owner;
        ChainHandle first(1, nullptr, owner.block);
        {
            ChainHandle second(2, nullptr, owner.block);
            first.setNext(second);
            first.setNext(second);
            first.setNext(first.next());
        }
        QVERIFY(first.hasNext());
        first.reset();
        QCOMPARE(owner.releases(), range(1, 2));

        // The shared empty element never holds a chain.
        ChainHandle empty;
        empty.setNext(ChainHandle(3, nullptr, owner.block));
        QVERIFY(!empty.hasNext());
        QCOMPARE(owner.releases(), range(1, 3));
    }

    // A handle that outlives its owner, or its owner's run, releases nothing.
    void lateReleasesDoNothing()
    {
        auto owner = std::make_unique<RecordingOwner>();
        ChainHandle earlierRun(5, nullptr, owner->block);
        owner->block->beginRun();
        ChainHandle currentRun(1, nullptr, owner->block);
        ChainHandle outlived(2, nullptr, owner->block);
        earlierRun.reset();
        QVERIFY(owner->releases().empty());
        currentRun.reset();
        QCOMPARE(owner->releases(), std::vector<quint64>{1});
        owner.reset();
        outlived.reset(); // the owner is gone: nothing may touch it
    }

    // The pump advances the head while readers take it and walk the chain.
    void pumpAndReadersInThreads()
    {
        RecordingOwner owner;
        GuardedFrameHead head;
        const quint64 frames = 3000;
        std::atomic<bool> done{false};
        std::atomic<bool> orderBroken{false};
        auto reader = [&] {
            while (!done.load()) {
                ChainHandle walker = head.current();
                quint64 last = walker.id();
                for (int step = 0; step < 50 && walker.hasNext(); ++step) {
                    walker = walker.next();
                    if (walker.id() != last + 1)
                        orderBroken = true;
                    last = walker.id();
                }
            }
        };
        std::thread first(reader);
        std::thread second(reader);
        owner.pump(head, 1, frames);
        done = true;
        first.join();
        second.join();
        QVERIFY(!orderBroken.load());
        head.reset();
        // A reader's drop may tell its frames before the pump tells the older one it
        // let go of at the same moment: each frame is released once, in any order.
        std::vector<quint64> released = owner.releases();
        std::sort(released.begin(), released.end());
        QCOMPARE(released, range(1, frames));
    }
};

QTEST_GUILESS_MAIN(TestFrameChain)
#include "tst_framechain.moc"
