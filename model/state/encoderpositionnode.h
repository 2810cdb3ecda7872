#pragma once
// One position along the two encoder axes of a file, the same position snapped to each
// axis's grid, and the translation by the snapped pair. Every view node holds one as its
// position, and the file's worker holds the position of the newest frame:
//
//     view->position()->setValues(scan, index);             // both in one transaction
//     const double snapped = position->axis0SnappedPosition->value();
//
// The snapped values follow their positions and the origin and step of their axis; a
// node outside a file follows its positions only and keeps its snapped values.

#include "model/state/stateparameters.h"
#include "param/transformset.h"

namespace hmi::model {

class ConfigNode;
class EncoderAxisNode;
class EncoderPositionNode;

// The encoder axis of the file node lies in: 0 the scan axis, any other the index axis.
// Throws the common exception when node is in no file or the file has no encoder setup.
EncoderAxisNode* encoderAxisOf(const hmi::param::Param* node, int axisIndex);

class EncoderPositionLeaf : public statedef::EncoderPositionLeafRow
{
public:
    using statedef::EncoderPositionLeafRow::EncoderPositionLeafRow;
};

// A position snapped to the grid of one encoder axis.
class SnappedPositionLeaf : public statedef::SnappedPositionLeafRow
{
public:
    SnappedPositionLeaf(hmi::param::Param* parent, const QString& name, int axisIndex, EncoderPositionLeaf* source);

    int axisIndex() const { return m_axisIndex; }
    // The configuration of the file the leaf lies in; throws what findOwningFile throws
    // for a leaf in no file.
    ConfigNode* configurationNode() const;

protected:
    // The axis's grid position of the source's value; without an axis the value stays.
    bool recompute() const override;

private:
    int m_axisIndex;
    EncoderPositionLeaf* m_source;
};

// The translation by the two snapped positions; the second matrix is left alone.
class PositionTransform : public statedef::PositionTransformRow
{
public:
    PositionTransform(hmi::param::Param* parent, const QString& name, EncoderPositionNode* owner);

protected:
    bool recompute() override;

private:
    EncoderPositionNode* m_owner;
};

class EncoderPositionNode : public statedef::EncoderPositionNodeRow
{
public:
    EncoderPositionNode(hmi::param::Param* parent, const QString& name);

    // Sets both positions in one transaction, axis 0 first.
    void setValues(const double& axis0, const double& axis1);
    // Whether value lies within the axis (its minimum included, its maximum not); false,
    // and logged, when the node is in no file.
    bool isInAxisRange(double value, int axis) const;
    bool isAxis0PositionInRange() const;
    bool isAxis1PositionInRange() const;

    // The children, owned by the node.
    EncoderPositionLeaf* const axis0Position;
    EncoderPositionLeaf* const axis1Position;
    SnappedPositionLeaf* const axis0SnappedPosition;
    SnappedPositionLeaf* const axis1SnappedPosition;
    PositionTransform* const positionTransform;
};

} // namespace hmi::model
