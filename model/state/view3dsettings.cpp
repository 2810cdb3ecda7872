/*
 * Builds the display settings of a 3D view from a table of rows, one leaf per row, and keeps those
 * leaves consistent as other things change. The constructor creates the members in table order and
 * links them as dependencies. From then on changes arrive through each leaf's dependencyChanged,
 * which follows the skips preference, replaces a reference whose element is gone or resets a law
 * index that is out of range. Availability is computed on demand from the row's test, the member's
 * flag and other members' values. Stored elements pass through upgradedElement before they are
 * read.
 */
#include "model/state/view3dsettings.h"

#include "base/exception.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/rootsection.h"
#include "model/state/view3dnode.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace view3dmembers {

namespace {
// Must stay equal to the literal in the macro below: the macro only marks a text for translation
// under that context, and label() looks it up at run time under this one.
constexpr char view3DLabelContext[] = "View3DSettings";
#define VORLAN_LABEL(text) QT_TRANSLATE_NOOP("View3DSettings", text)
using A = Availability;
} // namespace

// Stored names are the XML element names of the members: never change one.
constexpr Row rows[view3DMemberCount] = {
    {Kind::ViewType, "type", 0, 0, "view3d_type", A::Switch, VORLAN_LABEL("View type")},
    {Kind::DisplayMode, "displayMode", 0, OnViewType, nullptr, A::Switch, VORLAN_LABEL("Display mode")},
    {Kind::Flag, "showPart", 0, OnViewType, "view3d_showPart", A::Switch, VORLAN_LABEL("Part")},
    {Kind::Flag, "curvedPart", 0, OnViewType, nullptr, A::Switch, VORLAN_LABEL("Curved part")},
    {Kind::Flag, "showWedge", 0, OnViewType, "view3d_showWedge", A::Switch, VORLAN_LABEL("Wedge")},
    {Kind::Flag, "showElements", 0, OnViewType, "view3d_showElements", A::Switch, VORLAN_LABEL("Elements")},
    {Kind::Flag, "showExitPoint", 0, OnViewType, "view3d_showExitPoint", A::Switch, VORLAN_LABEL("Exit point")},
    {Kind::Flag, "showDim", 0, OnViewType, "view3d_showDim", A::Switch, VORLAN_LABEL("Dimensions")},
    {Kind::WindowMode, "windowMode", 0, OnViewType, nullptr, A::Switch, VORLAN_LABEL("Scan window")},
    {Kind::Flag, "showScanArea", 0, OnWindowMode, "view3d_showScanArea", A::WindowShown, VORLAN_LABEL("Window")},
    {Kind::Flag, "wireMode", 1, OnViewType, "view3d_wireMode", A::Switch, VORLAN_LABEL("Wire mode")},
    {Kind::Flag, "showAxis", 0, OnViewType, "view3d_showAxis", A::Switch, VORLAN_LABEL("Axes")},
    {Kind::Flag, "showScanAxis", 0, OnViewType, "view3d_showScanAxis", A::Switch, VORLAN_LABEL("Scan axis")},
    {Kind::Skips, "nbSkips", 1, OnViewType | OnSkipsPreference, "view3d_nbSkips", A::Switch, VORLAN_LABEL("Skips")},
    {Kind::Flag, "dimensionLabels", 0, OnViewType, nullptr, A::DimensionsShown, VORLAN_LABEL("Dimension labels")},
    {Kind::Flag, "dimensionValues", 0, OnViewType, nullptr, A::DimensionsShown, VORLAN_LABEL("Dimension values")},
    {Kind::ProbeReference, "probe", 0, OnViewType, nullptr, A::Switch, VORLAN_LABEL("Probe")},
    {Kind::ScanReference, "scan", 0, OnViewType, nullptr, A::Switch, VORLAN_LABEL("Scan")},
    {Kind::LawIndex, "lawIndex", 0, OnScan | OnExitPoint, nullptr, A::TypeThreeSwitched, VORLAN_LABEL("Law")},
    {Kind::Flag, "windowEdges", 0, OnWindowMode, nullptr, A::WindowShown, VORLAN_LABEL("Window edges")},
    {Kind::Flag, "beamFan", 0, 0, nullptr, A::TypeThree, VORLAN_LABEL("Beam fan")},
    {Kind::Flag, "profiles", 0, 0, nullptr, A::Switch, VORLAN_LABEL("Part profiles")},
    {Kind::Text, "caption", 0, 0, nullptr, A::Switch, VORLAN_LABEL("Caption")},
};
#undef VORLAN_LABEL

// Some new names are also old ones, so the renaming must be applied once only: "Value2" becomes
// "Value0", and a second pass would turn that into "Value1".
const char* const typeRenames[3][2] = {{"Value0", "Value1"}, {"Value2", "Value0"}, {"Value3", "Value4"}};

} // namespace view3dmembers

namespace {

using View3DMemberKind = view3dmembers::Kind;

// What a version-1 document holds for a view type it stored without a value.
constexpr char view3DStoredTypeFallback[] = "Value0";

// The member's parent item may be written by the model's own following of the
// configuration and the preferences, in whichever transaction that runs.
void allowView3DModelWrite(const View3DSettings* settings)
{
    // Settings whose parent is not a view item have nothing to unprotect, and the call does
    // nothing.
    if (auto* item = dynamic_cast<ViewItemNode*>(settings->parentParam()))
        item->unprotectForTransaction();
}

const QStringList& view3DLawIndexBoundPaths()
{
    static const QStringList paths{QString::fromLatin1(view3dmembers::lawIndexBoundPath)};
    return paths;
}

// The availability flag and test every member adds, whatever its value type.
const View3DAvailabilityFlag* view3DAvailabilityOf(const Param* member)
{
    // A cast across to the second base class of View3DLeaf; it gives null for a null member, which
    // callers test.
    return dynamic_cast<const View3DAvailabilityFlag*>(member);
}

} // namespace

// Defined here because the conversion to Param needs the complete View3DSettings, which the header
// has only declared where the leaf constructor uses it.
Param* asParent(View3DSettings* settings)
{
    return settings;
}

// --- the members --------------------------------------------------------------------------

template <typename Base>
bool View3DLeaf<Base>::isChildActive(const Param* /*child*/) const
{
    // The child is ignored: the answer is that of this member's own row. isEditable asks the same
    // question, so a member that is not available cannot be edited either.
    return m_owner->isAvailable(this->member());
}

template <typename Base>
QString View3DLeaf<Base>::label() const
{
    return QCoreApplication::translate(view3dmembers::view3DLabelContext, view3dmembers::row(this->member()).label);
}

// The bodies of isChildActive and label exist only in this file, so a new value type needs an
// instantiation here and its extern declaration in the header.
template class View3DLeaf<hmi::param::BoolValueLeaf>;
template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumA>>;
template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumB>>;
template class View3DLeaf<hmi::param::ValueLeaf<hmi::param::ViewSettingsEnumD>>;
template class View3DLeaf<hmi::param::TextLeaf>;
template class View3DLeaf<hmi::param::IntLeaf>;

SkipsLeaf::SkipsLeaf(View3DSettings* owner, View3DMember member)
    : View3DLeaf<hmi::param::IntLeaf>(owner, member, view3dmembers::row(member).defaultValue)
{
    // This is where the OnSkipsPreference dependency of the row is made; the node's constructor
    // does not act on that bit. Without a preference leaf at this moment the row's default of 1
    // stays and no dependency is added.
    ParamSysLocker locker;
    if (hmi::param::IntLeaf* shared = preference()) {
        addDependency(shared);
        setValue(shared->value());
    }
}

hmi::param::IntLeaf* SkipsLeaf::preference()
{
    ParamSysLocker locker;
    RootSection* prefs = rootSectionNode();
    return prefs ? prefs->childAs<hmi::param::IntLeaf>(view3dmembers::skipsPreferenceName) : nullptr;
}

// Changes this leaf first and then passes the value on to the preference, through which the other
// views get it. With 3 set here, the preference becomes 3 and each dependent leaf takes 3 in its
// own dependencyChanged.
bool SkipsLeaf::setValue(const qint32& value)
{
    bool changed = false;
    {
        ParamSysLocker locker;
        changed = View3DLeaf<hmi::param::IntLeaf>::setValue(value);
    }
    // Passing on only real changes ends the round trip: a leaf that already holds the preference's
    // value does not write it back again.
    if (changed) {
        ParamSysLocker locker;
        if (hmi::param::IntLeaf* shared = preference())
            shared->setValue(value);
    }
    return changed;
}

void SkipsLeaf::dependencyChanged(Param* source)
{
    hmi::param::IntLeaf* shared = preference();
    if (shared && source == shared) {
        ParamSysLocker locker;
        // The write comes from the model and not from code holding a ViewItemWriteLock, so the
        // item has to be unprotected before setValue.
        allowView3DModelWrite(owner());
        setValue(shared->value());
    }
    // Runs for every source, since the view type is a dependency of this leaf as well.
    View3DLeaf<hmi::param::IntLeaf>::dependencyChanged(source);
}

template <typename Base>
void View3DReference<Base>::dependencyChanged(Param* source)
{
    {
        ParamSysLocker locker;
        // Acts only when the list itself reports a change and the designated element is no longer
        // in it. An emptied list leaves the value as it is, as there is nothing to move to.
        Param* list = this->container();
        // A list that still has elements always has one the reference can name.
        if (list && source == list && list->childCount() > 0 && !list->hasChild(this->value())) {
            allowView3DModelWrite(this->owner());
            // If the default brings a change, the base handling of this notification is skipped;
            // if not, it runs below as for any other source.
            if (this->setValue(this->defaultValue()))
                return;
        }
    }
    View3DLeaf<Base>::dependencyChanged(source);
}

template class View3DReference<ProbeRef>;
template class View3DReference<hmi::param::ParamRef>;

View3DProbeRef::View3DProbeRef(View3DSettings* owner, View3DMember member, Param* probes)
    : View3DReference<ProbeRef>(owner, member, probes, ProbeRef::AnyProbe, false)
{
}

View3DScanRef::View3DScanRef(View3DSettings* owner, View3DMember member, Param* scans)
    : View3DReference<hmi::param::ParamRef>(owner, member, scans, true, false)
{
}

ScanNode* View3DScanRef::scan() const
{
    // The lock covers both steps, finding the list element and getting its scan, so the element
    // cannot be looked up under one state of the tree and used under another.
    ParamSysLocker locker;
    Param* element = tryTarget();
    return element ? scanOf(element) : nullptr;
}

LawIndexLeaf::LawIndexLeaf(View3DSettings* owner, View3DMember member, View3DScanRef* scanRef)
    : View3DLeaf<hmi::param::IntLeaf>(owner, member, 0, hmi::param::PlainHolder)
    , m_scanRef(scanRef)
{
    // Binds this leaf to the law table of whichever scan is referenced. The scan reference must
    // therefore exist before this leaf is built, and the destructor has to undo the binding.
    ParamSysLocker locker;
    if (m_scanRef)
        m_scanRef->bindPaths(this, view3DLawIndexBoundPaths());
}

LawIndexLeaf::~LawIndexLeaf()
{
    ParamSysLocker locker;
    // The QPointer is null if the reference was deleted first. The node deletes its members in
    // reverse, so there the reference is still alive and is told to forget this leaf.
    if (m_scanRef)
        m_scanRef->unbind(this);
}

qint32 LawIndexLeaf::maximum() const
{
    ParamSysLocker locker;
    try {
        ScanNode* scan = m_scanRef ? m_scanRef->scan() : nullptr;
        // Indices start at 0, so 64 beams give 63. The lower bound of 0 covers a scan without
        // beams, where the subtraction would give -1, below minimum().
        return scan ? std::max(0, scan->beamCount() - 1) : 0;
    } catch (...) {
        // An unreachable scan offers the first law only.
        return 0;
    }
}

void LawIndexLeaf::dependencyChanged(Param* source)
{
    // Showing or hiding the exit point has no bearing on the scan's beam count, so the range is
    // checked for the other sources only.
    if (source != owner()->member(View3DMember::ShowExitPoint)) {
        ParamSysLocker locker;
        const qint32 current = value();
        if (current < minimum() || current > maximum()) {
            allowView3DModelWrite(owner());
            // An index out of range returns to the first law and is not moved to the nearest one:
            // with index 40 and a scan that now has 32 beams, the maximum is 31 and the value
            // becomes 0.
            setValue(view3dmembers::row(member()).defaultValue);
        }
    }
    View3DLeaf<hmi::param::IntLeaf>::dependencyChanged(source);
}

// --- the node -----------------------------------------------------------------------------

View3DSettings::View3DSettings(Param* parent, const QString& name)
    : ModelNode<View3DSettings>(parent, name)
{
    ParamSysLocker locker;
    // A parent outside a file, or a file without a configuration, gives null lists to the two
    // references below.
    FileNode* file = findOwningFile(parent);
    ConfigNode* config = file ? file->config() : nullptr;
    // The order matters: a member may only depend on one created earlier in this loop. ViewType
    // comes first, and ShowExitPoint and Scan come before LawIndex, which needs both.
    for (int i = 0; i < view3DMemberCount; ++i) {
        const auto which = View3DMember(i);
        const view3dmembers::Row& row = view3dmembers::row(which);
        Param* created = nullptr;
        switch (row.kind) {
        case View3DMemberKind::ViewType:
            created = new View3DTypeLeaf(this, which, hmi::param::ViewSettingsEnumA(row.defaultValue));
            break;
        case View3DMemberKind::DisplayMode:
            created = new View3DModeLeaf(this, which, hmi::param::ViewSettingsEnumB(row.defaultValue));
            break;
        case View3DMemberKind::WindowMode:
            created = new View3DWindowModeLeaf(this, which, hmi::param::ViewSettingsEnumD(row.defaultValue));
            break;
        case View3DMemberKind::Flag:
            // Created off even if the row's default is 1; the end of this pass switches such a
            // flag on, which in the table concerns wireMode.
            created = new View3DFlagLeaf(this, which, false);
            break;
        case View3DMemberKind::Skips:
            created = new SkipsLeaf(this, which);
            break;
        case View3DMemberKind::ProbeReference:
            created = new View3DProbeRef(this, which, config ? config->probes() : nullptr);
            break;
        case View3DMemberKind::ScanReference:
            created = new View3DScanRef(this, which, config ? config->scans() : nullptr);
            break;
        case View3DMemberKind::LawIndex:
            // scan() reads the member array, which already holds the scan reference because its
            // row precedes this one.
            created = new LawIndexLeaf(this, which, scan());
            break;
        case View3DMemberKind::Text:
            created = new View3DTextLeaf(this, which, QString());
            break;
        }
        // Has to be stored before the steps below, as flag(which) finds the new leaf through this
        // array.
        m_members[size_t(i)] = created;
        if (row.dependencies & view3dmembers::OnViewType)
            created->addDependency(member(View3DMember::ViewType));
        if (row.dependencies & view3dmembers::OnScan)
            created->addDependency(member(View3DMember::Scan));
        if (row.dependencies & view3dmembers::OnExitPoint)
            created->addDependency(member(View3DMember::ShowExitPoint));
        if (auto* reference = dynamic_cast<hmi::param::ParamRef*>(created))
            reference->setValue(reference->defaultValue());
        // Flags that start on are set through their setter, as a change.
        if (row.kind == View3DMemberKind::Flag && row.defaultValue != 0)
            flag(which)->setValue(true);
    }
    for (int i = 0; i < view3DMemberCount; ++i) {
        if (view3dmembers::rows[i].dependencies & view3dmembers::OnWindowMode)
            m_members[size_t(i)]->addDependency(member(View3DMember::WindowMode));
    }
}

View3DSettings::~View3DSettings()
{
    ParamSysLocker locker;
    // Reverse order removes dependents before what they depend on, so LawIndex can still unbind
    // from Scan, and ViewType goes last.
    for (int i = view3DMemberCount - 1; i >= 0; --i) {
        delete m_members[size_t(i)];
        // A lookup made while the remaining members are being deleted finds null instead of a
        // deleted leaf; intValue then gives 0 and isSwitchedOn gives false.
        m_members[size_t(i)] = nullptr;
    }
}

int View3DSettings::intValue(View3DMember which) const
{
    ParamSysLocker locker;
    if (View3DFlagLeaf* leaf = flag(which))
        return leaf->value() ? 1 : 0;
    if (auto* leaf = dynamic_cast<hmi::param::IntLeaf*>(member(which)))
        return leaf->value();
    // Reading through the variant lets one branch serve the three different enumeration types.
    if (auto* leaf = dynamic_cast<hmi::param::EnumLeafBase*>(member(which)))
        return hmi::param::EnumRow::valueOf(leaf->toVariant());
    return 0;
}

bool View3DSettings::isSwitchedOn(View3DMember which) const
{
    const View3DAvailabilityFlag* flagOf = view3DAvailabilityOf(member(which));
    return flagOf && flagOf->isSwitchedOn();
}

void View3DSettings::setSwitchedOn(View3DMember which, bool on)
{
    ParamSysLocker locker;
    // The const_cast only undoes the const added by the shared lookup helper; the members
    // themselves are not const.
    auto* flagOf = const_cast<View3DAvailabilityFlag*>(view3DAvailabilityOf(member(which)));
    if (!flagOf || flagOf->isSwitchedOn() == on)
        return;
    // The flag is written before the observers are told, so one that asks isAvailable in response
    // gets the new answer. An unchanged flag has already returned without notifying.
    flagOf->setSwitchedOn(on);
    member(which)->notifyObservers(false);
}

bool View3DSettings::isAvailable(View3DMember which) const
{
    ParamSysLocker locker;
    const int type = intValue(View3DMember::ViewType);
    switch (view3dmembers::row(which).availability) {
    case view3dmembers::Availability::Switch:
        return isSwitchedOn(which);
    case view3dmembers::Availability::TypeThreeSwitched:
        return isSwitchedOn(which) && type == view3dmembers::scanViewType;
    case view3dmembers::Availability::TypeThree:
        // The member's own flag plays no part here, so setSwitchedOn does not alter the
        // availability of such a member.
        return type == view3dmembers::scanViewType;
    case view3dmembers::Availability::DimensionsShown:
        // Types 0 and 1 offer these members regardless of showDim; with type 3, for example, they
        // are offered only while showDim is on. The member's own flag is not read.
        return type == 0 || type == 1 || intValue(View3DMember::ShowDim) != 0;
    case view3dmembers::Availability::WindowShown:
        // A window mode of 0 hides the member only while the mode itself is switched on. With mode
        // 0 and the mode's flag off, the member's own flag alone decides.
        return isSwitchedOn(which)
               && (intValue(View3DMember::WindowMode) != 0 || !isSwitchedOn(View3DMember::WindowMode));
    }
    return false;
}

View3DFlagLeaf* View3DSettings::flag(View3DMember which) const
{
    return dynamic_cast<View3DFlagLeaf*>(member(which));
}

// The unchecked cast here and in the accessors below relies on each row of the table standing at
// its enumerator's position with the matching kind. Moving a row without its enumerator would
// yield a pointer of the wrong type.
View3DTypeLeaf* View3DSettings::viewType() const
{
    return static_cast<View3DTypeLeaf*>(member(View3DMember::ViewType));
}

View3DModeLeaf* View3DSettings::displayMode() const
{
    return static_cast<View3DModeLeaf*>(member(View3DMember::DisplayMode));
}

View3DWindowModeLeaf* View3DSettings::windowMode() const
{
    return static_cast<View3DWindowModeLeaf*>(member(View3DMember::WindowMode));
}

SkipsLeaf* View3DSettings::skips() const
{
    return static_cast<SkipsLeaf*>(member(View3DMember::Skips));
}

View3DProbeRef* View3DSettings::probe() const
{
    return static_cast<View3DProbeRef*>(member(View3DMember::Probe));
}

View3DScanRef* View3DSettings::scan() const
{
    return static_cast<View3DScanRef*>(member(View3DMember::Scan));
}

LawIndexLeaf* View3DSettings::lawIndex() const
{
    return static_cast<LawIndexLeaf*>(member(View3DMember::LawIndex));
}

View3DTextLeaf* View3DSettings::caption() const
{
    return static_cast<View3DTextLeaf*>(member(View3DMember::Caption));
}

QDomElement View3DSettings::upgradedElement(const QDomElement& element)
{
    // QDomElement copies share their node, so only a deep clone keeps the caller's document
    // unchanged.
    QDomElement copy = element.cloneNode(true).toElement();
    // The version on the returned copy is not raised, so passing a result through here again would
    // rename its type a second time.
    if (readXmlVersion(copy) != 1)
        return copy;
    const QString tag = QLatin1String(view3dmembers::row(View3DMember::ViewType).name);
    const QDomElement stored = copy.firstChildElement(tag);
    if (stored.isNull())
        return copy;
    const QString valueName = QLatin1String(hmi::param::xml::valueAttribute);
    // A type element without a value counts as "Value0" and so ends up as "Value1". Names not in
    // the table, such as "Value1" itself, are kept.
    QString value = stored.attribute(valueName, QLatin1String(view3DStoredTypeFallback));
    for (const auto& rename : view3dmembers::typeRenames) {
        if (value == QLatin1String(rename[0])) {
            value = QLatin1String(rename[1]);
            break;
        }
    }
    // The replacement carries the value attribute alone and is appended, so the type element moves
    // from its old place to the end of the copy.
    QDomElement renamed = copy.ownerDocument().createElement(tag);
    renamed.setAttribute(valueName, value);
    copy.removeChild(stored);
    copy.appendChild(renamed);
    return copy;
}

void View3DSettings::fromXml(const QDomElement& element)
{
    // The renaming has to come before the base class reads the members, since it works on the
    // stored names and not on loaded values.
    ModelNode<View3DSettings>::fromXml(upgradedElement(element));
}

// --- the view node ------------------------------------------------------------------------

View3DNode::View3DNode(Param* parent, const QString& name)
    : ModelNode<View3DNode, ViewItemNode>(parent, name)
    , settings(this, QStringLiteral("settings"))
{
    // Runs in the constructor body, when the embedded settings and all their members already
    // exist.
    refreshItemIndex();
}

} // namespace hmi::model
