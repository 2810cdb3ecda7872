/*
 * Keeps Yes/No flags in a file's option list and their values in the settings. registerPanelFlag
 * adds a flag under the tree lock; the constructor loads the stored value, and setValue writes
 * later changes back under the same key.
 */
#include "widgets/panelflagleaf.h"

#include "base/exception.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "ui/branding.h"

namespace hmi::widgets {

using hmi::param::ParamSysLocker;

QString PanelFlagLeaf::settingsKey(const QString& flagName)
{
    return QLatin1String(settingsKeyPrefix) + flagName;
}

PanelFlagLeaf::PanelFlagLeaf(hmi::param::Param* optionList, const QString& name, const QString& label,
                             bool defaultValue)
    : hmi::param::BoolValueLeaf(optionList, name, false)
    , m_label(label)
{
    // A group row of the panel's trees: it folds, it opens no editor.
    setFlags(flags() | EditablePreference);
    const bool stored = hmi::ui::VlSettings().value(settingsKey(name), QVariant(defaultValue)).toBool();
    // The base was built with false, so the stored value still has to be brought in here. The
    // qualified call names the version that runs, as the object is still under construction.
    PanelFlagLeaf::setValue(stored);
}

bool PanelFlagLeaf::setValue(const bool& value)
{
    bool changed = false;
    {
        ParamSysLocker locker;
        changed = hmi::param::BoolValueLeaf::setValue(value);
    }
    if (changed)
        hmi::ui::VlSettings().setValue(settingsKey(objectName()), toVariant());
    return changed;
}

QString registerPanelFlag(const QString& fileId, const QString& name, const QString& label, bool defaultValue)
{
    try {
        ParamSysLocker locker;
        hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
        auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->child(fileId)) : nullptr;
        hmi::param::ListParam* options = file ? file->optionList() : nullptr;
        // A name already present is left alone, so the list builders can register their flags on
        // each call.
        if (options && !options->hasChild(name)) {
            // The insertion stands between snapshot and commit.
            options->snapshotElements();
            new PanelFlagLeaf(options, name, label, defaultValue);
            options->commitElements();
        }
    } catch (const Exception&) {
        // A file that is not open has no options to keep.
    }
    return name;
}

} // namespace hmi::widgets
