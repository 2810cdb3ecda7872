/*
 * Keeps a pair of encoder positions, their values snapped to the axis grids and a translation
 * matrix up to date. Setting a position affects its snapped leaf, which is a source of the
 * transform in turn. Each snapped leaf finds its axis through the file that owns it, and a failed
 * lookup is logged there instead of being passed on.
 */
#include "model/state/encoderpositionnode.h"

#include "base/logger.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

void logWithoutAxis(const Param* node, const Exception& error)
{
    logError(node->path() + QStringLiteral(" - ") + error.message());
}

} // namespace

EncoderAxisNode* encoderAxisOf(const Param* node, int axisIndex)
{
    ParamSysLocker locker;
    const FileNode* file = findOwningFile(node);
    // Each link is tested before the next is used, so a file without a configuration and one
    // without an encoder setup end in the same exception.
    if (!file->config() || !file->config()->encoderSetup())
        throw Exception(file->path() + QCoreApplication::translate("hmi::model::EncoderPositionNode",
                                                                   ": the file has no encoder setup"),
                        NotFoundError);
    return file->config()->encoderSetup()->axis(axisIndex);
}

SnappedPositionLeaf::SnappedPositionLeaf(Param* parent, const QString& name, int axisIndex,
                                         EncoderPositionLeaf* source)
    : statedef::SnappedPositionLeafRow(parent, name, hmi::param::LengthHolder)
    , m_axisIndex(axisIndex)
    , m_source(source)
{
    ParamSysLocker locker;
    // Added before the axis is looked up, so a leaf without an axis still follows its position.
    // The lookup throws before the step and origin are added.
    addSource(source);
    try {
        EncoderAxisNode* axis = encoderAxisOf(this, axisIndex);
        addSource(axis->step());
        addSource(axis->origin());
    } catch (const Exception& error) {
        logWithoutAxis(this, error);
    }
}

ConfigNode* SnappedPositionLeaf::configurationNode() const
{
    ParamSysLocker locker;
    // The result can be null for a file that has no configuration, a case encoderAxisOf() tests
    // for.
    return findOwningFile(this)->config();
}

// Looks the axis up again on each run instead of keeping a pointer, so a leaf that had no axis
// when it was built can still be computed later.
bool SnappedPositionLeaf::recompute() const
{
    const double position = m_source->value();
    try {
        store(encoderAxisOf(this, m_axisIndex)->positionOf(position));
        return true;
    } catch (const Exception& error) {
        // Not computed: the value stays and the next read tries again, so a leaf read
        // before its node reaches a file is not left with a value of no axis.
        logWithoutAxis(this, error);
        return false;
    }
}

PositionTransform::PositionTransform(Param* parent, const QString& name, EncoderPositionNode* owner)
    : statedef::PositionTransformRow(parent, name)
    , m_owner(owner)
{
    ParamSysLocker locker;
    // Both snapped leaves must exist by now, which is why the node declares the transform after
    // them.
    addSource(owner->axis0SnappedPosition);
    addSource(owner->axis1SnappedPosition);
}

bool PositionTransform::recompute()
{
    QMatrix4x4& matrix = frameMatrixRef();
    // translate() multiplies onto the matrix it finds, so without this reset the offsets would add
    // up from one run to the next. Snapped positions 12.5 and 40 give a translation of 12.5 in x,
    // 40 in y and 0 in z.
    matrix.setToIdentity();
    matrix.translate(float(m_owner->axis0SnappedPosition->value()), float(m_owner->axis1SnappedPosition->value()));
    return true;
}

// Members are built in the order of their declaration in the class, not of this list. The
// positions have to come first, then the snapped leaves that take them as sources, then the
// transform.
EncoderPositionNode::EncoderPositionNode(Param* parent, const QString& name)
    : statedef::EncoderPositionNodeRow(parent, name)
    , axis0Position(new EncoderPositionLeaf(this, QStringLiteral("axis0Position"), 0.0, true))
    , axis1Position(new EncoderPositionLeaf(this, QStringLiteral("axis1Position"), 0.0, true))
    , axis0SnappedPosition(new SnappedPositionLeaf(this, QStringLiteral("axis0SnappedPosition"), 0, axis0Position))
    , axis1SnappedPosition(new SnappedPositionLeaf(this, QStringLiteral("axis1SnappedPosition"), 1, axis1Position))
    , positionTransform(new PositionTransform(this, QStringLiteral("positionTransform"), this))
{
}

void EncoderPositionNode::setValues(const double& axis0, const double& axis1)
{
    // Held over both calls, so no other holder of the lock sees the new axis 0 value beside the
    // old axis 1 value.
    ParamSysLocker locker;
    axis0Position->setValue(axis0);
    axis1Position->setValue(axis1);
}

bool EncoderPositionNode::isInAxisRange(double value, int axis) const
{
    try {
        return encoderAxisOf(this, axis)->contains(value);
    } catch (const Exception& error) {
        logWithoutAxis(this, error);
        return false;
    }
}

bool EncoderPositionNode::isAxis0PositionInRange() const
{
    // Tests the position as it was set, not the snapped one.
    return isInAxisRange(axis0Position->value(), 0);
}

bool EncoderPositionNode::isAxis1PositionInRange() const
{
    return isInAxisRange(axis1Position->value(), 1);
}

} // namespace hmi::model
