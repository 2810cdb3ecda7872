/*
 * Carries out what scans of kinds 0 and 1 add to the plain scan: modes limited to what the scan
 * offers, windows computed from a reference and a tolerance, and records per law with the
 * corrections drawn from them. The leaves and record lists keep a pointer to the scan, ask it for
 * current facts and pass these as plain values to free functions that hold the rules and the
 * arithmetic. Changes travel through dependencies and sources; the scan mode, for one, feeds the
 * law table, which feeds the law count. Members are built in declaration order, so a member's
 * constructor may read only the scan's inherited children and the members declared before it.
 */
#include "model/config/scannodecommon.h"

#include "base/numeric.h"
#include "model/config/partnode.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scansubnodes.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

#include <utility>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The element a mode member reads: a stored text the enumeration does not know, or a
// value the member refuses, reads as the member's default. The element passed in stays
// as it is.
template <typename E, typename Accepts>
QDomElement checkedModeElement(const QDomElement& element, E fallback, Accepts accepts)
{
    const QString attribute = QLatin1String(xml::valueAttribute);
    if (!element.hasAttribute(attribute))
        return element;
    const QString text = element.attribute(attribute);
    // The fallback stands unless the loop finds a text that is both known and accepted. A known
    // but refused text also ends the search, so it reads the same as an unknown one.
    E chosen = fallback;
    for (int i = 0; i < EnumInfo<E>::count; ++i) {
        if (enumToString(E(i)) == text) {
            if (accepts(E(i)))
                chosen = E(i);
            break;
        }
    }
    // Covers an accepted text and also a refused one that happens to be the fallback's own;
    // neither needs a copy.
    if (enumToString(chosen) == text)
        return element;
    // A QDomElement is a handle to shared data, so setting the attribute on a plain copy would
    // change the caller's document. The deep clone keeps the children and the other attributes for
    // the reader that gets the result.
    QDomElement checked = element.cloneNode(true).toElement();
    checked.setAttribute(attribute, enumToString(chosen));
    return checked;
}

// Null when the scan has no configuration as well as when the configuration has no part; callers
// must handle both.
PartNode* partOf(const ScanNodeCommon* scan)
{
    ConfigNode* config = scan->config();
    return config ? config->part() : nullptr;
}

// Reads the shape of the part itself, whereas ScanNodeCommon::isCurved() reads the scan's flag
// leaf. A missing part counts as not curved.
bool curvedPart(const ScanNodeCommon* scan)
{
    PartNode* part = partOf(scan);
    return part && part->shape()->isValue1or2();
}

QString commonText(const char* text)
{
    return QCoreApplication::translate("ScanNodeCommon", text);
}

} // namespace

// --- settings ------------------------------------------------------------------------------

template <typename Base>
bool CommonSettingLeaf<Base>::setValue(const T& value)
{
    ParamSysLocker locker;
    // A value the leaf cannot hold changes nothing, not even the file.
    if constexpr (std::is_same_v<T, double>) {
        if (!this->isStorable(value))
            return false;
    }
    // The comparison takes the stored value through the const overload. Doubles closer than the
    // setting tolerance count as equal, so a tiny rounding difference neither marks the file nor
    // replaces the number.
    const T current = std::as_const(*this).storedValue();
    bool equal = false;
    if constexpr (std::is_same_v<T, double>)
        equal = fuzzyEqual(current, value, scancommon::settingTolerance);
    else
        equal = current == value;
    if (equal)
        return false;
    touchOwningFile(this);
    return Base::setValue(value);
}

// The body of setValue() is only in this source file, so each definition used with
// CommonSettingLeaf needs an instantiation here; a new one without it fails to link.
template class CommonSettingLeaf<scancommon::ScanMode>;
template class CommonSettingLeaf<scancommon::ModeValue>;
template class CommonSettingLeaf<scancommon::PositionReference>;
template class CommonSettingLeaf<scancommon::PositionTolerance>;
template class CommonSettingLeaf<scancommon::LevelTolerance>;

// --- scan mode -----------------------------------------------------------------------------

ScanModeLeaf::ScanModeLeaf(Param* holder, const QString& name, ScanNodeCommon* owner)
    : CommonSettingLeaf(holder, name, owner, Mode(0))
{
    ParamSysLocker locker;
    if (PartNode* part = partOf(owner))
        addDependency(part->shape());
    addDependency(&owner->kind());
    addDependency(&owner->flagLeaf());
    // The referenced flag and the mode of the probe's wedge change what the scan offers.
    addDependency(&owner->modeFlag());
    // Binding through the probe reference, not to a fixed leaf, names the wedge list and wedge
    // mode by their paths below the probe. The destructor undoes it.
    owner->probeRef().bind(this, wedgeModePaths());
    // The base starts at mode 0, which lies below the first mode, so a real one is set here. This
    // leaf is the scan's first member: modeFacts() can be used already because it reads inherited
    // state only, none of the members that are still to be built.
    setValue(fallbackValue());
}

ScanModeLeaf::~ScanModeLeaf()
{
    // The probe reference belongs to the scan's base and outlives this member, so the binding has
    // to be taken back before the leaf is gone.
    owner()->probeRef().unbind(this);
}

const QList<QStringList>& ScanModeLeaf::wedgeModePaths()
{
    static const QList<QStringList> paths{wedgeListPath(), wedgeChildPath("wedgeMode")};
    return paths;
}

ScanModeLeaf::Mode ScanModeLeaf::defaultValue() const
{
    return Mode(scanModeDefault(owner()->modeFacts()));
}

bool ScanModeLeaf::accepts(const Mode& value) const
{
    return isScanModeAllowed(int(value), owner()->modeFacts(), int(minimum()), int(maximum()));
}

bool ScanModeLeaf::validate(QString& message) const
{
    QString text;
    // The rule's text reaches the caller's message only on failure; a mode that passes still has
    // to satisfy the base's own check.
    if (!isScanModeValid(int(value()), owner()->modeFacts(), text)) {
        message = text;
        return false;
    }
    return CommonSettingLeaf::validate(message);
}

ScanModeLeaf::Mode ScanModeLeaf::fallbackValue() const
{
    // The candidate -1 is outside modes 1 to 5, so it can never be kept and the rule has to
    // choose: the default if offered, else the first mode that is.
    return Mode(revalidatedScanMode(-1, owner()->modeFacts(), int(minimum()), int(maximum())));
}

void ScanModeLeaf::dependencyChanged(Param* source)
{
    // The mode is put right before the base handles the change. A mode that is still accepted
    // stays, even if the new facts would give another default.
    if (!accepts(value()))
        setValue(fallbackValue());
    CommonSettingLeaf::dependencyChanged(source);
}

bool ScanModeLeaf::isChildActive(const Param* child) const
{
    // With no child given, the question is about the leaf itself, and only then do the scan's
    // facts hide it. Questions about a real child go straight to the base.
    if (!child) {
        const ScanModeFacts facts = owner()->modeFacts();
        if (facts.referencedFlag && facts.kind1)
            return false;
    }
    return CommonSettingLeaf::isChildActive(child);
}

void ScanModeLeaf::fromXml(const QDomElement& element)
{
    // The fallback and the accepted modes follow the scan's facts at the moment of reading, so a
    // stored mode is judged by the kind, flag and referenced flag the scan has by then.
    CommonSettingLeaf::fromXml(
        checkedModeElement(element, fallbackValue(), [this](const Mode& mode) { return accepts(mode); }));
}

// --- mode value ----------------------------------------------------------------------------

ModeValueLeaf::ModeValueLeaf(Param* holder, const QString& name, ScanNodeCommon* owner)
    : CommonSettingLeaf(holder, name, owner, 0.0, true)
{
    setValue(defaultValue());
}

bool ModeValueLeaf::isChildActive(const Param* child) const
{
    // Scan modes 4 and 5 make the value inactive. The test goes through the virtual mode queries,
    // so a derived scan that overrides them also changes when this value is offered.
    if (!child && !(owner()->isScanMode1() || owner()->isScanMode2() || owner()->isScanMode3()))
        return false;
    return CommonSettingLeaf::isChildActive(child);
}

// --- capture states and range modes --------------------------------------------------------

RangeModeLeaf::RangeModeLeaf(Param* holder, const QString& name, ScanNodeCommon* owner, Group group)
    : scancommon::RangeMode(holder, name)
    , m_owner(owner)
    , m_group(group)
{
    ParamSysLocker locker;
    // The two groups watch different things because accepts() asks different questions: group A
    // about the other scans in the list, group B about the part's shape. An entry without a
    // parent, or a scan without a part, simply gets no dependency.
    if (m_group == GroupA) {
        // The other scans of the list decide whether mode 2 is offered.
        if (Param* list = owner->entry()->parentParam())
            addDependency(list);
    } else if (PartNode* part = partOf(owner)) {
        addDependency(part->shape());
    }
    setValue(defaultValue());
}

bool RangeModeLeaf::accepts(const ScanCommonEnum& value) const
{
    const int mode = int(value);
    if (m_group == GroupA) {
        ConfigNode* config = m_owner->config();
        // Without a configuration there is no other scan to find, so the rule is given false, as
        // for a configuration that holds no scan of kind 0 or 1.
        return isRangeModeAAllowed(mode, config && config->hasScanOfKind0or1(), int(minimum()), int(maximum()));
    }
    return isRangeModeBAllowed(mode, curvedPart(m_owner), int(minimum()), int(maximum()));
}

void RangeModeLeaf::dependencyChanged(Param* source)
{
    // Only a value that the changed scan list or part shape now refuses is replaced; an accepted
    // choice of the user survives.
    if (!accepts(value()))
        setValue(defaultValue());
    scancommon::RangeMode::dependencyChanged(source);
}

void RangeModeLeaf::fromXml(const QDomElement& element)
{
    scancommon::RangeMode::fromXml(checkedModeElement(element, defaultValue(),
                                                      [this](const ScanCommonEnum& mode) { return accepts(mode); }));
}

// --- the position window -------------------------------------------------------------------

template <typename Definition>
PositionWindowLeafOf<Definition>::PositionWindowLeafOf(Param* holder, const QString& name, ScanNodeCommon* owner)
    : CommonSettingLeaf<Definition>(holder, name, owner, 0.0, true)
{
    // The base depends on the template parameter, so inherited names are found only through
    // this->.
    this->setValue(this->defaultValue());
}

template <typename Definition>
QString PositionWindowLeafOf<Definition>::infoText() const
{
    constexpr bool reference = std::is_same_v<Definition, scancommon::PositionReference>;
    // The same two numbers mean a path length in group B mode 1 and a depth in modes 0 and 2, so
    // the text is chosen on each call. Any other mode shows the definition's own text.
    const int mode = this->owner()->rangeModeB.modeValue();
    if (mode == 1)
        return reference ? commonText("The position along the laws' paths the window is centred on.")
                         : commonText("Half the window's length along the laws' paths.");
    if (mode == 0 || mode == 2)
        return reference ? commonText("The depth the window is centred on.")
                         : commonText("Half the window's height in depth.");
    return Definition::infoText();
}

template class PositionWindowLeafOf<scancommon::PositionReference>;
template class PositionWindowLeafOf<scancommon::PositionTolerance>;

// --- window bounds -------------------------------------------------------------------------

template <typename Definition, bool High>
WindowBoundLeaf<Definition, High>::WindowBoundLeaf(Param* holder, const QString& name, ScanNodeCommon* owner,
                                                   const ValueLeaf<double>* reference,
                                                   const ValueLeaf<double>* tolerance)
    : Definition(holder, name)
    , m_owner(owner)
    , m_reference(reference)
    , m_tolerance(tolerance)
{
    ParamSysLocker locker;
    // The casts are needed only to register the sources; the bound itself just reads them. Both
    // leaves must exist by now, which is why the tolerances and the position reference are
    // declared before the bounds.
    this->addSource(const_cast<ValueLeaf<double>*>(m_reference));
    this->addSource(const_cast<ValueLeaf<double>*>(m_tolerance));
}

template <typename Definition, bool High>
bool WindowBoundLeaf<Definition, High>::recompute() const
{
    // With a reference of 80 and a tolerance of 30, the low bound is 50 and the high bound 110; if
    // the high leaf's maximum is 100, it stores 100. Each bound is held only to the limit on its
    // own side.
    const double reference = m_reference->value();
    const double tolerance = m_tolerance->value();
    this->store(High ? windowHigh(reference, tolerance, this->maximum())
                     : windowLow(reference, tolerance, this->minimum()));
    return true;
}

template <typename Definition, bool High>
QDomElement WindowBoundLeaf<Definition, High>::toXml(XmlContext& context) const
{
    // Computed again from the window on reading: stored files need nothing of it.
    if (context.level() < XmlContext::StateCopy)
        return QDomElement();
    return Definition::toXml(context);
}

template class WindowBoundLeaf<scancommon::LevelLow, false>;
template class WindowBoundLeaf<scancommon::LevelHigh, true>;
template class WindowBoundLeaf<scancommon::PositionLow, false>;
template class WindowBoundLeaf<scancommon::PositionHigh, true>;

// --- record lists --------------------------------------------------------------------------

LevelRecordList::LevelRecordList(Param* holder, const QString& name, ScanNodeCommon* owner)
    : LawRecordList(holder, name, &owner->levelCaptureState, owner->recordFacts())
    , m_owner(owner)
{
}

void LevelRecordList::clearLevels(int firstLaw, int lawCount)
{
    update([&](LawRecordVector& records) { clearLevelRange(records, firstLaw, lawCount); });
}

bool LevelRecordList::mergeLevels(const LawRecordVector& captured, int firstLaw, int lawCount)
{
    ParamSysLocker locker;
    // The reference level is read once, before the update, so all laws of this merge are measured
    // against the same value.
    const double reference = m_owner->referenceLevel().value();
    update([&](LawRecordVector& records) {
        // The full qualification is needed because the member of the same name hides the free
        // function.
        hmi::model::mergeLevels(records, captured, firstLaw, lawCount, reference);
    });
    return true;
}

LawRecordVector LevelRecordList::mergeRange(const LawRecordVector& captured, int firstLaw, int lawCount) const
{
    ParamSysLocker locker;
    // Works from the present records and hands back the result; unlike mergeLevels(), it leaves
    // the list as it is.
    return mergeLevelRange(records(), captured, firstLaw, lawCount, m_owner->referenceLevel().value());
}

LawRecordVector LevelRecordList::mergeForRange(const LawRecordVector& captured) const
{
    ParamSysLocker locker;
    // Group A is declared after this list, so neither this nor replaceRecords() may be called
    // until the scan is fully built.
    return mergeRange(captured, m_owner->rangeA.first.value(), m_owner->rangeA.count.value());
}

void LevelRecordList::replaceRecords(const LawRecordVector& captured)
{
    // The callback ignores the records handed to it and merges the captured ones itself, with
    // group A's range and the reference level as they are when the base calls it.
    LawRecordList::replaceRecords(captured, [&](const LawRecordVector&) { return mergeForRange(captured); });
}

bool LevelRecordList::isInsideWindow(const LawRecordVector& records, int start, int count) const
{
    ParamSysLocker locker;
    return levelsInsideWindow(records, start, count, m_owner->levelLow.value(), m_owner->levelHigh.value());
}

bool LevelRecordList::isInsideWindow(const LawRecordVector& records) const
{
    return isInsideWindow(records, 0, records.size());
}

double LevelRecordList::maximumDeviation(const LawRecordVector& records, int start, int count) const
{
    ParamSysLocker locker;
    return maximumLevelDeviation(records, start, count, m_owner->referenceLevel().value());
}

double LevelRecordList::maximumDeviation(const LawRecordVector& records) const
{
    return maximumDeviation(records, 0, records.size());
}

PositionRecordList::PositionRecordList(Param* holder, const QString& name, ScanNodeCommon* owner)
    : LawRecordList(holder, name, &owner->positionCaptureState, owner->recordFacts())
    , m_owner(owner)
{
    ParamSysLocker locker;
    // The flag decides whether sampleMapping() treats the laws as curved, so a change of it alters
    // what the stored sample positions mean.
    addDependency(&owner->flagLeaf());
}

QVector<qint32> PositionRecordList::mapToSamples(double value, const LawRecordVector& records) const
{
    ParamSysLocker locker;
    return hmi::model::mapToSamples(m_owner->sampleMapping(), value, records);
}

LawRecordVector PositionRecordList::mergeRange(const LawRecordVector& captured, int /*firstLaw*/,
                                               int /*lawCount*/) const
{
    ParamSysLocker locker;
    // The result combines the present records with the captured ones under the current mapping and
    // reference; the list itself is not touched. The law range stays in the signature only to
    // match the level list.
    return mergePositions(m_owner->sampleMapping(), m_owner->positionReference.value(), records(), captured);
}

LawRecordVector PositionRecordList::mergeForRange(const LawRecordVector& captured) const
{
    ParamSysLocker locker;
    return mergeRange(captured, m_owner->rangeB.first.value(), m_owner->rangeB.count.value());
}

void PositionRecordList::replaceRecords(const LawRecordVector& captured)
{
    LawRecordList::replaceRecords(captured, [&](const LawRecordVector&) { return mergeForRange(captured); });
}

bool PositionRecordList::isInsideWindow(const LawRecordVector& records) const
{
    ParamSysLocker locker;
    // The bounds are positions while the records hold samples, so the rule needs the mapping to
    // compare them. The levels need no such step.
    return positionsInsideWindow(m_owner->sampleMapping(), m_owner->positionLow.value(),
                                 m_owner->positionHigh.value(), records);
}

double PositionRecordList::residual(const LawRecordVector& records) const
{
    ParamSysLocker locker;
    return positionResidual(m_owner->sampleMapping(), m_owner->positionReference.value(), records);
}

// --- the common scan -----------------------------------------------------------------------

ScanNodeCommon::ScanNodeCommon(ScanEntry* entry, int kindCode)
    : ScanNode(entry, true, kindCode)
    , scanMode(entry, QStringLiteral("scanMode"), this)
    , modeValue(entry, QStringLiteral("modeValue"), this)
    , levelCaptureState(entry, QStringLiteral("levelCaptureState"), this)
    , rangeModeA(entry, QStringLiteral("rangeModeA"), this, RangeModeLeaf::GroupA)
    , levelTolerance(entry, QStringLiteral("levelTolerance"), this, 0.0, true)
    , levelLow(entry, QStringLiteral("levelLow"), this, &referenceLevel(), &levelTolerance)
    , levelHigh(entry, QStringLiteral("levelHigh"), this, &referenceLevel(), &levelTolerance)
    , levelRecords(entry, QStringLiteral("levelRecords"), this)
    , levelCorrections(entry, QStringLiteral("levelCorrections"), {&levelRecords, &referenceLevel()},
                       [this](QVector<double>& corrections, QString& error) {
                           // Qualified because the member levelCorrections hides the free
                           // function. The callback reads the records and the level when it runs,
                           // not when it is built.
                           return hmi::model::levelCorrections(levelRecords.records(), referenceLevel().value(),
                                                               corrections, error);
                       })
    , rangeA(entry, lawRangeRows[0], rangeScan(), {&rangeModeA, [this] { return rangeModeA.modeValue(); }})
    , positionCaptureState(entry, QStringLiteral("positionCaptureState"), this)
    , rangeModeB(entry, QStringLiteral("rangeModeB"), this, RangeModeLeaf::GroupB)
    , positionReference(entry, QStringLiteral("positionReference"), this)
    , positionTolerance(entry, QStringLiteral("positionTolerance"), this)
    , positionLow(entry, QStringLiteral("positionLow"), this, &positionReference, &positionTolerance)
    , positionHigh(entry, QStringLiteral("positionHigh"), this, &positionReference, &positionTolerance)
    , sampleCount(entry, QStringLiteral("sampleCount"), 0)
    , pathOffset(entry, QStringLiteral("pathOffset"), 0.0, true)
    , fitScale(entry, QStringLiteral("fitScale"), 0.0, true)
    , positionRecords(entry, QStringLiteral("positionRecords"), this)
    , positionCorrections(entry, QStringLiteral("positionCorrections"),
                          {&positionRecords, &referenceLevel(), &positionReference, &scaleValue(), &sampleCount,
                           &fitScale},
                          [this](QVector<double>& corrections, QString& error) {
                              // sampleMapping() is taken anew on each run, so the fit uses the
                              // sample count, group B mode, offset and radius of that moment. The
                              // entry's object name goes along with the numbers.
                              return hmi::model::positionCorrections(
                                  sampleMapping(), positionReference.value(), scaleValue().value(), fitScale.value(),
                                  positionRecords.records(), this->entry()->objectName(), corrections, error);
                          })
    , rangeB(entry, lawRangeRows[1], rangeScan(), {&rangeModeB, [this] { return rangeModeB.modeValue(); }})
    , rangeC(entry, lawRangeRows[2], rangeScan(),
             {&thirdRange().rangeCMode, [this] { return int(thirdRange().rangeCMode.value()); }})
    , thirdCapture(entry, QStringLiteral("thirdCapture"), recordFacts())
{
    ParamSysLocker locker;
    // This leaf is a plain CommonSettingLeaf with no constructor of its own to apply the default,
    // as the other settings do, so it is done here.
    levelTolerance.setValue(levelTolerance.defaultValue());
    // The laws are computed for the scan mode; the scan's beams are its laws.
    lawTable().addSource(&scanMode);
    // Chained behind the table and not behind the mode, so the count follows whatever the table
    // depends on.
    lawCountLeaf().addSource(&lawTable());
    // The scan's linked leaves watch the mode themselves: its changes re-evaluate their
    // scan links instead of resetting them.
    for (LinkedLeaf* leaf : {static_cast<LinkedLeaf*>(&levelCaptureState),
                             static_cast<LinkedLeaf*>(&positionCaptureState),
                             static_cast<LinkedLeaf*>(thirdRange().linkedState.get())}) {
        // The third range may have no linked state, which leaves a null entry in this list.
        if (!leaf)
            continue;
        leaf->addDependencyOnce(&scanMode);
        // Done after the dependency is in place, so the links start out matching the mode set
        // during construction.
        leaf->updateLinksIfFollowing();
    }
}

ScanNodeCommon::~ScanNodeCommon() = default;

Param* ScanNodeCommon::leadNode() const
{
    return const_cast<ScanModeLeaf*>(&scanMode);
}

bool ScanNodeCommon::isScanMode(int mode) const
{
    ParamSysLocker locker;
    return int(scanMode.value()) == mode;
}

bool ScanNodeCommon::referencedFlag() const
{
    // Called while the scan is still being built, through modeFacts() in the first member's
    // constructor. At that point C++ uses this version, not an override in a derived class.
    return modeFlag().value();
}

ScanModeFacts ScanNodeCommon::modeFacts() const
{
    // One lock spans all three reads, so the rules never see a mixture of old and new facts.
    ParamSysLocker locker;
    ScanModeFacts facts;
    facts.kind1 = isKind1();
    facts.flaggedKind0or1 = isFlaggedKind0or1();
    facts.referencedFlag = referencedFlag();
    return facts;
}

bool ScanNodeCommon::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                                     const ScanBeamArgument& beam) const
{
    ParamSysLocker locker;
    if (!ScanNode::isChildSetValid(record, first, second, beam))
        return false;
    if (!modeValue.isValid() || !scanMode.isValid())
        return false;
    // Written last, once the base and both members have passed. On a false result the record may
    // already carry the base's part, so callers must not use it.
    fillScanSetupMode(int(scanMode.value()), modeValue.value(), record);
    return true;
}

bool ScanNodeCommon::collectLawCorrections(QVector<double>& corrections)
{
    ParamSysLocker locker;
    if (!ScanNode::collectLawCorrections(corrections))
        return false;
    // Invalid corrections: the base's empty list.
    if (!positionCorrections.isValid())
        return true;
    const QVector<double> fitted = positionCorrections.corrections();
    // With 16 laws in the table and 12 corrections the call fails, and the list keeps what the
    // base put there. An empty fit is no mismatch: it passes and replaces the base's list with an
    // empty one.
    if (!fitted.isEmpty() && lawTable().recordCount() != fitted.size())
        return false;
    corrections = fitted;
    return true;
}

double ScanNodeCommon::partRadius() const
{
    PartNode* part = partOf(this);
    // A radius of 0 stands for no part, so callers get a number in every case.
    return part ? part->radius()->value() : 0.0;
}

bool ScanNodeCommon::isCurved() const
{
    return flagLeaf().value();
}

SampleMapping ScanNodeCommon::sampleMapping() const
{
    ParamSysLocker locker;
    SampleMapping mapping;
    mapping.sampleCount = sampleCount.value();
    mapping.rangeMode = rangeModeB.modeValue();
    mapping.curved = isCurved();
    mapping.pathOffset = pathOffset.value();
    // The radius counts only while the flag is set; a flat mapping carries 0 even if the part has
    // a radius.
    mapping.radius = mapping.curved ? partRadius() : 0.0;
    return mapping;
}

LawRecordList::ScanFacts ScanNodeCommon::recordFacts() const
{
    // The lists keep these two functions and not their results, so they see the kind and law count
    // of the moment. Both capture the scan, which must outlive whoever holds them.
    return {[this] { return kind().toString(); }, [this] { return lawCount(); }};
}

bool ScanNodeCommon::lawPaths(LawPathList& paths) const
{
    ParamSysLocker locker;
    // Cleared first, so a false return leaves no paths from an earlier call.
    paths.clear();
    auto* table = childAs<ScanTableParam<BeamOutlineRecord>>(66);
    if (!table->isValid())
        return false;
    // The table is brought up to date before its records are read; the loop takes them straight
    // from its first list.
    table->refresh();
    // Only the first coordinate is tested for the missing mark, and it stands for the whole point.
    const auto point = [](const double* values) {
        // A point the laws did not reach reads as no path.
        if (values[0] == BeamOutlineRecord::missingPoint)
            return Point3{0, 0, 0};
        return Point3{values[0], values[1], values[2]};
    };
    for (const BeamOutlineRecord& record : table->first()) {
        LawPath path;
        path.width[0] = record.values[BeamOutlineRecord::Boundary1X];
        path.width[1] = record.values[BeamOutlineRecord::Boundary2X];
        // The pointer starts two places before the Z value, so the three numbers read end with Z:
        // values[2] inside the helper is record.values[NearZ]. The far point works the same way.
        path.start = point(&record.values[BeamOutlineRecord::NearZ - 2]);
        path.end = point(&record.values[BeamOutlineRecord::FarZ - 2]);
        paths.append(path);
    }
    return true;
}

int ScanNodeCommon::lawCount() const
{
    return lawCountLeaf().value();
}

double ScanNodeCommon::lowerLimit() const
{
    return lowerLimitLeaf().value();
}

double ScanNodeCommon::upperLimit() const
{
    return upperLimitLeaf().value();
}

Param* ScanNodeCommon::lawRecordsNode() const
{
    // The same child that lawPaths() reads. Each node handed to the law-range groups has to be the
    // one its value comes from, or a group would watch one leaf and compute from another.
    return child(66);
}

Param* ScanNodeCommon::lowerLimitNode() const
{
    return &lowerLimitLeaf();
}

Param* ScanNodeCommon::upperLimitNode() const
{
    return &upperLimitLeaf();
}

Param* ScanNodeCommon::lawCountNode() const
{
    return &lawCountLeaf();
}

Param* ScanNodeCommon::flagNode() const
{
    return &flagLeaf();
}

} // namespace hmi::model
