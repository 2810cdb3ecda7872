#pragma once
// Definitions and node classes that several owners share: the flag of a file's subtree
// that may never be switched on, the three computed flags of configuration nodes, and
// the transform node that the encoder and probe geometry frames are built on.

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"
#include "param/flagleaf.h"
#include "param/transformset.h"

namespace hmi::model {

struct FurtherDefinitions
{
    enum Row { SubtreeFlag, FirstDerivedFlag, SecondDerivedFlag, ThirdDerivedFlag, RowCount };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// Refuses true: a transaction that switches it on is rolled back with its message.
class FileSubtreeFlag : public Defined<hmi::param::FlagLeaf, FurtherDefinitions, FurtherDefinitions::SubtreeFlag>
{
    using Base = Defined<hmi::param::FlagLeaf, FurtherDefinitions, FurtherDefinitions::SubtreeFlag>;

public:
    using Base::Base;
    int checkRange(QString& message) const override;
};

// Completed by the configuration nodes that compute them.
template <int Index>
using ConfigDerivedFlag = Defined<hmi::param::DerivedLeaf<bool>, FurtherDefinitions, Index>;

VORLAN_DEFINED_EXTERN(hmi::param::FlagLeaf, FurtherDefinitions, FurtherDefinitions::SubtreeFlag)
VORLAN_DEFINED_EXTERN(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::FirstDerivedFlag)
VORLAN_DEFINED_EXTERN(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::SecondDerivedFlag)
VORLAN_DEFINED_EXTERN(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::ThirdDerivedFlag)

// A frame whose node and children never apply to editing: inactive and read-only.
class TransformNode : public hmi::param::TransformSet
{
public:
    using TransformSet::TransformSet;

    bool isChildActive(const Param* child) const override;
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();
};

} // namespace hmi::model
