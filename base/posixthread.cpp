/*
 * Wraps pthread mutexes, condition variables, semaphores and cancellation settings in named
 * classes that turn failing calls into ThreadException, while failing destroy calls only print to
 * stderr. ConditionLock holds a condition's mutex for a scope and waits through MutexCondition,
 * whose cleanup handler frees the mutex if the thread is cancelled in the wait. A flag passed
 * along that path tells the lock not to unlock a second time. FlagCondition builds a one-shot
 * event on top of these.
 */
#include "base/posixthread.h"

#include <QString>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hmi {

namespace {

QString threadErrorMessage(const char* objectName, const char* call, int error)
{
    return QStringLiteral("Thread primitive \"%1\" failed in %2 with error %3 (%4)")
        .arg(QString::fromLocal8Bit(objectName), QString::fromLatin1(call))
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

// The pthread calls return their error code, while the semaphore calls further down report through
// errno and are tested there.
void check(int result, const char* objectName, const char* call)
{
    if (result != 0)
        throw ThreadException(objectName, call, result);
}

} // namespace

ThreadException::ThreadException(const char* objectName, const char* call, int error)
    : Exception(threadErrorMessage(objectName, call, error), InternalError)
{
}

Mutex::Mutex(const char* name, int type)
    : m_name(name)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, type);
    // The result is checked only after the attributes are destroyed, because check() may throw and
    // would leave them behind.
    const int result = pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    check(result, m_name, "pthread_mutex_init");
}

Mutex::~Mutex()
{
    if (const int result = pthread_mutex_destroy(&m_mutex))
        std::fprintf(stderr, "Mutex %s could not be destroyed: error %d\n", m_name, result);
}

void Mutex::lock()
{
    check(pthread_mutex_lock(&m_mutex), m_name, "pthread_mutex_lock");
}

void Mutex::unlock()
{
    check(pthread_mutex_unlock(&m_mutex), m_name, "pthread_mutex_unlock");
}

extern "C" void unlockMutexCleanup(void* mutex)
{
    static_cast<Mutex*>(mutex)->unlock();
}

namespace {

struct CancelledWait
{
    Mutex* mutex;
    bool* released;
};

// pthread_cond_wait holds the mutex again when cancellation handlers run, so it must be released
// here. The flag is written while the mutex is still held.
extern "C" void releaseAfterCancelledWait(void* wait)
{
    auto* cancelled = static_cast<CancelledWait*>(wait);
    if (cancelled->released)
        *cancelled->released = true;
    unlockMutexCleanup(cancelled->mutex);
}

} // namespace

MutexCondition::MutexCondition(const char* name, int mutexType)
    : m_name(name)
    , m_mutex(name, mutexType)
{
    check(pthread_cond_init(&m_condition, nullptr), m_name, "pthread_cond_init");
}

MutexCondition::~MutexCondition()
{
    if (const int result = pthread_cond_destroy(&m_condition))
        std::fprintf(stderr, "Condition %s could not be destroyed: error %d\n", m_name, result);
    // The mutex member is destroyed after this body and reports its own failure.
}

void MutexCondition::broadcast()
{
    check(pthread_cond_broadcast(&m_condition), m_name, "pthread_cond_broadcast");
}

void MutexCondition::wait(bool* releasedOnCancel)
{
    // Declared before the push because pthread_cleanup_push and pthread_cleanup_pop may be macros
    // that open and close a block.
    int result = 0;
    CancelledWait cancelled{&m_mutex, releasedOnCancel};
    pthread_cleanup_push(releaseAfterCancelledWait, &cancelled);
    result = pthread_cond_wait(&m_condition, m_mutex.handle());
    // Zero removes the handler without running it: after a normal return the caller still holds
    // the mutex. The check comes afterwards so that no exception leaves the block with the handler
    // registered.
    pthread_cleanup_pop(0);
    check(result, m_name, "pthread_cond_wait");
}

ConditionLock::ConditionLock(MutexCondition& condition)
    : m_condition(condition)
{
    m_condition.mutex().lock();
}

ConditionLock::~ConditionLock() noexcept(false)
{
    if (!m_releasedByCancel)
        m_condition.mutex().unlock();
}

void ConditionLock::wait()
{
    // Set only by a cancelled wait, which never returns: the destructor reads it as the
    // thread's stack unwinds.
    m_condition.wait(&m_releasedByCancel);
}

void FlagCondition::setAndWakeAll()
{
    // Declared before the lock and so destroyed after it: the thread cannot be cancelled
    // asynchronously while it holds the mutex.
    CancellationTypeGuard deferred;
    ConditionLock lock(*this);
    m_flag = true;
    broadcast();
}

void FlagCondition::waitForFlag()
{
    ConditionLock lock(*this);
    // The loop covers wakeups without a broadcast. Nothing clears the flag, so callers arriving
    // after it is set pass at once.
    while (!m_flag)
        lock.wait();
}

bool FlagCondition::isSet()
{
    ConditionLock lock(*this);
    return m_flag;
}

Semaphore::Semaphore(const char* name)
    : m_name(name)
{
    // Shared between threads of this process only, and starting at 0, so a wait blocks until the
    // first post.
    if (sem_init(&m_semaphore, 0, 0) != 0)
        throw ThreadException(m_name, "sem_init", errno);
}

Semaphore::~Semaphore()
{
    if (sem_destroy(&m_semaphore) != 0)
        std::fprintf(stderr, "Semaphore %s could not be destroyed: error %d\n", m_name, errno);
}

void Semaphore::post()
{
    if (sem_post(&m_semaphore) != 0)
        throw ThreadException(m_name, "sem_post", errno);
}

bool Semaphore::wait()
{
    if (sem_wait(&m_semaphore) == 0)
        return true;
    if (errno == EINTR)
        return false;
    throw ThreadException(m_name, "sem_wait", errno);
}

// Other threads may post or wait right after the call, so the count is only a snapshot.
int Semaphore::value()
{
    int count = 0;
    if (sem_getvalue(&m_semaphore, &count) != 0)
        throw ThreadException(m_name, "sem_getvalue", errno);
    return count;
}

CancellationStateGuard::CancellationStateGuard()
{
    [[maybe_unused]] const int result = pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_previous);
    assert(result == 0);
}

void CancellationStateGuard::restore()
{
    // -1 marks the state as already restored, so the destructor does nothing after an explicit
    // restore().
    if (m_previous == -1)
        return;
    [[maybe_unused]] const int result = pthread_setcancelstate(m_previous, nullptr);
    assert(result == 0);
    m_previous = -1;
}

CancellationTypeGuard::CancellationTypeGuard()
{
    [[maybe_unused]] const int result = pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &m_previous);
    assert(result == 0);
}

void CancellationTypeGuard::restore()
{
    if (m_previous == -1)
        return;
    [[maybe_unused]] const int result = pthread_setcanceltype(m_previous, nullptr);
    assert(result == 0);
    m_previous = -1;
}

} // namespace hmi
