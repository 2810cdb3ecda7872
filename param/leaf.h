#pragma once
// The base of every node that holds one value. It fixes the leaf operations that
// views, editors and the XML form use without knowing the value type; the typed
// operations live in ValueLeaf<T>.

#include "param/param.h"

namespace hmi::param {

class Leaf : public Param
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ toVariant WRITE setFromVariant)
    Q_PROPERTY(QString text READ displayText WRITE setFromString)

public:
    // The leaf's category, read by the rollback (derived leaves are reverted last).
    enum Attribute { PlainLeaf = 0, DerivedAttribute = 3, ReferenceAttribute = 4, HolderAttribute = 5 };

    Leaf(Param* parent, const QString& name);

    virtual bool setFromString(const QString& text) = 0;
    virtual QString toString() const = 0;
    // Also the longest text of a text leaf.
    virtual int decimals() const { return 9999; }
    // The unit code of the value; 0 is none.
    virtual int unit() const { return 0; }
    virtual QString displayText() const { return toString(); }
    virtual int attribute() const { return PlainLeaf; }
    // The node that presents the value: the leaf itself or its display holder.
    virtual Param* holder() const { return const_cast<Leaf*>(this); }

    int kind() const override { return ValueKind; }
    bool isSerialCounted() const override { return true; }
    QString typeName() const override { return staticTypeName(); }
    QString typeTag() const override;
    static const QString& staticTypeName();

    enum { ValueKind = 4 };
};

// Builds a type-path name: the base's name followed by the class name in brackets.
QString composeTypeName(const QString& baseTypeName, const QString& className);

} // namespace hmi::param
