/*
 * Climbs the parent chain to the first ancestor that has the property; one set to an empty text
 * ends the search too.
 */
#include "ui/currentfileid.h"

#include <QVariant>
#include <QWidget>

namespace hmi::ui {

QString currentFileIdOf(const QWidget* widget)
{
    for (const QObject* ancestor = widget ? widget->parent() : nullptr; ancestor; ancestor = ancestor->parent()) {
        const QVariant id = ancestor->property(currentFileIdProperty);
        if (id.isValid())
            return id.toString();
    }
    return QString();
}

} // namespace hmi::ui
