#pragma once
// The item model of the annotation table: one row per annotation node, one column per
// column of annotationcolumns.h. The columns follow the annotation-column preferences of
// the "prefs" section: any change there builds them again.
//
//     auto* model = new AnnotationModel(treeRoot, nullptr, QString());
//     proxy->setSourceModel(model);   // rows: the annotations' paths
//
// GUI thread only; the tree is read under its lock.

#include "param/paramtreemodel.h"

namespace hmi::annotations {

class AnnotationModel : public hmi::param::ParamTreeModel
{
    Q_OBJECT
public:
    // The title becomes the object name.
    AnnotationModel(hmi::param::Param* node, QObject* parent, const QString& title);
    ~AnnotationModel() override;

    // Qt::UserRole: the group title of a column (invalid outside the columns); the other
    // roles as the tree model answers them.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // Builds the columns again from the preferences.
    void setColumnsList();
};

} // namespace hmi::annotations
