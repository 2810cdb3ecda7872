#pragma once
// The model's start-up and shut-down steps. At start-up: installFilesSection() before
// the parameter system is started, registerModelTypes() once after it (the creators of
// the configuration's node families, by name); at shut-down closeAllFiles() before the
// parameter system is stopped.

#include "param/typeregistry.h"

namespace hmi::model {

struct ModelTypeRow
{
    hmi::param::TypeRegistry* (*registry)();
    const char* key;
    hmi::param::NodeCreator creator;
};

// The rows registerModelTypes() makes, in order.
const ModelTypeRow* modelTypeRows(int* count);

// A key registered twice throws (code 3): run it once per process.
void registerModelTypes();
// Removes every open file, the last added first, under one tree lock. An exception of
// a removal passes on; the files not yet removed stay.
void closeAllFiles();

} // namespace hmi::model
