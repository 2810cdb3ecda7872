#pragma once
// A node that holds two further nodes as members rather than as children. The tree's
// housekeeping walks only children, so the node hands its detaching, its preparation for
// removal and its unblocking on to both members, each through the member's own version.
//
//     using Pair = TwoMemberNode<StampParam, DoubleLeaf>;
//     auto* pair = new Pair(owner, "pair", std::make_tuple(nullptr, "stamp"),
//                           std::make_tuple(nullptr, "value", 0.0));

#include "param/param.h"

#include <tuple>

namespace hmi::model {

template <typename First, typename Second>
class TwoMemberNode : public hmi::param::Param
{
public:
    // Each member is made from its tuple of constructor arguments.
    template <typename FirstArguments, typename SecondArguments>
    TwoMemberNode(hmi::param::Param* parent, const QString& name, FirstArguments&& first, SecondArguments&& second)
        : hmi::param::Param(parent, name)
        , m_first(std::make_from_tuple<First>(std::forward<FirstArguments>(first)))
        , m_second(std::make_from_tuple<Second>(std::forward<SecondArguments>(second)))
    {
    }

    First& first() { return m_first; }
    Second& second() { return m_second; }

    void prepareRemoval() override
    {
        hmi::param::Param::prepareRemoval();
        m_first.prepareRemoval();
        m_second.prepareRemoval();
    }
    void unblockSubtree() override
    {
        hmi::param::Param::unblockSubtree();
        m_first.unblockSubtree();
        m_second.unblockSubtree();
    }
    void detachDependencies() override
    {
        hmi::param::Param::detachDependencies();
        m_first.detachDependencies();
        m_second.detachDependencies();
    }

private:
    First m_first;
    Second m_second;
};

} // namespace hmi::model
