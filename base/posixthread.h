#pragma once
// Thin named wrappers over POSIX thread primitives for the base library's own
// threads. The name given by the owner appears in every failure message, so a
// log line tells which object failed.

#include "base/exception.h"

#include <pthread.h>
#include <semaphore.h>

namespace hmi {

// Always code 5: a failing thread primitive is a defect.
class ThreadException : public Exception
{
public:
    ThreadException(const char* objectName, const char* call, int error);
};

class Mutex
{
public:
    // The owner decides the type (PTHREAD_MUTEX_RECURSIVE for the worker threads).
    explicit Mutex(const char* name, int type = PTHREAD_MUTEX_RECURSIVE);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    const char* name() const { return m_name; }
    pthread_mutex_t* handle() { return &m_mutex; }

private:
    const char* m_name;
    pthread_mutex_t m_mutex;
};

// Cleanup handler for pthread_cleanup_push: releases a Mutex held by a thread
// that is cancelled while it waits.
extern "C" void unlockMutexCleanup(void* mutex);

// A mutex with a condition variable. Subclasses add plain fields guarded by the mutex.
class MutexCondition
{
public:
    explicit MutexCondition(const char* name, int mutexType = PTHREAD_MUTEX_RECURSIVE);
    virtual ~MutexCondition();
    MutexCondition(const MutexCondition&) = delete;
    MutexCondition& operator=(const MutexCondition&) = delete;

    Mutex& mutex() { return m_mutex; }
    const char* name() const { return m_name; }

    // Both expect the caller to hold mutex().
    void broadcast();
    // Waits once; a thread cancelled inside the wait releases the mutex on its way out
    // and sets *releasedOnCancel, so that the caller does not release it again
    // (ConditionLock takes care of that).
    void wait(bool* releasedOnCancel = nullptr);

private:
    const char* m_name;
    Mutex m_mutex;
    pthread_cond_t m_condition;
};

// Holds a condition's mutex for a scope and waits on the condition. A thread
// cancelled inside wait() has had the mutex released by the wait's cleanup handler;
// the lock then leaves it alone, so a cancelled waiter ends with the mutex free.
class ConditionLock
{
public:
    explicit ConditionLock(MutexCondition& condition);
    // A failing unlock of a mutex this thread holds is a defect worth raising.
    ~ConditionLock() noexcept(false);
    ConditionLock(const ConditionLock&) = delete;
    ConditionLock& operator=(const ConditionLock&) = delete;

    void wait();

private:
    MutexCondition& m_condition;
    bool m_releasedByCancel = false;
};

// A condition with a flag, for "the thread has started" and similar one-shot events.
class FlagCondition : public MutexCondition
{
public:
    using MutexCondition::MutexCondition;

    // Sets the flag and wakes every waiter.
    void setAndWakeAll();
    // Blocks until the flag is set.
    void waitForFlag();
    bool isSet();

private:
    bool m_flag = false;
};

class Semaphore
{
public:
    explicit Semaphore(const char* name);
    virtual ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void post();
    // Returns false when the wait was interrupted by a signal; other failures raise.
    bool wait();
    int value();
    const char* name() const { return m_name; }

private:
    const char* m_name;
    sem_t m_semaphore;
};

// Disables cancellation of the calling thread while it lives.
class CancellationStateGuard
{
public:
    CancellationStateGuard();
    ~CancellationStateGuard() { restore(); }
    CancellationStateGuard(const CancellationStateGuard&) = delete;
    CancellationStateGuard& operator=(const CancellationStateGuard&) = delete;
    void restore();

private:
    int m_previous = -1;
};

// Makes cancellation deferred (only at cancellation points) while it lives.
class CancellationTypeGuard
{
public:
    CancellationTypeGuard();
    ~CancellationTypeGuard() { restore(); }
    CancellationTypeGuard(const CancellationTypeGuard&) = delete;
    CancellationTypeGuard& operator=(const CancellationTypeGuard&) = delete;
    void restore();

private:
    int m_previous = -1;
};

} // namespace hmi
