#include "model/state/palettemanager.h"

#include "model/document/rootsection.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <mutex>

namespace hmi::model {

using hmi::param::ParamSysLocker;

namespace {

std::mutex managerMutex;
PaletteManager* manager = nullptr;

} // namespace

PaletteManager* PaletteManager::instance()
{
    std::lock_guard<std::mutex> lock(managerMutex);
    if (!manager)
        manager = new PaletteManager;
    return manager;
}

void PaletteManager::deleteInstance()
{
    std::lock_guard<std::mutex> lock(managerMutex);
    delete manager;
    manager = nullptr;
}

bool PaletteManager::connectNode(ViewNode* view)
{
    ParamSysLocker locker;
    if (!view || !view->settings.paletteName.flag())
        return false;
    return view->settings.paletteName.connectChanged(this, SLOT(slotPaletteNameChanged()));
}

void PaletteManager::disconnectNode(ViewNode* view)
{
    if (view)
        disconnect(&view->settings.paletteName, SIGNAL(signalChanged()), this, SLOT(slotPaletteNameChanged()));
}

QStringList PaletteManager::paletteNames() const
{
    return hmi::model::paletteNames();
}

void PaletteManager::slotPaletteNameChanged()
{
    auto* leaf = qobject_cast<hmi::param::Param*>(sender());
    if (!leaf)
        return;
    QString viewPath;
    QString name;
    {
        ParamSysLocker locker;
        auto* text = dynamic_cast<hmi::param::TextLeaf*>(leaf);
        hmi::param::Param* settings = leaf->parentParam();
        if (!text || !settings || !settings->parentParam())
            return;
        viewPath = settings->parentParam()->path();
        name = text->value();
    }
    emit signalPaletteNameChanged(viewPath, name);
}

} // namespace hmi::model
