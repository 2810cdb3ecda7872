#pragma once
// Marks the hand-over of an object from the thread that made it to the thread that
// reads it, for the thread sanitizer. Qt orders an event posted to another thread by
// its post-event list's mutex, which in an uninstrumented Qt waits on futexes the
// sanitizer cannot see: without the mark, every read of a posted event's fields in
// the receiving thread looks like a race with their writing in the posting one.
// Outside a sanitized build both calls are empty.

#if defined(__SANITIZE_THREAD__)
#define HMI_HANDOVER_MARKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HMI_HANDOVER_MARKED 1
#endif
#endif

#if defined(HMI_HANDOVER_MARKED)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace hmi {

// In the handing thread, after the last write to the object and before it is passed on.
inline void handOverRelease(const void* object)
{
#if defined(HMI_HANDOVER_MARKED)
    __tsan_release(const_cast<void*>(object));
#else
    (void)object;
#endif
}

// In the taking thread, before the first read of the object.
inline void handOverAcquire(const void* object)
{
#if defined(HMI_HANDOVER_MARKED)
    __tsan_acquire(const_cast<void*>(object));
#else
    (void)object;
#endif
}

} // namespace hmi
