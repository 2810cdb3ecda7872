/*
 * Turns the registry of base-library units into elements of the startup entry's unit list. An
 * element is added under the registry key, filled from the unit's parsed description, overlaid
 * with values asked from the unit itself and then protected. An Exception stays confined to its
 * unit: the handler logs it, takes out the half-built element and the loop goes on.
 */
#include "param/devscantask.h"

#include "base/baselibrary.h"
#include "base/logger.h"
#include "base/registeredobject.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/xmlcontext.h"

#include <QHash>

namespace hmi::param {

const char DevScanTask::taskName[] = "DevScan";
const char DevScanTask::simulatedStateText[] = "sim";
const char DevScanTask::liveStateText[] = "live";

DevScanTask::DevScanTask(QObject* parent)
    : PeriodicTask(parent, QLatin1String(taskName), 0)
{
}

void DevScanTask::start()
{
    ParamSysLocker locker;
    scanUnits(DevSection::startupEntry()->units);
}

void DevScanTask::scanUnits(UnitList& units)
{
    static const QHash<QString, int> states{{QLatin1String(simulatedStateText), UnitEntry::Simulated},
                                            {QLatin1String(liveStateText), UnitEntry::Live}};
    ParamSysLocker locker;
    // Iterates over a copy, so the iterators stay valid if the registry changes during the scan.
    const QHash<QString, RegisteredObject*> registry = *threadedObjectRegistry();
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        RegisteredObject* unit = it.value();
        if (!unit)
            continue;
        // Declared outside the try block so that the handler can see it. It is still null when
        // reading the description failed, and then there is no element to remove.
        Param* added = nullptr;
        try {
            XmlContext description;
            description.setContent(readUnitDescription(*unit));
            added = units.addElement(it.key(), QString());
            auto* element = dynamic_cast<UnitEntry*>(added);
            if (!element)
                throw Exception(added->path() + QStringLiteral(" is not a unit entry"), InternalError);
            // Must come before the setters below, so that their values replace those restored from
            // the description.
            description.restore(element);
            element->state.setValue(states.value(unit->stateText(), UnitEntry::Unknown));
            element->fileName.setValue(unit->fileName());
            element->description->setValue(unit->text());
            element->dataVersion.setValue(quint32(kdlDataVersion()));
            element->reserve.setValue(double(devdefaults::scannedReserveBytes));
            // The budget is taken as an unsigned 32-bit number, so -1 would be stored as
            // 4294967295.
            element->memory.setValue(double(quint32(unit->memoryBudget())));
            element->setProtectionMode(Param::Protected);
        } catch (const Exception& e) {
            // One unit without a usable description must not cost the others their entries.
            logError(QStringLiteral("The unit %1 is left out of the unit list: %2").arg(it.key(), e.message()));
            if (added)
                units.removeElement(added);
        }
    }
}

} // namespace hmi::param
