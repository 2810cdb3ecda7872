#pragma once
// A value leaf that documents of the older formats must not hold: it is left out of
// stored files and written with its value into state copies and diagnostic documents
// (ConstantLeaf's rule), and its class says that its form dates from version 2. Its
// names are stored ones: "model::VersionedLeaf<" the base's class name ">", and the
// base's type path followed by that name.
//
//     using VersionedViewKindLeaf = VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewTypeEnum>>;
//     VersionedViewKindLeaf kind(node, "kind", hmi::param::ViewTypeEnum(1));

#include "model/definitions/leafwriting.h"
#include "param/enumleaf.h"

namespace hmi::model {

inline constexpr char versionedLeafName[] = "model::VersionedLeaf";

template <typename Base>
class VersionedLeaf : public ConstantLeaf<Base>
{
public:
    using ConstantLeaf<Base>::ConstantLeaf;

    int version() const override { return 2; }
    // Reverted with the plain leaves, whatever its base would say.
    int attribute() const override { return hmi::param::Leaf::PlainLeaf; }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName()
    {
        static const QString name =
            QLatin1String(versionedLeafName) + QLatin1Char('<') + Base::staticClassName() + QLatin1Char('>');
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }
};

// The view's kind and the plot-mark kind of the view and cursor state model.
using VersionedViewKindLeaf = VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewTypeEnum>>;
using VersionedPlotMarkLeaf = VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewLeafEnum>>;
extern template class VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewTypeEnum>>;
extern template class VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewLeafEnum>>;

} // namespace hmi::model
