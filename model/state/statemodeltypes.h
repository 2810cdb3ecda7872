#pragma once
// The start-up registrations of the view and cursor state: the element registries of
// the view list (ViewItemNode), of a cursor's points (CursorMeasurements) and of value
// record nodes (ValueRecordNode), each keyed by its classes' stored names. The
// application's start-up calls registerStateModelTypes() once, after the parameter
// system has started and before a file is opened. The frame handle's metatype is
// registered by static initialisation, so queued connections carry it from the start.

#include "param/typeregistry.h"

namespace hmi::model {

struct StateTypeRow
{
    hmi::param::TypeRegistry* (*registry)();
    const char* key;
    hmi::param::NodeCreator creator;
};

// The rows registerViewItemTypes() makes, in order.
const StateTypeRow* viewItemTypeRows(int* count);

// ViewNode, ViewContainerItemNode and TrueGeometryViewNode into the view list's registry.
// A key registered twice throws (code 3): run it once per process.
void registerViewItemTypes();

// Every registration of the state model, once per process (a second run throws).
void registerStateModelTypes();

} // namespace hmi::model
