#pragma once
// A derived flag of the configuration that follows every scan of the configuration's
// scan list: its stamp watches the two of each scan's validated element children
// (53 and 55) that decide it, and a change of the list makes it watch the scans the list
// holds now. What the flag says is its subclass's computation.

#include "param/derivedleaf.h"

namespace hmi::model {

class ScanListFollower : public hmi::param::DerivedLeaf<bool>
{
public:
    // The element children of a scan, among those the scan's validation requires, that
    // the follower watches.
    static constexpr int watchedChildren[] = {53, 55};

    // Built with its caption and its two sources: a leaf of the configuration and the
    // configuration's scan list.
    ScanListFollower(hmi::param::Param* parent, const QString& name, const QString& text,
                     hmi::param::Param* configLeaf, hmi::param::Param* scanList);

    QString label() const override { return m_text; }
    QString longLabel() const override { return m_text; }
    void dependencyChanged(hmi::param::Param* source) override;

private:
    QString m_text;
};

} // namespace hmi::model
