#pragma once
// A scan's choice of one range element of a list: each element is a band of values
// (low, centre, high), flagged or excluded, and one element, named automaticRangeName,
// stands for "the band that suits the scan's probe". ProbeRangeRef names the element;
// its member ProbeRangeAutoName holds the element chosen for the probe (by
// pickRangeElementName) while the reference is on the automatic choice, and the chosen
// name itself otherwise. The reference sits two levels below a scan list element (its
// grandparent answers the scan); its list is given with setContainer (the creator by
// name gives none). The probe's value is its frequency; the bands the older documents
// name are the probe bands (probeBandMap).
//
//     RangeList list(holder, "ranges");               // first element: automaticRangeName
//     ProbeRangeRef choice(holder, "range", &list);
//     choice.setValue(automaticRangeName());          // follows the probe from now on

#include "model/config/modelnode.h"
#include "model/document/modeltypes.h"
#include "param/derivedleaf.h"
#include "param/paramref.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QPointer>

#include <limits>

namespace hmi::model {

// The element name that stands for the automatic choice.
const QString& automaticRangeName();

class RangeElement : public ModelNode<RangeElement>
{
public:
    static constexpr char storedClassName[] = "model::RangeElement";
    static constexpr int storedVersion = 1;

    RangeElement(hmi::param::Param* parent, const QString& name);

    hmi::param::BoolValueLeaf rangeFlag;
    hmi::param::BoolValueLeaf exclusionFlag;
    hmi::param::DoubleLeaf lowValue;
    hmi::param::DoubleLeaf centreValue;
    hmi::param::DoubleLeaf highValue;
};

using RangeList = NamedList<RangeElement>;

class ProbeRangeRef;

class ProbeRangeAutoName : public hmi::param::DerivedLeaf<QString>
{
    Q_DECLARE_TR_FUNCTIONS(hmi::model::ProbeRangeAutoName)
public:
    static constexpr char storedClassName[] = "model::ProbeRangeAutoName";
    // Scores of the choice rule: an element that cannot be chosen, an element without
    // bounds (low at unboundedLow, high at noMatchScore); every computed score is
    // clamped below noMatchScore.
    static constexpr qint32 noMatchScore = 999999999;
    static constexpr qint32 unboundedScore = noMatchScore - 1;
    static constexpr double unboundedLow = -999999999.0;
    static constexpr double highBoundTolerance = 1e-6;

    ProbeRangeAutoName(ProbeRangeRef* parent, const QString& name);
    ~ProbeRangeAutoName() override;

    // The element of elements (not empty) for value: a flagged element holding value at
    // once, else the best score, the earlier of equal ones, else the first element.
    static QString pickRangeElementName(double value, const QList<RangeElement*>& elements);
    static qint32 rangeScore(double value, const RangeElement& element);

    // Stores text as the computed value, without serial or notification; false when
    // the value already is text.
    bool assignValue(const QString& text);
    // The guarded reaction: nothing while the member itself reacts.
    void dependencyChanged(hmi::param::Param* source) override;
    // The plain reaction: in a file without data the member computes again and tells
    // its observers; with data the stored choice stays.
    void followSource(hmi::param::Param* source);

    bool isChildActive(const hmi::param::Param* child) const override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    QString typeTag() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    bool recompute() const override;

private:
    ProbeRangeRef* owner() const;
    // Whether the member's configuration holds acquisition data (false outside one).
    bool configurationHoldsData() const;

    bool m_reactionGuard = false;
    // The scan's probe reference the stamp is bound through; the scan may go first.
    QPointer<hmi::param::ParamRef> m_probeRef;
};

class ProbeRangeRef : public hmi::param::TypedRef<RangeElement>
{
    Q_OBJECT
public:
    static constexpr char storedClassName[] = "model::ProbeRangeRef";
    static constexpr char autoNameChild[] = "autoName";
    static constexpr int storedVersion = 2;
    // The older forms of the value: a leading digit (an element stored under its number,
    // digitSeparator becoming digitMarker, digitMarker in front) and legacyAutomatic,
    // the automatic choice before it named an element.
    static constexpr char digitMarker[] = "_";
    static constexpr char digitSeparator[] = ".";
    static constexpr char legacyAutomatic[] = "Auto";

    ProbeRangeRef(hmi::param::Param* parent, const QString& name, hmi::param::Param* container = nullptr);
    ~ProbeRangeRef() override;

    ProbeRangeAutoName& autoName() { return m_autoName; }
    const ProbeRangeAutoName& autoName() const { return m_autoName; }
    bool isAutomatic() const;
    // "Automatic (<element>)" for the element the member chose; throws
    // ParamNotFoundException without a list or without that element.
    QString automaticText() const;

    // An equal name answers false and leaves the file alone; another tells the file
    // of the change first.
    bool setValue(const QString& name) override;
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    QString displayText() const override;
    bool acceptsTarget(hmi::param::Param* child) const override;
    int checkRange(QString& message) const override;
    Flags flags() const override { return Flags(ModeOne); }
    int version() const override { return storedVersion; }
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;
    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

private:
    // Rewrites the value attribute of an element of an older form; true when it did.
    bool convertOlderValue(const QDomElement& element);

    ProbeRangeAutoName m_autoName;
};

// The probe's value (its frequency) of the scan that node's grandparent holds; throws
// when there is no scan, no probe or no such value.
double rangeValueOfScanProbe(const hmi::param::Param* node);

} // namespace hmi::model
