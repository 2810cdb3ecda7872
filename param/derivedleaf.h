#pragma once
// A value leaf whose value is computed from other nodes (its sources) and cached.
// A source change only marks it dirty and tells its observers; the computation runs
// once, at the next read. Concrete subclasses supply recompute() and attach their
// sources (to the stamp) in their constructors.

#include "param/derivednodes.h"
#include "param/valueleaf.h"

namespace hmi::param {

template <typename T>
class DerivedLeaf : public ValueLeaf<T>
{
public:
    // With withHolder the leaf gets a display holder that shows the value as computed.
    explicit DerivedLeaf(Param* parent, const QString& name, bool withHolder = false);
    // A display holder of the given kind, for computed quantities shown in the user's units.
    DerivedLeaf(Param* parent, const QString& name, HolderKind holderKind);
    // A holder kind passed as a plain number would otherwise be taken as "with holder".
    DerivedLeaf(Param* parent, const QString& name, int holderKind) = delete;
    ~DerivedLeaf() override;

    // Recomputes when dirty, then reads.
    T value() const override;
    // A derived value is never set from outside: refused and logged.
    bool setValue(const T& value) override;
    void dependencyChanged(Param* source) override;
    void revert() override;
    // Final: the delivery leaves a change of the leaf that nobody hears waiting apart,
    // where no commit of the leaf runs (setPlainCommit).
    void commit() final;
    int attribute() const override { return Leaf::DerivedAttribute; }
    // The value is written only into diagnostic documents and never read back.
    void addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const override;
    void fromXml(const QDomElement& element) override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    void invalidate();
    void addSource(Param* source);
    bool isDirty() const { return m_dirty; }
    StampParam& stamp() { return m_stamp; }
    const StampParam& stamp() const { return m_stamp; }

    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    // Computes the value from the sources and stores it with store(); false when it
    // cannot be computed now (the leaf stays dirty and the next read tries again).
    virtual bool recompute() const = 0;
    void store(const T& value) const;
    // Marks the leaf clean after a computation made outside value().
    void markComputed();
    // Marks the leaf for recomputation at its next read, telling nobody: for a leaf that
    // no observer or receiver hears.
    void markStaleQuietly() { m_dirty = true; }

private:
    bool m_dirty = true;
    StampParam m_stamp;
};

extern template class DerivedLeaf<bool>;
extern template class DerivedLeaf<qint32>;
extern template class DerivedLeaf<quint32>;
extern template class DerivedLeaf<double>;
extern template class DerivedLeaf<QString>;
extern template class DerivedLeaf<QDateTime>;
extern template class DerivedLeaf<Point3>;

// The number of elements of a list; writing a count resizes the list.
class ForwardingParam : public DerivedLeaf<qint32>
{
public:
    ForwardingParam(Param* parent, const QString& name, Param* target);

    void dependencyChanged(Param* source) override;
    bool setCount(const uint& count);
    // The list's element-count limits, read on every call; a list without a maximum
    // gives no upper limit.
    qint32 maximum() const override;
    qint32 minimum() const override;
    // Both name the class of the list's elements.
    QString longLabel() const override;
    QString infoText() const override;
    // The count's XML form stays at version 1 whatever its base's form becomes.
    int version() const override { return 1; }
    VORLAN_STORED_CLASS_MEMBERS(ForwardingParam, DerivedLeaf<qint32>)

protected:
    bool recompute() const override;

private:
    // The class of the list's elements when none is named.
    QString elementTypeName() const;

    Param* m_target;
};

// The position of its parent among the owner's children (an element's index in its
// list), -1 when that cannot be found.
class OwnerDerivedParam : public DerivedLeaf<qint32>
{
public:
    OwnerDerivedParam(Param* parent, const QString& name);

    QString longLabel() const override;
    QString infoText() const override;
    VORLAN_STORED_CLASS_MEMBERS(OwnerDerivedParam, DerivedLeaf<qint32>)

protected:
    bool recompute() const override;
};

} // namespace hmi::param
