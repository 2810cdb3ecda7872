#pragma once
// A derived value that cursors on the same scan chain together: two guarded links, to
// the previous and the next leaf of its chain (null when unlinked; a link to the leaf
// itself counts as unlinked on that side). A leaf leaves its chain when it goes. A
// change of a linked leaf's value is passed along its chain, both ways, each leaf
// taking it through its own setter:
//
//     linkValueTo(a, b);   // a joins b's chain and takes b's value
//     a->unlink();         // a's neighbours are joined, a is alone

#include "param/derivedleaf.h"
#include "param/enumcatalogue.h"

#include <QPointer>
#include <QVector>

namespace hmi::model {

// A link between two points of different cursors, as the layout code saves it.
struct LinkRecord
{
    qint32 cursorId = -1;
    qint32 pointIndex = -1;
    qint32 linkedCursorId = -1;
    qint32 linkedPointIndex = -1;
    qint32 valueKind = 0;

    bool operator==(const LinkRecord& other) const
    {
        return cursorId == other.cursorId && pointIndex == other.pointIndex && linkedCursorId == other.linkedCursorId
            && linkedPointIndex == other.linkedPointIndex && valueKind == other.valueKind;
    }
};
using LinkRecords = QVector<LinkRecord>;
// The layout document stores a link between cursors in this same record.
using LayoutCursorLink = LinkRecord;

// The display names of the linked value kinds (the LinkKind catalogue's names,
// translated), used in messages.
inline constexpr int linkedValueKindCount = hmi::param::EnumInfo<hmi::param::LinkKind>::count;
const QStringList& linkedValueKindNames();

// Instance tells apart classes over the same value type whose chains must never meet:
// a leaf links only to leaves of its own instance.
template <typename T, int Instance = 0>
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

    // Marks the leaf changed and passes its value along its chain; the leaves reached keep
    // their cursors' placed flags. While a change travels along a chain, the changes it
    // causes on the same chain are not passed on again.
    void dependencyChanged(hmi::param::Param* source) override;

    // The kind of value, an index into linkedValueKindNames().
    virtual hmi::param::LinkKind linkedValueKind() const { return hmi::param::LinkKind(m_valueKind); }
    void setLinkedValueKind(int kind) { m_valueKind = kind; }
    // Whether the leaf may be linked to a leaf of a cursor on another scan.
    virtual bool linksAcrossScans() const { return false; }
    // Appends the leaf's link to its previous leaf when the two belong to different
    // cursors. Nothing, and no lock taken, for a leaf without a previous leaf; nothing
    // when either leaf has lost its point.
    void linkChangeRecords(LinkRecords& records) const;

    // Every leaf of the leaf's chain, each once, from the head; a damaged chain that
    // loops is walked once.
    QVector<LinkableLeaf*> chain() const;

private:
    QPointer<LinkableLeaf> m_previous;
    QPointer<LinkableLeaf> m_next;
    int m_valueKind = 0;
};

using LinkableDoubleLeaf = LinkableLeaf<double>;
using LinkableIntLeaf = LinkableLeaf<qint32>;
// The two further double classes; chains of different classes never meet.
using LinkableDoubleLeafB = LinkableLeaf<double, 1>;

// The third double class also keeps its value readable without the tree lock: the
// cursor model's painting reads the stored copy directly.
class LinkableDoubleLeafC : public LinkableLeaf<double, 2>
{
public:
    using LinkableLeaf<double, 2>::LinkableLeaf;
    // The stored value, read without the lock; the argument is not used.
    double storedCopy(int /*unused*/ = 0) const { return this->storedValue(); }
};

// Links self to partner: self's chain continues with partner's chain, and self takes
// partner's value. Nothing for a leaf already in self's chain (self included); refused,
// with one log line, for points on different scans unless self links across scans.
// Exception code 3 for a leaf without a parent.
template <typename T, int Instance>
void linkValueTo(LinkableLeaf<T, Instance>* self, LinkableLeaf<T, Instance>* partner);

extern template class LinkableLeaf<double>;
extern template class LinkableLeaf<double, 1>;
extern template class LinkableLeaf<double, 2>;
extern template class LinkableLeaf<qint32>;
extern template void linkValueTo(LinkableLeaf<double>*, LinkableLeaf<double>*);
extern template void linkValueTo(LinkableLeaf<double, 1>*, LinkableLeaf<double, 1>*);
extern template void linkValueTo(LinkableLeaf<double, 2>*, LinkableLeaf<double, 2>*);
extern template void linkValueTo(LinkableLeaf<qint32>*, LinkableLeaf<qint32>*);

} // namespace hmi::model
