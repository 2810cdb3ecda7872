#pragma once
// A leaf with an enabled switch of its own, on from the start: while it is off the leaf is
// neither active nor editable, whatever child it is asked about, so the configuration
// panel and the views leave it alone. The settings of views and view containers are made
// of these; each value type has one alias below, and a definition row adds the texts,
// flags and limits:
//
//     using Grid = Defined<SwitchableBoolLeaf, ViewModelDefinitions, ViewModelDefinitions::Grid>;
//     grid.setSwitchedOn(false);   // greyed out, and isActive() is false
//
// The switch is a plain member read without the tree lock: its readers (the availability
// test, the tree's activity walk) already hold it.

#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/enumleaf.h"
#include "param/leafclasses.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

namespace hmi::model {

template <typename Base>
class SwitchableLeaf : public Base
{
public:
    using Base::Base;

    // The switch decides for the leaf and for any child it is asked about.
    bool isChildActive(const hmi::param::Param* /*child*/) const override { return m_active; }
    // Switched on and not write-protected: a protected leaf refuses every value, so it is
    // never offered for editing.
    bool isEditable() const override { return m_active && !this->isWriteProtected(); }
    // A parameter leaf; a computed one keeps its category, which the rollback reads.
    int attribute() const override
    {
        const int inherited = Base::attribute();
        return inherited == hmi::param::Leaf::PlainLeaf ? int(hmi::param::Leaf::SpecialAttribute) : inherited;
    }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName()
    {
        static const QString name =
            QLatin1String("model::SwitchableLeaf<") + ValueLeafClassName<Base>::text() + QLatin1Char('>');
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }

    bool isSwitchedOn() const { return m_active; }
    void setSwitchedOn(bool on) { m_active = on; }
    // Back to the leaf's default through its setter; false when it already holds it (or
    // the setter refuses).
    bool resetToDefault()
    {
        hmi::param::ParamSysLocker locker;
        const auto fallback = this->defaultValue();
        return this->value() != fallback && this->setValue(fallback);
    }

private:
    bool m_active = true;
};

// X(Alias, value leaf): the switchable leaves, one per value type that settings use. The
// enumerations are ten distinct catalogued ones; the second unsigned, double and 4-byte
// integer leaves are the model's leaf classes, so that their type paths differ.
#define VORLAN_SWITCHABLE_LEAVES(X)                                                                                    \
    X(SwitchableFourChoiceLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateFifthEnum>)                                 \
    X(SwitchableFirstPairLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateFourthEnum>)                                 \
    X(SwitchableSecondPairLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateSixthEnum>)                                 \
    X(SwitchableThirdPairLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateSeventhEnum>)                                \
    X(SwitchableFiveChoiceLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateSecondEnum>)                                \
    X(SwitchableFourthPairLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateEnum>)                                      \
    X(SwitchableFifthPairLeaf, hmi::param::ValueLeaf<hmi::param::ViewStateDerivedEnum>)                                \
    X(SwitchablePanelEightLeaf, hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumA>)                                  \
    X(SwitchablePanelFourLeaf, hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumB>)                                   \
    X(SwitchablePanelFiveLeaf, hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumC>)                                   \
    X(SwitchableStateIntegerLeaf, hmi::param::StateIntegerLeaf)                                                        \
    X(SwitchableBoolLeaf, hmi::param::BoolValueLeaf)                                                                   \
    X(SwitchableUnsignedLeaf, hmi::param::UIntLeaf)                                                                    \
    X(SwitchableIntLeaf, hmi::param::IntLeaf)                                                                          \
    X(SwitchableCountLeaf, hmi::param::UnsignedLeaf)                                                                   \
    X(SwitchableDoubleLeaf, hmi::param::DoubleLeaf)                                                                    \
    X(SwitchableRealLeaf, hmi::param::RealLeaf)                                                                        \
    X(SwitchableTextLeaf, hmi::param::TextLeaf)                                                                        \
    X(SwitchableDerivedIntLeaf, hmi::param::DerivedLeaf<qint32>)                                                       \
    X(SwitchablePairLeaf, hmi::param::Point2Leaf)

#define VORLAN_SWITCHABLE_ALIAS(Alias, Base) using Alias = SwitchableLeaf<Base>;
VORLAN_SWITCHABLE_LEAVES(VORLAN_SWITCHABLE_ALIAS)
#undef VORLAN_SWITCHABLE_ALIAS

#define VORLAN_SWITCHABLE_EXTERN(Alias, Base) extern template class SwitchableLeaf<Base>;
VORLAN_SWITCHABLE_LEAVES(VORLAN_SWITCHABLE_EXTERN)
#undef VORLAN_SWITCHABLE_EXTERN

} // namespace hmi::model
