#pragma once
// A definition whose texts name their owner: a text with a placeholder gets the text
// that Argument::text(node) answers for the definition's node (field width 0, blank
// fill); a text without one is answered as it is.

#include "param/param.h"

#include <QString>

namespace hmi::model {

template <typename Definition, typename Argument>
class InsertedText : public Definition
{
public:
    using Definition::Definition;

    QString label() const override { return inserted(Definition::label()); }
    QString longLabel() const override { return inserted(Definition::longLabel()); }
    QString shortLabel() const override { return inserted(Definition::shortLabel()); }
    QString altLabel() const override { return inserted(Definition::altLabel()); }
    QString infoText() const override { return inserted(Definition::infoText()); }
    QString noteText() const override { return inserted(Definition::noteText()); }

private:
    QString inserted(const QString& text) const
    {
        if (!text.contains(QLatin1String("%1")))
            return text;
        return text.arg(Argument::text(this), 0, QLatin1Char(' '));
    }
};

} // namespace hmi::model
