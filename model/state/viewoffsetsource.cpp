/*
 * Turns a node's view object into a layout offset by a run-time cast; a null result gives 0.0.
 */
#include "model/state/viewoffsetsource.h"

#include "model/state/viewnode.h"

namespace hmi::model {

ViewOffsetSource::~ViewOffsetSource() = default;

double viewOffsetOf(const ViewNode* node, int scanCoordinate)
{
    const auto* source = dynamic_cast<const ViewOffsetSource*>(node->view.data());
    return source ? source->viewOffsetAt(scanCoordinate) : 0.0;
}

} // namespace hmi::model
