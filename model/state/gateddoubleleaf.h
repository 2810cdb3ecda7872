#pragma once
// A double leaf switched by an integer leaf of its owner: while the switch reads 0, any
// change reported to the leaf puts it back to its default; otherwise the change is
// passed on to its observers as usual. Its default is its minimum, 0 unless a subclass
// says otherwise.
//
//     IntLeaf enabled(owner, QStringLiteral("enabled"), 1);
//     GatedDoubleLeaf gain(owner, QStringLiteral("gain"), &enabled, 3.0);
//     enabled.setValue(0);   // gain reads 0 once the change is delivered

#include "param/valueleaf.h"

#include <QPointer>

namespace hmi::model {

class GatedDoubleLeaf : public hmi::param::DoubleLeaf
{
public:
    // The leaf follows the switch; a null switch never gates.
    GatedDoubleLeaf(hmi::param::Param* parent, const QString& name, hmi::param::IntLeaf* gate, double initial = 0.0);

    double minimum() const override { return 0.0; }
    double defaultValue() const override { return minimum(); }
    void dependencyChanged(hmi::param::Param* source) override;

private:
    QPointer<hmi::param::IntLeaf> m_gate;
};

} // namespace hmi::model
