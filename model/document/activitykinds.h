#pragma once
// Activity answers that definitions share, as wrappers over a definition class: the
// definition is active by the size of its family, only while its configuration is in
// validation mode 1, or only while a switch leaf is on; in the last two cases the
// definition's own answer then decides. Editing follows the activity; the wrapped class
// keeps every other answer.
//
//     using GateWidth = ModeOneActive<viewnode::ModelValue>;   // any definition class
//     new GateWidth(owner, QStringLiteral("gateWidth"), file->config());

#include "model/document/confignode.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QPointer> // guarded configuration and switch

#include <utility>

namespace hmi::model {

// Active while the owner's owner has more than two children (counted without the lock:
// a child count is one read).
template <typename Definition>
class FamilySizeActive : public Definition
{
public:
    using Definition::Definition;

    bool isChildActive(const hmi::param::Param* child) const override
    {
        if (child)
            return Definition::isChildActive(child);
        const hmi::param::Param* owner = this->parentParam();
        const hmi::param::Param* family = owner ? owner->parentParam() : nullptr;
        return family && family->childCount() > 2;
    }
    // Editable only while active, whatever the definition's own editing answer reads.
    bool isEditable() const override { return isChildActive(nullptr) && Definition::isEditable(); }
};

// Active only while the configuration is in validation mode 1, and then as the definition
// says; inactive without a configuration. The mode is read under the tree lock, which is
// let go before the definition is asked.
template <typename Definition>
class ModeOneActive : public Definition
{
public:
    template <typename... Args>
    ModeOneActive(hmi::param::Param* parent, const QString& name, ConfigNode* config, Args&&... args)
        : Definition(parent, name, std::forward<Args>(args)...)
        , m_config(config)
    {
    }

    bool isChildActive(const hmi::param::Param* child) const override
    {
        if (child)
            return Definition::isChildActive(child);
        {
            hmi::param::ParamSysLocker locker;
            const ConfigNode* config = m_config.data();
            if (!config || int(config->validationMode()->value()) != 1)
                return false;
        }
        return Definition::isChildActive(nullptr);
    }
    bool isEditable() const override { return isChildActive(nullptr) && Definition::isEditable(); }

private:
    QPointer<ConfigNode> m_config;
};

// Active only while its switch leaf is on, and then as the definition says; inactive once
// the switch is gone.
template <typename Definition>
class SwitchedActive : public Definition
{
public:
    template <typename... Args>
    SwitchedActive(hmi::param::Param* parent, const QString& name, hmi::param::BoolValueLeaf* onSwitch,
                   Args&&... args)
        : Definition(parent, name, std::forward<Args>(args)...)
        , m_switch(onSwitch)
    {
    }

    bool isChildActive(const hmi::param::Param* child) const override
    {
        if (child)
            return Definition::isChildActive(child);
        const hmi::param::BoolValueLeaf* onSwitch = m_switch.data();
        if (!onSwitch || !onSwitch->value())
            return false;
        return Definition::isChildActive(nullptr);
    }
    bool isEditable() const override { return isChildActive(nullptr) && Definition::isEditable(); }

private:
    QPointer<hmi::param::BoolValueLeaf> m_switch;
};

} // namespace hmi::model
