/*
 * Sets up the class registries, and builds and takes down the parameter tree with its global
 * transform set. Start-up makes the root and the transform set, then the dev, files and prefs
 * sections below the root. Shut-down deletes the sections first, then the transform set, and the
 * root last. A start-up that throws halfway runs the same shut-down and passes the exception on.
 */
#include "param/startup.h"

#include "base/messagebox.h"

#include "param/deventry.h"
#include "param/devsection.h"
#include "param/displayunits.h"
#include "param/enumcatalogue.h"
#include "param/flagsandvalues.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "param/rootparam.h"
#include "param/rootsection.h"
#include "param/transformset.h"
#include "param/typeregistry.h"

namespace hmi::param {

namespace {

Param* createFileList(Param* parent, const QString& name)
{
    auto* files = new ListParam(parent, name);
    files->setValidationMode(Param::ValidationOff);
    return files;
}

RootSectionSlot filesSlot{&createFileList};

} // namespace

void registerParamCore()
{
    ParamSys::instance();
    setTreeLockProbe(&ParamSys::ownsLock);
    registerCatalogueEnumerations();
    paramRegistry();
    KindRegistry<ListParam>::instance();
    // The registries of the dev subtree's classes.
    KindRegistry<DevEntry>::instance();
    KindRegistry<UnitEntry>::instance();
    KindRegistry<DevRecord>::instance();
    KindRegistry<NetworkInterfaceEntry>::instance();
    KindRegistry<FlagsAndList>::instance();
    KindRegistry<ValuePair>::instance();
    KindRegistry<TextItem>::instance();
}

void initParamSys()
{
    // Refused before anything is built: undoing a second start-up would take the
    // running system's sections with it.
    if (ParamSys::hasRoot() || TransformSet::global() || devSection() || filesSlot.section() || rootSection())
        throw Exception(QCoreApplication::translate("hmi::param::Startup",
                                                    "The parameter system is running already"),
                        InternalError);
    try {
        ParamSys::createRoot();
        TransformSet::createGlobal();
        createDevSection(ParamSys::rootNode(), QLatin1String(devSectionName));
        filesSlot.create(ParamSys::rootNode(), QLatin1String(filesSectionName));
        createRootSection(ParamSys::rootNode(), QLatin1String(prefsSectionName));
    } catch (...) {
        // A half-built tree would keep the dev worker running and block the next start-up.
        deinitParamSys();
        throw;
    }
}

void deinitParamSys()
{
    // Also runs after a partial start-up, so each step has to accept that its object was never
    // built: for the files slot, section() is then null and the delete does nothing.
    destroyDevSection();
    filesSlot.destroy();
    destroyRootSection();
    TransformSet::destroyGlobal();
    ParamSys::destroyRoot();
}

// A creator set through this reference counts only for a later create(), so it has to be set
// before initParamSys() builds the section.
RootSectionSlot& filesSectionSlot()
{
    return filesSlot;
}

} // namespace hmi::param
