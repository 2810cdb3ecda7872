#pragma once
// One positional axis of an encoded acquisition: where it starts, how long it is, the
// step between acquired positions and the encoder's resolution, and the grid, count
// and bounds derived from them. The encoder setup holds two: the scan axis (index 0)
// and the index axis (index 1). Views, cursors and the setup's frame key convert
// positions into step indices through indexOf() and snap them through positionOf().

#include "model/config/modelnode.h"
#include "model/definitions/encoderdefinitions.h"

namespace hmi::model {

class EncoderSetupNode;

class EncoderAxisNode : public ModelNode<EncoderAxisNode>
{
public:
    static constexpr char storedClassName[] = "model::EncoderAxisNode";
    static constexpr int storedVersion = 3;

    // Count length = countScale / resolution, in millimetres per count.
    static constexpr double countScale = 1.0;
    // A grid of cells places its positions half a step after the start.
    static constexpr double cellOffset = 0.5;
    // The scaled count length is in micrometres.
    static constexpr double scaledNumerator = 1000.0;
    static constexpr double scaledDenominator = 1.0;
    // The index axis' margin: a share of the step, at most marginLimit.
    static constexpr double marginDivisor = 2.0;
    static constexpr double marginLimit = 1.0;
    static constexpr double indexInitialStep = 1.0;
    static constexpr double tolerance = 1e-9;

    EncoderAxisNode(hmi::param::Param* parent, const QString& name, const int& axisIndex);

    int axisIndex() const { return m_axisIndex; }
    EncoderSetupNode* setup() const;

    // Under the tree lock: false below lowerBound, else whether p lies below upperBound.
    bool contains(double p) const;
    // The step index of a position: floor((p - origin) / step + cellOffset), 0 for a
    // step of 0, saturated to the int range (a NaN position gives 0).
    int indexOf(double p) const;
    // origin + indexOf(p) * step.
    double positionOf(double p) const;
    // The position of a step index: origin + index * step.
    double positionOfIndex(int index) const;

    bool isChildActive(const hmi::param::Param* child) const override;
    // Whether an editor offers a child: the resolution and the source flag only while
    // they are active and the axis reads an encoder input of its own (source not 2);
    // every other child while it is active.
    bool isChildAvailable(const hmi::param::Param* child) const;
    void fromXml(const QDomElement& element) override;

    hmi::param::Param* definition(EncoderAxisDefinitions::Row row) const { return m_children[row]; }
    template <typename T>
    T* childAs(EncoderAxisDefinitions::Row row) const
    {
        return static_cast<T*>(m_children[row]);
    }
    hmi::param::ValueLeaf<hmi::param::EncoderAxisEnum>* source() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::EncoderAxisEnum>>(EncoderAxisDefinitions::Source);
    }
    hmi::param::DoubleLeaf* resolution() const { return childAs<hmi::param::DoubleLeaf>(EncoderAxisDefinitions::Resolution); }
    hmi::param::DoubleLeaf* start() const { return childAs<hmi::param::DoubleLeaf>(EncoderAxisDefinitions::Start); }
    hmi::param::DerivedLeaf<double>* countLength() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::CountLength);
    }
    hmi::param::DoubleLeaf* step() const { return childAs<hmi::param::DoubleLeaf>(EncoderAxisDefinitions::Step); }
    // Its step (the increment an editor offers) is the axis' step.
    hmi::param::DoubleLeaf* length() const { return childAs<hmi::param::DoubleLeaf>(EncoderAxisDefinitions::Length); }
    hmi::param::ValueLeaf<hmi::param::EncoderFlagEnum>* gridMode() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::EncoderFlagEnum>>(EncoderAxisDefinitions::GridMode);
    }
    hmi::param::DerivedLeaf<double>* origin() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::Origin);
    }
    hmi::param::DerivedLeaf<qint32>* count() const
    {
        return childAs<hmi::param::DerivedLeaf<qint32>>(EncoderAxisDefinitions::Count);
    }
    hmi::param::DerivedLeaf<double>* end() const { return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::End); }
    hmi::param::BoolValueLeaf* sourceFlag() const
    {
        return childAs<hmi::param::BoolValueLeaf>(EncoderAxisDefinitions::SourceFlag);
    }
    hmi::param::BoolValueLeaf* refreshFlag() const
    {
        return childAs<hmi::param::BoolValueLeaf>(EncoderAxisDefinitions::RefreshFlag);
    }
    hmi::param::DoubleLeaf* preset() const { return childAs<hmi::param::DoubleLeaf>(EncoderAxisDefinitions::Preset); }
    hmi::param::DerivedLeaf<double>* margin() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::Margin);
    }
    hmi::param::DerivedLeaf<double>* lowerBound() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::LowerBound);
    }
    hmi::param::DerivedLeaf<double>* upperBound() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(EncoderAxisDefinitions::UpperBound);
    }

private:
    const int m_axisIndex;
    hmi::param::Param* m_children[EncoderAxisDefinitions::RowCount] = {};
};

// A double as an int: truncated towards zero, NaN as 0, beyond the int range the
// nearest end of it. No undefined conversion.
int saturatedInt(double value);

} // namespace hmi::model
