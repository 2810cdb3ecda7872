/*
 * Builds the node with each leaf at the default that stands for a view not yet zoomed, scrolled or
 * fitted, then refreshes its item index.
 */
#include "model/state/truegeometryviewnode.h"

#include "param/paramsys.h"

namespace hmi::model {

TrueGeometryViewNode::TrueGeometryViewNode(hmi::param::Param* parent, const QString& name)
    : ModelNode<TrueGeometryViewNode, ViewNode>(parent, name)
    , zoomFactor(this, QStringLiteral("zoomFactor"), notZoomed)
    , zoomBase(this, QStringLiteral("zoomBase"), notZoomed)
    , horizontalPosition(this, QStringLiteral("horizontalPosition"), 0.0)
    , verticalPosition(this, QStringLiteral("verticalPosition"), 0.0)
    , contentSize(this, QStringLiteral("contentSize"), hmi::param::Point2{0.0, 0.0})
    , fixedAspectRatio(this, QStringLiteral("fixedAspectRatio"), true)
    , showOverlay(this, QStringLiteral("showOverlay"), true)
    , levelLimit(this, QStringLiteral("levelLimit"), defaultLevelLimit)
{
    // The item's index counts the members now in place.
    hmi::param::ParamSysLocker locker;
    // The base constructors ran before these leaves existed, so the refresh has to wait for the
    // body; the locker lasts until the body ends.
    refreshItemIndex();
}

} // namespace hmi::model
