/*
 * Turns the traits of a leaf into one line of labelled values for an item view. displayText first
 * brings the value into a list of five, from the registered traits type or from a plain variant
 * list, and then joins each label with its element. Anything else leaves the list blank, so the
 * labels always appear.
 */
#include "widgets/traitstextdelegate.h"

#include "param/leaf.h"

namespace hmi::widgets {

namespace {

// One label per traits element, in their order, and what stands between two of them.
constexpr const char* traitstextdelegateLabels[] = {
    QT_TRANSLATE_NOOP("hmi::widgets::TraitsTextDelegate", "min:"),
    QT_TRANSLATE_NOOP("hmi::widgets::TraitsTextDelegate", "max:"),
    QT_TRANSLATE_NOOP("hmi::widgets::TraitsTextDelegate", "def:"),
    QT_TRANSLATE_NOOP("hmi::widgets::TraitsTextDelegate", "step:"),
    QT_TRANSLATE_NOOP("hmi::widgets::TraitsTextDelegate", "dec:")};
constexpr char traitstextdelegateSeparator[] = ", ";

} // namespace

TraitsTextDelegate::TraitsTextDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QString TraitsTextDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale);
    hmi::param::Leaf::Traits traits(5);
    if (value.userType() == hmi::param::Leaf::traitsMetaTypeId())
        traits = value.value<hmi::param::Leaf::Traits>();
    else if (value.userType() == QMetaType::QVariantList)
        traits = value.toList().toVector();
    QString text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text += QLatin1String(traitstextdelegateSeparator);
        // The table holds only marked source texts; they are translated at each call, under the
        // same context they were marked with.
        text += QCoreApplication::translate("hmi::widgets::TraitsTextDelegate", traitstextdelegateLabels[i]);
        // An index beyond a shorter list gives an invalid variant, whose text is empty.
        text += traits.value(i).toString();
    }
    return text;
}

} // namespace hmi::widgets
