#pragma once
// The columns of the annotation table: the lock and the name of each annotation, then the
// columns the annotation-column preferences switch on (its view, its type, the numbered
// attribute texts and the user texts), in the order of shownAnnotationColumns. Each column
// keeps the preference leaf that shows it, for its header, tool tip and group title.
//
//     QList<ParamTreeColumn*> columns = makeAnnotationColumns(*rootSection->annotationColumns());
//     model->setColumns(columns);
//
// Cells are read under the tree lock (the table model's).

#include "param/paramtreemodel.h"
#include "param/valueleaf.h"

#include <QList>
#include <QString>
#include <QVector>


namespace hmi::model {
class AnnotationCursorNode;
namespace prefs {
class AnnotationColumns;
}
} // namespace hmi::model

namespace hmi::annotations {

// The item-data roles the annotation table adds. Cells keep the tree model's roles
// (Qt::UserRole is the row's node), so a cell's group title lies above them; the table's
// header answers its group titles at Qt::UserRole.
namespace annotationroles {
inline constexpr int GroupTitleRole = hmi::param::ParamTreeModel::GroupRole + 1;
// The name column's answer: the annotation node's object name, its cursor's name.
inline constexpr int ObjectNameRole = 46;
} // namespace annotationroles

// The attribute texts of an annotation, numbered 0 to 27 in the order of the table.
inline constexpr int attributeTextCount = 28;

// The text of attribute number for the annotation: the one place that asks the annotation
// model for the texts. Empty for a number outside 0 to 27.
QString annotationAttributeText(int number, const hmi::model::AnnotationCursorNode* annotation);

// The annotation list of an open file; ParamNotFoundException when the file, or its
// list, is not there. Under the tree lock.
hmi::param::Param* annotationListOfFile(const QString& fileId);

// The annotation a row shows: a cursor node of the box kind that is an annotation node;
// null for any other node. Under the tree lock.
const hmi::model::AnnotationCursorNode* annotationOf(const hmi::param::Param* node);

// Which column a preference flag shows: the view, the type, an attribute text (number 0
// to 27) or a user text (its index); None for a node that is no column flag.
struct AnnotationColumnPlace
{
    enum Kind { View, Type, Attribute, UserText, None };
    Kind kind = None;
    int number = 0;
};
AnnotationColumnPlace annotationColumnPlace(const hmi::model::prefs::AnnotationColumns& preferences,
                                            const hmi::param::Param* flag);

// The optional columns that are on, in the one order the table, its CSV export and the
// report show them (the thirty fixed flags in member order, then the numbered user-text
// flags), each with the flag that shows it (its label is the column's title) and its
// place. Read afresh per call, so a caller sees the flags as they are now. Under the tree lock.
struct ShownAnnotationColumn
{
    hmi::param::ValueLeaf<bool>* flag = nullptr;
    AnnotationColumnPlace place;
};
QVector<ShownAnnotationColumn> shownAnnotationColumnPlaces(const hmi::model::prefs::AnnotationColumns& preferences);

// The cell text of a column's place for the annotation, the same in the table, the CSV
// export and the report. The view column is empty when the annotation's view has gone.
QString annotationCellText(const AnnotationColumnPlace& place, const hmi::model::AnnotationCursorNode& annotation);
// The title of the view the annotation's reference names; empty when it names none.
QString annotationViewName(const hmi::model::AnnotationCursorNode& annotation);

// The group title of a column of the annotation table: the label of its preference's
// group; invalid for lock and name, once the preference has gone, and for other columns.
QVariant groupTitleOf(const hmi::param::ParamTreeColumn* column);

// Lock, Name, then one column per preference that is on. Under the tree lock.
QList<hmi::param::ParamTreeColumn*> makeAnnotationColumns(const hmi::model::prefs::AnnotationColumns& preferences);

} // namespace hmi::annotations
