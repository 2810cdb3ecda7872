/*
 * Folds a scan's kind and second-probe flag into one code from 0 to 6, and splits a chosen code
 * back into the two. Reading goes through recompute(), which derives the code from the scan;
 * setValue() checks the range alone and writes flag and kind to the scan. Which codes are open is
 * a separate question: isAllowed() gathers the product settings and the scan's flag node, and
 * allowedBySettings() applies the restriction table to them.
 */
#include "model/config/scantypeleaf.h"

#include "base/logger.h"
#include "model/config/scannode.h"
#include "param/derivedleaf_impl.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr unsigned scanTypeCodes(std::initializer_list<int> list)
{
    // One bit per code: {1, 3} gives 2 + 8 = 10.
    unsigned bits = 0;
    for (int code : list)
        bits |= 1u << code;
    return bits;
}

// A setting forbids the codes while it holds the value.
struct ScanTypeRestriction
{
    const char* key;
    int forbiddingValue;
    unsigned forbiddenCodes;
};

// The last two rows forbid at 0, so a product that lacks these settings has codes 0 to 3 closed;
// the first two rows need an explicit 1.
constexpr ScanTypeRestriction scanTypeRestrictions[] = {
    {ScanTypeLeaf::noMultiBeamSecondProbeKey, 1, scanTypeCodes({1, 3})},
    {ScanTypeLeaf::noSingleBeamSecondProbeKey, 1, scanTypeCodes({5, 6})},
    {ScanTypeLeaf::allowMultiBeamKey, 0, scanTypeCodes({0, 1, 2, 3})},
    {ScanTypeLeaf::allowMultiBeamExtrasKey, 0, scanTypeCodes({1, 2, 3})},
};

// The codes a set flag node forbids.
constexpr unsigned flaggedScanTypes = scanTypeCodes({1, 2, 3});

QString scanTypeText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ScanTypeLeaf", text);
}

} // namespace

ScanTypeLeaf::ScanTypeLeaf(Param* parent, const QString& name, ScanNode* scan)
    : DerivedLeaf(parent, name)
    , m_scan(scan)
{
}

// Kinds 0 to 2 take two codes each, the odd one with a second probe: kind 1 with one gives 3. Kind
// 3 has the single code 6 whatever the flag says. For another kind nothing is stored and the
// answer is false.
bool ScanTypeLeaf::recompute() const
{
    const bool second = m_scan->usesSecondProbe();
    switch (int(m_scan->kind().value())) {
    case 0: store(second ? 1 : 0); return true;
    case 1: store(second ? 3 : 2); return true;
    case 2: store(second ? 5 : 4); return true;
    case 3: store(6); return true;
    default: return false;
    }
}

bool ScanTypeLeaf::setValue(const qint32& code)
{
    invalidate();
    ParamSysLocker locker;
    if (code < 0 || code >= codeCount) {
        logCritical(QStringLiteral("%1: the scan type %2 is not one of the scan types; the scan stays as it was")
                        .arg(path(), enumToString(ScanListedEnum(code))));
        return false;
    }
    // Everything the kind setter needs, in locals: it may replace the entry, and this leaf,
    // the scan and the old entry may be gone once it returns.
    ScanKindLeaf& kind = m_scan->kind();
    // Both setters run before their results are combined; || on the calls themselves would skip
    // the kind once the flag had changed. Code 5 sets the flag and kind 2, code 6 clears the flag
    // and sets kind 3.
    const bool flagChanged = m_scan->modeFlag().setValue(secondProbeOf(code));
    const bool kindChanged = kind.setValue(ScanKind(kindOf(code)));
    return flagChanged || kindChanged;
}

bool ScanTypeLeaf::isAllowed(const int& code) const
{
    ParamSysLocker locker;
    if (code < minimum() || code > maximum())
        return false;
    QVariantHash settings;
    for (const ScanTypeRestriction& restriction : scanTypeRestrictions) {
        const QVariant value = m_scan->setting(restriction.key);
        if (value.isValid())
            settings.insert(QLatin1String(restriction.key), value);
    }
    return allowedBySettings(code, settings, m_scan->flagLeaf().value());
}

bool ScanTypeLeaf::allowedBySettings(int code, const QVariantHash& settings, bool flagNode)
{
    const unsigned bit = 1u << code;
    for (const ScanTypeRestriction& restriction : scanTypeRestrictions)
        if ((restriction.forbiddenCodes & bit)
            && settings.value(QLatin1String(restriction.key)).toInt() == restriction.forbiddingValue)
            return false;
    return !((flaggedScanTypes & bit) && flagNode);
}

bool ScanTypeLeaf::validate(QString& message) const
{
    ParamSysLocker locker;
    // Code 0 meets no refusal in this block and goes on to the base check.
    if (!m_scan->isKind2or3() && m_scan->isFlaggedKind0or1()) {
        const int code = value();
        const char* refusal = nullptr;
        if (code == 2 || code == 3)
            refusal = "This scan type is not available with the part's current shape.";
        else if (code == 1)
            refusal = "A second probe is not available with the part's current shape.";
        if (refusal) {
            if (!message.isNull())
                message = scanTypeText(refusal);
            return false;
        }
    }
    return DerivedLeaf::validate(message);
}

} // namespace hmi::model
