#pragma once
// A value whose texts name the axis it lies along: its name and description insert the
// word of the first or the second axis (firstAxis chooses), its remark one of two words of
// its own. Only the texts change with the choice.
//
//     AxisVariantLeaf offset(view, QStringLiteral("axisOffset"), 0.0);
//     offset.setFirstAxis(false);   // "Offset along the index axis"

#include "model/definitions/parameterleaf.h"
#include "model/definitions/parametertraits.h"

namespace hmi::model {

class AxisVariantLeaf : public ParameterLeaf<hmi::param::RealLeaf>, public ParameterTraits
{
    Q_OBJECT
public:
    static constexpr double highest = 1000.0;

    using ParameterLeaf<hmi::param::RealLeaf>::ParameterLeaf;

    bool isFirstAxis() const { return m_firstAxis; }
    void setFirstAxis(bool first) { m_firstAxis = first; }

    QString label() const override;
    QString infoText() const override;
    QString noteText() const override;
    double maximum() const override { return highest; }

    int displayKind() const override { return 0; }
    QString qualifiedLabel() const override { return label(); }
    QString unitText() const override;

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

private:
    QString axisWord() const;

    bool m_firstAxis = true;
};

} // namespace hmi::model
