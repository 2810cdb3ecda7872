#pragma once
// The scans of a configuration. Its limit on the number of scans comes from the
// product's settings; validation also refuses too many scans of one kind group, a mix
// of groups the product does not allow and a single-beam scan sharing its probe.

#include "model/config/configregistries.h"
#include "model/config/scankinds.h"

namespace hmi::model {

// The list's limit: the product's total scan limit, 4 when it gives none.
int scanLimitOf(const QHash<QString, QVariant>& settings);
// The product's limits on scans of kinds 0 and 1 (multiBeam) and 2 and 3 (singleBeam),
// on their sum and on mixing them; the first refusal's text goes to errorText unless
// it is a null string.
bool checkScanCounts(const QHash<QString, QVariant>& settings, int multiBeam, int singleBeam, QString& errorText);

class ScanListNode : public NamedList<ScanEntry, ScanKind0Node, &scanRegistry>
{
public:
    ScanListNode(hmi::param::Param* parent, const QString& name);

    // The product's limits and the probe rule first, then the element count.
    bool checkCount(bool checkAccess, QString* message) const override;
    bool checkProbeDuplicates(QString& errorText) const;
    void dependencyChanged(hmi::param::Param* source) override;

    // The limit the list had before the product's was read.
    int constructedLimit() const { return m_constructedLimit; }

    // The list's own number (0 when made); it follows the tree's transactions: a
    // rollback brings back the number of the last commit.
    int listValue() const;
    bool setListValue(int value);
    void commit() override;
    void revert() override;

    // The product settings the list reads.
    static constexpr char mixingKey[] = "mixScanKinds";
    static constexpr char totalLimitKey[] = "maxScans";
    static constexpr char multiBeamLimitKey[] = "maxMultiBeamScans";
    static constexpr char singleBeamLimitKey[] = "maxSingleBeamScans";

private:
    void readLimit();
    int m_listValue = 0;
    int m_committedListValue = 0;
    int m_constructedLimit;
};

} // namespace hmi::model
