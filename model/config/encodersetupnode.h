#pragma once
// The encoder setup of a configuration: how many positional axes of the acquisition
// are encoded (mode 0 none, 1 the scan axis, 2 both), the two axes, the placement of
// the encoder frame on the part, the number of frames of an encoded acquisition and
// two settings that only apply when no axis is encoded. Readers ask whether the
// acquisition is encoded (mode()->isValue1or2()), take an axis (axis()), turn a pair of
// positions into a frame key (frameIndexAt()) and read the frame count.

#include "model/config/encoderaxisnode.h"

#include <memory>

class QTimer;

namespace hmi::model {

// The mode leaf: the number of encoded axes.
class EncoderEnumLeaf : public encoder::Mode
{
public:
    // The text version 1 files may hold for mode 0.
    static constexpr char legacyModeText[] = "Clocked";

    using Defined::Defined;
    bool isValue1or2() const;
    void fromXml(const QDomElement& element) override;
};

// The number of frames of an encoded acquisition: the product of the axes' counts.
// Computed in 64 bits; a product beyond the int range is refused by the range check.
class FrameCountLeaf : public encoder::FrameCount
{
public:
    using Defined::Defined;
    qint64 total() const;
    int checkRange(QString& message) const override;

protected:
    bool recompute() const override;
};

class EncoderSetupNode : public ModelNode<EncoderSetupNode>
{
public:
    static constexpr char storedClassName[] = "model::EncoderSetupNode";
    static constexpr int storedVersion = 1;
    static constexpr double tolerance = 1e-9;
    // The rotation of a curved part: these four values only (degrees).
    static constexpr double rotationStep = 90.0;
    static constexpr double rotationMiddle = 180.0;
    static constexpr double rotationLast = 270.0;
    // The rotation of a flat part: any value within these.
    static constexpr double rotationHighest = 360.0;
    static constexpr double rotationLowest = -360.0;

    EncoderSetupNode(hmi::param::Param* parent, const QString& name);
    ~EncoderSetupNode() override;

    // The scan axis for 0, the index axis for any other value; no lock.
    EncoderAxisNode* axis(int i);
    const EncoderAxisNode* axis(int i) const;
    EncoderAxisNode* scanAxis() const { return m_scanAxis; }
    EncoderAxisNode* indexAxis() const { return m_indexAxis; }

    // The scan axis contains the scan position and the index axis the index position.
    bool contains(double scanPosition, double indexPosition) const;
    // The frame key of a pair of positions: index step × scan count + scan step, in 64
    // bits. An inactive axis contributes 0 (its position is not looked at); -1 when a
    // position on an active axis is not finite or its step index lies outside
    // [0, count) of its axis. Recorders, upgrades and readers all call this one.
    qint64 frameIndexAt(double scanPosition, double indexPosition) const;

    // The setup's integer settings by their row: the mode, the frame count, and the
    // auxiliary and unencoded flags (0 or 1); -1 for a key that names none of them.
    // Probe placements forward their encoder questions here.
    virtual int keyedValue(int key) const;

    bool isChildActive(const hmi::param::Param* child) const override;
    // The mode first: the label before it is read only while the mode makes it active.
    void fromXml(const QDomElement& element) override;
    // The configuration's kind leaf, built after the setup: both axes' refresh flags follow it.
    void followConfigurationKind(hmi::param::Param* kind);

    hmi::param::Param* definition(EncoderSetupDefinitions::Row row) const { return m_children[row]; }
    template <typename T>
    T* childAs(EncoderSetupDefinitions::Row row) const
    {
        return static_cast<T*>(m_children[row]);
    }
    hmi::param::TextLeaf* labelLeaf() const { return childAs<hmi::param::TextLeaf>(EncoderSetupDefinitions::Label); }
    EncoderEnumLeaf* mode() const { return childAs<EncoderEnumLeaf>(EncoderSetupDefinitions::Mode); }
    FrameCountLeaf* frameCount() const { return childAs<FrameCountLeaf>(EncoderSetupDefinitions::FrameCount); }
    hmi::param::BoolValueLeaf* auxiliaryFlag() const
    {
        return childAs<hmi::param::BoolValueLeaf>(EncoderSetupDefinitions::AuxiliaryFlag);
    }
    hmi::param::DoubleLeaf* offsetY() const { return childAs<hmi::param::DoubleLeaf>(EncoderSetupDefinitions::OffsetY); }
    hmi::param::DoubleLeaf* offsetX() const { return childAs<hmi::param::DoubleLeaf>(EncoderSetupDefinitions::OffsetX); }
    hmi::param::DoubleLeaf* rotation() const { return childAs<hmi::param::DoubleLeaf>(EncoderSetupDefinitions::Rotation); }
    hmi::param::BoolValueLeaf* unencodedOption() const
    {
        return childAs<hmi::param::BoolValueLeaf>(EncoderSetupDefinitions::UnencodedOption);
    }
    hmi::param::DoubleLeaf* unencodedValue() const
    {
        return childAs<hmi::param::DoubleLeaf>(EncoderSetupDefinitions::UnencodedValue);
    }
    hmi::param::TransformSet* baseTransform() const
    {
        return childAs<hmi::param::TransformSet>(EncoderSetupDefinitions::BaseTransform);
    }
    // Translation by the offsets, then rotation about -z; refreshed when read.
    hmi::param::TransformSet* placement() const
    {
        return childAs<hmi::param::TransformSet>(EncoderSetupDefinitions::Placement);
    }
    hmi::param::BoolValueLeaf* wrapFlag() const { return childAs<hmi::param::BoolValueLeaf>(EncoderSetupDefinitions::WrapFlag); }
    hmi::param::DoubleLeaf* wrapPeriod() const { return childAs<hmi::param::DoubleLeaf>(EncoderSetupDefinitions::WrapPeriod); }
    // A scan position as the views show it: while the wrap flag is set, taken modulo the
    // period into [0, period), so that a position before the origin lands one period on;
    // unchanged otherwise, and for a period that is not finite and above 0 or a position
    // that is not finite. Takes the tree lock.
    double wrapScanPosition(double position) const;
    // Whether the auxiliary flag can be offered: active, encoded, and the index axis'
    // source is not 2.
    bool isAuxiliaryFlagAvailable() const;
    // Whether the unencoded value can be offered: only while no axis is encoded.
    bool isUnencodedValueAvailable() const;

private:
    hmi::param::Param* m_children[EncoderSetupDefinitions::RowCount] = {};
    EncoderAxisNode* m_scanAxis = nullptr;
    EncoderAxisNode* m_indexAxis = nullptr;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace hmi::model
