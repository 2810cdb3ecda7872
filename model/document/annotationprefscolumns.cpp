/*
 * Fills the three columns of the dialog from the tree node behind each row. The name column reads
 * whatever node it gets, while the check and description columns first cast the node to a
 * ColumnFlag and show nothing if it is none. Both of these write through storeCheckState, the
 * description column by inheriting setData.
 */
#include "model/document/annotationprefscolumns.h"

#include "model/definitions/annotationcolumns.h"

#include <QCoreApplication>

namespace hmi::model {

using hmi::param::Param;

namespace {

// Must stay equal to the context in the QT_TRANSLATE_NOOP calls below: the titles are looked up
// under it at run time.
constexpr char prefsColumnsContext[] = "AnnotationPrefsModel";

const prefs::ColumnFlag* columnFlagOf(const Param* node)
{
    return dynamic_cast<const prefs::ColumnFlag*>(node);
}

QVariant translatedTitle(const char* source)
{
    return QCoreApplication::translate(prefsColumnsContext, source);
}

} // namespace

Qt::ItemFlags AnnotationPrefsColumn::flags(const Param* /*node*/) const
{
    // extraFlags is virtual: the check and description columns add ItemIsUserCheckable, the name
    // column nothing.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | extraFlags();
}

bool AnnotationPrefsColumn::storeCheckState(Param* node, const QVariant& value, int role)
{
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    // Drops only the const that columnFlagOf adds; the node came in non-const.
    auto* flag = const_cast<prefs::ColumnFlag*>(columnFlagOf(node));
    if (!flag)
        return true;
    // A refused write (a protected node) leaves the flag as it was; the column still
    // reports the write as taken.
    flag->setValue(value.toInt() == Qt::Checked);
    return true;
}

QVariant AnnotationNameColumn::title() const
{
    return translatedTitle(QT_TRANSLATE_NOOP("AnnotationPrefsModel", "Column"));
}

QVariant AnnotationNameColumn::data(const Param* node, int role) const
{
    if (role != Qt::DisplayRole || !node)
        return QVariant();
    return node->label();
}

bool AnnotationNameColumn::setData(Param* /*node*/, const QVariant& /*value*/, int /*role*/)
{
    return true;
}

QVariant AnnotationCheckColumn::title() const
{
    return translatedTitle(QT_TRANSLATE_NOOP("AnnotationPrefsModel", "Check"));
}

QVariant AnnotationCheckColumn::data(const Param* node, int role) const
{
    const prefs::ColumnFlag* flag = columnFlagOf(node);
    if (role != Qt::CheckStateRole || !flag)
        return QVariant();
    return int(flag->value() ? Qt::Checked : Qt::Unchecked);
}

bool AnnotationCheckColumn::setData(Param* node, const QVariant& value, int role)
{
    return storeCheckState(node, value, role);
}

QVariant AnnotationDefinitionColumn::title() const
{
    return translatedTitle(QT_TRANSLATE_NOOP("AnnotationPrefsModel", "Definition"));
}

QVariant AnnotationDefinitionColumn::data(const Param* node, int role) const
{
    const prefs::ColumnFlag* flag = columnFlagOf(node);
    // The check-state role gets an empty answer, so this column shows no box although it inherits
    // the checkable flag.
    if (role != Qt::DisplayRole || !flag)
        return QVariant();
    return flag->infoText();
}

QList<hmi::param::ParamTreeColumn*> createAnnotationPrefsColumns()
{
    return {new AnnotationNameColumn, new AnnotationCheckColumn, new AnnotationDefinitionColumn};
}

} // namespace hmi::model
