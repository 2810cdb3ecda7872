#pragma once
// A derived value that cursors on the same scan chain together: two guarded links, to
// the previous and the next leaf of its chain (null when unlinked; a link to the leaf
// itself counts as unlinked on that side). A leaf leaves its chain when it goes.
//
//     LinkableLeaf<double>* a = ...;
//     a->unlink();     // a's neighbours are joined, a is alone

#include "param/derivedleaf.h"

#include <QPointer>

namespace hmi::model {

template <typename T>
class LinkableLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    using hmi::param::DerivedLeaf<T>::DerivedLeaf;
    ~LinkableLeaf() override { unlink(); }

    LinkableLeaf* previousLinked() const { return m_previous.data(); }
    LinkableLeaf* nextLinked() const { return m_next.data(); }
    void setPreviousLinked(LinkableLeaf* leaf) { m_previous = leaf; }
    void setNextLinked(LinkableLeaf* leaf) { m_next = leaf; }

    // Takes the leaf out of its chain: its neighbours are joined to each other. A link to
    // the leaf itself counts as none, so no neighbour is left linked to the leaf.
    void unlink()
    {
        LinkableLeaf* previous = m_previous.data() == this ? nullptr : m_previous.data();
        LinkableLeaf* next = m_next.data() == this ? nullptr : m_next.data();
        if (previous)
            previous->m_next = next;
        if (next)
            next->m_previous = previous;
        if (m_previous)
            m_previous.clear();
        if (m_next)
            m_next.clear();
    }

private:
    QPointer<LinkableLeaf> m_previous;
    QPointer<LinkableLeaf> m_next;
};

using LinkableDoubleLeaf = LinkableLeaf<double>;
using LinkableIntLeaf = LinkableLeaf<qint32>;

} // namespace hmi::model
