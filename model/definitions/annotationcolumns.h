#pragma once
// The preferences that switch the optional columns of the annotation table on and off:
// one flag per column in four groups below one container, the container being a child
// of the preferences section. Every flag starts true, so a new section shows every column.

#include "model/definitions/preferencedefinitions.h"

#include <QVector>

namespace hmi::model::prefs {

// A column switch: true, with a saved copy of false until the transaction commits; its
// label texts come from the label table under its own name.
class ColumnFlag : public Definition<ParameterLeaf<BooleanLeaf>, P::ColumnFlag>
{
public:
    ColumnFlag(Param* parent, const QString& name);
};

// A group of column flags with fixed names, built in the order of its names.
template <int Index>
class ColumnGroup : public Definition<Param, Index>
{
public:
    ColumnGroup(Param* parent, const QString& name, const QVector<const char*>& flagNames)
        : Definition<Param, Index>(parent, name)
    {
        for (const char* flagName : flagNames)
            new ColumnFlag(this, QString::fromLatin1(flagName));
    }
};

// The attribute numbers 0 to 7, 8 to 17 and 18 to 27 of the annotation texts.
using BoxColumns = ColumnGroup<P::BoxColumns>;
using EvaluationColumns = ColumnGroup<P::EvaluationColumns>;
using BoundColumns = ColumnGroup<P::BoundColumns>;

// The general group: the view and type flags, then numbered flags, one per user text of
// an annotation, that the group keeps in a list of its own.
class AnnotationColumnList : public ColumnGroup<P::AnnotationColumnList>
{
public:
    static constexpr int numberedFlagLimit = 4;

    AnnotationColumnList(Param* parent, const QString& name);
    // The numbered flags go before the fixed ones.
    ~AnnotationColumnList() override;

    int count() const { return m_numbered.size(); }
    // The numbered flag at index, or the first one for an index outside the list.
    ValueLeaf<bool>* element(int index) const;
    // Up to the limit, numbered column flags; beyond it, plain flags that start false.
    void addNumberedFlags(int count);

private:
    QVector<ValueLeaf<bool>*> m_numbered;
};

class AnnotationColumns : public Definition<Param, P::AnnotationColumns>
{
public:
    AnnotationColumns(Param* parent, const QString& name);

    AnnotationColumnList& columnList() { return *m_columnList; }

private:
    AnnotationColumnList* m_columnList;
};

// The stored names of the container's groups and flags, in building order.
struct ColumnGroupNames
{
    const char* groupName;
    QVector<const char*> flagNames;
};
const QVector<ColumnGroupNames>& annotationColumnNames();
// The name of the k-th numbered flag, and of flags added beyond the limit.
QString numberedColumnName(int number);
extern const char extraColumnName[];

} // namespace hmi::model::prefs
