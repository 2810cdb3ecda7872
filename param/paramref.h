#pragma once
// A reference: a text leaf whose value names a child of a container node. It resolves
// the name on demand, caches the node while the container is unchanged, follows
// removals and re-creations of the named child, and carries bindings (nodes that
// depend on nodes at fixed paths below whatever the reference designates).

#include "param/valueleaf.h"

#include <QPointer>

namespace hmi::param {

class ParamRef : public TextLeaf
{
    Q_OBJECT
public:
    // The creator's constructor: no name, no container.
    ParamRef(Param* parent, const QString& name);
    // Without mayBeEmpty the reference starts at the container's first child.
    ParamRef(Param* parent, const QString& name, Param* container, bool mayBeEmpty, bool acceptMissing);
    ~ParamRef() override;

    // The designated node; throws ParamNotFoundException when there is none.
    Param* target() const;
    // The same for callers to whom designating nothing is an ordinary answer: null then.
    Param* tryTarget() const;
    // The node found by the last lookup while it still stands, else null: no lookup and
    // no lock, for callers that hold the tree lock and ask many times per change.
    Param* currentTarget() const;
    // The node designated as of the last committed transaction, never cached.
    virtual Param* committedTarget() const;
    Param* container() const { return m_container.data(); }
    void setContainer(Param* container);
    // True when something changed. A name that is no child is remembered and taken
    // up when such a child appears.
    bool setChildName(const QString& name);
    QString requestedName() const;
    bool mayBeEmpty() const { return m_mayBeEmpty; }
    bool acceptsMissing() const { return m_acceptMissing; }

    // Whether a child of the container may be designated.
    virtual bool acceptsTarget(Param* child) const;
    bool isAcceptableName(const QString& name) const;
    // The first acceptable child's name (else the first child's); null without children.
    QString defaultChildName() const;
    // The target's label, or the reference's own display text when it designates nothing.
    QString targetLabel() const;

    void bind(Param* bound, const QList<QStringList>& paths);
    void bindPaths(Param* bound, const QStringList& paths);
    void unbind(Param* bound);
    void unbindPaths(Param* bound, const QList<QStringList>& paths);
    static QList<QStringList> splitParamPaths(const QStringList& paths);

    // The container's children (label, name), only the acceptable ones when asked.
    NamedValueList values(bool onlyAccepted) const override;
    // Setting the value by text, variant or XML retargets like setChildName.
    bool setValue(const QString& value) override;
    QString defaultValue() const override { return defaultChildName(); }
    int checkRange(QString& message) const override;
    QString altLabel() const override { return targetLabel(); }
    void dependencyChanged(Param* source) override;
    void revert() override;
    // The type code's text, in place of the value leaf's type description.
    QString attributeText() const override { return typeCodeText(); }
    VORLAN_STORED_CLASS_MEMBERS(ParamRef, TextLeaf)

private:
    // Why a reference designates nothing.
    enum class Miss { None, ListGone, NoElement, ElementGoing };
    Param* findTarget(Miss& miss) const;

    // The text leaf's own setter: stores and notifies.
    bool storeName(const QString& name) { return TextLeaf::setValue(name); }

    QPointer<Param> m_container;
    QString m_requestedName;
    bool m_mayBeEmpty = false;
    bool m_acceptMissing = false;
    // Guarded: a child of a plain container can go without the container's serial moving.
    mutable QPointer<Param> m_cachedTarget;
    mutable quint64 m_cachedSerial = 0;
};

// A reference to nodes of one class. Target provides staticClassName().
template <typename Target>
class TypedRef : public ParamRef
{
public:
    using ParamRef::ParamRef;

    bool acceptsTarget(Param* child) const override
    {
        auto* typed = dynamic_cast<Target*>(child);
        return typed && acceptsTypedTarget(typed);
    }
    // A class's own rule for its targets; by default the name must fit a text value.
    virtual bool acceptsTypedTarget(Target* candidate) const { return isNameLengthValid(this, candidate); }
    Target* typedTarget() const { return static_cast<Target*>(target()); }

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        static const QString name = storedInstanceName(StoredTemplate::TypedRef, Target::staticClassName());
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(ParamRef::staticTypeName(), staticClassName());
        return name;
    }
};

} // namespace hmi::param
