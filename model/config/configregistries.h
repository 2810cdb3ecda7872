#pragma once
// The registries through which the configuration's node families are created by name
// when a configuration is read: one per family, named by the family's base class.
// registerModelTypes() fills them; the scan registry also answers its own name with
// the default scan class.

namespace hmi::param {
class TypeRegistry;
}

namespace hmi::model {

hmi::param::TypeRegistry* scanRegistry();
hmi::param::TypeRegistry* probeRegistry();
hmi::param::TypeRegistry* wedgeRegistry();
hmi::param::TypeRegistry* placementRegistry();

} // namespace hmi::model
