#pragma once
// The type of a scan as the user chooses it: the kind combined with the second-probe
// flag, seven codes in all, and which of them the target product allows.

#include "param/derivedleaf.h"

#include <QVariantHash>

namespace hmi::model {

class ScanNode;

class ScanTypeLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    // The product settings that restrict the types; an absent one reads 0.
    static constexpr char allowMultiBeamKey[] = "allowMultiBeam";
    static constexpr char allowMultiBeamExtrasKey[] = "allowMultiBeamExtras";
    static constexpr char noMultiBeamSecondProbeKey[] = "noMultiBeamSecondProbe";
    static constexpr char noSingleBeamSecondProbeKey[] = "noSingleBeamSecondProbe";
    static constexpr int codeCount = 7;

    ScanTypeLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);

    // Sets the second-probe flag, then the kind (which may replace the scan's entry and
    // this leaf with it); true when either changed. A code outside 0 to 6 is refused.
    bool setValue(const qint32& code) override;
    // Whether the product and the scan allow the code.
    bool isAllowed(const int& code) const;
    // The same for a code in range, given the product's settings and the scan's flag node.
    static bool allowedBySettings(int code, const QVariantHash& settings, bool flagNode);
    bool validate(QString& message) const override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return codeCount - 1; }

    // The kind and second-probe flag of a code (the code must be in range).
    static int kindOf(int code) { return code == 6 ? 3 : code / 2; }
    static bool secondProbeOf(int code) { return code < 6 && code % 2 == 1; }

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

} // namespace hmi::model
