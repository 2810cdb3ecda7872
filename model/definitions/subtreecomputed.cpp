/*
 * Computes values from other leaves of a parameter tree: a product, a stepped power law and a set
 * of enumeration values. The product and the set register their inputs as dependencies when built,
 * yet look the leaves up again at each recompute, so the type and order of the children decide
 * what is read. The power law registers nothing and is worked out afresh at each evaluate call. An
 * absent leaf ends in an exception, unusable text in a fallback, a refused check or a logged name.
 */
#include "model/definitions/subtreecomputed.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// Translation context of both checkRange messages; a context unknown to the translator leaves them
// in the source language.
constexpr char subtreecomputedLawContext[] = "hmi::model::PowerLawLeaf";

// The children of a node of one leaf class, in child order.
template <typename Leaf>
QList<Leaf*> subtreecomputedLeavesOf(const Param* node)
{
    QList<Leaf*> leaves;
    for (Param* child : node->children()) {
        // Classes derived from Leaf match too, so a PowerLawLeaf counts as a text leaf.
        if (auto* leaf = dynamic_cast<Leaf*>(child))
            leaves.append(leaf);
    }
    return leaves;
}

[[noreturn]] void subtreecomputedThrowMissing(const Param* node, const char* what)
{
    throw Exception(QStringLiteral("%1 has no %2").arg(node ? node->path() : QString(), QLatin1String(what)),
                    ValueError);
}

QStringList subtreecomputedParts(const QString& text)
{
    // Empty parts vanish, so "1,,2" still gives two; spaces stay, so "A, B" yields " B".
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// --- product ------------------------------------------------------------------------------

ProductLeaf::ProductLeaf(Param* parent, const QString& name) : hmi::param::DerivedLeaf<qint32>(parent, name)
{
    ParamSysLocker locker;
    for (auto* factor : subtreecomputedLeavesOf<hmi::param::IntLeaf>(parent).mid(0, 2)) {
        // With fewer than two integer leaves before it, this leaf may itself be in the list, and
        // must not depend on itself.
        if (factor != this)
            addDependency(factor);
    }
}

bool ProductLeaf::recompute() const
{
    const Param* owner = parentAs<Param>();
    const QList<hmi::param::IntLeaf*> factors = subtreecomputedLeavesOf<hmi::param::IntLeaf>(owner);
    if (factors.size() < 2)
        subtreecomputedThrowMissing(owner, "two integer leaves");
    const qint64 product = qint64(factors[0]->value()) * qint64(factors[1]->value());
    // Two 32-bit factors cannot overflow 64 bits, so the clamp sees the true product: 100000 ×
    // 100000 is stored as 2147483647.
    store(qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), product, std::numeric_limits<qint32>::max())));
    return true;
}

// --- power law ----------------------------------------------------------------------------

double PowerLawLeaf::evaluate(double x) const
{
    QStringList parts;
    {
        ParamSysLocker locker;
        parts = subtreecomputedParts(value());
    }
    if (parts.size() != 2 || !isValid())
        return fallbackValue;
    const double a = parts.at(0).toDouble();
    const double b = parts.at(1).toDouble();
    const double s = a * std::pow(powerLawInputFactor * x, b);
    const Param* stepOwner = parentAs<Param>()->parentAs<Param>()->parentAs<Param>();
    const QList<hmi::param::DoubleLeaf*> steps = subtreecomputedLeavesOf<hmi::param::DoubleLeaf>(stepOwner);
    if (steps.isEmpty())
        subtreecomputedThrowMissing(stepOwner, "step");
    const double step = steps.first()->value();
    if (step == 0.0)
        return fallbackValue;
    // Works on the magnitude, the sign returns at the end. With text "-2,2", x = 1.5 and step 1, s
    // is -4.5, the count trunc(5.0) = 5 and the result -5; with step 2 the count is trunc(2.75) =
    // 2 and the result -4.
    const double count = std::trunc((std::abs(s) + roundingShare * step) / step);
    // Only a count that fits 64 bits is a whole number of steps: a NaN, an infinity, a
    // negative step's count or one beyond 2^64 has none.
    constexpr double countLimit = 18446744073709551616.0; // 2^64
    // Written as a negation because comparisons with NaN are false; an out-of-range value must not
    // reach the cast, which would be undefined.
    if (!(count >= 0.0 && count < countLimit))
        return fallbackValue;
    const auto n = static_cast<quint64>(count);
    return std::copysign(step * double(n), s);
}

int PowerLawLeaf::checkRange(QString& message) const
{
    const QStringList parts = subtreecomputedParts(value());
    if (parts.size() == 2) {
        bool firstIsNumber = false;
        bool secondIsNumber = false;
        parts.at(0).toDouble(&firstIsNumber);
        parts.at(1).toDouble(&secondIsNumber);
        if (firstIsNumber && secondIsNumber)
            return hmi::param::TextLeaf::checkRange(message);
        // A default-constructed QString is null, so a caller who wants the reason passes an empty
        // but non-null string.
        if (!message.isNull())
            message = QCoreApplication::translate(subtreecomputedLawContext, "The values of the power law are not numbers");
        return 0;
    }
    if (!message.isNull())
        message = QCoreApplication::translate(subtreecomputedLawContext, "A power law takes two values, not %1")
                      .arg(parts.size());
    return 0;
}

// --- enumeration name set -----------------------------------------------------------------

EnumNameSetParam::EnumNameSetParam(Param* parent, const QString& name, const QStringList& names)
    : hmi::param::DerivedParam(parent, name)
    , m_names(names)
{
    ParamSysLocker locker;
    const QList<hmi::param::TextLeaf*> texts = subtreecomputedLeavesOf<hmi::param::TextLeaf>(parent);
    if (!texts.isEmpty())
        addSource(texts.first());
}

QSet<qint32> EnumNameSetParam::values()
{
    ParamSysLocker locker;
    // The lock spans the refresh and the copy, so no other thread holding it can change the set in
    // between.
    refresh();
    return m_values;
}

bool EnumNameSetParam::recompute()
{
    m_values.clear();
    m_allKnown = true;
    const Param* owner = parentAs<Param>();
    QStringList parts;
    {
        ParamSysLocker locker;
        const QList<hmi::param::TextLeaf*> texts = subtreecomputedLeavesOf<hmi::param::TextLeaf>(owner);
        if (texts.isEmpty())
            subtreecomputedThrowMissing(owner, "text of names");
        parts = subtreecomputedParts(texts.first()->value());
    }
    // Built once, as m_names stays as constructed; of two equal names the later position wins.
    if (m_valueOfName.isEmpty()) {
        for (int i = 0; i < m_names.size(); ++i)
            m_valueOfName.insert(m_names.at(i), i);
    }
    // With names A, B, C the text "C,X,A" leaves {2} and m_allKnown false; empty text leaves an
    // empty set with m_allKnown true.
    for (const QString& part : qAsConst(parts)) {
        const auto found = m_valueOfName.constFind(part);
        if (found == m_valueOfName.constEnd()) {
            logError(QStringLiteral("%1: \"%2\" names no value").arg(path(), part));
            m_allKnown = false;
            return false;
        }
        m_values.insert(found.value());
    }
    return true;
}

} // namespace hmi::model
