#pragma once
// The three computing classes of the named parameter subtrees: the product of two
// integer leaves, a power law held as text and rounded to a step, and the set of
// enumeration values a text names. The subtrees that place them are not built yet;
// each reads what it needs from its parents, as described at the class.

#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace hmi::model {

// The product of the parent's first two integer leaves. A product beyond the int range
// saturates rather than overflowing.
class ProductLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    // Built after the two factors: it follows them.
    ProductLeaf(hmi::param::Param* parent, const QString& name);

    int checkRange(QString&) const override { return 2; }

protected:
    bool recompute() const override;
};

// Two numbers "a,b": evaluate(x) is a × (powerLawInputFactor × x)^b rounded to a
// whole multiple of the step, the first double leaf of the great-grandparent.
class PowerLawLeaf : public hmi::param::TextLeaf
{
public:
    // What evaluate answers when it cannot give a multiple of the step.
    static constexpr double fallbackValue = 0.0;
    static constexpr double powerLawInputFactor = 1.0;
    // Halves round away from zero.
    static constexpr double roundingShare = 0.5;

    using hmi::param::TextLeaf::TextLeaf;

    // fallbackValue while the text is not two numbers, the step is 0, or the rounded
    // count of steps is not finite or beyond 64 bits. Code 3 when a parent level or the
    // step leaf is missing.
    double evaluate(double x) const;
    // Two numbers, then the text leaf's own check; otherwise 0 with a reason in a
    // non-null message.
    int checkRange(QString& message) const override;
};

// The values of the enumeration names that the parent's first text leaf lists, comma
// separated. An unknown name is logged and ends the computation: the values before it
// stay.
class EnumNameSetParam : public hmi::param::DerivedParam
{
    Q_OBJECT
public:
    // names: the enumeration's value names, value order.
    EnumNameSetParam(hmi::param::Param* parent, const QString& name, const QStringList& names);

    // Recomputed first when a source changed.
    QSet<qint32> values();
    // Whether the last computation knew every name.
    bool allNamesKnown() const { return m_allKnown; }

protected:
    bool recompute() override;

private:
    QStringList m_names;
    QHash<QString, qint32> m_valueOfName;
    QSet<qint32> m_values;
    bool m_allKnown = true;
};

} // namespace hmi::model
