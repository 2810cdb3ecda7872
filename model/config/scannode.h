#pragma once
// The scan part of every element of a configuration's scan list. It is not a node: its
// children are nodes of the entry that carries it, built from one row each
// (scanChildRows) and destroyed in reverse. The kind (phased-array and conventional
// scans are told apart from TOFD and pitch-catch scans by it) is fixed by the concrete
// class; views and panels test it through the predicates below.

#include "model/config/leafpolicies.h"
#include "model/config/probelist.h"
#include "model/config/scanarrays.h"
#include "model/definitions/scandefinitions.h"
#include "param/derivedleaf.h"
#include "param/enumleaf.h"
#include "param/kindselector.h"
#include "param/paramref.h"

#include "base/typename.h"

#include <QSet>

#include <array>
#include <memory>
#include <type_traits>

namespace hmi::param {
extern template class DerivedLeaf<ScanKind>;
}

namespace hmi::geometry {
struct DelaySettings;
}

namespace hmi::model {

// The attribute of a leaf and the name of its value type T, a fundamental type, as one
// text for diagnostics: "Attribute Plain:double". Built on every call.
template <typename T>
QString leafAttributeTypeText(const hmi::param::Leaf& leaf)
{
    static_assert(std::is_fundamental_v<T>, "the value type is a fundamental type");
    return QStringLiteral("Attribute ") + leaf.attributeText(demangledTypeName<T>(false));
}


class ConfigNode;
class ScanEntry;
class ScanNode;
class ScanOptionNode;
struct ProbeSetupRecord;
struct WedgeSetupRecord;
struct ScanBeamArgument;
struct ScanDescriptor;

// --- leaf classes of the scan's children -------------------------------------------------

// A settable leaf of the scan: touches the owning file before it stores a different value.
template <typename T>
class ScanSettingLeaf : public FileTouchingLeaf<T>
{
public:
    ScanSettingLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, const T& initial)
        : FileTouchingLeaf<T>(parent, name, initial)
        , m_scan(scan)
        , m_default(initial)
    {
    }
    T defaultValue() const override { return m_default; }
    ScanNode* scan() const { return m_scan; }

private:
    ScanNode* m_scan;
    T m_default;
};

// A setting of the recorded samples' format or data window, which a file states and
// nothing computes: an int of the scan kept within [minimum, maximum] (a value outside is refused when the
// change is validated, so a reader of the leaf sees one of those values).
class SampleFormatLeaf : public ScanSettingLeaf<qint32>
{
public:
    SampleFormatLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, qint32 initial, qint32 minimum,
                     qint32 maximum)
        : ScanSettingLeaf<qint32>(parent, name, scan, initial)
        , m_minimum(minimum)
        , m_maximum(maximum)
    {
    }
    qint32 minimum() const override { return m_minimum; }
    qint32 maximum() const override { return m_maximum; }

private:
    qint32 m_minimum;
    qint32 m_maximum;
};

// A derived leaf of the scan computed by one rule; a rule that answers false keeps the
// previous value and leaves the leaf dirty.
template <typename T>
class ScanDerivedLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    using Rule = bool (*)(const ScanNode& scan, T& value);
    ScanDerivedLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, Rule rule)
        : hmi::param::DerivedLeaf<T>(parent, name)
        , m_scan(scan)
        , m_rule(rule)
    {
    }
    ScanNode* scan() const { return m_scan; }

protected:
    bool recompute() const override
    {
        T value = this->storedValue();
        if (!m_rule(*m_scan, value))
            return false;
        this->store(value);
        return true;
    }

private:
    ScanNode* m_scan;
    Rule m_rule;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, ScanDefinitions, ScanDefinitions::Name)
VORLAN_SCAN_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

using ScanKindLeaf = hmi::param::KindSelectorLeaf<hmi::param::ScanKind>;

// The first probe reference (child 7): a probe of the configuration's list, phased-array
// probes for a bound scan, conventional ones otherwise; a change arriving while it is
// already handling one is dropped.
class ProbeReferenceLeaf : public ProbeRef
{
public:
    ProbeReferenceLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // A different name marks the owning file as changed before the reference takes it;
    // the current name changes nothing.
    bool setValue(const QString& name) override;
    void dependencyChanged(hmi::param::Param* source) override;
    // The scan's own probe check runs before the reference's.
    bool validate(QString& message) const override;

protected:
    ScanNode* m_scan;

private:
    bool m_reentered = false;
};

// The second probe reference (child 8): names the first one's probe while the scan does
// not use a second probe.
class FollowingProbeReferenceLeaf : public ProbeReferenceLeaf
{
public:
    using ProbeReferenceLeaf::ProbeReferenceLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
    bool validate(QString& message) const override;
};

// The flag node (child 9): answers the scan's flag source; follows the part's shape.
class ScanFlagLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    ScanFlagLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~ScanFlagLeaf() override;

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

// The last element used of a probe (children 53 and 55). A "sticky" index set at its
// maximum follows the maximum when the probe grows.
class ElementIndexLeaf : public ScanSettingLeaf<qint32>
{
public:
    ElementIndexLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool second);
    ~ElementIndexLeaf() override;
    qint32 maximum() const override;
    // Checked with the scan's other element limits, all together.
    int checkRange(QString& message) const override;
    bool setValue(const qint32& value) override;
    void dependencyChanged(hmi::param::Param* source) override;
    bool isSticky() const { return m_sticky; }

private:
    ProbeRef* reference() const;
    hmi::param::IntLeaf* companion() const;

    bool m_second;
    bool m_sticky = true;
    bool m_reentered = false;
};

// The number of elements used of a probe (children 56 and 57).
class ElementRangeLeaf : public scan::ElementRange
{
public:
    ElementRangeLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool first);
    QString attributeTypeText() const { return leafAttributeTypeText<qint32>(*this); }
    qint32 maximum() const override;
    // Checked with the scan's other element limits, all together.
    int checkRange(QString& message) const override;

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
    bool m_first;
};

// The element span (child 58): at most the element range(s) and the first scan limit;
// a change of a range sets it to its maximum, unless a kind 1 scan's span still fits.
class ElementSpanLeaf : public ScanSettingLeaf<qint32>
{
public:
    ElementSpanLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool bound);
    void dependencyChanged(hmi::param::Param* source) override;
    qint32 maximum() const override;
    // Checked with the scan's other element limits, all together.
    int checkRange(QString& message) const override;
};

// The point counts (children 40 and 49), at most 8192 points.
class PointCountLeaf : public scan::PointCount
{
public:
    PointCountLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool followsEffectiveCount);
    qint32 maximum() const override;

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
    bool m_followsEffectiveCount;
};

// The count selector (child 42): 1, 2, 4, ... 128, or the automatic factor (value 8).
class CountSelectorLeaf : public scan::CountSetting
{
public:
    CountSelectorLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    void fromXml(const QDomElement& element) override;
    // Stores the value's own name: the automatic text shown for value 8 is no value a reader takes.
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    QString toString() const override;
    // As toString() gives it, not as the number's text.
    void setValueAttribute(hmi::param::XmlAttributes& attributes, QLatin1String name) const override
    {
        hmi::param::Leaf::setValueAttribute(attributes, name);
    }
    // The word older configurations stored for the automatic factor.
    static constexpr char legacyAutomaticWord[] = "Auto";
};

// The law computation node (child 59): one record per beam, the laws the scan's path
// geometry computes. It follows the scan's kind, probes, element ranges and flag node and
// the configuration's inspection flag; a computation that ends with another status than
// success leaves it without records (the path geometry's status says why) but computed:
// a set-up without laws refuses no change of the scan.
class LawTableNode : public DerivedArrayParam<LawRecord>
{
    Q_OBJECT
public:
    LawTableNode(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~LawTableNode() override;

    int recordCount();
    QVector<LawRecord> records();
    void dependencyChanged(hmi::param::Param* source) override;
    void revert() override;
    bool curvedPartBound() const { return m_curvedBound; }
    bool secondProbeBound() const { return m_secondBound; }

protected:
    bool recompute() override;

private:
    void updateSources();

    int m_savedSelection[3] = {0, 0, 0};
    int m_selection[3] = {0, 0, 0};
    bool m_curvedBound = false;
    bool m_secondBound = false;
    // The computation validates the scan, whose checks read the laws again.
    bool m_computing = false;
    ScanNode* m_scan;
};

// A derived table of the scan whose computation a scan class brings; until it does, the
// table stays empty and dirty.
template <typename Element>
class ScanTableParam : public DerivedArrayParam<Element>
{
public:
    ScanTableParam(hmi::param::Param* parent, const QString& name, ScanNode* scan, int selector = 0)
        : DerivedArrayParam<Element>(parent, name)
        , m_scan(scan)
        , m_selector(selector)
    {
    }
    int selector() const { return m_selector; }

protected:
    bool recompute() override;
    ScanNode* scan() const { return m_scan; }

private:
    ScanNode* m_scan;
    int m_selector;
};

// The beam outline table (child 63), room for 1024 records.
class BeamOutlineTable : public ScanTableParam<BeamOutlineRecord>
{
public:
    BeamOutlineTable(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // Without law records the table stays empty and uncomputed; the law table's own check
    // then decides.
    bool validate(QString& message) const override;

protected:
    // One outline per law record; without records the table is emptied and the answer is
    // false (nothing computed).
    bool recompute() override;
};

using LawDerivedArray = ScanTableParam<QVector<double>>;

// A double that returns to its default (1.0) when the scan's selector setting (child 26)
// goes to 0.
class ScanModeDefaultLeaf : public ScanSettingLeaf<double>
{
public:
    using ScanSettingLeaf::ScanSettingLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
};

// A double whose default depends on the kind: one for single-beam scans, another for
// multi-beam ones (child 38).
class KindDefaultLeaf : public ScanSettingLeaf<double>
{
public:
    KindDefaultLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    double defaultValue() const override;
    static constexpr double singleBeamDefault = 38.0;
    static constexpr double multiBeamDefault = 6.0;
};

// The start distance (child 33): zeroed when the table flag (child 32) is set.
class RangeStartLeaf : public scan::RangeStart
{
public:
    using scan::RangeStart::RangeStart;
    void dependencyChanged(hmi::param::Param* source) override;
};

// A leaf that follows parts of the scan's probes (child 13: the part-value selector).
class ProbeDependentLeaf : public ScanSettingLeaf<qint32>
{
public:
    ProbeDependentLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~ProbeDependentLeaf() override;
};

// Follows the inspection settings block of the scan (children 97 and 99, each under a
// definition of its own; the settings value of child 99 computes its own value).
template <typename Base>
class ScanBoundLeafOf : public Base
{
public:
    ScanBoundLeafOf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~ScanBoundLeafOf() override;
    ScanNode* scan() const { return m_scan; }

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
    hmi::param::Param* m_boundTo = nullptr;
};

using ScanBoundLeaf = ScanBoundLeafOf<hmi::param::DerivedLeaf<double>>;
using DefinedScanBoundLeaf = ScanBoundLeafOf<scan::BoundChild>;
extern template class ScanBoundLeafOf<hmi::param::DerivedLeaf<double>>;
extern template class ScanBoundLeafOf<scan::BoundChild>;

// The reference level (child 24): its description is two texts joined.
// The extent's text (child 23): any text is a valid one.
class ExtentTextLeaf : public scan::ExtentText
{
public:
    using scan::ExtentText::ExtentText;
    bool accepts(const QString&) const override { return true; }
};

class ReferenceLevelLeaf : public scan::ReferenceLevel
{
public:
    using scan::ReferenceLevel::ReferenceLevel;
    QString infoText() const override;
};

// The table flag (child 32): offered for kind 1 scans only; a change reaching it while it
// is not offered sets it back to false.
class KindOneFlagLeaf : public scan::TableFlag
{
public:
    using scan::TableFlag::TableFlag;
    void dependencyChanged(hmi::param::Param* source) override;
};

// The extent offset (child 22): offered only while the file holds acquisition data; a
// change of that flag while it is not offered sets it back to its default.
class DataOffsetLeaf : public scan::ExtentOffset
{
public:
    using scan::ExtentOffset::ExtentOffset;
    void dependencyChanged(hmi::param::Param* source) override;
};

// The extent end (child 20): follows the double leaf of the owning file that its source
// name names, read again whenever the scan's list or its extent node changes. An empty
// name follows nothing. The name is stored with the value.
class NamedSourceLeaf : public scan::ExtentEnd
{
public:
    using scan::ExtentEnd::ExtentEnd;

    QString sourceName() const;
    // The double leaf of the owning file that the name names; null for an empty name, a
    // name nothing carries, or outside a file.
    hmi::param::DoubleLeaf* sourceLeaf() const;
    // Sets the name and takes the named leaf's value at once; true when the name changed.
    bool setSourceName(const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;

    static constexpr char sourceAttribute[] = "source";

private:
    // True when it took a different value.
    bool followSource();

    QString m_sourceName;
};

// What follows a scan from outside the model's scan classes: the node that receives the
// scan's probe-reference bindings, and whether it is attached to a scan now.
struct ScanObserver
{
    hmi::param::Param* node = nullptr;
    bool attached = false;
};

// A flag with a fixed code (children 91, with its definition, and 92).
template <typename Base>
class ScanCodeFlagOf : public Base
{
public:
    ScanCodeFlagOf(hmi::param::Param* parent, const QString& name, ScanNode* scan, int code)
        : Base(parent, name, scan, true)
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};
using ScanCodeFlag = ScanCodeFlagOf<ScanSettingLeaf<bool>>;

// The sampling rates the rate index (child 11) chooses among: names and samples per
// microsecond, in index order.
inline constexpr const char* samplingRateNames[] = {"50_MSPS", "62_5_MSPS", "65_MSPS", "100_MSPS", "125_MSPS", "200_MSPS"};
inline constexpr double samplingRates[] = {50.0, 62.5, 65.0, 100.0, 125.0, 200.0};
static_assert(std::size(samplingRateNames) == std::size(samplingRates));

// --- the child table --------------------------------------------------------------------

// Inputs from outside the scan, as negative numbers in a row's input list.
enum ScanOutsideSource {
    ScanListSource = -1,       // the list that holds the scan's entry
    SettingsTableSource = -2,  // the configuration's table of named settings
    PartFirstSource = -3,      // the part's first double (longitudinal velocity)
    PartSecondSource = -4,     // the part's second double (shear velocity)
    FirstLimitSource = -5,     // the inspection's first scan limit
    SecondLimitSource = -6,    // the inspection's second scan limit
    SampleModeSource = -7,     // the inspection's sample mode
    ConfigLeafSource = -8,     // the configuration's data flag
    DisplaySettingSource = -9, // the preferences' unit system
    EncoderFirstSource = -10,  // the encoder setup's mode
    EncoderSecondSource = -11, // the encoder setup's offset across the scan
    PartThicknessSource = -12, // the part's wall thickness
    PartRadiusSource = -13,    // the part's outer radius
};

enum class ScanChildStorage { Embedded, Owned };

struct ScanChildRow
{
    int number;
    const char* name;
    ScanChildStorage storage;
    hmi::param::Param* (*create)(ScanNode& scan, const ScanChildRow& row);
    double initial;
    std::array<int, 8> inputs;
};

// Rows 1 to 119 in creation order: the scan's settings and tables (1 to 99), then the
// values computed from the scan, the probe the inspection works with and the part, the
// curve settings and the curve sets, then the format of the recorded samples and their
// data window.
const ScanChildRow* scanChildRows();
constexpr int scanChildCount = 119;

// The numbers of the computed values that follow the settings and tables.
enum ScanComputedChild {
    RatioSquaredChild = 100, // ScanRatioSquaredLeaf
    RateRatioChild,          // ScanRateRatioLeaf
    ReciprocalChild,         // RoundedReciprocalLeaf
    TotalTimeChild,          // ScanTotalTimeLeaf
    WedgeModeFlagChild,      // WedgeModeFlagLeaf
    FootprintsChild,         // LawFootprintList
    SamplePointsChild,       // LawSamplePointList
    ProbeWedgeOptionChild,   // ReferencedFlagLeaf: the first probe's wedge option
    CurveSettingsChild,      // CurveSettingsNode: the reference-curve settings
    SizingSettingsChild,     // SizingSettingsNode: what the sizing curves are computed with
    SampledCurvesChild,      // SampledCurveSetNode: the amplitude curves
    SecondSampledCurvesChild, // SampledCurveSetNode: where the first set's curves go on a reset
    SizingCurvesChild,       // SizingCurveSetNode: the sizing curves
    SignedAmplitudeChild,    // SampleFormatLeaf: 0 signed amplitudes, 1 to 3 unsigned ones
    SampleDivisorChild,      // SampleFormatLeaf: 1 for 16-bit samples
    // The data window: where in each recorded trace the synchronisation echo is looked
    // for, in samples of the trace before the divisor, and its detection level.
    DataWindowFlagChild,     // ScanSettingLeaf<bool>: the window is in use
    DataWindowStartChild,    // SampleFormatLeaf: first sample
    DataWindowWidthChild,    // SampleFormatLeaf: samples from the first to the last
    DataWindowCentreChild,   // SampleFormatLeaf: where the alignment puts the echo
    DataWindowLevelChild,    // SampleFormatLeaf: detection level on the 16-bit scale
};
// The scan's option node, the named child the scan makes after those rows: their numbers
// stay the ones that stored files, bindings and the scan's rules know.
inline constexpr char scanOptionNodeName[] = "scanOptions";

// --- the scan ----------------------------------------------------------------------------

class ScanNode
{
public:
    // The children are nodes of entry; bound selects the first block of the inspection
    // settings (else the second); kindCode is the concrete class's kind. Throws outside
    // a configuration.
    ScanNode(ScanEntry* entry, bool bound, int kindCode);
    virtual ~ScanNode();
    ScanNode(const ScanNode&) = delete;
    ScanNode& operator=(const ScanNode&) = delete;

    // The kind of the concrete class, 0 to 3.
    virtual int scanKindCode() const { return m_kindCode; }
    // The source of the flag node and of the bound leaves; scan classes answer it.
    virtual bool flagSource() const { return false; }
    // Whether the scan's content locks the part's computations.
    virtual bool scanTest() const { return false; }
    // Fills the law table from the laws of the scan's path geometry: none when its status
    // is not success. False, writing nothing, while the geometry is not there or is being
    // computed.
    virtual bool computeLawRecords(QVector<LawRecord>& records) const;
    // The values of the children whose computation belongs to the scan classes (44, 70
    // to 75, 79, 95, 98); false while the class gives none.
    virtual bool classValue(int number, double& value) const;
    // The probe checks; true when the probe suits the scan.
    virtual bool checkFirstProbe(QString& errorText) const;
    virtual bool checkSecondProbe(QString& errorText) const;
    // The scan's set-up for the acquisition: false, writing nothing, while the kind, the
    // velocity or an element index is invalid; false when a probe reference or a probe
    // is invalid or a probe or wedge cannot describe itself. Throws when a probe has no
    // wedge. The scan classes extend it, calling their base first; only the pair scans
    // read the beam.
    virtual bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                                 const ScanBeamArgument& beam) const;
    // The per-law corrections the scan applies: none in the base (the list is cleared).
    virtual bool collectLawCorrections(QVector<double>& corrections);

    // Whether a child of the scan is offered: the children that follow the table flag
    // (child 32) only in its state, the table flag itself only for kind 1 scans, the extent
    // offset (child 22) only while the file holds acquisition data.
    bool isChildActive(const hmi::param::Param* child) const;

    bool isKind0() const { return kindValue() == 0; }
    bool isKind1() const { return kindValue() == 1; }
    bool isKind2() const { return kindValue() == 2; }
    bool isKind3() const { return kindValue() == 3; }
    bool isKind0or1() const { return isKind0() || isKind1(); }
    bool isKind2or3() const { return isKind2() || isKind3(); }
    bool isFlaggedKind0or1() const;
    // Whether the scan's beam enters the part straight down, so that a thickness view of
    // its data measures the wall: the scan classes of kinds 1 and 2 answer from their
    // beam angle; no other scan allows it.
    virtual bool allowsThicknessView() const { return false; }
    bool usesSecondProbe() const;
    bool isBound() const { return m_bound; }
    bool isModeOne() const;
    bool partValueIs1or2() const;
    bool sameProbeReferences() const;

    // Which of the probe's two mode blocks serves the scan: 0 for kinds 0 and 1, else 1.
    int modeBlock() const { return isKind0or1() ? 0 : 1; }
    // The beam count: 1 for single-beam kinds, else the law table's records.
    int beamCount() const;

    // Searches of the law table by a position column (0 or 1); any other column throws
    // (code 3), whether the table holds records or not.
    int findRecordFromEnd(double value, int column) const;
    int findRecordFromStart(double value, int column) const;
    int findNearestRecord(double value, int column) const;
    void checkRecordColumn(int column) const;

    // Points a new scan's probe references at probes its kind accepts: the first at the
    // first probe the reference takes that can serve as a scan's first probe (for kinds 2
    // and 3 preferring one no other scan uses), the second at the first one or, while the
    // scan uses a second probe, at the first probe of the type the first one pairs with.
    // A reference left without such a probe names none. References that already pass
    // their checks stay.
    void chooseProbes();

    void bindProbeReferences(hmi::param::Param* target, const QList<QStringList>& paths);
    void unbindAllProbeReferences(hmi::param::Param* target, const QList<QStringList>& paths);
    void unbindProbeReferences(hmi::param::Param* target);
    // An observer follows the scan's probes through its node: bound to the first, then the
    // second reference with paths (and marked attached), or with one path list; unbound
    // (second reference first) from paths, or detached altogether (marked not attached).
    void attachChildren(ScanObserver* observer, const QList<QStringList>& paths);
    void attachChildrenWithPaths(ScanObserver* observer, const QStringList& path);
    void unbindChildren(ScanObserver* observer, const QList<QStringList>& paths);
    void detachChildren(ScanObserver* observer);

    // Structure.
    ScanEntry* entry() const { return m_entry; }
    ConfigNode* config() const { return m_config; }
    hmi::param::Param* inspectionSettings() const { return m_inspectionSettings; }
    hmi::param::Param* child(int number) const { return m_children[size_t(number)]; }
    template <typename T>
    T* childAs(int number) const
    {
        return static_cast<T*>(m_children[size_t(number)]);
    }
    // Inputs from outside the scan; null when the configuration has no such node.
    hmi::param::Param* outsideSource(int code) const;
    // The inspection's scan limits and sample mode (defaults without an inspection).
    int firstScanLimit() const;
    int secondScanLimit() const;
    int sampleMode() const;
    // A named setting of the configuration's product, refreshed first.
    QVariant setting(const char* key) const;

    // The sampling rate indexes (0 to 5) the probe offers the scan; may throw when the
    // probe cannot be resolved. The base scan knows no restriction.
    virtual QSet<int> availableRateIndexes() const;
    // What the scan area is drawn with: false, writing nothing, while the velocity (child
    // 14) is invalid. A wedge's value is written only where its mode is set.
    virtual bool exportWedgeModes(WedgeSetupRecord& wedges) const;
    // What the delay laws are computed with: the scan's velocity in the part and, side 0
    // for the first probe and side 1 for the second, whether the probe stands on a wedge
    // (its mode is set) and the wedge's velocity. False while the velocity, a wedge's mode
    // or a used wedge velocity is invalid or not a positive number, or a reference
    // designates no probe or wedge. The base knows no per-law time offsets.
    virtual bool delaySettings(hmi::geometry::DelaySettings& settings) const;
    // The probes' placements: the skew as the third angle, the position mirrored in x
    // and y. Throws when a reference designates no probe.
    void exportProbePlacements(ProbeSetupRecord& first, ProbeSetupRecord& second) const;
    // Whether the probe a reference designates is usable. In every check a null error
    // text asks for the answer only.
    static bool checkProbeTarget(ProbeRef& reference, QString& errorText);
    // The scan's element limits and channel use, checked together for one of its element
    // leaves (the first element range without one).
    bool validateLimits(QString& errorText, const hmi::param::IntLeaf* leaf = nullptr) const;
    // Whether two elements fired by one beam land on one channel slot.
    bool hasChannelConflict() const;
    // The channel slots of the product; 0 (no slots, no conflict) when it names none.
    int channelSlotCount() const;

    // The children the rules and the rest of the model read (numbers in scanChildRows).
    ScanKindLeaf& kind() const { return *childAs<ScanKindLeaf>(2); }
    hmi::param::BoolValueLeaf& modeFlag() const { return *childAs<hmi::param::BoolValueLeaf>(6); }
    ProbeReferenceLeaf& probeRef() const { return *childAs<ProbeReferenceLeaf>(7); }
    FollowingProbeReferenceLeaf& secondProbeRef() const { return *childAs<FollowingProbeReferenceLeaf>(8); }
    ScanFlagLeaf& flagLeaf() const { return *childAs<ScanFlagLeaf>(9); }
    hmi::param::DerivedLeaf<qint32>& mode() const { return *childAs<hmi::param::DerivedLeaf<qint32>>(10); }
    hmi::param::DerivedLeaf<double>& velocity() const { return *childAs<hmi::param::DerivedLeaf<double>>(14); }
    hmi::param::IntLeaf& scanMode() const { return *childAs<hmi::param::IntLeaf>(16); }
    hmi::param::DoubleLeaf& rangeStart() const { return *childAs<hmi::param::DoubleLeaf>(33); }
    hmi::param::DoubleLeaf& range() const { return *childAs<hmi::param::DoubleLeaf>(34); }
    CountSelectorLeaf& countSelector() const { return *childAs<CountSelectorLeaf>(42); }
    // The samples of one recorded trace (child 49), recomputed when due.
    PointCountLeaf& samplePoints() const { return *childAs<PointCountLeaf>(49); }
    // What the scan's sub-nodes follow: the two settings whose value 1 the value set's
    // enabling flag needs (scan mode and averaging), the option the extent's bounded
    // values follow (child 25), the switch that keeps the third range's option flag off
    // (child 77).
    std::array<hmi::param::IntLeaf*, 2> enablingSettings() const { return {&scanMode(), childAs<hmi::param::IntLeaf>(15)}; }
    hmi::param::IntLeaf& optionLeaf() const { return *childAs<hmi::param::IntLeaf>(25); }
    hmi::param::IntLeaf& switchLeaf() const { return *childAs<hmi::param::IntLeaf>(77); }
    LawTableNode& lawTable() const { return *childAs<LawTableNode>(59); }
    BeamOutlineTable& beamTable() const { return *childAs<BeamOutlineTable>(63); }
    // How the recorded samples read: 0 signed amplitudes (minus to plus full scale), 1 to 3
    // unsigned ones; the sample divisor, 1 for 16-bit samples (the only format the views
    // draw), also the divisor of the data window's sample positions.
    SampleFormatLeaf& signedAmplitude() const { return *childAs<SampleFormatLeaf>(SignedAmplitudeChild); }
    SampleFormatLeaf& sampleDivisor() const { return *childAs<SampleFormatLeaf>(SampleDivisorChild); }
    hmi::param::BoolValueLeaf& dataWindowFlag() const { return *childAs<hmi::param::BoolValueLeaf>(DataWindowFlagChild); }
    SampleFormatLeaf& dataWindowStart() const { return *childAs<SampleFormatLeaf>(DataWindowStartChild); }
    SampleFormatLeaf& dataWindowWidth() const { return *childAs<SampleFormatLeaf>(DataWindowWidthChild); }
    SampleFormatLeaf& dataWindowCentre() const { return *childAs<SampleFormatLeaf>(DataWindowCentreChild); }
    SampleFormatLeaf& dataWindowLevel() const { return *childAs<SampleFormatLeaf>(DataWindowLevelChild); }
    // The flag the scan's linked leaves follow; the scan classes set it. It is not stored
    // with the scan (the node answers inactive), only carried by state copies.
    hmi::param::BoolValueLeaf& linkFlag() const { return *m_linkFlag; }
    ScanOptionNode& optionNode() const { return *m_optionNode; }

    // The conversion constant of the point counts, children 76 and 80 (C1 = C5 = C6).
    static constexpr float timeScale = 0.001f;
    // The class constant A (initial value of children 20 and 37), also C3.
    static constexpr float constantA = 1.0f;
    // The rounding addend of the point count, also the outline constant K (C2).
    static constexpr float halfStep = 0.5f;
    // C4 of child 76.
    static constexpr float rateScale = 1000.0f;

protected:
    // Called by the concrete classes once they are built: what was computed from the
    // scan's virtuals while the base was built is computed again.
    void completeConstruction();

private:
    void buildChildren();
    void destroyChildren();

    bool m_bound;
    ScanEntry* m_entry;
    ConfigNode* m_config = nullptr;
    hmi::param::Param* m_inspectionSettings = nullptr;
    std::array<hmi::param::Param*, scanChildCount + 1> m_children{};
    // Made after the 99 children, deleted before them.
    ScanOptionNode* m_optionNode = nullptr;
    // Made after the children, so it is the entry's last child; goes after them.
    std::unique_ptr<hmi::param::BoolValueLeaf> m_linkFlag;
    int m_kindCode;

    int kindValue() const;
};

// The elements of a probe and where its first one sits among the channel slots.
struct ChannelSpan
{
    int count = 0;
    int offset = 0;
};
// Whether two elements fired by one record land on one of the slots (the slot of an
// element is its position plus the offset, modulo the slots, never negative); between
// the two probes only when asked. No slots, no conflict.
bool channelConflict(const QVector<LawRecord>& records, const ChannelSpan& first, const ChannelSpan& second, int slotCount,
                     bool betweenProbes);

// --- value rules that have closed forms, exposed for their callers and tests ---------------------

// 2 to the power of the selector for 0..7, the automatic factor for 8, else 0.
int effectiveCount(int selector, int automaticFactor);
// The automatic factor from the point count p, the range t and the maximum of child 49;
// the lowest int when p / (t·A) is negative, not finite or beyond the int range.
int automaticFactor(int points, double range, int maximumPoints);
// A point count: 0 when d or a is zero or n is 0; the lowest int when the count cannot
// be represented.
int pointCount(double rate, int n, double velocity, double range);
// Child 62, the frame size.
double frameSize(int beams, int points, int sampleMode);

} // namespace hmi::model
