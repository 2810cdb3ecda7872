/*
 * Puts together the texts of an axis offset from the axis choice at each call, so a changed choice
 * shows the next time a text is read.
 */
#include "model/state/axisvariantleaf.h"

namespace hmi::model {

QString AxisVariantLeaf::axisWord() const
{
    return m_firstAxis ? tr("scan") : tr("index");
}

QString AxisVariantLeaf::label() const
{
    // The axis word is translated by itself and then inserted, so a translation can place %1 where
    // its grammar needs it.
    return tr("Offset along the %1 axis").arg(axisWord(), 0, QLatin1Char(' '));
}

QString AxisVariantLeaf::infoText() const
{
    return tr("How far the view is moved along its %1 axis.").arg(axisWord(), 0, QLatin1Char(' '));
}

QString AxisVariantLeaf::noteText() const
{
    return tr("Counted from the %1 of the axis.").arg(m_firstAxis ? tr("start") : tr("centre"), 0, QLatin1Char(' '));
}

QString AxisVariantLeaf::unitText() const
{
    return tr("mm");
}

const QString& AxisVariantLeaf::staticClassName()
{
    static const QString name = QStringLiteral("model::AxisVariantLeaf");
    return name;
}

const QString& AxisVariantLeaf::staticTypeName()
{
    static const QString name =
        hmi::param::composeTypeName(ParameterLeaf<hmi::param::RealLeaf>::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::model
