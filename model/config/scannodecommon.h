#pragma once
// The scan model of the phased-array scans (kinds 0 and 1): a scan mode with its value,
// a level window with the levels captured per law and the corrections drawn from them,
// a position window with the sample positions captured per law and a fitted correction,
// three law-range groups and a third record list with its summaries.
//
// Like the scan it extends, it is no node: its 42 members are nodes of the scan's entry,
// created in the order of the members below, which is also their XML order; they go in
// the reverse order, before the scan's own children. Members that read the scan keep a
// plain pointer to it.

#include "model/config/configsubnode.h"
#include "model/config/lawrangegroup.h"
#include "model/config/lawrecordlist.h"
#include "model/config/scancommonrules.h"
#include "model/config/scannode.h"
#include "model/config/thirdrangenode.h"
#include "model/definitions/scancommondefinitions.h"
#include "model/document/linkedleaf.h"
#include "param/leafclasses.h"

namespace hmi::model {

class ScanNodeCommon;

namespace scancommon {
// The tolerance settings are compared with; the records' own.
constexpr double settingTolerance = lawrecord::valueTolerance;
constexpr double positionToleranceDefault = ScanCommonDefinitions::positionToleranceDefault;
} // namespace scancommon

// A setting of the common scan: a value equal to the current one is not stored; a
// different one first marks the owning file as changed.
template <typename Base>
class CommonSettingLeaf : public Base
{
public:
    using T = typename Base::ValueType;
    template <typename... Arguments>
    CommonSettingLeaf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner, Arguments&&... arguments)
        : Base(holder, name, std::forward<Arguments>(arguments)...)
        , m_owner(owner)
    {
    }
    bool setValue(const T& value) override;
    ScanNodeCommon* owner() const { return m_owner; }

private:
    ScanNodeCommon* m_owner;
};

// Member 1: the scan mode, 1 to 5. Which modes a scan offers follows its kind, its flag
// and the referenced flag; a change of any of them puts a refused mode back to the
// default. Its changes also re-evaluate the scan links of the scan's linked leaves.
class ScanModeLeaf : public CommonSettingLeaf<scancommon::ScanMode>
{
public:
    using Mode = hmi::param::ScanCommonFirstEnum;
    ScanModeLeaf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner);
    ~ScanModeLeaf() override;
    // Below the scan's first probe: the wedge list and its wedge's mode.
    static const QList<QStringList>& wedgeModePaths();
    Mode defaultValue() const override;
    // The default, or the first mode offered when the scan does not offer its default.
    Mode fallbackValue() const;
    Mode minimum() const override { return Mode(scancommon::firstScanMode); }
    Mode maximum() const override { return Mode(scancommon::lastScanMode); }
    bool accepts(const Mode& value) const override;
    bool validate(QString& message) const override;
    void dependencyChanged(hmi::param::Param* source) override;
    // Not offered on a kind 1 scan with the referenced flag set (2 is then its only mode).
    bool isChildActive(const hmi::param::Param* child) const override;
    void fromXml(const QDomElement& element) override;
};

// Member 2: the value that goes with scan modes 1 to 3.
class ModeValueLeaf : public CommonSettingLeaf<scancommon::ModeValue>
{
public:
    ModeValueLeaf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner);
    bool isChildActive(const hmi::param::Param* child) const override;
};

// Members 3 and 17: the capture states the record lists are tied to.
template <typename Definition>
class CaptureStateLeafOf : public Definition
{
public:
    CaptureStateLeafOf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner)
        : Definition(holder, name, true)
        , m_owner(owner)
    {
    }
    ScanNodeCommon* owner() const { return m_owner; }

private:
    ScanNodeCommon* m_owner;
};
using LevelCaptureStateLeaf = CaptureStateLeafOf<scancommon::LevelCaptureState>;
using PositionCaptureStateLeaf = CaptureStateLeafOf<scancommon::PositionCaptureState>;

// Members 4 and 18: where the bounds of law-range groups A and B come from (1 the scan's
// limits, 0 and 2 its laws). A refuses 2 while the configuration holds a phased-array
// scan; B takes any mode but 0 on a curved part.
class RangeModeLeaf : public scancommon::RangeMode
{
public:
    enum Group {
        GroupA,
        GroupB
    };
    RangeModeLeaf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner, Group group);
    bool accepts(const hmi::param::ScanCommonEnum& value) const override;
    void dependencyChanged(hmi::param::Param* source) override;
    void fromXml(const QDomElement& element) override;
    int modeValue() const { return int(value()); }

private:
    ScanNodeCommon* m_owner;
    Group m_group;
};

// Member 5: the level window's half width.
using LevelToleranceLeaf = CommonSettingLeaf<scancommon::LevelTolerance>;

// Members 19 and 20: the position window's reference and half width; their texts follow
// the mode of group B.
template <typename Definition>
class PositionWindowLeafOf : public CommonSettingLeaf<Definition>
{
public:
    PositionWindowLeafOf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner);
    QString infoText() const override;
};
using PositionReferenceLeaf = PositionWindowLeafOf<scancommon::PositionReference>;
using PositionToleranceLeaf = PositionWindowLeafOf<scancommon::PositionTolerance>;
extern template class PositionWindowLeafOf<scancommon::PositionReference>;
extern template class PositionWindowLeafOf<scancommon::PositionTolerance>;

// Members 6, 7, 21 and 22: a window bound, reference minus (plus) tolerance, held to the
// bound's own limits. Computed, it is written only into state copies and diagnostics.
template <typename Definition, bool High>
class WindowBoundLeaf : public Definition
{
public:
    WindowBoundLeaf(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner,
                    const hmi::param::ValueLeaf<double>* reference, const hmi::param::ValueLeaf<double>* tolerance);
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    ScanNodeCommon* owner() const { return m_owner; }

protected:
    bool recompute() const override;

private:
    ScanNodeCommon* m_owner;
    const hmi::param::ValueLeaf<double>* m_reference;
    const hmi::param::ValueLeaf<double>* m_tolerance;
};

using LevelLowLeaf = WindowBoundLeaf<scancommon::LevelLow, false>;
using LevelHighLeaf = WindowBoundLeaf<scancommon::LevelHigh, true>;
using PositionLowLeaf = WindowBoundLeaf<scancommon::PositionLow, false>;
using PositionHighLeaf = WindowBoundLeaf<scancommon::PositionHigh, true>;
extern template class WindowBoundLeaf<scancommon::LevelLow, false>;
extern template class WindowBoundLeaf<scancommon::LevelHigh, true>;
extern template class WindowBoundLeaf<scancommon::PositionLow, false>;
extern template class WindowBoundLeaf<scancommon::PositionHigh, true>;

// Member 8: the levels captured per law, checked against the level window.
class LevelRecordList : public LawRecordList
{
public:
    LevelRecordList(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner);
    void clearLevels(int firstLaw, int lawCount);
    bool mergeLevels(const LawRecordVector& captured, int firstLaw, int lawCount);
    LawRecordVector mergeRange(const LawRecordVector& captured, int firstLaw, int lawCount) const;
    // Merged over group A's laws.
    LawRecordVector mergeForRange(const LawRecordVector& captured) const;
    void replaceRecords(const LawRecordVector& captured);
    bool isInsideWindow(const LawRecordVector& records, int start, int count) const;
    bool isInsideWindow(const LawRecordVector& records) const;
    double maximumDeviation(const LawRecordVector& records, int start, int count) const;
    double maximumDeviation(const LawRecordVector& records) const;

private:
    ScanNodeCommon* m_owner;
};

// Member 26: the sample positions captured per law, checked against the position window.
class PositionRecordList : public LawRecordList
{
public:
    PositionRecordList(hmi::param::Param* holder, const QString& name, ScanNodeCommon* owner);
    QVector<qint32> mapToSamples(double value, const LawRecordVector& records) const;
    LawRecordVector mergeRange(const LawRecordVector& captured, int firstLaw, int lawCount) const;
    // The law range is not needed: every record is moved by its own mapping.
    LawRecordVector mergeForRange(const LawRecordVector& captured) const;
    void replaceRecords(const LawRecordVector& captured);
    bool isInsideWindow(const LawRecordVector& records) const;
    double residual(const LawRecordVector& records) const;

private:
    ScanNodeCommon* m_owner;
};

// Members 9 and 27.
using LevelCorrectionList = scancommon::LevelCorrections;
using PositionCorrectionList = scancommon::PositionCorrections;

class ScanNodeCommon : public ScanNode, public CommonScanElement, private LawRangeScan
{
public:
    // Builds the scan (bound), then its members in order; kindCode is 0 or 1.
    ScanNodeCommon(ScanEntry* entry, int kindCode);
    ~ScanNodeCommon() override;

    // The member whose changes re-evaluate the scan links of the linked leaves: the mode.
    hmi::param::Param* leadNode() const override;

    virtual bool isScanMode1() const { return isScanMode(1); }
    virtual bool isScanMode2() const { return isScanMode(2); }
    virtual bool isScanMode3() const { return isScanMode(3); }
    virtual bool isScanMode4() const { return isScanMode(4); }
    virtual bool isScanMode5() const { return isScanMode(5); }
    // The value of the bool leaf the scan references: its second-probe flag (child 6).
    virtual bool referencedFlag() const;
    ScanModeFacts modeFacts() const;

    // The scan's set-up record, then the common scan's part of it: false while the mode
    // or its value is invalid.
    bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const override;
    // The fitted position corrections, one per law; false when their count is not the
    // law count. Invalid corrections give an empty list.
    bool collectLawCorrections(QVector<double>& corrections) override;

    // The scan's reference level (child 24), its limits along the beams (children 33 and
    // 35) and its sound velocity (child 14), as the members read them.
    hmi::param::ValueLeaf<double>& referenceLevel() const { return *childAs<hmi::param::ValueLeaf<double>>(24); }
    hmi::param::DoubleLeaf& lowerLimitLeaf() const { return rangeStart(); }
    hmi::param::DerivedLeaf<double>& upperLimitLeaf() const { return *childAs<hmi::param::DerivedLeaf<double>>(35); }
    hmi::param::DerivedLeaf<double>& scaleValue() const { return velocity(); }
    hmi::param::DerivedLeaf<qint32>& lawCountLeaf() const { return *childAs<hmi::param::DerivedLeaf<qint32>>(61); }
    ThirdRangeNode& thirdRange() const { return *childAs<ThirdRangeNode>(88); }
    // The part's radius and whether the laws run into a curved part (the flag leaf).
    double partRadius() const override;
    bool isCurved() const override;
    // What maps a position to the samples of the position records.
    SampleMapping sampleMapping() const;
    LawRecordList::ScanFacts recordFacts() const;

    // Members, in order; the keys are the members' names. The scan's own mode setting
    // (child 16) stays reachable as ScanNode::scanMode().
    ScanModeLeaf scanMode;
    ModeValueLeaf modeValue;
    LevelCaptureStateLeaf levelCaptureState;
    RangeModeLeaf rangeModeA;
    LevelToleranceLeaf levelTolerance;
    LevelLowLeaf levelLow;
    LevelHighLeaf levelHigh;
    LevelRecordList levelRecords;
    LevelCorrectionList levelCorrections;
    LawRangeGroup rangeA;
    PositionCaptureStateLeaf positionCaptureState;
    RangeModeLeaf rangeModeB;
    PositionReferenceLeaf positionReference;
    PositionToleranceLeaf positionTolerance;
    PositionLowLeaf positionLow;
    PositionHighLeaf positionHigh;
    hmi::param::IntLeaf sampleCount;
    hmi::param::RealLeaf pathOffset;
    hmi::param::RealLeaf fitScale;
    PositionRecordList positionRecords;
    PositionCorrectionList positionCorrections;
    LawRangeGroup rangeB;
    LawRangeGroup rangeC;
    ConfigSubNode thirdCapture;

private:
    bool isScanMode(int mode) const;

    // What the law-range groups read of the scan.
    bool lawPaths(LawPathList& paths) const override;
    int lawCount() const override;
    double lowerLimit() const override;
    double upperLimit() const override;
    hmi::param::Param* lawRecordsNode() const override;
    hmi::param::Param* lowerLimitNode() const override;
    hmi::param::Param* upperLimitNode() const override;
    hmi::param::Param* lawCountNode() const override;
    hmi::param::Param* flagNode() const override;
    const LawRangeScan* rangeScan() const { return this; }
};

constexpr int scanCommonMemberCount = 42;

} // namespace hmi::model
