#include "annotations/annotationmodel.h"

#include "annotations/annotationcolumns.h"
#include "model/document/rootsection.h"
#include "param/paramsys.h"
#include "param/prefssection.h"

namespace hmi::annotations {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char preferencesName[] = "prefs";

// The annotation-column preferences; null without the "prefs" section. Under the tree lock.
hmi::model::prefs::AnnotationColumns* columnPreferences(ParamSysLocker& locker)
{
    auto* section = dynamic_cast<hmi::model::RootSection*>(locker.root()->tryChild(QLatin1String(preferencesName)));
    return section ? section->annotationColumns() : nullptr;
}

} // namespace

AnnotationModel::AnnotationModel(Param* node, QObject* parent, const QString& title)
    : ParamTreeModel(node, parent, title)
{
    ParamSysLocker locker;
    if (Param* section = locker.root()->tryChild(QLatin1String(preferencesName)))
        section->connectSubtreeChanged(this, SLOT(setColumnsList()));
    setColumnsList();
}

AnnotationModel::~AnnotationModel() = default;

QVariant AnnotationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::UserRole)
        return ParamTreeModel::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || section < 0 || section >= columns().size())
        return QVariant();
    return groupTitleOf(columns().at(section));
}

void AnnotationModel::setColumnsList()
{
    ParamSysLocker locker;
    hmi::model::prefs::AnnotationColumns* preferences = columnPreferences(locker);
    QList<hmi::param::ParamTreeColumn*> fresh;
    if (preferences)
        fresh = makeAnnotationColumns(*preferences);
    // The columns go and come as column removals and insertions: the rows and the
    // headers are read again, and attached proxies and views keep their rows.
    setColumns(fresh);
}

} // namespace hmi::annotations
