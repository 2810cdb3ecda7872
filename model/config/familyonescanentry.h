#pragma once
// The entries of the phased-array scans (kinds 0 and 1, the first family): they read the
// first stored layout of their own, keep the scan's channel base and shift out of the
// editors, add what their common scan's results follow to the wiring every scan entry
// makes, and answer the polyline queries the 2D views ask of a scan. The concrete entries
// derive from it and carry a ScanNodeCommon.

#include "model/config/lawcrossing.h"
#include "model/config/lawrecords.h"
#include "model/config/scanentry.h"

namespace hmi::model {

class ScanNodeCommon;
struct ProbeSetupRecord;
struct WedgeSetupRecord;
struct ScanBeamArgument;
struct ScanDescriptor;

class FamilyOneScanEntry : public ScanEntry
{
public:
    static constexpr int familyNumber = 1;
    static constexpr int formatVersionValue = 13;
    // The first layout's tags and the members they name now.
    static constexpr char legacyCorrectionsTag[] = "levelCorrectionValues";
    static constexpr char legacyRecordsTag[] = "positionCaptureTable";

    FamilyOneScanEntry(hmi::param::Param* parent, const QString& name);

    // A level of the concrete entries' type paths; never stored, so no type tag of its own.
    static constexpr char levelClassName[] = "model::FamilyOneScanEntry";
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

    void linkDependencies() override;
    // An element of the first layout gets its two renamed members' tags, then reads as
    // any scan element; record lists that hold records are brought to the beam count.
    void fromXml(const QDomElement& element) override;
    // Refuses a scan whose first (else second) probe couples its wedge angles; then the
    // entry's own checks. A reference that designates nothing is left to its own check.
    bool validate(QString& message) const override;
    // The element as the scan reader takes it: itself after the first layout, else a copy
    // with the two renamed members' tags.
    static QDomElement firstLayoutUpgraded(const QDomElement& element, const ScanNodeCommon& scan);
    // The channel base and shift (children 3 and 5) are never offered.
    bool isChildActive(const hmi::param::Param* child) const override;

    // The scan's checks and set-up export, as the scan answers them.
    bool checkSecondProbe(QString& errorText) const;
    bool checkFirstProbe(QString& errorText) const;
    bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const;
    bool exportWedgeModes(WedgeSetupRecord& wedges) const;

    // The polyline queries of the views, on the scan's law paths.
    PointList2D pathQueryA(LawSegmentList segments, LawRecordVector records, int sampleCount) const;
    PointList2D pathQueryB(LawSegmentList segments, double level) const;
    PointList2D pathQueryC(LawSegmentList segments, double level) const;
    PointList2D pathQueryD(LawSegmentList segments, double level, int) const;
    PointList2D pathQueryE(LawSegmentList segments, double from, double to) const;

    // Probe paths the common scan's results are bound with; built once per process.
    static const QList<QStringList>& familyOnePathsLong();
    static const QList<QStringList>& familyOnePathsMid();
    static const QList<QStringList>& familyOnePathsShort();
};

} // namespace hmi::model
