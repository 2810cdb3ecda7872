/*
 * Exercises wrappers around POSIX mutexes, condition variables, semaphores and thread
 * cancellation, including the error paths. Mutex misuse must either raise an exception or be
 * reported on the error stream. The cancellation cases start raw pthreads that run the two
 * functions below, steer them through shared probe structs on the test's stack, and join them
 * before those structs go out of scope. The order of flag, cancel request and post decides what
 * those cases prove.
 */
#include "base/posixthread.h"

#include "capturestream.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

using namespace hmi;

// These cases misuse mutexes on purpose, which the thread sanitizer reports as errors.
#if defined(__SANITIZE_THREAD__)
#define SKIP_DELIBERATE_MISUSE() QSKIP("deliberate mutex misuse is reported by the thread sanitizer")
#else
// Expands to nothing, so the cases run in full in a build without the thread sanitizer.
#define SKIP_DELIBERATE_MISUSE()
#endif

namespace {
// Shared by a test and its thread. The thread sets started once its guard is active, the test
// posts cancelRequested after it has asked for cancellation, and the two atomics record how far
// the thread got.
struct CancelProbe
{
    FlagCondition started{"started", PTHREAD_MUTEX_NORMAL};
    Semaphore cancelRequested{"cancelRequested"};
    std::atomic<bool> passedGuard{false};
    std::atomic<bool> passedCancellationPoint{false};
};

void* cancelledInsideGuard(void* argument)
{
    auto* probe = static_cast<CancelProbe*>(argument);
    {
        // The guard has to exist before started is set, because the test sends its request as soon
        // as it sees that flag.
        CancellationStateGuard guard;
        probe->started.setAndWakeAll();
        probe->cancelRequested.wait(); // a cancellation point, but cancellation is disabled
        pthread_testcancel();
        probe->passedGuard = true;
    }
    // Cancellation is enabled again here, so the pending request takes effect and the next line is
    // not reached.
    pthread_testcancel();
    probe->passedCancellationPoint = true;
    return nullptr;
}

// A thread that waits for ever on a condition in one of the ways the owners wait.
struct Waiter
{
    explicit Waiter(const QString& how)
        : how(how)
    {
    }
    QString how;
    FlagCondition condition{"waited"};
    // Set just before the wait, so the test knows that the thread has got past its start-up.
    std::atomic<bool> entered{false};
};

void* waitForEver(void* argument)
{
    auto* waiter = static_cast<Waiter*>(argument);
    if (waiter->how == QLatin1String("flag")) {
        waiter->entered = true;
        waiter->condition.waitForFlag();
    } else if (waiter->how == QLatin1String("scoped lock")) {
        // Cancellation unwinds the stack, so the lock's destructor also runs; it and the wait must
        // agree on who releases the mutex.
        ConditionLock lock(waiter->condition);
        waiter->entered = true;
        for (;;)
            lock.wait();
    } else {
        // No object here releases the mutex. A cancelled pthread condition wait takes the mutex
        // again before its cleanup runs, so condition.wait() itself has to give it up.
        waiter->condition.mutex().lock();
        waiter->entered = true;
        for (;;)
            waiter->condition.wait();
    }
    return nullptr;
}

// POSIX has no call that only reads the state: it is returned by setting a new one, and the second
// call puts the old one back.
int cancelState()
{
    int state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &state);
    pthread_setcancelstate(state, nullptr);
    return state;
}
} // namespace

class TestPosixThread : public QObject
{
    Q_OBJECT
private slots:
    void unlockingAMutexNotHeldRaises()
    {
        SKIP_DELIBERATE_MISUSE();
        // An error-checking mutex reports EPERM for an unlock by a thread that does not hold it;
        // with a normal mutex the behaviour would be undefined.
        Mutex mutex("configLock", PTHREAD_MUTEX_ERRORCHECK);
        try {
            mutex.unlock();
            QFAIL("not raised");
        } catch (const ThreadException& e) {
            QCOMPARE(e.code(), int(InternalError));
            QVERIFY(e.message().contains(QLatin1String("configLock")));
            QVERIFY(e.message().contains(QString::number(EPERM)));
            QVERIFY(e.message().contains(QString::fromLocal8Bit(std::strerror(EPERM))));
        }
        // The failed unlock must leave the mutex usable.
        mutex.lock();
        mutex.unlock();
    }

    void recursiveMutexNests()
    {
        SKIP_DELIBERATE_MISUSE();
        // Without a type argument the mutex is recursive: two locks need two unlocks, and the
        // third unlock raises.
        Mutex mutex("recursive");
        mutex.lock();
        mutex.lock();
        mutex.unlock();
        mutex.unlock();
        QVERIFY_EXCEPTION_THROWN(mutex.unlock(), ThreadException);
    }

    // The destructor must not throw; it writes exactly one line naming the condition to the error
    // stream, and the program carries on.
    void destroyingALockedConditionReportsAndGoesOn()
    {
        SKIP_DELIBERATE_MISUSE();
        CaptureStream err(stderr);
        {
            MutexCondition condition("frames", PTHREAD_MUTEX_NORMAL);
            condition.mutex().lock();
        }
        const QByteArray text = err.text();
        QCOMPARE(text.count('\n'), 1);
        QVERIFY(text.contains("frames"));
    }

    void flagConditionWakesWaiters()
    {
        FlagCondition flag("ready");
        QVERIFY(!flag.isSet());
        std::atomic<int> woken{0};
        std::thread a([&] { flag.waitForFlag(); ++woken; });
        std::thread b([&] { flag.waitForFlag(); ++woken; });
        // Either thread may reach its wait before or after this call. The flag stays set, so a
        // late one returns at once and both joins finish.
        flag.setAndWakeAll();
        a.join();
        b.join();
        QCOMPARE(woken.load(), 2);
        QVERIFY(flag.isSet());
    }

    void cancelledWaiterLeavesTheMutexFree_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("waiting for a flag") << "flag";
        QTest::newRow("waiting under a scoped lock") << "scoped lock";
        QTest::newRow("waiting with the mutex locked by hand") << "by hand";
    }

    void cancelledWaiterLeavesTheMutexFree()
    {
        QFETCH(QString, how);
        Waiter waiter(how);
        pthread_t thread;
        QCOMPARE(pthread_create(&thread, nullptr, waitForEver, &waiter), 0);
        while (!waiter.entered)
            std::this_thread::yield();
        // Nothing between the flag and the wait is a cancellation point: the thread is
        // cancelled inside the wait, whenever the request arrives.
        QCOMPARE(pthread_cancel(thread), 0);
        void* result = nullptr;
        QCOMPARE(pthread_join(thread, &result), 0);
        QCOMPARE(result, PTHREAD_CANCELED);
        // trylock returns an error if the cancelled thread still holds the mutex, where lock would
        // hang the test. On success this thread owns it and has to unlock it.
        QCOMPARE(pthread_mutex_trylock(waiter.condition.mutex().handle()), 0);
        waiter.condition.mutex().unlock();
    }

    void semaphoreCountsPosts()
    {
        Semaphore semaphore("frames");
        QCOMPARE(semaphore.value(), 0);
        semaphore.post();
        semaphore.post();
        QCOMPARE(semaphore.value(), 2);
        QVERIFY(semaphore.wait());
        QCOMPARE(semaphore.value(), 1);
    }

    void cancellationGuardsNestAndRestore()
    {
        QCOMPARE(cancelState(), int(PTHREAD_CANCEL_ENABLE));
        {
            CancellationStateGuard outer;
            QCOMPARE(cancelState(), int(PTHREAD_CANCEL_DISABLE));
            {
                CancellationStateGuard inner;
                // Puts back the state the inner guard found, which is the outer guard's disabled
                // state and not enabled.
                inner.restore();
                inner.restore(); // a second restore changes nothing
                QCOMPARE(cancelState(), int(PTHREAD_CANCEL_DISABLE));
            }
            QCOMPARE(cancelState(), int(PTHREAD_CANCEL_DISABLE));
        }
        QCOMPARE(cancelState(), int(PTHREAD_CANCEL_ENABLE));

        int type = 0;
        // Asynchronous is not the default type, so finding it again after the block proves that
        // the guard restored what it found.
        pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &type);
        {
            CancellationTypeGuard deferred;
            int inside = 0;
            pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &inside);
            QCOMPARE(inside, int(PTHREAD_CANCEL_DEFERRED));
        }
        int after = 0;
        pthread_setcanceltype(type, &after);
        QCOMPARE(after, int(PTHREAD_CANCEL_ASYNCHRONOUS));
    }

    void cancellationWaitsForTheGuardToEnd()
    {
        CancelProbe probe;
        pthread_t thread;
        QCOMPARE(pthread_create(&thread, nullptr, cancelledInsideGuard, &probe), 0);
        probe.started.waitForFlag();
        QCOMPARE(pthread_cancel(thread), 0);
        // Posted only after the request is pending. The other way round, the thread could leave
        // its guard and pass the last cancellation point before the request arrived.
        probe.cancelRequested.post();
        void* result = nullptr;
        QCOMPARE(pthread_join(thread, &result), 0);
        QCOMPARE(result, PTHREAD_CANCELED);
        QVERIFY(probe.passedGuard);
        QVERIFY(!probe.passedCancellationPoint);
    }
};

QTEST_GUILESS_MAIN(TestPosixThread)
#include "tst_posixthread.moc"
