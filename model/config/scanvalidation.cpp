// The checks of a scan: its probes, its element limits and its channel use.

#include "model/config/probetypes.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scansetuprecords.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The product setting that names the number of channel slots.
constexpr char channelSlotsKey[] = "channelSlots";
// The product settings that list, by name, the sampling rates the instrument's channels
// offer to a probe's mode block: the first block's (bound scans), the second's. A product
// without the setting offers all of them.
constexpr const char* rateListKeys[] = {"samplingRates", "conventionalSamplingRates"};

QString scanCheckText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ScanNode", text);
}

void setCheckMessage(QString& errorText, const QString& text)
{
    // Null, not empty, is the signal: a caller that wants the text must pass a non-null string,
    // which may be empty.
    if (!errorText.isNull())
        errorText = text;
}

ProbeNode* designatedProbe(const ProbeRef& reference)
{
    // A reference that cannot be resolved may throw; the checks treat that the same as having no
    // probe.
    try {
        return reference.typedTarget();
    } catch (const Exception&) {
        return nullptr;
    }
}

// The probe's type value; -1 without a probe.
int designatedProbeType(const ProbeRef& reference)
{
    // -1 equals none of the types the checks ask for, so a missing probe fails them without a test
    // of its own.
    const ProbeNode* probe = designatedProbe(reference);
    return probe ? int(probe->probeType()->value()) : -1;
}

ChannelSpan probeElementsOf(const ProbeRef& reference)
{
    ChannelSpan elements;
    if (const ProbeNode* probe = designatedProbe(reference)) {
        // A negative count is read as no elements; the offset is passed on unclamped, since
        // occupySlots() wraps it.
        elements.count = qMax(0, probe->elementCountTotal()->value());
        elements.offset = probe->intValue(ProbeDefinitions::ElementOffset);
    }
    return elements;
}

// Marks the slots of the firing elements; true when two land on one slot. The offset
// may be negative: the slot is the non-negative remainder.
bool occupySlots(std::vector<char>& used, const QVector<double>& firing, const ChannelSpan& probe)
{
    // The slot count must be above zero, as it is a divisor below; channelConflict() returns early
    // otherwise.
    const qint64 slotCount = qint64(used.size());
    const int last = qMin(probe.count, firing.size());
    for (int j = 0; j < last; ++j) {
        if (firing[j] == 0.0)
            continue;
        // The remainder of a negative number is negative in C++, hence the second addition. With
        // 64 slots and an offset of -3, element 0 gives -3, then 61; with an offset of 62, element
        // 5 gives 67, then 3.
        const qint64 slot = ((qint64(j) + probe.offset) % slotCount + slotCount) % slotCount;
        if (used[size_t(slot)])
            return true;
        used[size_t(slot)] = 1;
    }
    return false;
}

} // namespace

// Repairs the probe references and leaves those that already pass their checks alone, even a first
// probe that another scan uses too. The first reference is settled before the second, because the
// second either copies its name or takes its required type from it.
void ScanNode::chooseProbes()
{
    ParamSysLocker locker;
    ProbeReferenceLeaf& first = probeRef();
    FollowingProbeReferenceLeaf& second = secondProbeRef();
    Param* probes = first.container();
    if (!probes)
        return;
    // The first probes other scans of the list use: a scan of kind 2 or 3 shares none.
    QSet<QString> used;
    // For the other kinds the set stays empty, so the choice below avoids nothing.
    if (isKind2or3() && m_entry && m_entry->parentParam()) {
        for (Param* element : m_entry->parentParam()->children()) {
            const ScanNode* other = scanOf(element);
            if (other && other != this)
                used.insert(other->probeRef().value());
        }
    }
    // Takes the first fitting probe in container order that is not avoided, else the first fitting
    // one that is. With A (type 1, used elsewhere), B (type 2) and C (type 3, free), a first probe
    // becomes C; without C it becomes A. When nothing fits, the result is a null name.
    const auto choose = [probes](const ProbeRef& reference, const auto& fits, const QSet<QString>& avoided) {
        QString fallback;
        for (Param* child : probes->children()) {
            auto* probe = dynamic_cast<ProbeNode*>(child);
            if (!probe || !reference.acceptsTarget(probe) || !probe->isUsable() || !fits(int(probe->probeType()->value())))
                continue;
            if (!avoided.contains(probe->objectName()))
                return probe->objectName();
            if (fallback.isNull())
                fallback = probe->objectName();
        }
        return fallback;
    };
    // The checks answer for the probe's type; what the reference takes is its own rule.
    QString none;
    if (!first.isAcceptableName(first.value()) || !checkFirstProbe(none))
        first.setChildName(choose(first, [](int type) { return type == 1 || type == 3; }, used));
    if (!usesSecondProbe()) {
        if (second.value() != first.value())
            second.setChildName(first.value());
        return;
    }
    if (second.isAcceptableName(second.value()) && checkSecondProbe(none))
        return;
    // If no first probe could be found, its type reads -1 and the second is looked for among type
    // 4.
    const int required = designatedProbeType(first) == 1 ? 2 : 4;
    second.setChildName(choose(second, [required](int type) { return type == required; }, {}));
}

bool ScanNode::checkProbeTarget(ProbeRef& reference, QString& errorText)
{
    ParamSysLocker locker;
    const ProbeNode* probe = designatedProbe(reference);
    if (probe && probe->isUsable())
        return true;
    // The probe's own name is used when it resolves but is unusable; otherwise the name held by
    // the reference is all there is to show.
    setCheckMessage(errorText, scanCheckText("The probe %1 cannot be used by a scan.")
                              .arg(probe ? probe->objectName() : reference.value()));
    return false;
}

bool ScanNode::checkFirstProbe(QString& errorText) const
{
    ParamSysLocker locker;
    if (!checkProbeTarget(probeRef(), errorText))
        return false;
    // These two types must match the ones chooseProbes() looks for, or it would pick a probe that
    // fails here.
    const int type = designatedProbeType(probeRef());
    if (type == 1 || type == 3)
        return true;
    setCheckMessage(errorText, scanCheckText("The scan's probe must be of the type %1 or %2.")
                              .arg(enumToString(ProbeKind(1)), enumToString(ProbeKind(3))));
    return false;
}

bool ScanNode::checkSecondProbe(QString& errorText) const
{
    ParamSysLocker locker;
    if (!checkProbeTarget(secondProbeRef(), errorText))
        return false;
    // The usability test above applies in either case; the type rule below matters only when the
    // scan really uses a second probe.
    if (!usesSecondProbe())
        return true;
    const int firstType = designatedProbeType(probeRef());
    // Type 1 pairs with 2, and any other first type with 4. Whether the first type itself is
    // acceptable is left to checkFirstProbe().
    const int required = firstType == 1 ? 2 : 4;
    if (designatedProbeType(secondProbeRef()) == required)
        return true;
    setCheckMessage(errorText, scanCheckText("With a first probe of the type %1 the second probe must be of the type %2.")
                              .arg(enumToString(ProbeKind(firstType)), enumToString(ProbeKind(required))));
    return false;
}

namespace {

// A probe and its current wedge describe themselves into a probe's set-up record; the
// wedge's answer decides.
bool describeProbe(const ProbeRef& reference, ProbeSetupRecord& record)
{
    // The target is used without a null test, so the references must have been validated first, as
    // isChildSetValid() does.
    ProbeNode* probe = reference.typedTarget();
    if (!probe->describe(record.probe))
        return false;
    return probe->wedge()->readGeometry(record.wedge);
}

} // namespace

// Checks the children and fills the records along the way, so after a false answer they may be
// partly written and must not be used. Values are read from the children only after these have
// proved valid, and the probes are dereferenced only after both references have passed validation.
bool ScanNode::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                               const ScanBeamArgument& /*beam*/) const
{
    ParamSysLocker locker;
    constexpr int elementChildren[] = {52, 53, 54, 55};
    if (!kind().isValid() || !velocity().isValid())
        return false;
    for (int number : elementChildren)
        if (!child(number)->isValid())
            return false;
    record.kind = kindValue();
    record.secondProbe = secondProbeRef().value();
    record.firstProbe = probeRef().value();
    record.velocity = velocity().value();
    for (size_t i = 0; i < std::size(elementChildren); ++i)
        record.elements[i] = childAs<IntLeaf>(elementChildren[i])->value();
    // A null text asks the references for their answer only.
    QString none;
    if (!probeRef().validate(none) || !secondProbeRef().validate(none))
        return false;
    ProbeNode* firstProbe = probeRef().typedTarget();
    ProbeNode* secondProbe = secondProbeRef().typedTarget();
    if (!firstProbe->isValid() || !secondProbe->isValid())
        return false;
    const std::array<qint32, 4> firstConnections = firstProbe->connectionSettings();
    const std::array<qint32, 4> secondConnections = secondProbe->connectionSettings();
    // The first probe's four settings fill entries 0 to 3, the second's entries 4 to 7. In a scan
    // with one probe both references must name the same probe, so both halves then hold the same
    // values.
    std::copy(firstConnections.begin(), firstConnections.end(), record.connections.begin());
    std::copy(secondConnections.begin(), secondConnections.end(), record.connections.begin() + 4);
    return describeProbe(probeRef(), first) && describeProbe(secondProbeRef(), second);
}

bool ScanNode::collectLawCorrections(QVector<double>& corrections)
{
    // Nothing is collected here; clearing keeps entries of an earlier use from being taken for
    // corrections.
    corrections.clear();
    return true;
}

QSet<int> ScanNode::availableRateIndexes() const
{
    const QVariant listed = setting(rateListKeys[isBound() ? 0 : 1]);
    QSet<int> indexes;
    // A missing setting and an empty one differ: without the setting every index is returned,
    // while an empty text gives an empty set.
    if (!listed.isValid()) {
        for (int index = 0; index < int(std::size(samplingRateNames)); ++index)
            indexes.insert(index);
        return indexes;
    }
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Names may be parted by commas, semicolons or white space in any mix. They must match
    // exactly, including case; an unknown name is passed over.
    for (const QString& name : listed.toString().split(separators, Qt::SkipEmptyParts)) {
        for (int index = 0; index < int(std::size(samplingRateNames)); ++index)
            if (name == QLatin1String(samplingRateNames[index]))
                indexes.insert(index);
    }
    return indexes;
}

int ScanNode::channelSlotCount() const
{
    // A missing setting reads 0, which switches the channel check off.
    return qMax(0, setting(channelSlotsKey).toInt());
}

// Looks for two firing elements on one channel slot within a single law. Take 4 slots, a first
// probe at offset 0 firing elements 0 and 1, and a second at offset 5 firing element 0: the second
// lands on slot 1, which counts as a conflict only when betweenProbes is set.
bool channelConflict(const QVector<LawRecord>& records, const ChannelSpan& first, const ChannelSpan& second, int slotCount,
                     bool betweenProbes)
{
    if (slotCount <= 0)
        return false;
    std::vector<char> firstUsed(size_t(slotCount), 0);
    std::vector<char> secondUsed(size_t(slotCount), 0);
    for (const LawRecord& record : records) {
        // The marks start afresh for each record, since different laws may use the same slot.
        std::fill(firstUsed.begin(), firstUsed.end(), 0);
        std::fill(secondUsed.begin(), secondUsed.end(), 0);
        if (occupySlots(firstUsed, record.firstElements, first) || occupySlots(secondUsed, record.secondElements, second))
            return true;
        if (!betweenProbes)
            continue;
        for (size_t slot = 0; slot < firstUsed.size(); ++slot)
            if (firstUsed[slot] && secondUsed[slot])
                return true;
    }
    return false;
}

bool ScanNode::hasChannelConflict() const
{
    ParamSysLocker locker;
    const int slotCount = channelSlotCount();
    if (slotCount == 0)
        return false;
    // The probes are compared with each other only in kinds 0 and 1 with a second probe; otherwise
    // each is checked against itself alone.
    return channelConflict(lawTable().records(), probeElementsOf(probeRef()), probeElementsOf(secondProbeRef()), slotCount,
                           isKind0or1() && usesSecondProbe());
}

bool ScanNode::validateLimits(QString& errorText, const IntLeaf* leaf) const
{
    ParamSysLocker locker;
    if (isKind0()) {
        const int limit = firstScanLimit();
        // This limit is tested on child 56 even when another leaf was passed in.
        if (childAs<IntLeaf>(56)->value() > limit) {
            setCheckMessage(errorText, scanCheckText("A scan of this kind may use at most %1 elements.").arg(limit));
            return false;
        }
    }
    // With recorded data the channel check is left out. It also waits until the entry is valid,
    // and being last in the condition, the walk over the law table is spared whenever an earlier
    // test fails.
    const bool recorded = m_config && m_config->hasData()->value();
    if (usesSecondProbe() && !recorded && m_entry->isValid() && hasChannelConflict()) {
        setCheckMessage(errorText, scanCheckText("Two elements of the scan's probes use the same channel."));
        return false;
    }
    const IntLeaf& checked = leaf ? *leaf : *childAs<IntLeaf>(56);
    // The qualified call runs IntLeaf's own range check even if the leaf's class overrides it; a
    // result other than 0 means the value passes.
    return checked.IntLeaf::checkRange(errorText) != 0;
}

// --- the probe references --------------------------------------------------------------------

bool ProbeReferenceLeaf::setValue(const QString& name)
{
    ParamSysLocker locker(false);
    // Setting the same name again must return before the owning file is touched, so that it does
    // not count as a change.
    if (name == value())
        return false;
    touchOwningFile(this);
    return ProbeRef::setValue(name);
}

bool ProbeReferenceLeaf::validate(QString& message) const
{
    // The scan's rule comes first, so its message is the one reported when both would fail.
    return m_scan->checkFirstProbe(message) && ProbeRef::validate(message);
}

bool FollowingProbeReferenceLeaf::validate(QString& message) const
{
    ParamSysLocker locker;
    if (!m_scan->usesSecondProbe()) {
        const ProbeRef& first = m_scan->probeRef();
        const ProbeNode* firstProbe = designatedProbe(first);
        // Resolved probes are compared as nodes. If the first reference leads nowhere the names
        // decide, and equal names then go on to checkSecondProbe(), which refuses the unresolved
        // probe with its own message.
        const bool same = firstProbe ? firstProbe == designatedProbe(*this) : first.value() == value();
        if (!same) {
            setCheckMessage(message, scanCheckText("The scan uses one probe only: the second probe must be the one of %1.")
                                    .arg(relativePathTo(&first, this)));
            return false;
        }
    }
    return m_scan->checkSecondProbe(message) && ProbeRef::validate(message);
}

} // namespace hmi::model
