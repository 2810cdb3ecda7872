/*
 * Ties several scan values to the inspection settings block and the probe they depend on. Small
 * builders turn a block index into lists of paths, and each bound leaf's constructor hands its
 * list to a path observation that starts at the node above both blocks. The choice of block is
 * made in the constructor, from the scan's kind or bound flag. The sampling rate leaf also limits
 * itself to the indexes the scan offers and picks its first value by probe frequency. Leaves that
 * bind to the probe reference here unbind in their destructors.
 */
#include "model/config/scanboundleaves.h"

#include "base/numeric.h"
#include "model/config/probenode.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

#include <algorithm>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The index must be 0 or 1, since it goes into blockNames unchecked; 0 gives "boundScans/".
QString settingsBlockPrefix(int index)
{
    return QString::fromLatin1(ScanSettingsPaths::blockNames[index]) + QLatin1Char('/');
}

QStringList pulserPaths(int index, int leaves)
{
    QStringList paths;
    for (int i = 0; i < leaves; ++i)
        paths << settingsBlockPrefix(index) + QLatin1String(ScanSettingsPaths::pulserName) + QLatin1Char('/')
                     + QLatin1String(ScanSettingsPaths::pulserLeaves[i]);
    return paths;
}

// The lists are built once per block and shared.
template <QStringList (*Build)(int)>
const QStringList& pathsPerSettingsBlock(int index)
{
    // Each builder instantiates its own copy of this template, so the lists of different builders
    // never mix. Both blocks are built at the first call, and an index other than 0 selects the
    // second.
    static const QStringList lists[] = {Build(0), Build(1)};
    return lists[index == 0 ? 0 : 1];
}

QStringList buildKindPaths(int index)
{
    return pulserPaths(index, int(std::size(ScanSettingsPaths::pulserLeaves)));
}

// Takes the first three pulser leaves, width, voltage and damping, so the order of pulserLeaves
// matters here.
QStringList buildFlagPaths(int index)
{
    return pulserPaths(index, 3);
}

QStringList buildTimingPaths(int index)
{
    QStringList paths;
    for (const char* path : ScanSettingsPaths::timingPaths)
        paths << settingsBlockPrefix(index) + QLatin1String(path);
    return paths;
}

QStringList buildRatePath(int index)
{
    return {settingsBlockPrefix(index) + QLatin1String(ScanSettingsPaths::rateName)};
}

// The paths name their block, so they start at the node holding both blocks.
Param* settingsRoot(const ScanNode* scan)
{
    Param* block = scan->inspectionSettings();
    return block ? block->parent() : nullptr;
}

const QStringList& rateProbePaths()
{
    static const QStringList paths{QStringLiteral("frequency")};
    return paths;
}

} // namespace

QStringList ScanSettingsPaths::kindPaths(int index)
{
    return pathsPerSettingsBlock<&buildKindPaths>(index);
}

QStringList ScanSettingsPaths::flagPaths(int index)
{
    return pathsPerSettingsBlock<&buildFlagPaths>(index);
}

QStringList ScanSettingsPaths::timingPathList(int index)
{
    return pathsPerSettingsBlock<&buildTimingPaths>(index);
}

QStringList ScanSettingsPaths::ratePath(int index)
{
    return pathsPerSettingsBlock<&buildRatePath>(index);
}

// --- the rate index ---------------------------------------------------------------------

RateIndexLeaf::RateIndexLeaf(Param* parent, const QString& name, ScanNode* scan)
    : ScanSettingLeaf(parent, name, scan, 0)
{
    m_settings.observe(this, settingsRoot(scan), ScanSettingsPaths::ratePath(scan->isBound() ? 0 : 1));
    scan->probeRef().bindPaths(this, rateProbePaths());
    ParamSysLocker locker;
    // Stored without touching the file: nothing was edited.
    ValueLeaf<qint32>::setValue(defaultIndex());
}

RateIndexLeaf::~RateIndexLeaf()
{
    scan()->probeRef().unbind(this);
}

// A failed lookup becomes an empty set. accepts() then refuses every index and defaultIndex()
// falls back to 0.
QSet<int> RateIndexLeaf::availableSet() const
{
    ParamSysLocker locker;
    try {
        return scan()->availableRateIndexes();
    } catch (const Exception&) {
        return {};
    }
}

int RateIndexLeaf::defaultIndex() const
{
    ParamSysLocker locker;
    const QSet<int> offered = availableSet();
    if (offered.isEmpty())
        return 0;
    const int smallest = *std::min_element(offered.begin(), offered.end());
    if (offered.size() == 1)
        return smallest;
    double frequency = 0.0;
    try {
        frequency = scan()->probeRef().typedTarget()->doubleValue(ProbeDefinitions::Frequency);
    } catch (const Exception&) {
        return smallest;
    }
    // The tolerance lets a frequency that rounding has put just above a threshold still count as
    // equal to it.
    const auto atMost = [frequency](double threshold) {
        return frequency <= threshold || fuzzyEqualRelative(frequency, threshold, frequencyTolerance);
    };
    // The search only goes upwards from the start index. At 7.5 MHz it starts at 3, so an offer of
    // 0, 1 and 4 gives 4, while an offer of 0 and 1 has nothing from 3 up and gives the smallest,
    // 0.
    const int start = atMost(lowFrequency) ? 0 : atMost(middleFrequency) ? 3 : highestIndex;
    for (int index = start; index <= highestIndex; ++index)
        if (offered.contains(index))
            return index;
    return smallest;
}

bool RateIndexLeaf::accepts(const qint32& index) const
{
    return index >= minimum() && index <= maximum() && availableSet().contains(index);
}

bool RateIndexLeaf::isEditable() const
{
    ParamSysLocker locker;
    // With fewer than two indexes there is nothing to choose, but only a valid value is locked for
    // that reason. An invalid one goes on to the ordinary activity and write protection checks.
    if (isValid() && availableSet().size() < 2)
        return false;
    return isChildActive(nullptr) && !isWriteProtected();
}

int RateIndexLeaf::checkRange(QString& /*message*/) const
{
    return 2;
}

QString RateIndexLeaf::label() const
{
    return QCoreApplication::translate("Parameter::RateIndexLeaf", "Sampling rate");
}

QString RateIndexLeaf::infoText() const
{
    return QCoreApplication::translate("Parameter::RateIndexLeaf",
                                       "Sampling rate of the acquisition, among those the probe offers.");
}

QDomElement RateIndexLeaf::toXml(XmlContext& context) const
{
    if (context.level() == XmlContext::StateCopy)
        return plainXml(context);
    return ScanSettingLeaf::toXml(context);
}

void SelectorFlagLeaf::dependencyChanged(Param* source)
{
    const bool level = scan()->childAs<IntLeaf>(26)->value() == 2;
    // The base class's handling is skipped only when the flag was really changed. A flag that
    // already agrees, is write-protected or refuses the new value still passes the notification
    // on.
    if (!isWriteProtected() && value() != level && setValue(level))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

// --- the bound values --------------------------------------------------------------------

KindBoundLeaf::KindBoundLeaf(Param* parent, const QString& name, ScanNode* scan)
    : scancomputed::DerivedSetting(parent, name, scan, 72)
{
    // The probe paths and the settings observation are bound to the stamp, not to the leaf itself,
    // so the destructor has to unbind the same stamp.
    scan->probeRef().bindPaths(&stamp(), ProbeBoundLeafBase::probePaths());
    m_settings.observe(&stamp(), settingsRoot(scan), ScanSettingsPaths::kindPaths(scan->isKind0or1() ? 0 : 1));
    if (Param* settings = scan->inspectionSettings())
        addSource(settings);
    invalidate();
}

KindBoundLeaf::~KindBoundLeaf()
{
    scan()->probeRef().unbind(&stamp());
}

KindPathBoundLeaf::KindPathBoundLeaf(Param* parent, const QString& name, ScanNode* scan)
    : ScanClassValueLeaf(parent, name, scan, 73)
{
    for (int number : {68, 33, 50, 12, 70, 71, 14})
        addSource(scan->child(number));
    m_settings.observe(&stamp(), settingsRoot(scan), ScanSettingsPaths::timingPathList(scan->isKind0or1() ? 0 : 1));
}

FlagBoundLeaf::FlagBoundLeaf(Param* parent, const QString& name, ScanNode* scan, bool flag)
    : ProbeBoundLeafBase(parent, name, scan, 98)
{
    m_settings.observe(&stamp(), settingsRoot(scan), ScanSettingsPaths::flagPaths(flag ? 0 : 1));
}

} // namespace hmi::model
