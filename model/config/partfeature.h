#pragma once
// Part features: the shape-specific description of the part's cross-section. A feature
// carries its kind; setting the kind replaces the feature, in the part's one-element
// list, by one of the class that belongs to the new kind, under the same name and
// with the values of the children both classes have.

#include "model/config/modelnode.h"
#include "param/enumcatalogue.h"
#include "param/kindselector.h"

namespace hmi::param {
extern template class DerivedLeaf<PartFeatureKind>;
}

namespace hmi::model {

class PartNode;

// Which side of a curved part the feature lies along; 2 turns the part's axis from
// the depth-across direction to the scan direction.
class PartFeatureSideLeaf : public hmi::param::IntLeaf
{
public:
    PartFeatureSideLeaf(hmi::param::Param* parent, const QString& name, int initial);
    bool isEditable() const override;
};

class PartFeature : public ModelNode<PartFeature, hmi::param::KindCodedNode<hmi::param::PartFeatureKind>>
{
public:
    static constexpr char storedClassName[] = "model::PartFeature";
    static constexpr int storedVersion = 1;

    PartFeature(hmi::param::Param* parent, const QString& name);

    int classCode() const override { return 0; }
    // The code the part's scene chooses the feature's geometry by; 0 for a feature without
    // a section of its own.
    virtual int typeCode() const { return 0; }
    // Whether the side leaf means something for this class (on a curved part).
    virtual bool hasSide() const { return false; }
    // The part that holds the feature's list; throws (code 3) outside a part.
    PartNode* part() const;

    // The stored class name that a kind creates; throws (code 5) for a value without one.
    static QString typeNameForKind(const hmi::param::PartFeatureKind& kind);

    // What values measured on the part follow of the feature: the side, which turns the
    // part's axis, while they follow the part; the kind while they follow a scan's probes.
    hmi::param::Param* partLinkNode() { return &side; }
    hmi::param::Param* scanLinkNode() { return &kind; }

    hmi::param::KindSelectorLeaf<hmi::param::PartFeatureKind> kind;
    PartFeatureSideLeaf side;
};

// The registry that creates features by stored class name.
hmi::param::TypeRegistry* partFeatureRegistry();

class PartFeatureList : public NamedList<PartFeature, PartFeature, &partFeatureRegistry>
{
public:
    PartFeatureList(hmi::param::Param* parent, const QString& name)
        : NamedList(parent, name, 0, 1)
    {
    }
};

} // namespace hmi::model
