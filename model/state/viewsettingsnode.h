#pragma once
// The display settings of one 2D view: switches and modes, two selectors each derived
// from a group of switches, the palette the view uses, labels, and the range side
// (the amplitude range and the bounds that follow the view's scan or cursor). Every
// child is a class of its own, one row of ViewSettingsDefinitions each; the view node
// embeds one, and views, the view factory and the configuration panel read and write
// its children under the tree lock.
//
//     ViewSettingsNode& settings = view->settings;
//     settings.selectorB.setValue(3);             // sets the first two of its switches
//     settings.scaleMode.setValue(1);             // the view takes the second palette

#include "model/config/modelnode.h"
#include "model/definitions/defined.h"
#include "model/state/stateparameters.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewrange.h"
#include "param/derivedleaf.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <memory>

namespace hmi::model {

class SettingsGroupNode;
class ViewNode;
class ViewSettingsNode;

using SwitchableBool = SwitchableBoolLeaf;
using SwitchableInt = SwitchableIntLeaf;
using SwitchableDerivedInt = SwitchableDerivedIntLeaf;
using SwitchableDouble = SwitchableDoubleLeaf;
using SwitchablePair = SwitchablePairLeaf;

// X(Name, Base): one row and one class per child, in construction order, then the
// node classes.
#define VORLAN_VIEW_SETTINGS_DEFINITIONS(X)                                                                            \
    X(SelectorAFlag1, SwitchableBool)                                                                                  \
    X(SelectorAFlag2, SwitchableBool)                                                                                  \
    X(SelectorAFlag3, SwitchableBool)                                                                                  \
    X(SelectorAFlag4, SwitchableBool)                                                                                  \
    X(SelectorA, SwitchableDerivedInt)                                                                                 \
    X(Option1, SwitchableBool)                                                                                         \
    X(SelectorBFlag2, SwitchableBool)                                                                                  \
    X(SelectorBFlag1, SwitchableBool)                                                                                  \
    X(SelectorBFlag3, SwitchableBool)                                                                                  \
    X(SelectorB, SwitchableDerivedInt)                                                                                 \
    X(Option2, SwitchableBool)                                                                                         \
    X(ReferenceName, FlaggedTextBase)                                                                                  \
    X(CountSetting, SwitchableInt)                                                                                     \
    X(CountFlag, SwitchableBool)                                                                                       \
    X(Option3, SwitchableBool)                                                                                         \
    X(Option4, SwitchableBool)                                                                                         \
    X(PaletteName, FlaggedTextBase)                                                                                    \
    X(Option5, SwitchableBool)                                                                                         \
    X(Option6, SwitchableBool)                                                                                         \
    X(Option7, SwitchableBool)                                                                                         \
    X(Option8, param::BoolValueLeaf)                                                                                   \
    X(ScaleMode, SwitchableInt)                                                                                        \
    X(ScaleGroup, param::Param)                                                                                        \
    X(Option9, SwitchableBool)                                                                                         \
    X(Mode1, SwitchableInt)                                                                                            \
    X(Mode2, SwitchableInt)                                                                                            \
    X(ViewKindFlag, SwitchableInt)                                                                                     \
    X(Mode3, SwitchableInt)                                                                                            \
    X(Option10, SwitchableBool)                                                                                        \
    X(Mode4, SwitchableInt)                                                                                            \
    X(ScaleFactor1, SwitchableDouble)                                                                                  \
    X(ScaleFactor2, SwitchableDouble)                                                                                  \
    X(Offset, SwitchableDouble)                                                                                        \
    X(PairValue, SwitchablePair)                                                                                       \
    X(Option11, SwitchableBool)                                                                                        \
    X(Label1, FlaggedTextBase)                                                                                         \
    X(Label2, FlaggedTextBase)                                                                                         \
    X(Label3, FlaggedTextBase)                                                                                         \
    X(Label4, FlaggedTextBase)                                                                                         \
    X(SettingsGroupNode, param::Param)                                                                                 \
    X(ViewSettingsNode, SettingsGroupNode)

struct ViewSettingsDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VIEW_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// The row classes; the names without "Row" are the classes that complete them.
namespace viewsettings {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, ViewSettingsDefinitions, ViewSettingsDefinitions::Name>;
VORLAN_VIEW_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace viewsettings

// The mask of selectorA's four switches that the setter stores for a value 1 to 11
// (bit 0 the third switch, bit 1 the fourth, bit 2 the first, bit 3 the second); 0
// for any other value. The selector's recompute gives the value back for that mask.
int selectorMask(int value);
// The selector's value for a mask of its four switches.
int selectorValueOfMask(int mask);

// The plain group of settings that the configuration panel also builds on its own.
class SettingsGroupNode : public viewsettings::SettingsGroupNodeRow
{
public:
    using viewsettings::SettingsGroupNodeRow::SettingsGroupNodeRow;
    // A group of settings shows, edits and keeps its children the same way everywhere.
    Flags flags() const override { return Flags(0x57); }
};

// The value of the selector's four switches, table coded; setting it sets the switches.
class SettingsSelectorA : public viewsettings::SelectorARow
{
public:
    SettingsSelectorA(ViewSettingsNode* owner, const QString& name);
    bool setValue(const qint32& value) override;
    bool isChildActive(const hmi::param::Param* child) const override;
    // The values the preferences' selection of the same name offers; none without the
    // preferences.
    hmi::param::NamedValueList values(bool onlyAccepted) const override;

protected:
    bool recompute() const override;

private:
    hmi::param::BoolValueLeaf* switchAt(int bit) const;
    ViewSettingsNode* m_owner;
};

// The combination of three switches: none 0, the first 1, the second 2, both 3, the
// third alone 4; the third with another keeps the previous value.
class SettingsSelectorB : public viewsettings::SelectorBRow
{
public:
    SettingsSelectorB(ViewSettingsNode* owner, const QString& name);
    bool setValue(const qint32& value) override;
    bool accepts(const qint32& value) const override;
    bool isChildActive(const hmi::param::Param* child) const override;

protected:
    bool recompute() const override;

private:
    ViewSettingsNode* m_owner;
};

// The names of the file's reference A-scans, after the entry for none.
class ReferenceNameLeaf : public viewsettings::ReferenceNameRow
{
public:
    ReferenceNameLeaf(hmi::param::Param* parent, const QString& name);
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    static QString noneText();
};

// The name of the palette the view draws in, chosen among the stored palettes: a menu
// and the view's properties offer them. A name of no stored palette is kept as it is.
class PaletteNameLeaf : public viewsettings::PaletteNameRow
{
public:
    using viewsettings::PaletteNameRow::PaletteNameRow;
    bool isDiscrete() const override { return true; }
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
};

// Turned on when a flagged scan's view of type 1 counts one.
class CountFlagLeaf : public viewsettings::CountFlagRow
{
public:
    CountFlagLeaf(ViewSettingsNode* owner, const QString& name);
    bool isChildActive(const hmi::param::Param* child) const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    bool countsOneOfAFlaggedScan() const;
    ViewSettingsNode* m_owner;
};

// The scale of the view's values: 0 amplitude, 1 depth. A change gives the view the
// default palette of that scale.
class ScaleModeLeaf : public viewsettings::ScaleModeRow
{
public:
    ScaleModeLeaf(ViewSettingsNode* owner, const QString& name);
    bool setValue(const qint32& value) override;
    bool isValue0() const { return value() == 0; }
    bool isValue1() const { return value() == 1; }
    // Whether a view may show its amplitude scale (0), respectively its depth scale (1):
    // an active scale mode must hold that value, and the fourth mode be switched on.
    bool isScaleModeZeroAllowed() const;
    bool isScaleModeOneAllowed() const;

private:
    ViewSettingsNode* m_owner;
};

// The group of the scale's unit factors; it follows the scale mode.
class ScaleGroupNode : public viewsettings::ScaleGroupRow
{
public:
    ScaleGroupNode(ViewSettingsNode* owner, const QString& name);
    // The preferences' unit factor; axisFullScale instead while the scale mode is 1.
    double unitFactor() const { return viewrange::unitFactor(this); }
    double axisUnitFactor() const { return viewrange::axisUnitFactor(this); }
};

// An offset of the view's values: it only means something for recorded data, so a file
// without data reads the stored value as offsetWithoutData.
class OffsetLeaf : public viewsettings::OffsetRow
{
public:
    static constexpr char offsetWithoutData[] = "0";

    using viewsettings::OffsetRow::OffsetRow;
    void fromXml(const QDomElement& element) override;
};

// A mode whose values 2 and above need a view type: refused while the view's type is 0.
class TypedModeLeaf : public viewsettings::Mode1Row
{
public:
    using viewsettings::Mode1Row::Mode1Row;
    bool validate(QString& message) const override;
};

// A mode kept within its limits: a stored value outside them reads back as the
// default, and a value that a change leaves outside them goes to the maximum.
template <typename Row>
class BoundedModeLeaf : public Row
{
public:
    using Row::Row;
    void fromXml(const QDomElement& element) override;
    void dependencyChanged(hmi::param::Param* source) override;
};

// 1 for a merged view (type 40), else 0; back to that whenever the view's type changes.
class ViewKindFlagLeaf : public viewsettings::ViewKindFlagRow
{
public:
    ViewKindFlagLeaf(ViewSettingsNode* owner, const QString& name);
    qint32 defaultValue() const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    ViewSettingsNode* m_owner;
};

class ViewSettingsNode : public viewsettings::ViewSettingsNodeRow
{
public:
    static constexpr int storedVersion = 3;
    // The stored scale-mode text that marks a first-version range stored at half scale.
    static constexpr int halfScaleCode = 1;
    // The initial text of the first and third labels, and of the second and fourth.
    static const char* const labelTexts[2];

    // The names shared with the range side and the views.
    struct Names
    {
        static constexpr char selectorAFlag1[] = "selectorAFlag1";
        static constexpr char selectorAFlag2[] = "selectorAFlag2";
        static constexpr char selectorAFlag3[] = "selectorAFlag3";
        static constexpr char selectorAFlag4[] = "selectorAFlag4";
        static constexpr char mode1[] = "mode1";
        static constexpr char scaleFactor1[] = "scaleFactor1";
        static constexpr char viewKindFlag[] = "viewKindFlag";
    };

    ViewSettingsNode(hmi::param::Param* parent, const QString& name);

    Flags flags() const override { return Flags(0x57); }
    // Older forms are rewritten on a copy before the default reader takes it.
    void fromXml(const QDomElement& element) override;
    // A copy of a stored element of an older form rewritten to the current one, for a
    // view of the given type.
    static QDomElement upgradedElement(const QDomElement& element, int viewType);

    // The view that owns the settings; null when the parent is no view. Throws (code 3)
    // without a parent.
    ViewNode* view() const;
    // The owning view's type code; 0 without a view.
    int viewType() const;

    viewsettings::SelectorAFlag1Row selectorAFlag1;
    viewsettings::SelectorAFlag2Row selectorAFlag2;
    viewsettings::SelectorAFlag3Row selectorAFlag3;
    viewsettings::SelectorAFlag4Row selectorAFlag4;
    SettingsSelectorA selectorA;
    viewsettings::Option1Row option1;
    viewsettings::SelectorBFlag2Row selectorBFlag2;
    viewsettings::SelectorBFlag1Row selectorBFlag1;
    viewsettings::SelectorBFlag3Row selectorBFlag3;
    SettingsSelectorB selectorB;
    viewsettings::Option2Row option2;
    ReferenceNameLeaf referenceName;
    viewsettings::CountSettingRow countSetting;
    CountFlagLeaf countFlag;
    viewsettings::Option3Row option3;
    viewsettings::Option4Row option4;
    PaletteNameLeaf paletteName;
    viewsettings::Option5Row option5;
    viewsettings::Option6Row option6;
    viewsettings::Option7Row option7;
    viewsettings::Option8Row option8;
    ScaleModeLeaf scaleMode;
    ScaleGroupNode scaleGroup;
    viewsettings::Option9Row option9;
    TypedModeLeaf mode1;
    BoundedModeLeaf<viewsettings::Mode2Row> mode2;
    ViewKindFlagLeaf viewKindFlag;
    BoundedModeLeaf<viewsettings::Mode3Row> mode3;
    viewsettings::Option10Row option10;
    BoundedModeLeaf<viewsettings::Mode4Row> mode4;
    // The range side: the range input, its index and reference, the scale factors and
    // offsets, the pair value, the range ends and their eight bounds (each deleted before
    // the ends it follows).
    RangeInputLeaf rangeInput;
    RangeInputIndexLeaf rangeInputIndex;
    RangeInputRefLeaf rangeInputRef;
    viewsettings::ScaleFactor1Row scaleFactor1;
    viewsettings::ScaleFactor2Row scaleFactor2;
    OffsetLeaf offset1;
    OffsetLeaf offset2;
    viewsettings::PairValueRow pairValue;
    RangeEndLeaf rangeLow;
    RangeEndLeaf rangeHigh;
    std::unique_ptr<ViewRangeBoundLeaf> lowBoundA;
    std::unique_ptr<ViewRangeBoundLeaf> highBoundA;
    std::unique_ptr<ViewRangeLimitLeaf> lowBoundB;
    std::unique_ptr<ViewRangeLimitLeaf> highBoundB;
    std::unique_ptr<ViewRangeFractionLeaf> lowBoundC;
    std::unique_ptr<ViewRangeFractionLeaf> highBoundC;
    std::unique_ptr<ViewAxisFractionLeaf> lowBoundD;
    std::unique_ptr<ViewAxisFractionLeaf> highBoundD;
    viewsettings::Option11Row option11;
    viewsettings::Label1Row label1;
    viewsettings::Label2Row label2;
    viewsettings::Label3Row label3;
    viewsettings::Label4Row label4;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ViewSettingsDefinitions, ViewSettingsDefinitions::Name)
VORLAN_VIEW_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
