#pragma once
// Leaves that keep their value consistent with other parameters through their
// dependency hooks, each over the definition (Base) of the member it is:
//
// - EncoderBoundLeaf: a setting of the inspection that returns to its default when the
//   encoder setup stops encoding (mode 0) and is rounded anew when the configuration's
//   kind changes;
// - ProbeDerivedLeaf: a value computed over the configuration's probes that have, or
//   have not, the probe's yes/no property (kindTest), following one value of each;
// - AxisFollowerLeaf: a value of an encoder axis that takes over its axis' start when
//   the start changed more recently than itself, and on the index axis also when the
//   refresh flag changes while the axis takes the scan axis' input (source 2).

#include "base/numeric.h"
#include "model/config/encodersetupnode.h"
#include "model/config/probenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"

#include <QDomElement>

#include <cmath>

namespace hmi::model {

template <typename Base>
class EncoderBoundLeaf : public Base
{
public:
    // The comparison of a rounded value with the stored one.
    static constexpr double tolerance = 1e-9;

    using Base::Base;

    // Refused when the leaf cannot hold it (isStorable).
    // Rounded first; a value that rounds to the current one changes nothing, not even
    // the file. Otherwise the file is told before the write, which a protected subtree
    // may still refuse.
    bool setValue(const double& value) override
    {
        if (!this->isStorable(value))
            return false;
        const double r = this->rounded(value);
        {
            hmi::param::ParamSysLocker locker;
            if (sameValue(r, this->value()))
                return false;
        }
        touchOwningFile(this);
        hmi::param::ParamSysLocker locker;
        if (this->isWriteProtected() || sameValue(this->storedValue(), r))
            return false;
        this->storedValue() = r;
        this->setSerial(hmi::param::nextSerial());
        this->notifyObservers(false);
        return true;
    }

    void dependencyChanged(hmi::param::Param* changed) override
    {
        if (ConfigNode* config = configuration()) {
            EncoderSetupNode* encoder = config->encoderSetup();
            if (encoder && changed == encoder->mode()) {
                int mode = 0;
                {
                    hmi::param::ParamSysLocker locker;
                    mode = int(encoder->mode()->value());
                }
                if (mode == 0 && setValue(this->defaultValue()))
                    return;
            } else if (changed == config->configurationKind()) {
                if (setValue(this->value()))
                    return;
            }
        }
        Base::dependencyChanged(changed);
    }

    // Read as any value leaf reads itself.
    void fromXml(const QDomElement& element) override { Base::fromXml(element); }
    // The value is one of a list.
    bool isDiscrete() const override { return true; }

private:
    // Within the tolerance; "none" (NaN) equals itself.
    static bool sameValue(double a, double b)
    {
        return (std::isnan(a) && std::isnan(b)) || fuzzyEqual(a, b, tolerance);
    }
    ConfigNode* configuration() const
    {
        try {
            return dynamic_cast<ConfigNode*>(findOwnerNode(this->parentParam()));
        } catch (const Exception&) {
            return nullptr;
        }
    }
};

// Value: the member of ProbeNode that gives the followed value of a probe.
template <typename Base, auto Value>
class ProbeDerivedLeaf : public Base
{
public:
    // Follows the probes of probes whose kindTest() differs from probeSelector.
    template <typename... Holder>
    ProbeDerivedLeaf(hmi::param::Param* parent, const QString& name, bool probeSelector,
                     hmi::param::Param* probes, Holder... holder)
        : Base(parent, name, holder...)
        , probeSelector(probeSelector)
        , m_probes(probes)
    {
        hmi::param::ParamSysLocker locker;
        if (probes) {
            this->addDependency(probes);
            followProbes();
        }
    }

    void dependencyChanged(hmi::param::Param* changed) override
    {
        if (changed && changed == m_probes)
            followProbes();
        this->invalidate();
    }

    const bool probeSelector;

protected:
    // The probes the leaf is computed over, in list order.
    QList<ProbeNode*> followedProbes() const
    {
        QList<ProbeNode*> probes;
        if (!m_probes)
            return probes;
        for (hmi::param::Param* element : m_probes->children()) {
            auto* probe = dynamic_cast<ProbeNode*>(element);
            if (probe && probe->kindTest() != probeSelector)
                probes << probe;
        }
        return probes;
    }

private:
    // A probe that leaves the list detaches itself as it goes.
    void followProbes()
    {
        for (ProbeNode* probe : followedProbes()) {
            if (hmi::param::Param* value = (probe->*Value)()) {
                this->stamp().addDependencyOnce(value);
                this->invalidate();
            }
        }
    }

    hmi::param::Param* m_probes;
};

template <typename Base>
class AxisFollowerLeaf : public Base
{
public:
    using Base::Base;

    void dependencyChanged(hmi::param::Param* changed) override
    {
        if (!this->notificationsBlocked()) {
            hmi::param::ParamSysLocker locker;
            auto* axis = this->template parentAs<EncoderAxisNode>();
            auto* setup = axis->template parentAs<EncoderSetupNode>();
            const bool fromFlag = axis == setup->axis(1) && int(axis->source()->value()) == 2
                && changed == axis->refreshFlag();
            const bool fromSource
                = changed == axis->start() && axis->start()->latestSerial(false, false) > this->serial();
            if (fromFlag || fromSource)
                this->setValue(axis->start()->value());
            if (this->isPending())
                return;
        }
        Base::dependencyChanged(changed);
    }
};

} // namespace hmi::model
