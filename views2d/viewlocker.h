#pragma once
// The scoped guard of a view's recursive mutex. Every operation that reads or changes a
// view's image, data grid or image routines from more than one thread holds one. The
// view lock comes before the tree lock: an outermost guard taken by a thread that owns
// the tree lock is reported (two error entries, and the process-wide count below goes
// up), never refused.
//
//     ViewLocker locker(view);
//     view->image().width = 0;

namespace hmi::views2d {

class ViewBase;

class ViewLocker
{
public:
    explicit ViewLocker(ViewBase* view);
    virtual ~ViewLocker();
    ViewLocker(const ViewLocker&) = delete;
    ViewLocker& operator=(const ViewLocker&) = delete;

    // How many outermost guards were taken, in this process, by a thread that owned the
    // tree lock. A debugging aid: it stays 0 while the lock order holds.
    static int takenUnderTreeLock();

private:
    ViewBase* m_view;
};

} // namespace hmi::views2d
