/*
 * Builds the tree of column switches from one static name table. AnnotationColumns creates the
 * four groups by their position in that table, and each group creates its fixed flags from its
 * row. The general group then adds numbered flags, which are both its child nodes and entries in
 * its own list. Row order in the table and the indices in the AnnotationColumns constructor must
 * therefore change together.
 */
#include "model/definitions/annotationcolumns.h"

namespace hmi::model::prefs {

namespace {

constexpr char numberedNameTemplate[] = "customColumn%1";

} // namespace

const char extraColumnName[] = "customColumnExtra";

// The general group's fixed switches show the view and the cursor type; the other groups'
// switches are named after the attribute text each shows, attribute numbers 0 to 27 in
// order. The names are the keys of the switches' texts as well.
const QVector<ColumnGroupNames>& annotationColumnNames()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const QVector<ColumnGroupNames> names = {
        {"generalColumns", {"viewName", "cursorType"}},
        {"boxColumns",
         {"extent0", "extent1", "extent2", "planeArea", "boxValue4", "boxPosition1", "boxPosition2", "boxValue17"}},
        {"evaluationColumns",
         {"evalAmplitude1", "evalAmplitudeDb", "evalAmplitude2", "evalPosition0", "eval1Position2", "eval1Value17",
          "eval2Position2", "eval3Position2", "evalPosition1", "evalPosition2"}},
        {"boundColumns",
         {"boundStart0", "boundEnd0", "boundLength0", "boundStart1", "boundEnd1", "boundLength1", "boundStart2",
          "boundEnd2", "boundLength2", "evalBoxValue"}},
    };
    return names;
}

QString numberedColumnName(int number)
{
    return QString::fromLatin1(numberedNameTemplate).arg(number);
}

ColumnFlag::ColumnFlag(Param* parent, const QString& name)
    : Definition<ParameterLeaf<BooleanLeaf>, P::ColumnFlag>(parent, name, false)
{
    ParamSysLocker locker;
    setValue(true);
    setTextKey(name);
}

AnnotationColumnList::AnnotationColumnList(Param* parent, const QString& name)
    : ColumnGroup<P::AnnotationColumnList>(parent, name, annotationColumnNames().at(0).flagNames)
{
    addNumberedFlags(numberedFlagLimit);
}

AnnotationColumnList::~AnnotationColumnList()
{
    // The body runs before the member list and the base class are destroyed, so the flags go while
    // their parent node still stands.
    ParamSysLocker locker;
    qDeleteAll(m_numbered);
    m_numbered.clear();
}

ValueLeaf<bool>* AnnotationColumnList::element(int index) const
{
    // first() needs a non-empty list, so this check precedes the fallback below.
    if (m_numbered.isEmpty())
        return nullptr;
    // With four flags, element(-1) and element(4) both give customColumn1, so null means only an
    // empty list.
    return index >= 0 && index < m_numbered.size() ? m_numbered.at(index) : m_numbered.first();
}

void AnnotationColumnList::addNumberedFlags(int count)
{
    ParamSysLocker locker;
    for (int i = 0; i < count; ++i) {
        // The size is read afresh on each pass, so the limit spans calls: the constructor already
        // adds four, and a later addNumberedFlags(1) appends a plain flag.
        if (m_numbered.size() < numberedFlagLimit) {
            m_numbered.append(new ColumnFlag(this, numberedColumnName(m_numbered.size() + 1)));
        } else {
            auto* extra = new BooleanLeaf(this, QString::fromLatin1(extraColumnName), false);
            extra->setTextKey(extra->objectName());
            m_numbered.append(extra);
        }
    }
}

AnnotationColumns::AnnotationColumns(Param* parent, const QString& name)
    : Definition<Param, P::AnnotationColumns>(parent, name)
{
    const QVector<ColumnGroupNames>& names = annotationColumnNames();
    m_columnList = new AnnotationColumnList(this, QString::fromLatin1(names.at(0).groupName));
    new BoxColumns(this, QString::fromLatin1(names.at(1).groupName), names.at(1).flagNames);
    new EvaluationColumns(this, QString::fromLatin1(names.at(2).groupName), names.at(2).flagNames);
    new BoundColumns(this, QString::fromLatin1(names.at(3).groupName), names.at(3).flagNames);
}

} // namespace hmi::model::prefs
