#include "model/config/familyonescanentry.h"

#include "model/config/partnode.h"
#include "model/config/scannodecommon.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanwiring.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The channel base and shift of the scan, never offered for these scans.
constexpr int hiddenScanChildren[] = {3, 5};

ScanNodeCommon* commonScanOf(const ScanEntry* entry)
{
    return dynamic_cast<ScanNodeCommon*>(entry->scanObject());
}

// Whether the probe a reference designates couples its wedge angles. Validity is asked
// from notifications too, even while a file goes: a reference that designates nothing
// is left to its own check.
bool couplingProbe(const ProbeRef& reference)
{
    const auto* probe = static_cast<const ProbeNode*>(reference.tryTarget());
    return probe && probe->couplesWedgeAngles();
}

// The members of the common scan, and the part's radius, that the reads below name.
enum class CommonScanMember {
    PositionCorrections,
    RangeAOutline,
    RangeBOutline,
    RangeCOutline,
    LevelRecords,
    PositionRecords,
    ThirdRecords,
    RangeModeB,
    PathOffset,
    CurvedFlag,
    LawCount,
    PartRadius,
};

Param* commonScanMember(ScanNodeCommon& scan, CommonScanMember member)
{
    using M = CommonScanMember;
    switch (member) {
    case M::PositionCorrections: return &scan.positionCorrections;
    case M::RangeAOutline: return &scan.rangeA.outline;
    case M::RangeBOutline: return &scan.rangeB.outline;
    case M::RangeCOutline: return &scan.rangeC.outline;
    case M::LevelRecords: return &scan.levelRecords;
    case M::PositionRecords: return &scan.positionRecords;
    case M::ThirdRecords: return &scan.thirdCapture.records();
    case M::RangeModeB: return &scan.rangeModeB;
    case M::PathOffset: return &scan.pathOffset;
    case M::CurvedFlag: return &scan.flagLeaf();
    case M::LawCount: return &scan.lawCountLeaf();
    case M::PartRadius: {
        PartNode* part = scan.config() ? scan.config()->part() : nullptr;
        return part ? part->radius() : nullptr;
    }
    }
    return nullptr;
}

// What the computed members of the common scan read beyond the sources they were built
// with, one row per read. A computed row feeds the observer's computation: without the
// source the observer would be marked by a change but keep its old content, since it
// recomputes only when one of its sources is newer. A checked row feeds the observer's
// validity, which is examined again when it is told of the change.
struct CommonScanRead
{
    enum Kind {
        Computed,
        Checked
    };
    CommonScanMember observer;
    CommonScanMember source;
    Kind kind;
};

constexpr CommonScanRead commonScanReads[] = {
    // The position corrections map the reference onto the captured paths with the
    // position window's range mode, the path offset, and on a curved part its radius.
    {CommonScanMember::PositionCorrections, CommonScanMember::RangeModeB, CommonScanRead::Computed},
    {CommonScanMember::PositionCorrections, CommonScanMember::PathOffset, CommonScanRead::Computed},
    {CommonScanMember::PositionCorrections, CommonScanMember::CurvedFlag, CommonScanRead::Computed},
    {CommonScanMember::PositionCorrections, CommonScanMember::PartRadius, CommonScanRead::Computed},
    // A group's outline crosses the laws at the depth of a curved part's radius.
    {CommonScanMember::RangeAOutline, CommonScanMember::PartRadius, CommonScanRead::Computed},
    {CommonScanMember::RangeBOutline, CommonScanMember::PartRadius, CommonScanRead::Computed},
    {CommonScanMember::RangeCOutline, CommonScanMember::PartRadius, CommonScanRead::Computed},
    // The record lists hold one record per law: a new law count can make them invalid.
    {CommonScanMember::LevelRecords, CommonScanMember::LawCount, CommonScanRead::Checked},
    {CommonScanMember::PositionRecords, CommonScanMember::LawCount, CommonScanRead::Checked},
    {CommonScanMember::ThirdRecords, CommonScanMember::LawCount, CommonScanRead::Checked},
};

void linkCommonScanReads(ScanNodeCommon& scan)
{
    for (const CommonScanRead& read : commonScanReads) {
        Param* observer = commonScanMember(scan, read.observer);
        Param* source = commonScanMember(scan, read.source);
        if (!source)
            continue;
        if (read.kind == CommonScanRead::Checked)
            observer->addDependencyOnce(source);
        else
            static_cast<DerivedParam*>(observer)->addSourceOnce(source);
    }
}

} // namespace

const QString& FamilyOneScanEntry::staticClassName()
{
    static const QString name = QString::fromLatin1(levelClassName);
    return name;
}

const QString& FamilyOneScanEntry::staticTypeName()
{
    static const QString name = composeTypeName(ScanEntry::staticTypeName(), staticClassName());
    return name;
}

FamilyOneScanEntry::FamilyOneScanEntry(Param* parent, const QString& name)
    : ScanEntry(parent, name, familyNumber)
{
}

const QList<QStringList>& FamilyOneScanEntry::familyOnePathsLong()
{
    static const QList<QStringList> paths = [] {
        QList<QStringList> list;
        for (const char* leaf : {"width", "length", "height", "referenceHeight", "incidenceAngle", "rotationAngle",
                                 "sideAngle", "primaryOffset", "secondaryOffset", "depthOffset", "velocity", "detached",
                                 "mode", "setting"})
            list << wedgeChildPath(leaf);
        list << wedgeListPath();
        for (const char* child : {"elementCountTotal", "elementOffset", "frequency", "pitchPrimary", "pitchSecondary",
                                  "elementSizePrimary", "elementSizeSecondary", "edgeMarginPrimary",
                                  "edgeMarginSecondary", "probeType", "beam", "length", "elementMask"})
            list << QStringList{QString::fromLatin1(child)};
        return list;
    }();
    return paths;
}

const QList<QStringList>& FamilyOneScanEntry::familyOnePathsMid()
{
    static const QList<QStringList> paths{wedgeChildPath("height"),  wedgeChildPath("incidenceAngle"),
                                          wedgeChildPath("velocity"), wedgeChildPath("primaryOffset"),
                                          wedgeListPath(),         {QStringLiteral("elementCountTotal")},
                                          {QStringLiteral("elementOffset")}};
    return paths;
}

const QList<QStringList>& FamilyOneScanEntry::familyOnePathsShort()
{
    static const QList<QStringList> paths{wedgeChildPath("velocity"), wedgeListPath()};
    return paths;
}

void FamilyOneScanEntry::linkDependencies()
{
    ScanEntry::linkDependencies();
    ScanNodeCommon* scan = commonScanOf(this);
    if (!scan || !scan->config())
        return;
    ParamSysLocker locker(false);
    notifyObservers();
    const auto child = [scan](int number) { return scan->child(number); };
    PartNode* part = scan->config()->part();
    Param* sourceA = &scan->scanMode;
    Param* sourceB = &scan->modeValue;
    Param* sourceC = &scan->pathOffset;
    Param* resultD = &scan->levelCorrections;
    Param* resultE = &scan->positionCorrections;

    addDependencyOnce(child(7));
    addDependencyOnce(child(8));
    scan->lawTable().addSourceOnce(sourceA);
    scan->lawTable().addSourceOnce(sourceB);
    sourceB->addDependencyOnce(sourceA);
    if (auto* area = dynamic_cast<DerivedParam*>(child(60)))
        area->addSourceOnce(sourceC);

    const auto observe = [](Param* observer, std::initializer_list<Param*> sources) {
        for (Param* source : sources)
            if (source)
                observer->addDependencyOnce(source);
    };
    const std::initializer_list<Param*> resultSources = {
        child(12), child(18), child(54), child(52), sourceB, sourceA, child(55), child(53),
        part->firstGeometryNode(), part->shape(), child(8), child(7), child(10), child(14)};
    observe(resultD, resultSources);
    observe(resultD, {child(13)});
    scan->bindProbeReferences(resultD, familyOnePathsLong());
    observe(resultD, {child(9), sourceA});

    observe(resultE, resultSources);
    observe(resultE, {scan->inspectionSettings(), child(13)});
    scan->bindProbeReferences(resultE, familyOnePathsLong());
    for (const char* path : {"pulseWidth", "conventionalMode"})
        scan->bindProbeReferences(resultE, {{QString::fromLatin1(path)}});
    observe(resultE, {child(9), sourceA});

    for (int number : {82, 85}) {
        Param* observer = child(number);
        observe(observer, {child(54), child(52), sourceB, sourceA, child(55), child(53)});
        scan->bindProbeReferences(observer, familyOnePathsMid());
        observe(observer, {sourceA});
    }
    scan->bindProbeReferences(child(81), familyOnePathsShort());
    linkCommonScanReads(*scan);
}

QDomElement FamilyOneScanEntry::firstLayoutUpgraded(const QDomElement& element, const ScanNodeCommon& scan)
{
    if (readStoredXmlVersion(element) > 1)
        return element;
    QDomElement copy = element.cloneNode(true).toElement();
    const std::pair<const char*, const Param*> retags[] = {{legacyCorrectionsTag, &scan.levelCorrections},
                                                           {legacyRecordsTag, &scan.positionRecords}};
    for (const auto& [legacy, member] : retags) {
        QDomElement old = copy.firstChildElement(QLatin1String(legacy));
        if (!old.isNull())
            old.setTagName(member->objectName());
    }
    return copy;
}

void FamilyOneScanEntry::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    ScanNodeCommon* scan = commonScanOf(this);
    ScanEntry::fromXml(scan ? firstLayoutUpgraded(element, *scan) : element);
    if (!scan)
        return;
    // Records stored for another number of beams are cut or padded to the beams the scan
    // has now. An empty list stays empty: it holds no capture.
    const int beams = scan->lawCountLeaf().value();
    for (LawRecordList* list : {static_cast<LawRecordList*>(&scan->levelRecords),
                                static_cast<LawRecordList*>(&scan->positionRecords)}) {
        const LawRecordVector records = list->records();
        if (!records.isEmpty() && records.size() != beams)
            list->update([beams](LawRecordVector& current) { current.resize(qMax(0, beams)); });
    }
}

bool FamilyOneScanEntry::validate(QString& message) const
{
    ParamSysLocker locker;
    if (ScanNode* scan = scanObject()) {
        if (couplingProbe(scan->probeRef()) || couplingProbe(scan->secondProbeRef())) {
            if (!message.isNull())
                message = QCoreApplication::translate(
                    "hmi::model::FamilyOneScanEntry",
                    "A probe that ties its wedge angle to the refracted angle cannot serve a phased-array scan.");
            return false;
        }
    }
    return ScanEntry::validate(message);
}

bool FamilyOneScanEntry::checkSecondProbe(QString& errorText) const
{
    return scanObject()->checkSecondProbe(errorText);
}

bool FamilyOneScanEntry::checkFirstProbe(QString& errorText) const
{
    return scanObject()->checkFirstProbe(errorText);
}

bool FamilyOneScanEntry::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                                         const ScanBeamArgument& beam) const
{
    // The chain is virtual: the scan's concrete class runs its bases' steps, then its own.
    return scanObject()->isChildSetValid(record, first, second, beam);
}

bool FamilyOneScanEntry::exportWedgeModes(WedgeSetupRecord& wedges) const
{
    return scanObject()->exportWedgeModes(wedges);
}

bool FamilyOneScanEntry::isChildActive(const Param* child) const
{
    if (ScanNode* scan = scanObject())
        for (int number : hiddenScanChildren)
            if (child && child == scan->child(number))
                return false;
    return ScanEntry::isChildActive(child);
}

PointList2D FamilyOneScanEntry::pathQueryA(LawSegmentList segments, LawRecordVector records, int sampleCount) const
{
    return samplePoints(segments, records, sampleCount);
}

PointList2D FamilyOneScanEntry::pathQueryB(LawSegmentList segments, double level) const
{
    return depthCrossing(segments, level);
}

PointList2D FamilyOneScanEntry::pathQueryC(LawSegmentList segments, double level) const
{
    return nearestCrossing(segments, level);
}

PointList2D FamilyOneScanEntry::pathQueryD(LawSegmentList segments, double level, int) const
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    const double radius = scan && scan->config() ? scan->config()->part()->radius()->value() : 0.0;
    return curvedCrossing(segments, level, radius);
}

PointList2D FamilyOneScanEntry::pathQueryE(LawSegmentList segments, double from, double to) const
{
    return alongPath(segments, from, to);
}

} // namespace hmi::model
