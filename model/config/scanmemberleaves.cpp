/*
 * Builds the leaves that sit under a scan's member nodes and takes them apart again. A link finds
 * its scan list element two levels up the tree, and its destructor uses that path to release
 * itself from the scan's probe references. The status helper lets a node whose link is unset pass
 * without its plain answer being asked.
 */
#include "model/config/scanmemberleaves.h"

#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::Param;

ConstantDefaultLeaf::ConstantDefaultLeaf(Param* parent, const QString& name, double defaultValue, int holderKind,
                                         double minimum, double maximum)
    : hmi::param::DoubleLeaf(parent, name, 0.0, holderKind)
    , m_default(defaultValue)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setValue(m_default);
}

ScanMemberLink::ScanMemberLink(Param* parent, const QString& name)
    : LinkedLeaf(parent, name, true)
{
}

ScanMemberLink::~ScanMemberLink()
{
    // A destructor that throws ends the program: every failure here is logged and skipped.
    try {
        hmi::param::ParamSysLocker locker;
        if (!parent()) {
            logWarning(objectName() + QStringLiteral(": a scan's link without a parent goes without detaching"));
            return;
        }
        // The scan part, not the element's virtual accessor: the element may be going too.
        auto* element = dynamic_cast<ScanEntry*>(scanOwner());
        // The second reference is released before the first. A reference that destroyChildren has
        // already removed leaves an empty slot and is skipped, so the link may go before or after
        // them.
        if (ScanNode* scan = element ? element->scanPart() : nullptr)
            for (int reference : {8, 7})
                if (auto* bound = scan->childAs<hmi::param::ParamRef>(reference))
                    unbindFrom(bound);
    } catch (const std::exception& error) {
        logWarning(objectName() + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
    }
}

Param* ScanMemberLink::scanOwner() const
{
    Param* member = parent();
    return member ? member->parent() : nullptr;
}

int linkedNodeStatus(const LinkedLeaf* link, int plainAnswer)
{
    hmi::param::ParamSysLocker locker;
    return !link || link->value() == LinkedLeaf::Value(0) ? 2 : plainAnswer;
}

} // namespace hmi::model
