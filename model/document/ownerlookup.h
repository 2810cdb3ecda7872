#pragma once
// The upward search from any node of a configuration to the configuration node that
// owns it (the node of kind ownerNodeKind). Callers hold the tree lock.

#include "base/exception.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS

namespace hmi::param {
class Param;
}

namespace hmi::model {

inline constexpr int ownerNodeKind = 1;

class NoOwnerNodeException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(NoOwnerNodeException)
public:
    explicit NoOwnerNodeException(const QString& path);
};

// The node itself or its nearest ancestor of kind ownerNodeKind. A null node throws
// (code 5), a node without such an ancestor NoOwnerNodeException (code 3).
hmi::param::Param* findOwnerNode(const hmi::param::Param* node);

} // namespace hmi::model
