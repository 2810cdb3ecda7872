#pragma once
// A flag that turns true when one of its sources changes; whoever reads the sources sets
// it back to false. Made without a parent, it stays out of the tree and only collects:
//
//     auto* flag = new ChangeFlag(nullptr, QStringLiteral("display"), false);
//     flag->addDependency(&view->settings.mode1);
//     flag->connectChanged(reader, SLOT(readDisplay()));

#include "param/derivednodes.h"

namespace hmi::param {

class ChangeFlag : public BoolLeaf
{
public:
    using BoolLeaf::BoolLeaf;

    void dependencyChanged(Param* /*source*/) override
    {
        if (!storedValue())
            setValue(true);
    }
};

} // namespace hmi::param
