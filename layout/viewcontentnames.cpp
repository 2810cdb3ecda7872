/*
 * Maps view type codes to normalised names and back; both directions share one normalisation, so a
 * name written by one is matched by the other.
 */
#include "layout/viewcontentnames.h"

#include "param/enumcatalogue.h"
#include "param/enumnames.h"

#include <QHash>

namespace hmi::layout {

namespace {

using ViewType = hmi::param::ViewTypeEnum;

QString viewContentNormalised(QString name)
{
    return name.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).toLower();
}

const QHash<QString, int>& viewContentCodes()
{
    // Filled once, on the first call.
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> table;
        const QStringList& names = hmi::param::enumNames<ViewType>();
        // A code is the name's index in the list; should two names normalise alike, the later
        // index replaces the earlier.
        for (int code = 0; code < names.size(); ++code)
            table.insert(viewContentNormalised(names.at(code)), code);
        return table;
    }();
    return codes;
}

} // namespace

QString viewContentName(int code)
{
    const QStringList& names = hmi::param::enumNames<ViewType>();
    if (code < 0 || code >= names.size())
        return QString();
    return viewContentNormalised(names.at(code));
}

int viewContentCode(const QString& name)
{
    return viewContentCodes().value(viewContentNormalised(name), -1);
}

} // namespace hmi::layout
