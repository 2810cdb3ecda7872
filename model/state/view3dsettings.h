#pragma once
// The display settings of one 3D view: its type, which parts of the scene it draws, wire
// mode, the number of skips (shared with every 3D view through the preferences), the
// probe and scan it shows and the law of the scan it marks. The 3D view node embeds one;
// the 3D frame's actions and the view container write its members, the 3D view reads
// them. Each member is one row of view3dmembers::rows (kind, stored name, default,
// dependencies, bound action, availability test) and every member leaf carries an
// availability flag of its own, which the view container writes:
//
//     ViewItemWriteLock locker(node);
//     node->settings.flag(View3DMember::WireMode)->setValue(false);
//     node->settings.skips()->setValue(3);          // every other 3D view follows
//     bool shown = node->settings.isAvailable(View3DMember::ShowScanArea);

#include "model/config/modelnode.h"
#include "model/config/probelist.h"
#include "param/enumleaf.h"
#include "param/paramref.h"
#include "param/valueleaf.h"

#include <QPointer>

#include <array>

namespace hmi::model {

class ScanNode;
class View3DSettings;

// The members in construction order, which is also the order of the stored elements.
enum class View3DMember : int {
    ViewType,
    DisplayMode,
    ShowPart,
    CurvedPart,
    ShowWedge,
    ShowElements,
    ShowExitPoint,
    ShowDim,
    WindowMode,
    ShowScanArea,
    WireMode,
    ShowAxis,
    ShowScanAxis,
    Skips,
    DimensionLabels,
    DimensionValues,
    Probe,
    Scan,
    LawIndex,
    WindowEdges,
    BeamFan,
    Profiles,
    Caption,
    Count
};
inline constexpr int view3DMemberCount = int(View3DMember::Count);

namespace view3dmembers {

enum class Kind : quint8 { ViewType, DisplayMode, WindowMode, Flag, Skips, ProbeReference, ScanReference, LawIndex, Text };

// When a member is offered (its availability test); Switch is the member's flag alone.
enum class Availability : quint8 { Switch, TypeThreeSwitched, TypeThree, DimensionsShown, WindowShown };

// The members a member observes.
enum Dependency : quint8 {
    OnViewType = 0x1,
    OnWindowMode = 0x2, // added once every member exists
    OnExitPoint = 0x4,
    OnScan = 0x8,
    OnSkipsPreference = 0x10,
};

struct Row
{
    Kind kind;
    // The stored XML name of the member.
    const char* name;
    int defaultValue;
    quint8 dependencies;
    // The 3D frame's action bound to the member; null for none.
    const char* action;
    Availability availability;
    // Translated in the context "View3DSettings".
    const char* label;
};

extern const Row rows[view3DMemberCount];

inline const Row& row(View3DMember member)
{
    return rows[int(member)];
}

// The view type, whose third value selects the scan view.
inline constexpr int scanViewType = 3;
// The preference every 3D view's number of skips follows.
inline constexpr char skipsPreferenceName[] = "partRepeatCount";
// The child of the referenced scan the law index is bound to.
inline constexpr char lawIndexBoundPath[] = "lawTable";
// The stored view-type value names that a version-1 document renames: {old, new}.
extern const char* const typeRenames[3][2];

} // namespace view3dmembers

// The settings node as the members' parent.
hmi::param::Param* asParent(View3DSettings* settings);

// The availability flag every member carries, on from the start; the view container
// writes it, the member's availability test reads it.
class View3DAvailabilityFlag
{
public:
    virtual ~View3DAvailabilityFlag() = default;
    bool isSwitchedOn() const { return m_switchedOn; }
    // The flag alone; View3DSettings::setSwitchedOn also tells the member's observers.
    void setSwitchedOn(bool on) { m_switchedOn = on; }

private:
    bool m_switchedOn = true;
};

// What every member adds to its value leaf: the availability flag and the availability
// test of its row.
template <typename Base>
class View3DLeaf : public Base, public View3DAvailabilityFlag
{
public:
    template <typename... Args>
    View3DLeaf(View3DSettings* owner, View3DMember member, Args&&... args)
        : Base(asParent(owner), QLatin1String(view3dmembers::row(member).name),
               std::forward<Args>(args)...)
        , m_owner(owner)
        , m_member(member)
    {
    }

    bool isChildActive(const hmi::param::Param* child) const override;
    bool isEditable() const override { return isChildActive(this) && !this->isWriteProtected(); }
    // How the scene is drawn, not what the file holds: edited on a file with data and in
    // every configuration mode, as a 2D view's display settings are.
    hmi::param::Param::Flags flags() const override { return hmi::param::Param::Flags(displayFlags); }
    QString label() const override;

    static constexpr int displayFlags = 0x57;

    View3DMember member() const { return m_member; }

protected:
    View3DSettings* owner() const { return m_owner; }

private:
    View3DSettings* m_owner;
    View3DMember m_member;
};

using View3DFlagLeaf = View3DLeaf<hmi::param::BoolValueLeaf>;
using View3DTypeLeaf = View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumA>>;
using View3DModeLeaf = View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumB>>;
using View3DWindowModeLeaf = View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumD>>;
using View3DTextLeaf = View3DLeaf<hmi::param::TextLeaf>;

// The number of skips: setting it also sets the preference, which every 3D view follows.
class SkipsLeaf : public View3DLeaf<hmi::param::IntLeaf>
{
public:
    SkipsLeaf(View3DSettings* owner, View3DMember member);
    bool setValue(const qint32& value) override;
    void dependencyChanged(hmi::param::Param* source) override;
    qint32 minimum() const override { return 1; }
    qint32 maximum() const override { return 50; }

    // The preference leaf; null before the preferences section exists.
    static hmi::param::IntLeaf* preference();
};

// The probe and the scan the view shows: a reference whose element goes moves to the
// first remaining one.
template <typename Base>
class View3DReference : public View3DLeaf<Base>
{
public:
    using View3DLeaf<Base>::View3DLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
};

class View3DProbeRef : public View3DReference<ProbeRef>
{
public:
    View3DProbeRef(View3DSettings* owner, View3DMember member, hmi::param::Param* probes);
};

class View3DScanRef : public View3DReference<hmi::param::ParamRef>
{
public:
    View3DScanRef(View3DSettings* owner, View3DMember member, hmi::param::Param* scans);
    // The scan it designates; null when none.
    ScanNode* scan() const;
};

// The law of the referenced scan the view marks, within 0 and the scan's beam count
// less one; shown through its display holder.
class LawIndexLeaf : public View3DLeaf<hmi::param::IntLeaf>
{
public:
    LawIndexLeaf(View3DSettings* owner, View3DMember member, View3DScanRef* scanRef);
    ~LawIndexLeaf() override;
    LawIndexLeaf(const LawIndexLeaf&) = delete;
    LawIndexLeaf& operator=(const LawIndexLeaf&) = delete;
    // 0 when the scan cannot be reached.
    qint32 maximum() const override;
    qint32 minimum() const override { return 0; }
    void dependencyChanged(hmi::param::Param* source) override;

private:
    QPointer<View3DScanRef> m_scanRef;
};

class View3DSettings : public ModelNode<View3DSettings>
{
public:
    static constexpr char storedClassName[] = "model::View3DSettings";
    static constexpr int storedVersion = 2;

    // The probe and scan lists are those of the file that owns parent.
    View3DSettings(hmi::param::Param* parent, const QString& name);
    ~View3DSettings() override;
    View3DSettings(const View3DSettings&) = delete;
    View3DSettings& operator=(const View3DSettings&) = delete;

    // Version-1 documents store older view-type names: they are renamed on a copy first.
    void fromXml(const QDomElement& element) override;
    static QDomElement upgradedElement(const QDomElement& element);

    hmi::param::Param* member(View3DMember which) const { return m_members[size_t(which)]; }
    // The member's value as an int (bools 0 or 1, enumerations their value); 0 for the
    // references and the caption.
    int intValue(View3DMember which) const;
    // Whether the member is offered now: its row's availability test.
    bool isAvailable(View3DMember which) const;
    // The member's availability flag, and setting it (its observers are told).
    bool isSwitchedOn(View3DMember which) const;
    void setSwitchedOn(View3DMember which, bool on);

    // Null for a member of another kind.
    View3DFlagLeaf* flag(View3DMember which) const;
    View3DTypeLeaf* viewType() const;
    View3DModeLeaf* displayMode() const;
    View3DWindowModeLeaf* windowMode() const;
    SkipsLeaf* skips() const;
    View3DProbeRef* probe() const;
    View3DScanRef* scan() const;
    LawIndexLeaf* lawIndex() const;
    View3DTextLeaf* caption() const;

private:
    std::array<hmi::param::Param*, view3DMemberCount> m_members{};
};

extern template class View3DLeaf<hmi::param::BoolValueLeaf>;
extern template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumA>>;
extern template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumB>>;
extern template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumD>>;
extern template class View3DLeaf<hmi::param::TextLeaf>;
extern template class View3DLeaf<hmi::param::IntLeaf>;

} // namespace hmi::model
