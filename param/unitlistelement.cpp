/*
 * Finds the limit that applies to a combination of settings. keyText() joins the settings into one
 * text, and limitedValue() evaluates the limits of that name and lets them lower the block's high
 * limit. The limits are child nodes, which addLimit() and fromXml() create.
 */
#include "param/unitlistelement.h"

#include "param/unitblock.h"

#include <QLocale>

namespace hmi::param {

double LimitText::evaluate(double /*argument*/) const
{
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double number = QLocale::c().toDouble(value().trimmed(), &ok);
    return ok ? number : std::numeric_limits<double>::quiet_NaN();
}

LimitText* UnitListElement::addLimit(const QString& key, const QString& text)
{
    ParamSysLocker locker(false);
    auto* limit = new LimitText(this, key);
    limit->setValue(text);
    return limit;
}

void UnitListElement::fromXml(const QDomElement& element)
{
    ParamSysLocker locker(false);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The nodes must exist before the base reader runs, since it passes over names that no
        // child has. A tag that occurs twice gets one node.
        if (!hasChild(child.tagName()))
            new LimitText(this, child.tagName());
    }
    SubtreeNode::fromXml(element);
}

QString UnitListElement::keyText(const Param* keyNode)
{
    QList<Param*> settings;
    {
        ParamSysLocker locker;
        settings = keyNode->children();
    }
    QString key;
    // Children mode with text 2 and rate with text 5 give "mode2rate5", so the order of the
    // children is part of the key.
    for (const Param* setting : qAsConst(settings)) {
        const auto* leaf = dynamic_cast<const Leaf*>(setting);
        key += setting->objectName() + (leaf ? leaf->toString() : setting->toVariant().toString());
    }
    return key;
}

double UnitListElement::limitedValue(double argument, const Param* keyNode) const
{
    const QString key = keyText(keyNode);
    const auto* list = checkedParent<UnitElementList>(this);
    // With a high limit of 10 and matching limits 8 and 12 the result is 8; without a match it
    // stays 10.
    double limit = checkedParent<UnitBlock>(list)->highLimit.value();
    QList<Param*> limits;
    {
        ParamSysLocker locker;
        limits = children();
    }
    for (const Param* candidate : qAsConst(limits)) {
        const auto* text = dynamic_cast<const LimitText*>(candidate);
        if (!text || text->objectName() != key)
            continue;
        const double value = text->evaluate(argument);
        // A NaN compares false, so it keeps the limit.
        if (value < limit)
            limit = value;
    }
    return limit;
}

} // namespace hmi::param
