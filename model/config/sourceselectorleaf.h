#pragma once
// A value that follows one of two nodes of its configuration, the one an enumeration of
// its node chooses: 1 the first, any other value the second. The two nodes are found
// below the configuration that owns the leaf each time the value is computed, so the
// leaf follows a node that was replaced; only a change of the chosen node makes the
// leaf recompute and tells its observers.
//
//     auto* leaf = new SourceSelectorLeaf<double, IntLeaf>(owner, "selected", selector,
//                                                          {"probe", "frequency"}, {"part", "partValue1"});
//     leaf->attachSources();

#include "model/document/ownerlookup.h"
#include "param/derivedleaf.h"
#include "param/paramsys.h"

#include <QPointer>
#include <QStringList>

namespace hmi::model {

template <typename T, typename Selector>
class SourceSelectorLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    static constexpr int firstChoice = 1;

    // firstPath and secondPath lead from the owning configuration to the two sources.
    SourceSelectorLeaf(hmi::param::Param* parent, const QString& name, const Selector* selector,
                       QStringList firstPath, QStringList secondPath)
        : hmi::param::DerivedLeaf<T>(parent, name)
        , m_selector(selector)
        , m_paths{std::move(firstPath), std::move(secondPath)}
    {
        hmi::param::ParamSysLocker locker;
        if (m_selector)
            this->addDependency(const_cast<Selector*>(m_selector));
    }

    ~SourceSelectorLeaf() override
    {
        hmi::param::ParamSysLocker locker;
        for (const QPointer<hmi::param::Param>& source : m_attached) {
            if (source && !source->isDestroying())
                this->removeDependency(source);
        }
    }

    // Listens to both sources as they are now; to be called once the configuration holds
    // them. Answers whether both were found.
    bool attachSources()
    {
        hmi::param::ParamSysLocker locker;
        bool found = true;
        for (int which = 0; which < 2; ++which) {
            hmi::param::Param* node = source(which);
            found = found && node;
            if (node && m_attached[which] != node) {
                if (m_attached[which] && !m_attached[which]->isDestroying())
                    this->removeDependency(m_attached[which]);
                this->addDependency(node);
                m_attached[which] = node;
            }
        }
        this->invalidate();
        return found;
    }

    // 0 for the first source, 1 for the second.
    int chosen() const
    {
        hmi::param::ParamSysLocker locker;
        return m_selector && int(m_selector->value()) == firstChoice ? 0 : 1;
    }

    // The source at that place below the owning configuration; null when the leaf belongs
    // to none or the configuration holds no such node.
    hmi::param::ValueLeaf<T>* source(int which) const
    {
        hmi::param::ParamSysLocker locker;
        try {
            hmi::param::Param* owner = findOwnerNode(this);
            QStringList parts = m_paths[which];
            return dynamic_cast<hmi::param::ValueLeaf<T>*>(owner->resolvePath(parts));
        } catch (const Exception&) {
            return nullptr;
        }
    }

    // The selector's and the chosen source's changes recompute the value; the other
    // source's do not.
    void dependencyChanged(hmi::param::Param* changed) override
    {
        hmi::param::ParamSysLocker locker;
        const int which = changed == m_attached[0] ? 0 : changed == m_attached[1] ? 1 : -1;
        if (which >= 0 && which != chosen())
            return;
        this->invalidate();
    }

protected:
    bool recompute() const override
    {
        hmi::param::ParamSysLocker locker;
        const hmi::param::ValueLeaf<T>* node = source(chosen());
        if (!node)
            return false;
        this->store(node->value());
        return true;
    }

private:
    const Selector* m_selector;
    QStringList m_paths[2];
    QPointer<hmi::param::Param> m_attached[2];
};

} // namespace hmi::model
