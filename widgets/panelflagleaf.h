#pragma once
// A per-file Yes/No option of the configuration panel: an element of the file's option
// list whose value is kept in the settings under its name, so that every file shows it
// as it was last left, also after a restart. The path lists use the flags as the group
// rows of their tabs: the value is the group's folded state.
//
//     registerPanelFlag(fileId, "partGeometry", tr("Geometry"), true);
//     // the list then names "extracts/partGeometry"

#include "param/valueleaf.h"

#include <QString>

namespace hmi::widgets {

class PanelFlagLeaf : public hmi::param::BoolValueLeaf
{
public:
    // Where the settings keep a flag: this prefix followed by the flag name. Every file
    // shares one stored value per name.
    static constexpr char settingsKeyPrefix[] = "ConfigPanel/";
    static QString settingsKey(const QString& flagName);

    // Starts from the stored value, else from defaultValue.
    PanelFlagLeaf(hmi::param::Param* optionList, const QString& name, const QString& label, bool defaultValue);

    QString label() const override { return m_label; }
    // Stores as its base does; a change is written to the settings once the tree lock is let go.
    bool setValue(const bool& value) override;

private:
    QString m_label;
    // Nothing here sets it.
    QString m_secondText;
};

// Creates the flag in the option list of the open file fileId unless it has one of that
// name (which keeps its label and value). An unknown file gets no flag, silently.
// Returns name.
QString registerPanelFlag(const QString& fileId, const QString& name, const QString& label, bool defaultValue);

} // namespace hmi::widgets
