// A library that only registers a node class while it is loaded; nothing in the
// test refers to its symbols, so the registration must survive linking.

#include "param/param.h"
#include "param/typeregistry.h"

namespace {

class RegisteredElsewhere : public hmi::param::Param
{
public:
    using Param::Param;
    QString className() const override { return QStringLiteral("RegisteredElsewhere"); }
};

const bool registered = [] {
    hmi::param::paramRegistry()->registerFactory(QStringLiteral("RegisteredElsewhere"),
                                                 &hmi::param::createNode<RegisteredElsewhere>);
    return true;
}();

} // namespace
