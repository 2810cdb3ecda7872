/*
 * Turns annotation nodes and the annotation-column preferences into the columns and cell texts of
 * a table. annotationColumnPlace maps a preference flag to a place, shownAnnotationColumnPlaces
 * collects the places that are on, and makeAnnotationColumns builds a column object for each,
 * behind lock and name. A column answers the item roles through its base class, which takes the
 * text from displayText and extra roles from kindData; place and user-text columns get theirs from
 * annotationCellText. The functions call each other while holding the tree lock, so the lock must
 * allow nesting on one thread.
 */
#include "annotations/annotationcolumns.h"

#include "model/definitions/annotationcolumns.h"
#include "model/document/annotationcolumnorder.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/annotationtext.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "param/enumnames.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QPointer>


namespace hmi::annotations {

using hmi::model::AnnotationCursorNode;
using hmi::model::AnnotationEntryNode;
using hmi::model::AnnotationText;
using hmi::model::CursorNode;
using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::param::ParamTreeColumn;

namespace {

// Must stay the same text as the context inside the QT_TRANSLATE_NOOP macros: those need a literal
// for the extraction, and translate() finds a title only under the context it was extracted with.
constexpr char translationContext[] = "hmi::annotations::AnnotationModel";
constexpr char lockTitle[] = QT_TRANSLATE_NOOP("hmi::annotations::AnnotationModel", "Lock");
constexpr char nameTitle[] = QT_TRANSLATE_NOOP("hmi::annotations::AnnotationModel", "Name");

// The alignments of the cells: right, left, or centred, each vertically centred.
constexpr int alignRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int alignCentre = Qt::AlignCenter;

constexpr Qt::ItemFlags shownFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// What every column shares: the preference that shows it (null for lock and name), its
// header, tool tip, group title and the common answers of a cell.
class AnnotationColumn : public ParamTreeColumn
{
public:
    explicit AnnotationColumn(Param* preference, int alignment)
        : m_preference(preference)
        , m_alignment(alignment)
    {
    }

    QVariant title() const override
    {
        // Lock and name override title(), so for the columns built here a null means the
        // preference was deleted after the column was made.
        if (!m_preference)
            return QVariant();
        ParamSysLocker locker;
        return m_preference->label();
    }

    QVariant data(const Param* node, int role) const override
    {
        // Display, tool tip, alignment and group title are answered here for each kind of column;
        // other roles, such as edit and check state, fall through to kindData. Tool tip, alignment
        // and group title do not look at the node, so they are also answered for a row that is no
        // annotation.
        switch (role) {
        case Qt::DisplayRole: {
            const AnnotationCursorNode* annotation = annotationOf(node);
            return annotation ? displayText(*annotation) : QVariant();
        }
        case Qt::ToolTipRole:
        case Qt::StatusTipRole:
            if (!m_preference)
                return QVariant();
            return m_preference->infoText();
        case Qt::TextAlignmentRole:
            return m_alignment;
        case annotationroles::GroupTitleRole:
            return groupTitle();
        default:
            return kindData(node, role);
        }
    }

    Qt::ItemFlags flags(const Param* /*node*/) const override { return shownFlags; }

    // The label of the preference's group; nothing for lock and name, or once the
    // preference has gone.
    QVariant groupTitle() const
    {
        if (!m_preference)
            return QVariant();
        ParamSysLocker locker;
        Param* group = m_preference->parentParam();
        return group ? QVariant(group->label()) : QVariant();
    }

protected:
    virtual QVariant displayText(const AnnotationCursorNode& annotation) const = 0;
    // The answers of the roles a kind adds; invalid for the others.
    virtual QVariant kindData(const Param* /*node*/, int /*role*/) const { return QVariant(); }

private:
    // A QPointer, because a column can outlive the preference it was made from: it turns null when
    // the leaf is deleted, and the methods above then answer an invalid QVariant instead of
    // reading a dead object.
    QPointer<Param> m_preference;
    int m_alignment;
};

class LockColumn : public AnnotationColumn
{
public:
    LockColumn()
        : AnnotationColumn(nullptr, alignRight)
    {
    }
    QVariant title() const override { return QCoreApplication::translate(translationContext, lockTitle); }
    Qt::ItemFlags flags(const Param* /*node*/) const override { return shownFlags | Qt::ItemIsUserCheckable; }

    // Checked stores the lock; a protected or unchanged flag is left as it is, and the
    // edit still counts as done.
    bool setData(Param* node, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole && role != Qt::CheckStateRole)
            return false;
        // annotationOf() works on const nodes; the cast only gives back the write access that the
        // node parameter already had.
        auto* annotation = const_cast<AnnotationCursorNode*>(annotationOf(node));
        if (!annotation)
            return false;
        // Qt::Checked is 2, so 2 locks and any other number, such as 0 for Qt::Unchecked or 1 for
        // Qt::PartiallyChecked, unlocks.
        const bool locked = value.toInt() == Qt::Checked;
        ParamSysLocker locker;
        if (!annotation->locked.isWriteProtected() && annotation->locked.value() != locked)
            annotation->locked.setValue(locked);
        return true;
    }

protected:
    QVariant displayText(const AnnotationCursorNode& /*annotation*/) const override { return QVariant(); }
    QVariant kindData(const Param* node, int role) const override
    {
        const AnnotationCursorNode* annotation = annotationOf(node);
        // The lock shows as a check box alone: the display text is empty, and the invalid answer
        // for a row that is no annotation leaves that row without a box.
        if (role != Qt::CheckStateRole || !annotation)
            return QVariant();
        return annotation->locked.value() ? Qt::Checked : Qt::Unchecked;
    }
};

class NameColumn : public AnnotationColumn
{
public:
    NameColumn()
        : AnnotationColumn(nullptr, alignLeft)
    {
    }
    QVariant title() const override { return QCoreApplication::translate(translationContext, nameTitle); }

protected:
    QVariant displayText(const AnnotationCursorNode& annotation) const override { return annotation.label(); }
    QVariant kindData(const Param* node, int role) const override
    {
        // annotationOf() returns null for a null node too, so the node can be read below once this
        // test has passed.
        if (role != annotationroles::ObjectNameRole || !annotationOf(node))
            return QVariant();
        return node->objectName();
    }
};

// View, type or attribute: the table's shared cell text of the column's place.
class PlaceColumn : public AnnotationColumn
{
public:
    PlaceColumn(Param* preference, AnnotationColumnPlace place, int alignment)
        : AnnotationColumn(preference, alignment)
        , m_place(place)
    {
    }

protected:
    QVariant displayText(const AnnotationCursorNode& annotation) const override
    {
        return annotationCellText(m_place, annotation);
    }

private:
    AnnotationColumnPlace m_place;
};

// User text i of an annotation that carries user texts; editable.
class UserTextColumn : public AnnotationColumn
{
public:
    UserTextColumn(Param* preference, int index)
        : AnnotationColumn(preference, alignLeft)
        , m_index(index)
    {
    }
    Qt::ItemFlags flags(const Param* /*node*/) const override { return shownFlags | Qt::ItemIsEditable; }

    bool setData(Param* node, const QVariant& value, int role) override
    {
        // One null test covers three cases, since a dynamic_cast of null gives null: no node, a
        // node that is no box annotation, and an annotation that carries no user texts.
        auto* entry = dynamic_cast<AnnotationEntryNode*>(const_cast<AnnotationCursorNode*>(annotationOf(node)));
        if (role != Qt::EditRole || !entry)
            return false;
        entry->setUserText(value.toString(), m_index);
        return true;
    }

protected:
    QVariant displayText(const AnnotationCursorNode& annotation) const override
    {
        return annotationCellText({AnnotationColumnPlace::UserText, m_index}, annotation);
    }
    QVariant kindData(const Param* node, int role) const override
    {
        const AnnotationCursorNode* annotation = annotationOf(node);
        // Answering the edit role with the displayed text lets the editor open on the current text
        // instead of an empty field.
        return role == Qt::EditRole && annotation ? displayText(*annotation) : QVariant();
    }

private:
    int m_index;
};

} // namespace

QString annotationAttributeText(int number, const AnnotationCursorNode* annotation)
{
    if (!annotation)
        return QString();
    return AnnotationText::text(AnnotationText::Attribute(number), *annotation);
}

Param* annotationListOfFile(const QString& fileId)
{
    ParamSysLocker locker;
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw hmi::param::ParamNotFoundException(QStringLiteral("no files section"));
    // A child of another type becomes null here, so it ends in the same exception as a file
    // without a worker.
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    hmi::model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    if (!worker)
        throw hmi::param::ParamNotFoundException(QStringLiteral("no annotation list in file %1").arg(fileId));
    return worker->itemsB;
}

const AnnotationCursorNode* annotationOf(const Param* node)
{
    const auto* annotation = dynamic_cast<const AnnotationCursorNode*>(node);
    // Class and kind must both fit: an AnnotationCursorNode of another kind counts as no
    // annotation, and its cells stay empty.
    if (!annotation || annotation->kindValue() != CursorNode::RectBoxKind)
        return nullptr;
    return annotation;
}

QString annotationViewName(const AnnotationCursorNode& annotation)
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = hmi::model::findOwningFile(&annotation);
    hmi::model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    if (!worker)
        return QString();
    // A view removed since the annotation was made leaves its reference dangling: the
    // row still shows the annotation's other texts.
    auto* view = dynamic_cast<hmi::model::ViewItemNode*>(worker->itemsC->tryChild(annotation.viewRef.value()));
    if (!view)
        return QString();
    const QString title = view->itemTitle.value();
    // An untitled view is named by its object name, so that its cell does not look as if the view
    // had gone.
    return title.isEmpty() ? view->objectName() : title;
}

QString annotationCellText(const AnnotationColumnPlace& place, const AnnotationCursorNode& annotation)
{
    ParamSysLocker locker;
    switch (place.kind) {
    case AnnotationColumnPlace::View:
        return annotationViewName(annotation);
    case AnnotationColumnPlace::Type:
        return hmi::param::enumToString(hmi::model::CursorKind(annotation.kindValue()));
    case AnnotationColumnPlace::Attribute:
        return annotationAttributeText(place.number, &annotation);
    case AnnotationColumnPlace::UserText: {
        const auto* entry = dynamic_cast<const AnnotationEntryNode*>(&annotation);
        // The node's own reader answers its first text for an index it lacks.
        if (!entry || place.number < 0 || place.number >= entry->userTextSize())
            return QString();
        return entry->userText(place.number);
    }
    case AnnotationColumnPlace::None:
        break;
    }
    return QString();
}

QVector<ShownAnnotationColumn> shownAnnotationColumnPlaces(const hmi::model::prefs::AnnotationColumns& preferences)
{
    ParamSysLocker locker;
    QVector<ShownAnnotationColumn> shown;
    for (hmi::param::ValueLeaf<bool>* flag : hmi::model::shownAnnotationColumns(preferences)) {
        const AnnotationColumnPlace place = annotationColumnPlace(preferences, flag);
        // Attribute numbers run from 0 to 27, so a flag that annotationColumnPlace counts as 28 or
        // higher has no text and gets no column, just like a flag with no place.
        if (place.kind == AnnotationColumnPlace::None
            || (place.kind == AnnotationColumnPlace::Attribute && place.number >= attributeTextCount))
            continue;
        shown.append({flag, place});
    }
    return shown;
}

// Finds the place from the flag's position in the preference tree, not from its name, so moving or
// inserting a flag changes which text its column shows.
AnnotationColumnPlace annotationColumnPlace(const hmi::model::prefs::AnnotationColumns& preferences, const Param* flag)
{
    if (!flag)
        return {};
    ParamSysLocker locker;
    auto& columns = const_cast<hmi::model::prefs::AnnotationColumns&>(preferences);
    hmi::model::prefs::AnnotationColumnList& list = columns.columnList();
    if (flag->parentParam() == &list) {
        // The numbered elements are tried first because they are children of the list as well: the
        // count of fixed flags below would otherwise take them for the type column.
        for (int i = 0; i < list.count(); ++i) {
            if (list.element(i) == flag)
                return {AnnotationColumnPlace::UserText, i};
        }
        int fixed = 0;
        for (Param* child : list.children()) {
            // Only the first child is the view; any later one that is no numbered element is taken
            // as the type. The view flag must therefore stay the first child of the list.
            if (child == flag)
                return {fixed == 0 ? AnnotationColumnPlace::View : AnnotationColumnPlace::Type, 0};
            ++fixed;
        }
        return {AnnotationColumnPlace::None, 0};
    }
    // The attribute groups follow the list and number their flags on from each other.
    int number = 0;
    for (Param* group : columns.children()) {
        if (group == &list)
            continue;
        const QList<Param*> flags = group->children();
        const int index = flags.indexOf(const_cast<Param*>(flag));
        if (index >= 0)
            return {AnnotationColumnPlace::Attribute, number + index};
        // With groups of 5 and 8 flags, for example, the third flag of the second group has index
        // 2 and gets number 5 + 2 = 7. The list is skipped above without adding to the number.
        number += flags.size();
    }
    return {AnnotationColumnPlace::None, 0};
}

QVariant groupTitleOf(const ParamTreeColumn* column)
{
    const auto* annotationColumn = dynamic_cast<const AnnotationColumn*>(column);
    return annotationColumn ? annotationColumn->groupTitle() : QVariant();
}

QList<ParamTreeColumn*> makeAnnotationColumns(const hmi::model::prefs::AnnotationColumns& preferences)
{
    ParamSysLocker locker;
    // Each call makes new column objects and deletes none, so the caller has to take them over.
    QList<ParamTreeColumn*> columns{new LockColumn, new NameColumn};
    for (const ShownAnnotationColumn& shown : shownAnnotationColumnPlaces(preferences)) {
        switch (shown.place.kind) {
        case AnnotationColumnPlace::View:
            columns << new PlaceColumn(shown.flag, shown.place, alignLeft);
            break;
        case AnnotationColumnPlace::Type:
            columns << new PlaceColumn(shown.flag, shown.place, alignCentre);
            break;
        case AnnotationColumnPlace::Attribute:
            columns << new PlaceColumn(shown.flag, shown.place, alignRight);
            break;
        case AnnotationColumnPlace::UserText:
            columns << new UserTextColumn(shown.flag, shown.place.number);
            break;
        // shownAnnotationColumnPlaces has already dropped these flags; the case only completes the
        // switch.
        case AnnotationColumnPlace::None:
            break;
        }
    }
    return columns;
}

} // namespace hmi::annotations
