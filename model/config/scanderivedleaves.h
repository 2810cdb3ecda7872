#pragma once
// Two leaves a scan builds from its own values:
//
// - ScanExponentLeaf: the exponent n of a power-of-two factor F = 2^n of the scan, 0
//   while an override value O is set. Writing n writes 2^n into F and clears O (0 writes
//   1 into F unless O is set). A factor of 0 or with more than 5 trailing zero bits has no exponent: the leaf keeps
//   its last value and stays dirty until F changes.
// - ScanCappedLeaf: a double setting that is reset to the smaller of two scan values A
//   and B each time the scan's mode M changes to 1, and kept as written in between. It is
//   in use only while M is not 0; its upper limit is A.
//
//     auto* exponent = new ScanExponentLeaf(parent, "exponent", scan, overrideLeaf, factorLeaf);
//     auto* capped = new ScanCappedLeaf(parent, "capped", scan, modeLeaf, firstBound, secondBound);

#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

#include <QPointer>

namespace hmi::model {

class ScanNode;

class ScanExponentLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    // The largest exponent the factor may carry.
    static constexpr int largestExponent = 5;

    ScanExponentLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan,
                     hmi::param::IntLeaf& overrideValue, hmi::param::IntLeaf& factor);

    // Writes the factor (and the override) the exponent stands for; the leaf's own value
    // follows at its next read. False when nothing changed; an exponent outside 0 to
    // largestExponent writes nothing.
    bool setValue(const qint32& exponent) override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return largestExponent; }

    ScanNode* scan() const { return m_scan; }

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
    QPointer<hmi::param::IntLeaf> m_override;
    QPointer<hmi::param::IntLeaf> m_factor;
};

class ScanCappedLeaf : public hmi::param::DoubleLeaf
{
public:
    // The value held until the mode first changes to 1.
    static constexpr double initialValue = 0.0;

    ScanCappedLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, hmi::param::IntLeaf& mode,
                   hmi::param::DoubleLeaf& firstBound, hmi::param::DoubleLeaf& secondBound);

    void dependencyChanged(hmi::param::Param* source) override;
    double defaultValue() const override { return initialValue; }
    // The first bound's current value.
    double maximum() const override;
    // Inactive while the mode is 0.
    bool isChildActive(const hmi::param::Param* child) const override;
    // An inactive leaf is valid whatever it holds.
    int checkRange(QString& message) const override;

    ScanNode* scan() const { return m_scan; }
    const hmi::param::StampParam& modeStamp() const { return m_stamp; }

private:
    hmi::param::StampParam m_stamp;
    ScanNode* m_scan;
    QPointer<hmi::param::IntLeaf> m_mode;
    QPointer<hmi::param::DoubleLeaf> m_firstBound;
    QPointer<hmi::param::DoubleLeaf> m_secondBound;
};

} // namespace hmi::model
