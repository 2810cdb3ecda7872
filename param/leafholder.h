#pragma once
// The display side of a value leaf: a child of the leaf that shows the leaf's value in
// the unit the user has chosen and converts input back. It is a proxy of its owner
// (NodeRef) whose value, limits, default, step and checks are the owner's converted
// into the display unit; what is written into the holder reaches the owner converted
// back. The conversion is chosen by the holder kind (HolderKind).
//
// Nearly every leaf has a holder, and most holders are read only now and then (by an
// editor, a report) while their owners change all the time. So a holder follows its
// owner's changes only once something hears it: an observer, or a receiver of its change
// signals. Until then the owner's changes pass it by (it is neither told nor made
// pending), and it keeps no value of its own: each read converts the owner's current one.

#include "param/noderef.h"

namespace hmi::param {

class DoubleHolderView;

template <typename T>
class LeafHolder : public NodeRef<T>
{
public:
    LeafHolder(ValueLeaf<T>* owner, int kind);
    // Holders come from an arena of their own (see nodearena_p.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    int holderKind() const { return m_kind; }
    int unitCode() const { return m_unitCode; }
    // Chooses the display unit among those the kind allows; others throw (code 5).
    void setUnitCode(const int& code);

    // The owner's value in the display unit, and back.
    virtual T toDisplay(const T& value) const;
    virtual T fromDisplay(const T& value) const;

    T value() const override;
    void observerAdded() override;
    void changeSignalConnected() override;
    int validityMode(QString& message) const override;
    int decimals() const override;
    int unit() const override;
    QString displayText() const override { return paramDisplayText(this); }
    int attribute() const override { return Leaf::HolderAttribute; }
    bool setValue(const T& value) override;
    T defaultValue() const override;
    T maximum() const override;
    T minimum() const override;
    T rangeMaximum() const override;
    T rangeMinimum() const override;
    T step() const override;
    bool accepts(const T& value) const override;
    // The holder's own limits, default and step, in the display unit.
    QVariant traits(bool useRangeLimits) const override { return ValueLeaf<T>::traits(useRangeLimits); }
    void setDisplayUnit(const int& code) override { setUnitCode(code); }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    bool recompute() const override;

private:
    // A bound that stands for "no bound" stays unconverted.
    T convertedBound(const T& bound, const T& unlimited) const;
    T convertedLowerBound(const T& bound, const T& unlimited) const;
    int sourceDecimals() const;

    // The rows of the holder kinds read the holder through it.
    friend class DoubleHolderView;

    int m_kind;
    int m_unitCode = 0;
    // Whether the holder observes its owner (see the top of this file); written and read
    // under the tree lock, never cleared.
    bool m_following = false;
    // Set while the owner's own check runs for validityMode().
    mutable bool m_askingOwner = false;
};

extern template class LeafHolder<qint32>;
extern template class LeafHolder<quint32>;
extern template class LeafHolder<double>;
extern template class LeafHolder<QString>;
extern template class LeafHolder<QDateTime>;
extern template class LeafHolder<Point3>;

} // namespace hmi::param
