#pragma once
// A forwarding proxy: a derived leaf that stands for another leaf, its source, under
// its own name and in its own place. Reading gives the source's value (cached until
// the source changes), describing gives the source's texts and flags, writing writes
// the source. A proxy may carry a label of its own, be read-only, and remove itself
// from its list when its source is removed.

#include "param/derivedleaf.h"

#include <QPointer>

namespace hmi::param {

template <typename T>
class NodeRef : public DerivedLeaf<T>
{
public:
    NodeRef(Param* parent, const QString& name, Param* source, const QString& label = QString(),
            bool readOnly = false, bool autoRemove = false, bool withHolder = false);

    virtual void setSource(Param* source);
    Param* source() const { return m_source.data(); }
    // The path of the source as it was bound; kept when the source goes, so that the
    // proxy can still say what it stood for.
    QString sourcePath() const { return m_sourcePath; }

    QString label() const override;
    QString longLabel() const override;
    QString shortLabel() const override;
    Param::Flags flags() const override;
    bool isMarked() const override;
    bool isEditable() const override;
    QString infoText() const override;
    QString noteText() const override;
    int validityMode(QString& message) const override;
    int decimals() const override;
    int unit() const override;
    QString displayText() const override;
    int attribute() const override { return Leaf::ReferenceAttribute; }
    bool setValue(const T& value) override;
    // The source's limits, default, step and acceptance, so that an editor of the proxy
    // offers, and a check of it refuses, exactly what the source would.
    T defaultValue() const override;
    T maximum() const override;
    T minimum() const override;
    T rangeMaximum() const override;
    T rangeMinimum() const override;
    T step() const override;
    T classMinimum() const override;
    T classMaximum() const override;
    bool accepts(const T& value) const override;
    QVariant traits(bool useRangeLimits) const override;
    void dependencyChanged(Param* source) override;
    void sourceUnlinked(Param* source) override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName();
    static const QString& staticTypeName();

    QString displayName() const override;

protected:
    // A proxy that does not observe its source until linkSource(): it hears of no change
    // of the source and must find out by itself whether its cached value is current.
    struct Unlinked
    {
    };
    NodeRef(Param* parent, const QString& name, Param* source, Unlinked);
    // Observes the source from now on; nothing when it already does or has none. Tells
    // nobody: the value is recomputed at the next read.
    void linkSource();

    bool recompute() const override;
    const Leaf* sourceLeaf() const;
    ValueLeaf<T>* typedSource() const;
    template <typename Result, typename... Args>
    Result fromSource(Result (ValueLeaf<T>::*operation)(Args...) const, const Result& fallback,
                      const Args&... args) const;

private:

    QPointer<Param> m_source;
    // The source while the proxy observes it: its own change notice then answers whether
    // it is blocked without the guarded pointer's record, which is another read for every
    // proxy a change reaches.
    Param* m_linkedSource = nullptr;
    QString m_sourcePath;
    QString m_labelOverride;
    bool m_autoRemove;
    bool m_readOnly;
};

extern template class NodeRef<QString>;
extern template class NodeRef<qint32>;
extern template class NodeRef<quint32>;
extern template class NodeRef<double>;
extern template class NodeRef<QDateTime>;
extern template class NodeRef<Point3>;

} // namespace hmi::param
