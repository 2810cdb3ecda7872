#pragma once
// A node whose children are an ordered, variable collection of elements of one
// kind, created by type name through the registry of that kind. Additions and
// removals take part in the tree's transactions: the list keeps the elements of the
// last committed state, so a rollback restores exactly those elements in their
// order, and elements removed in an open transaction live until it ends.

#include "param/param.h"

#include <QMultiHash>
#include <QSet>
#include <QVector>

namespace hmi::param {

class TypeRegistry;

class ListParam : public Param
{
    Q_OBJECT
public:
    static constexpr uint noMaximum = uint(-1);

    // Appends elements of the default type until minimumCount are there.
    ListParam(Param* parent, const QString& name, uint minimumCount = 0, uint maximumCount = noMaximum);
    ~ListParam() override;

    // The type that names new elements and that elements added without a type get.
    virtual QString elementTypeName() const;
    virtual TypeRegistry* elementRegistry() const;
    virtual QString newElementTypeName() const;
    // Valid when the element count lies within the limits (or, with checkAccess, when
    // the list accepts itself); a refusal explains itself unless message is null.
    virtual bool checkCount(bool checkAccess, QString* message) const;
    // The count check with the list's own acceptance; the end of a transaction checks
    // pending lists by their count only.
    bool validate(QString& message) const override { return checkCount(true, &message); }
    QString typeName() const override;
    virtual Param* readElement(const QDomElement& element, Param* existing);

    int kind() const override { return ListKind; }
    // A list's serial moves only when its elements change: that is a change of content.
    bool isSerialCounted() const override { return true; }
    QString className() const override { return staticClassName(); }
    static QString staticClassName();
    QString longLabel() const override;
    void fromXml(const QDomElement& element) override;
    QDomElement toXml(XmlContext& context) const override;
    void commit() override;
    void revert() override;
    void childAdded(Param* child) override;
    void childRemoved(Param* child) override;
    void childRenamed(Param* child, const QString& oldName) override;

    uint minimumCount() const { return m_minimumCount; }
    // Raises or lowers the element count the list must have to be valid.
    void setMinimumCount(uint count) { m_minimumCount = count; }
    // Appends elements of the default type until the minimum count is reached.
    void fillToMinimum();
    uint maximumCount() const { return m_maximumCount; }
    void setMaximumCount(uint count) { m_maximumCount = count; }
    int elementCount() const { return childCount(); }

    // A modification runs as snapshot, change, commit. The snapshot is the list as it
    // was before the first change of the transaction; the serial is renewed when the
    // elements differ from it. Neither copies the list: a transaction of one change costs
    // that change, whatever the length of the list.
    void snapshotElements();
    void commitElements();
    // The element of that exact name (the first in order when names repeat), or null.
    Param* elementNamed(const QString& name) const;
    // Null when it cannot even try (a null name, no registry); unknown types throw.
    Param* addElement(const QString& name, const QString& typeName);
    Param* appendElement(const QString& typeName = QString());
    QString uniqueElementName(QString typeName) const;
    // A name no child has: prefix and a process-wide counter of at least three digits.
    QString uniqueChildName(const QString& prefix) const;
    // Null removes the last element.
    void removeElement(Param* element);
    void clearElements();
    bool resize(uint count, const QString& typeName = QString());
    // Replaces an element by one of another class that takes over its state.
    Param* changeElementType(Param* element, const QString& typeName);
    void adoptElement(Param* node);
    Param* readElementAs(const QDomElement& holder, Param* element);
    void readElements(const QDomElement& element);
    void sortElements();

    const QList<Param*>& committedElements() const { return m_committed; }

protected:
    // The elements to reorder in place (a subclass's sort): the commit then compares and
    // copies the whole list, since no record of the order is kept.
    QList<Param*>& childList();
    void childMovedToEnd(int from) override;

private:
    bool isCommitted(Param* element) const;
    void rebuildNameIndex() const;
    // Forgets the element's entry under name; reads no other entry.
    void dropNameIndexEntry(const QString& name, Param* element);
    bool differsFromSnapshot() const;
    void forgetSnapshot();
    // Before a reorder of the elements in place; from >= 0: after the element at from
    // was moved to the end.
    void noteReorder(int from = -1);
    void invalidateNameIndex() const { m_nameIndexValid = false; }
    // The type an element's XML asks for: its type attribute, else the class its
    // node wrote beside it, else fallback.
    static QString storedType(const QDomElement& element, const QString& fallback);

    quint64 m_snapshotTransaction = 0;
    bool m_destroying = false;
    QList<Param*> m_committed;
    // Every addition, removal and reorder counts here: the elements are those of the
    // snapshot while the count stands where it stood then. A reorder made while it
    // stands keeps a copy of the elements, to tell a new order from the same one.
    quint64 m_structureChanges = 0;
    quint64 m_snapshotChanges = 0;
    int m_snapshotCount = 0;
    QList<Param*> m_snapshot;
    bool m_snapshotTaken = false;
    bool m_snapshotCopied = false;
    uint m_maximumCount;
    uint m_minimumCount;
    bool m_quiet = false;
    // Lookups by name and committed membership in constant time, so that every list
    // operation costs at most one pass over the elements; rebuilt when out of step (a
    // rename the list was not told of is found when a lookup meets the old name).
    mutable QMultiHash<QString, Param*> m_nameIndex;
    mutable bool m_nameIndexValid = false;

    // What the open transaction did to the elements, so that its commit costs what it
    // changed rather than the length of the list: the elements added since the last
    // commit, the committed ones removed, and the appends and removals in their order.
    // Any other change (a reorder, a snapshot taken for changes made elsewhere, a child
    // deleted by someone else) has the commit compare and copy the whole list instead.
    struct ElementChange
    {
        Param* element;
        int position;
        bool added;
    };
    void noteChange(Param* element, int position, bool added);
    void forgetChanges();
    bool replayChanges();
    void deleteRemoved(Param* element);

    QVector<ElementChange> m_changes;
    QSet<Param*> m_added;
    QVector<Param*> m_removedCommitted;
    bool m_wholeListChanged = false;
    Param* m_ownRemoval = nullptr;
};

} // namespace hmi::param
