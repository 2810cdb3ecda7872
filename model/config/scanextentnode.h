#pragma once
// How far a scan reaches (child 19): a three-way mode that picks where the reach comes
// from (0 the first multiple, 1 the part's wall, 2 the second multiple), two whole
// multiples of a base value, the extent the mode selects, a choice between the two
// multiples, and further values the scan's views and computations read. The rules are
// those of scanextentrules.h; the members read the scan, its part and its probe's wedge.

#include "model/config/modelnode.h"
#include "model/config/scanextentrules.h"
#include "model/config/scanmemberleaves.h"
#include "model/definitions/scansettingsdefinitions.h"
#include "param/derivedleaf.h"

#include <memory>

namespace hmi::model {

class ScanNode;
class ScanExtentNode;

// The extent mode, 0 to 2: its default, validity and repair follow the scan.
class ExtentModeLeaf : public hmi::param::IntLeaf
{
public:
    // The probe's node the mode follows, and the path below it to the mode's twin.
    static const QList<QStringList>& boundPaths();

    ExtentModeLeaf(ScanExtentNode* node, const QString& name);
    ~ExtentModeLeaf() override;
    qint32 defaultValue() const override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 2; }
    // The mode the scan and its wedge allow (its default always) first; a message only into
    // a collector that is not a null string.
    bool validate(QString& message) const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    ScanExtentNode* m_node;
};

// A whole multiple (k) of the base value: its default follows the mode and the part.
class ExtentMultipleLeaf : public hmi::param::DoubleLeaf
{
public:
    ExtentMultipleLeaf(ScanExtentNode* node, const QString& name, qint32 multiplier);
    double defaultValue() const override;
    double minimum() const override { return 0.0; }
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    qint32 multiplier() const { return m_multiplier; }

private:
    ScanExtentNode* m_node;
    qint32 m_multiplier;
};

// A value held within limits that follow the unit system and the scan's option: its
// upper limit is a fixed number of the current length unit.
class BoundedExtentLeaf : public hmi::param::DoubleLeaf
{
public:
    BoundedExtentLeaf(ScanExtentNode* node, const QString& name);
    double defaultValue() const override { return extent::boundedDefault; }
    double minimum() const override;
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    // The name with the label of the unit system in use.
    QString displayText() const override;

private:
    ScanExtentNode* m_node;
};

// The extent the mode selects.
class ExtentSelectedValue : public hmi::param::DerivedLeaf<double>
{
public:
    ExtentSelectedValue(ScanExtentNode* node, const QString& name);

protected:
    bool recompute() const override;

private:
    ScanExtentNode* m_node;
};

// The choice between the two multiples; it forgets itself when its source changes.
class ExtentChoiceLeaf : public ScanMemberLink
{
public:
    ExtentChoiceLeaf(ScanExtentNode* node, const QString& name);
    // The second multiple for any choice but 0, else the first.
    double chosenValue() const;

private:
    ScanExtentNode* m_node;
};

// The members' definitions, laid over their rule classes.
namespace scanextent {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ScanExtentDefinitions, ScanExtentDefinitions::Name>;
VORLAN_SCAN_EXTENT_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scanextent

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, ScanExtentDefinitions, ScanExtentDefinitions::Name)
VORLAN_SCAN_EXTENT_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The multiples' texts name the mode the first member shows and their multiple.
class ExtentMultipleDefinition : public scanextent::GeometryValue
{
public:
    using scanextent::GeometryValue::GeometryValue;
    // The word of a multiple: the first for 1, the second for any other.
    static QString multipleWord(qint32 multiplier);
    // All three throw the common exception (code 3) for a leaf without parent.
    QString label() const override { return modeName(); }
    QString longLabel() const override { return modeName(); }
    QString shortLabel() const override { return modeName(); }
    QString infoText() const override;

private:
    QString modeName() const;
};

class ScanExtentNode : public ModelNode<ScanExtentNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanExtentNode";
    static constexpr int storedVersion = 1;

    // `scan` may be null (a node outside a scan): then the scan tests answer false.
    ScanExtentNode(hmi::param::Param* parent, const QString& name, ScanNode* scan = nullptr);

    ScanNode* scan() const { return m_scan; }
    // What the rules read of the scan, its part and its configuration; the wedge is asked
    // only when withWedge is set.
    ExtentFacts facts(bool withWedge = false) const;
    // The part's wall thickness; null outside a configuration.
    hmi::param::DoubleLeaf* thickness() const;

private:
    // First, so that the members may read it while they are built.
    ScanNode* m_scan;

public:
    scanextent::ModeChoice extentMode{this, QStringLiteral("extentMode")};
    ExtentMultipleDefinition firstMultiple{this, QStringLiteral("firstMultiple"), 1};
    ExtentMultipleDefinition secondMultiple{this, QStringLiteral("secondMultiple"), 2};
    scanextent::Quantity1 constantA{this, QStringLiteral("constantA"), extent::constantA, hmi::param::LengthHolder};
    scanextent::Quantity2 constantB{this, QStringLiteral("constantB"), extent::constantB, hmi::param::LengthHolder};
    scanextent::TwinValue boundedA{this, QStringLiteral("boundedA")};
    scanextent::Quantity3 constantC{this, QStringLiteral("constantC"), extent::constantC, hmi::param::LengthHolder};
    scanextent::Quantity4 constantD{this, QStringLiteral("constantD"), extent::constantB, hmi::param::LengthHolder};
    scanextent::TwinValue boundedB{this, QStringLiteral("boundedB")};
    scanextent::SwitchChoice countValue{this, QStringLiteral("countValue"), 0};
    scanextent::DerivedValue selectedExtent{this, QStringLiteral("selectedExtent")};
    hmi::param::DoubleLeaf plainA{this, QStringLiteral("plainA"), 0.0, hmi::param::LengthHolder};
    hmi::param::DoubleLeaf plainB{this, QStringLiteral("plainB"), 0.0, hmi::param::LengthHolder};
    hmi::param::DoubleLeaf choiceSource{this, QStringLiteral("choiceSource"), 0.0, hmi::param::LengthHolder};
    hmi::param::DoubleLeaf localValue{this, QStringLiteral("localValue"), 0.0};
    std::unique_ptr<ExtentChoiceLeaf> extentChoice;
};

// The length-unit factor the preferences' unit scale gives (1 without preferences).
double currentUnitFactor();
// The unit label of the extent's lengths: the alternative unit system's for the setting
// 1, the base system's for any other value.
QString extentUnitLabel(int unitSetting);

} // namespace hmi::model
