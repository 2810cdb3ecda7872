#pragma once
// The columns of the dialog that chooses the annotation table's columns: each row is
// one column switch of the preferences (a ColumnFlag); the columns show its name, a
// check box that switches it, and its description. Writes through the check box and
// through the description column store the same flag.

#include "param/paramtreemodel.h"

#include <QList>

namespace hmi::model {

class AnnotationPrefsColumn : public hmi::param::ParamTreeColumn
{
public:
    // Every row alike: selectable and enabled, plus what the column adds.
    Qt::ItemFlags flags(const hmi::param::Param* node) const override;

protected:
    virtual Qt::ItemFlags extraFlags() const { return Qt::NoItemFlags; }
    // The switch's value from a check state (2 on, any other number off): a write
    // through the edit or check-state role; any other role is refused. A row that is no
    // column switch takes nothing and reports success.
    static bool storeCheckState(hmi::param::Param* node, const QVariant& value, int role);
};

class AnnotationNameColumn : public AnnotationPrefsColumn
{
public:
    QVariant title() const override;
    QVariant data(const hmi::param::Param* node, int role) const override;
    // Names are not edited: every write is accepted and changes nothing.
    bool setData(hmi::param::Param* node, const QVariant& value, int role) override;
};

class AnnotationCheckColumn : public AnnotationPrefsColumn
{
public:
    QVariant title() const override;
    QVariant data(const hmi::param::Param* node, int role) const override;
    bool setData(hmi::param::Param* node, const QVariant& value, int role) override;

protected:
    Qt::ItemFlags extraFlags() const override { return Qt::ItemIsUserCheckable; }
};

// Shows the description; takes writes and flags as the check column does.
class AnnotationDefinitionColumn : public AnnotationCheckColumn
{
public:
    QVariant title() const override;
    QVariant data(const hmi::param::Param* node, int role) const override;
};

// The dialog's columns in their order: name, check box, description. The caller (the
// model) owns them.
QList<hmi::param::ParamTreeColumn*> createAnnotationPrefsColumns();

} // namespace hmi::model
