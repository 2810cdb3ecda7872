/*
 * Shows a 3D view in a layout pane, steered by a view node in the file's tree. slotRefresh makes
 * the node once a file is known and connects it to slotUpdateViews, which fits the node's settings
 * to view type and model, copies them under the tree lock and then drives one of two widgets,
 * set-up or preset, without that lock. m_pendingType holds the type whose availability was last
 * applied, or the one waiting for a node; m_appliedType holds the type whose entry values were
 * last given. The type should be set before the file, as the new node starts from it.
 */
#include "view3d/layoutitemmodel3d.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/itemstatemerge.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/view3dnode.h"
#include "param/derivednodes.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/xmlcontext.h"
#include "view3d/presetview3dwidget.h"
#include "view3d/probelookup.h"
#include "view3d/setupview3dwidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <array>

namespace hmi::view3d {

using hmi::model::View3DMember;
using hmi::model::View3DNode;
using hmi::model::View3DSettings;
using hmi::param::ParamSysLocker;

// Indexed by view type, in the same order as typePresets and entryValues. The texts are only
// marked for translation here; viewTypeText translates them at each call, so a change of language
// is followed.
const char* const LayoutItemModel3D::viewTypeTexts[viewTypeCount] = {
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Wedge"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Probe"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Plan"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Scan"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Part"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Geometry"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Overall"),
    QT_TRANSLATE_NOOP("hmi::view3d::LayoutItemModel3D", "Placement"),
};

namespace {

using M = View3DMember;

// A member's number is its bit position, so it has to stay below 32 for the shift to be defined.
// Member number 3 gives 8.
constexpr quint32 bit(M member)
{
    return 1u << unsigned(member);
}

template <typename... Members>
constexpr quint32 bits(Members... members)
{
    return (bit(members) | ...);
}

// The members whose availability the type decides. The law index and the part profiles
// stay as the user left them; the dimensions are switched off before every preset.
constexpr quint32 presetMembers =
    bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::ShowScanArea, M::WireMode, M::ShowAxis,
         M::ShowScanAxis, M::CurvedPart, M::WindowMode, M::DimensionLabels, M::DimensionValues, M::WindowEdges,
         M::BeamFan, M::Skips, M::DisplayMode, M::Probe, M::Scan, M::ShowDim);
// The members setFlags may write as flags. It cuts every mask down to these, so a number such as
// Skips or DisplayMode is not written as a flag even if a table names it.
constexpr quint32 boolMembers =
    bits(M::ShowPart, M::CurvedPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::ShowDim, M::ShowScanArea,
         M::WireMode, M::ShowAxis, M::ShowScanAxis, M::DimensionLabels, M::DimensionValues, M::WindowEdges, M::BeamFan,
         M::Profiles);

// What each view type offers and how a new node of that type starts. The preset view
// (types 0, 1, 2, 4) draws the probe, the part and the scan path only; the set-up view
// (types 3, 5, 6, 7) takes every probe switch.
struct TypePreset
{
    // The members offered.
    quint32 available;
    // A new node's values: flags on, flags off, the number of skips.
    quint32 on;
    quint32 off;
    int skips;
};

// The part of the offer that the four set-up types (3, 5, 6, 7) share; their rows add to it. A
// member put here becomes available in all four.
constexpr quint32 setupCommon = bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::WireMode,
                                     M::ShowAxis, M::ShowScanAxis, M::Skips, M::CurvedPart, M::DisplayMode, M::ShowDim);

// Rows 0..7 by type; the last row for a type outside them.
constexpr TypePreset typePresets[LayoutItemModel3D::viewTypeCount + 1] = {
    // 0 wedge: the probe alone, with its dimensions.
    {bits(M::Probe, M::DimensionLabels, M::DimensionValues, M::DisplayMode),
     bits(M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::DimensionLabels, M::DimensionValues),
     bits(M::ShowPart, M::WireMode, M::ShowAxis, M::ShowScanAxis, M::ShowScanArea, M::ShowDim), 1},
    // 1 probe: its elements.
    {bits(M::Probe, M::DisplayMode), bits(M::ShowElements),
     bits(M::ShowPart, M::ShowWedge, M::WireMode, M::ShowAxis, M::ShowScanAxis, M::ShowDim), 1},
    // 2 plan: the part from above with every probe and the scan path.
    {bits(M::ShowScanAxis, M::CurvedPart, M::DisplayMode),
     bits(M::ShowPart, M::ShowScanAxis, M::CurvedPart, M::Profiles, M::ShowWedge, M::ShowElements),
     bits(M::WireMode, M::ShowDim, M::ShowAxis), 1},
    // 3 scan: one scan's beams on the set-up.
    {setupCommon | bits(M::ShowScanArea, M::WindowMode, M::DimensionLabels, M::DimensionValues, M::Scan,
                        M::WindowEdges, M::BeamFan),
     bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::ShowScanArea, M::ShowDim, M::CurvedPart,
          M::Profiles),
     bits(M::WireMode, M::ShowAxis, M::ShowScanAxis), 2},
    // 4 part: a section of the part with its skips.
    {bits(M::Skips, M::CurvedPart, M::DisplayMode), bits(M::ShowPart, M::CurvedPart, M::Profiles),
     bits(M::ShowScanAxis, M::WireMode, M::ShowDim), 1},
    // 5 geometry: the set-up with its dimensions.
    {setupCommon | bits(M::ShowScanArea, M::WindowMode, M::DimensionLabels, M::DimensionValues, M::WindowEdges),
     bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::ShowScanArea, M::ShowScanAxis, M::ShowDim,
          M::CurvedPart, M::Profiles),
     bits(M::WireMode, M::ShowAxis), 2},
    // 6 overall: the whole set-up in wires.
    {setupCommon | bits(M::ShowScanArea, M::WindowMode, M::WindowEdges),
     bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowExitPoint, M::ShowScanArea, M::WireMode, M::ShowAxis,
          M::CurvedPart, M::Profiles),
     bits(M::ShowDim), 1},
    // 7 placement: the probes on the part, without beams.
    {setupCommon | bits(M::Probe, M::DimensionLabels, M::DimensionValues),
     bits(M::ShowPart, M::ShowWedge, M::ShowElements, M::ShowScanAxis, M::CurvedPart),
     bits(M::ShowExitPoint, M::WireMode, M::ShowScanArea, M::ShowDim, M::ShowAxis), 1},
    // Outside 0..7.
    {bits(M::Skips, M::DisplayMode, M::Probe, M::Scan),
     bits(M::WireMode, M::ShowPart, M::ShowDim, M::CurvedPart, M::Profiles),
     bits(M::ShowAxis, M::ShowWedge, M::ShowElements, M::ShowScanArea, M::ShowScanAxis, M::DimensionLabels,
          M::DimensionValues, M::WindowEdges, M::BeamFan),
     1},
};

// Types such as -1 or 8 read the extra last row, so the index stays inside the table whatever the
// node holds.
const TypePreset& presetOf(int type)
{
    return typePresets[type >= 0 && type < LayoutItemModel3D::viewTypeCount ? type : LayoutItemModel3D::viewTypeCount];
}

// The values a view type is given each time a node enters it.
struct EntryValues
{
    // Masks of flags. A flag in neither mask keeps the value it had under the type before.
    quint32 on;
    quint32 off;
    // -1: left as it is.
    int skips;
    // The skips are set on a flat part only.
    bool skipsWhenFlat;
};

// There is no extra row for unknown types here: slotUpdateViews checks the range before it reads
// the table.
constexpr EntryValues entryValues[LayoutItemModel3D::viewTypeCount] = {
    {0, 0, -1, false},
    {0, 0, -1, false},
    {bits(M::ShowScanAxis), 0, -1, false},
    {bits(M::ShowScanArea, M::ShowExitPoint, M::ShowWedge, M::ShowElements, M::ShowDim),
     bits(M::ShowScanAxis, M::ShowAxis), 2, true},
    {bits(M::Profiles), bits(M::ShowScanAxis), 1, false},
    {bits(M::ShowScanAxis, M::ShowScanArea, M::ShowExitPoint, M::ShowWedge, M::ShowElements, M::ShowDim, M::ShowPart),
     bits(M::ShowAxis), 2, true},
    {bits(M::ShowPart, M::ShowExitPoint, M::WireMode, M::ShowScanArea), bits(M::ShowDim, M::ShowAxis), 1, false},
    {bits(M::ShowPart, M::ShowElements, M::ShowScanAxis, M::DimensionLabels, M::DimensionValues, M::Profiles),
     bits(M::ShowDim, M::ShowAxis, M::ShowExitPoint, M::WireMode, M::ShowScanArea), 1, false},
};

// The display mode the report-free set-up view reads as its view direction: a file with
// scans of kind 2 or 3 looks from above in the set-up types.
constexpr int topViewDirection = 0;
// Written with each availability preset, and put back when a file with scans of kind 2 or 3 enters
// type 3 while still looking from above.
constexpr int defaultDisplayMode = 3;

constexpr char refreshFailedText[] = "3D item: no binding without a file: ";
constexpr char removeFailedText[] = "3D item: its view node could not be removed: ";
constexpr char noFileText[] = "3D item: the layout names no file";
constexpr int reportPasses = 4;

// Null when there is no files section, the id is empty or the child is not a file node, so callers
// have to test the result. They hold the tree lock while they use it.
hmi::model::FileNode* openFileOrNull(const QString& fileId)
{
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    return files && !fileId.isEmpty() ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
}

void setFlags(View3DSettings& settings, quint32 members, bool value)
{
    for (int i = 0; i < hmi::model::view3DMemberCount; ++i) {
        // Both masks must hold the bit: the caller's choice and the members that really are flags.
        if (members & boolMembers & (1u << unsigned(i)))
            settings.flag(View3DMember(i))->setValue(value);
    }
}

void setDisplayMode(View3DSettings& settings, int mode)
{
    settings.displayMode()->setValue(hmi::param::ViewSettingsEnumB(mode));
}

// What the views are given, read under the tree lock and applied after it is released.
struct ViewState
{
    int type = 0;
    std::array<bool, hmi::model::view3DMemberCount> available{};
    // Indexed by member number like the array above; flags are kept as numbers, with anything but
    // 0 meaning on.
    std::array<int, hmi::model::view3DMemberCount> value{};
    QString probeName;
    QString scanName;
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    bool curved = false;
    double radius = 0.0;

    bool on(M member) const { return value[size_t(member)] != 0; }
    // A flag can stay on in the node while the type does not offer it. Then on is true and shown
    // is false, so the choice between the two decides whether such a leftover still has an effect.
    bool shown(M member) const { return available[size_t(member)] && on(member); }
    int number(M member) const { return value[size_t(member)]; }
};

// What the model says that limits the settings. A file without a configuration leaves everything
// at false and 0, which reads as a flat part without scans.
struct ModelFacts
{
    bool curved = false;
    double radius = 0.0;
    bool hasKind0or1 = false;
    bool hasKind2or3 = false;
};

// The file must not be null, and the caller holds the tree lock because the part and the scan list
// are read from the tree.
ModelFacts factsOf(const hmi::model::FileNode* file)
{
    ModelFacts facts;
    hmi::model::ConfigNode* config = file->config();
    if (!config)
        return facts;
    if (hmi::model::PartNode* part = config->part()) {
        const int shape = int(part->shape()->value());
        facts.curved = shape == 1 || shape == 2;
        // Read for every shape, so a radius above 0 does not by itself mean a curved part; curved
        // has to be asked as well.
        facts.radius = double(part->radius()->value());
    }
    if (hmi::param::Param* scans = config->scans()) {
        for (hmi::param::Param* element : scans->children()) {
            // A list element without a scan counts for neither flag. The flags add up over the
            // list, so a file with mixed scans sets both.
            if (hmi::model::ScanNode* scan = hmi::model::scanOf(element)) {
                facts.hasKind0or1 = facts.hasKind0or1 || scan->isKind0or1();
                facts.hasKind2or3 = facts.hasKind2or3 || scan->isKind2or3();
            }
        }
    }
    return facts;
}

} // namespace

// All other types go to the preset view, those outside 0..7 included.
bool LayoutItemModel3D::showsSetupView(int type)
{
    return type == 3 || type == 5 || type == 6 || type == 7;
}

// The result is -1 for the types of the set-up view and for those outside 0..7, which have no mode
// of their own.
int LayoutItemModel3D::presetDisplayMode(int type)
{
    switch (type) {
    case 0:
        return PresetView3DWidget::ProbeView;
    case 1:
        return PresetView3DWidget::ElementsView;
    case 2:
        return PresetView3DWidget::PlanView;
    case 4:
        return PresetView3DWidget::PartView;
    default:
        return -1;
    }
}

QString LayoutItemModel3D::viewTypeText(int type)
{
    // A type outside the table takes the text of type 0, which keeps the index valid.
    const int shown = type >= 0 && type < viewTypeCount ? type : 0;
    return QCoreApplication::translate("hmi::view3d::LayoutItemModel3D", viewTypeTexts[shown]);
}

LayoutItemModel3D::LayoutItemModel3D(QWidget* parent)
    : hmi::layout::LayoutItem(parent)
{
    {
        // The leaf belongs to the parameter system, so it is made under the tree lock. The block
        // ends before the widgets are built, which gives the lock back early.
        ParamSysLocker locker;
        m_flagLeaf = new hmi::param::BoolLeaf(nullptr, QLatin1String(flagLeafName), false);
    }
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_setupView = new SetupView3DWidget(this);
    // With an ignored policy the layout disregards the view's size hint: the view fills whatever
    // the pane has and does not keep the pane from shrinking.
    m_setupView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_setupView);
    // Both views live as long as the item and share the layout. slotUpdateViews shows the one the
    // type needs and hides the other.
    m_setupView->hide();
    m_presetView = new PresetView3DWidget(this);
    m_presetView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(m_presetView);
    setKind(hmi::layout::layoutKindName(hmi::layout::LayoutKind::Model3DItem));
    setFrameKind(hmi::layout::layoutKindName(hmi::layout::LayoutKind::View3DFrame));
    setLayout(layout);
    // The arrow keys move the camera: the item takes the keys its views pass on.
    setFocusPolicy(Qt::StrongFocus);
}

LayoutItemModel3D::~LayoutItemModel3D()
{
    disconnect(this, nullptr, nullptr, nullptr);
    if (!fileId().isEmpty() && !viewId().isEmpty()) {
        // An Exception leaving a destructor would end the program. Caught here, it is logged and
        // the rest of the tidying still runs.
        try {
            ParamSysLocker locker;
            // The file may have been closed before its pane. Then there is no list to search and
            // nothing to remove.
            hmi::model::FileNode* file = openFileOrNull(fileId());
            hmi::param::ListParam* views = file ? file->worker()->itemsC : nullptr;
            if (hmi::param::Param* node = views ? views->elementNamed(viewId()) : nullptr)
                views->removeElement(node);
        } catch (const Exception& e) {
            logError(QLatin1String(removeFailedText) + e.message());
        }
    }
    {
        ParamSysLocker locker;
        // Deleted under the tree lock, as it was made.
        delete m_flagLeaf;
    }
    // Deleting a child widget takes it off its parent's list, so the base class destructor does
    // not delete the views a second time.
    delete m_presetView;
    delete m_setupView;
}

// Looks the node up by its id at each call and keeps no pointer, so a node or file that has gone
// gives null and not a dangling pointer. The caller holds the tree lock for as long as it uses the
// result.
View3DNode* LayoutItemModel3D::viewNode() const
{
    if (viewId().isEmpty())
        return nullptr;
    hmi::model::FileNode* file = openFileOrNull(fileId());
    hmi::param::ListParam* views = file ? file->worker()->itemsC : nullptr;
    return views ? dynamic_cast<View3DNode*>(views->elementNamed(viewId())) : nullptr;
}

void LayoutItemModel3D::writeType(View3DNode* node, int type)
{
    // A record without a content the item knows (-1, from a name the layout did not
    // know) keeps the node's type: the leaf would refuse the write, and the refusal would
    // take back the whole load's changes, the other panes' view nodes among them.
    if (type < 0)
        return;
    hmi::model::ViewItemWriteLock write(node);
    hmi::model::View3DTypeLeaf* leaf = node->settings.viewType();
    // A protected leaf keeps its type without raising an error, and a type the node already has
    // causes no write.
    if (leaf->isWriteProtected() || node->settings.intValue(View3DMember::ViewType) == type)
        return;
    leaf->setValue(hmi::param::ViewSettingsEnumA(type));
}

void LayoutItemModel3D::setViewType(int type)
{
    // Without a node the type waits in m_pendingType until slotRefresh writes it into the new one.
    // With a node only the leaf is written and m_pendingType stays behind on purpose: the
    // difference tells slotUpdateViews to apply the new type's availability.
    if (viewId().isEmpty()) {
        m_pendingType = type;
        return;
    }
    try {
        ParamSysLocker locker;
        if (View3DNode* node = viewNode())
            writeType(node, type);
    } catch (const Exception& e) {
        logError(e.message());
    }
}

// Before a file is set this leaves type 2 pending and the flag raised, and applyBindingPreset acts
// on the flag when the node is made. On a bound item the type and its availability change at once.
// Passing false only lowers the flag; the type stays.
void LayoutItemModel3D::setForcedTypeTwo(bool on)
{
    m_forcedTypeTwo = on;
    if (!on)
        return;
    setViewType(2);
    try {
        ParamSysLocker locker;
        if (View3DNode* node = viewNode()) {
            hmi::model::ViewItemWriteLock write(node);
            applyAvailabilityPreset(node->settings);
        }
    } catch (const Exception& e) {
        logError(e.message());
    }
}

void LayoutItemModel3D::setFileId(const QString& fileId)
{
    try {
        ParamSysLocker locker;
        // A change in the list of files runs slotRefresh again, which looks for this item's node
        // anew.
        if (hmi::model::FilesSection* files = hmi::model::FilesSection::instance())
            files->connectChanged(this, SLOT(slotRefresh()));
        hmi::layout::LayoutItem::setFileId(fileId);
        m_setupView->showFile(fileId);
        m_presetView->showFile(fileId);
        hmi::model::FileNode* file = openFileOrNull(fileId);
        // The shape decides whether the part counts as curved, and with it the curved option and
        // the number of skips, so a change of shape needs another pass.
        if (file && file->config() && file->config()->part())
            file->config()->part()->shape()->connectChanged(this, SLOT(slotRefresh()));
    } catch (const Exception& e) {
        logError(e.message());
    }
    // Outside the try block, so it also runs after a logged failure, and after the locker's scope,
    // because it may go on to drive the views, which is done without the lock.
    slotRefresh();
}

// Shared by setScanName and setProbeName. Unlike a type, a name given before the item has a node
// is dropped and not kept for later, so the file has to be set first.
void LayoutItemModel3D::pointReference(bool scan, const QString& name)
{
    if (viewId().isEmpty())
        return;
    try {
        ParamSysLocker locker;
        View3DNode* node = viewNode();
        if (!node)
            return;
        hmi::model::ViewItemWriteLock write(node);
        if (scan)
            node->settings.scan()->setChildName(name);
        else
            node->settings.probe()->setChildName(name);
    } catch (const Exception& e) {
        logError(e.message());
    }
}

void LayoutItemModel3D::setScanName(const QString& name)
{
    pointReference(true, name);
}

void LayoutItemModel3D::setProbeName(const QString& name)
{
    pointReference(false, name);
}

// Fits the offered members to the type the node holds now and notes that type in m_pendingType,
// which marks the work as done for slotUpdateViews. The caller holds a ViewItemWriteLock on the
// node.
void LayoutItemModel3D::applyAvailabilityPreset(View3DSettings& settings)
{
    settings.setSwitchedOn(View3DMember::ShowDim, false);
    m_pendingType = settings.intValue(View3DMember::ViewType);
    const TypePreset& preset = presetOf(m_pendingType);
    for (int i = 0; i < hmi::model::view3DMemberCount; ++i) {
        // Type 2 offers ShowScanAxis, CurvedPart and DisplayMode, so Skips is switched off for it
        // here. LawIndex and Profiles are not among presetMembers and are passed over.
        if (presetMembers & (1u << unsigned(i)))
            settings.setSwitchedOn(View3DMember(i), (preset.available & (1u << unsigned(i))) != 0);
    }
    // A view direction chosen under the type before is not carried into the new one.
    setDisplayMode(settings, defaultDisplayMode);
}

// Gives a node its starting values. It is called only where slotRefresh has just made the node, so
// it does not overwrite what was set later.
void LayoutItemModel3D::applyBindingPreset(View3DSettings& settings)
{
    // With the type forced to 2, the type member itself is switched off in the new node.
    if (m_forcedTypeTwo)
        settings.setSwitchedOn(View3DMember::ViewType, false);
    const TypePreset& preset = presetOf(settings.intValue(View3DMember::ViewType));
    setFlags(settings, preset.on, true);
    // Flags in neither mask keep the value the node was made with; for type 1, ShowExitPoint is
    // one of them.
    setFlags(settings, preset.off, false);
    settings.skips()->setValue(preset.skips);
}

// Ties the item to its view node, making the node on the first call that has a file id. Later
// calls, set off by changes to the list of files or to the part's shape, only check that the node
// can still be found and then update the views.
void LayoutItemModel3D::slotRefresh()
{
    bool bound = false;
    try {
        ParamSysLocker locker;
        if (viewId().isEmpty() && fileId().isEmpty())
            return;
        if (fileId().isEmpty()) {
            logError(QLatin1String(refreshFailedText) + viewId());
            return;
        }
        // Runs once per item as long as setViewId below is reached: from then on the id is no
        // longer empty.
        if (viewId().isEmpty()) {
            hmi::model::FileNode* file = hmi::model::FilesSection::openFile(fileId());
            // The list names the node; the element type is the key files store.
            auto* node = dynamic_cast<View3DNode*>(
                file->worker()->itemsC->appendElement(QLatin1String(View3DNode::storedClassName)));
            if (!node)
                throw Exception(QStringLiteral("3D item: no view node made in %1").arg(fileId()), 3);
            setViewId(node->objectName());
            // The type goes in before the presets, since both read it back from the node. If -1 is
            // pending, nothing is written and the presets follow the node's own type.
            writeType(node, m_pendingType);
            {
                hmi::model::ViewItemWriteLock write(node);
                applyAvailabilityPreset(node->settings);
                applyBindingPreset(node->settings);
            }
            // From here on a change among the node's settings, whoever makes it, reaches
            // slotUpdateViews.
            node->connectSubtreeChanged(this, SLOT(slotUpdateViews()));
        }
        // Looked up afresh, because on later calls the id may name a node whose file is gone. The
        // views then stay as they are.
        bound = viewNode() != nullptr;
    } catch (const Exception& e) {
        logError(e.message());
    }
    // Called once the locker's scope has ended, so that the views are not driven under this
    // function's lock.
    if (bound)
        slotUpdateViews();
}

// Works in two halves. Under the tree lock it corrects the node's settings and copies them into a
// ViewState; after the lock is released it hands that copy to the view in use. The node's own
// changes lead back here, so a pass has to settle: the comparisons with m_pendingType and
// m_appliedType keep a second pass from repeating the presets.
void LayoutItemModel3D::slotUpdateViews()
{
    if (viewId().isEmpty())
        return;
    ViewState state;
    bool typeEntered = false;
    try {
        ParamSysLocker locker;
        View3DNode* node = viewNode();
        if (!node)
            return;
        hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
        // Palette value 1 gives white on black; any other value, or no preferences at all, gives
        // black on white.
        const bool black = prefs && prefs->uiPalette() && int(prefs->uiPalette()->value()) == 1;
        state.background = black ? Qt::black : Qt::white;
        state.foreground = black ? Qt::white : Qt::black;
        const ModelFacts facts = factsOf(hmi::model::FilesSection::openFile(fileId()));

        View3DSettings& settings = node->settings;
        hmi::model::ViewItemWriteLock write(node);
        const int type = settings.intValue(View3DMember::ViewType);
        // m_pendingType is the type last prepared, so a difference means the type was changed in
        // the node. The preset brings the two together, and the next pass skips this block.
        if (type != m_pendingType) {
            applyAvailabilityPreset(settings);
            settings.caption()->setValue(viewTypeText(type));
        }
        // Must follow the preset, which sets CurvedPart by type alone. The part has the last word:
        // a flat one withdraws the option even where the type offers it.
        settings.setSwitchedOn(View3DMember::CurvedPart, facts.curved);
        // Without a scan of kind 0 or 1 there are no laws to mark, nor windows of them to
        // edge: the law index goes back to the first law, and the scan view's law bar on it
        // has nothing to step through.
        if (!facts.hasKind0or1) {
            settings.flag(View3DMember::WindowEdges)->setValue(false);
            settings.lawIndex()->setValue(0);
            settings.setSwitchedOn(View3DMember::WindowEdges, false);
            settings.setSwitchedOn(View3DMember::LawIndex, false);
        }
        // Only the availability goes. The flag keeps its value, and the set-up view is still given
        // false because BeamFan is read through shown.
        if (!facts.hasKind2or3)
            settings.setSwitchedOn(View3DMember::BeamFan, false);

        // Binding already brings m_pendingType level with the node but does not touch
        // m_appliedType, so the entry values are given on the first pass too and not only after a
        // change of type.
        if (type != m_appliedType && type >= 0 && type < viewTypeCount) {
            const EntryValues& entry = entryValues[type];
            setFlags(settings, entry.on, true);
            setFlags(settings, entry.off, false);
            // Types 3 and 5 ask for 2 skips: a flat part gets 2, a curved one keeps its number.
            // Types 4, 6 and 7 set 1 on either, and types 0, 1 and 2 hold -1 and change nothing.
            if (entry.skips > 0 && !(entry.skipsWhenFlat && facts.curved))
                settings.skips()->setValue(entry.skips);
            if (facts.hasKind2or3 && showsSetupView(type)) {
                // Types 5, 6 and 7 turn to the view from above. Type 3 does the opposite: mode 0
                // goes back to 3, and any other mode stays.
                if (type != 3)
                    setDisplayMode(settings, topViewDirection);
                else if (settings.intValue(View3DMember::DisplayMode) == 0)
                    setDisplayMode(settings, defaultDisplayMode);
            }
            typeEntered = true;
            m_appliedType = type;
        }

        // Equal to the node's type by now: either they matched already or the preset above made
        // them match.
        state.type = m_pendingType;
        // Copied after all corrections, so the views get the settings as they ended up and not as
        // the pass found them.
        for (int i = 0; i < hmi::model::view3DMemberCount; ++i) {
            state.available[size_t(i)] = settings.isAvailable(View3DMember(i));
            state.value[size_t(i)] = settings.intValue(View3DMember(i));
        }
        state.probeName = settings.probe()->value();
        state.scanName = settings.scan()->value();
        state.curved = facts.curved;
        state.radius = facts.radius;
    } catch (const Exception& e) {
        logError(e.message());
        // A state that was only partly filled must not reach the views; they keep what they show.
        return;
    }

    // The views are driven without the tree lock: they read the tree themselves.
    const bool setup = showsSetupView(state.type);
    m_setupView->setVisible(setup);
    m_presetView->setVisible(!setup);
    if (setup) {
        SetupView3DWidget& view = *m_setupView;
        // Reset only on entering a type. Later passes leave the title alone, so one set from
        // outside, as renderModel3DImage does, outlasts ordinary updates.
        if (typeEntered) {
            view.setTitleText(QString(), titlePointSize);
            view.isolateProbe(QString());
            view.setPartOnly(false);
        }
        view.setProbeDimensionsAlt(state.type == 5);
        // Type 3 passes the chosen scan and law index, and types 5 and 6 clear the filter. Type 7
        // leaves the filter as it was.
        if (state.type == 3)
            view.setScanFilter(state.scanName, state.number(M::LawIndex));
        else if (state.type != 7)
            view.setScanFilter(QString(), 0);
        view.setSkipCount(state.number(M::Skips));
        // The switches guarded like this are passed on only while the type offers them; otherwise
        // the view keeps its last setting. Those read through shown are sent as off when not
        // offered, and those read through on follow the stored value regardless.
        if (state.available[size_t(M::ShowElements)])
            view.setShowElements(state.on(M::ShowElements));
        if (state.available[size_t(M::ShowWedge)])
            view.setShowWedge(state.on(M::ShowWedge));
        if (state.available[size_t(M::ShowScanArea)])
            view.setShowScanArea(state.on(M::ShowScanArea));
        if (state.available[size_t(M::WindowEdges)])
            view.setShowScanPart4(state.on(M::WindowEdges));
        if (state.available[size_t(M::ShowExitPoint)])
            view.setShowExitPoint(state.on(M::ShowExitPoint));
        if (state.available[size_t(M::ShowPart)])
            view.setShowPart(state.on(M::ShowPart));
        view.setPartOption(state.shown(M::CurvedPart));
        view.setViewDirection(state.number(M::DisplayMode));
        // The detail goes with the part, so a hidden part turns it off even if the profiles flag
        // is on.
        view.setPartDetail(state.on(M::Profiles) && state.on(M::ShowPart));
        view.setUseLawValues(state.shown(M::BeamFan));
        view.setShowScanAxis(state.on(M::ShowScanAxis));
        view.setWireMode(state.on(M::WireMode));
        view.setShowAxes(state.on(M::ShowAxis));
        view.setShowLegend(true);
        view.setScanParameter(state.number(M::WindowMode));
        view.setBackgroundColor(state.background, state.foreground);
        view.setTitleColour(state.foreground);
        view.setShowDimensions(state.shown(M::ShowDim));
        view.requestRender();
    } else {
        PresetView3DWidget& view = *m_presetView;
        const int mode = presetDisplayMode(state.type);
        if (typeEntered)
            view.setTitleText(QString(), titlePointSize);
        view.setScanFilter(QString(), 0);
        view.setDisplayMode(mode);
        // Types 0 and 1 show one chosen probe; the plan and part modes need no choice.
        if (mode == PresetView3DWidget::ProbeView || mode == PresetView3DWidget::ElementsView)
            view.selectProbeByName(state.probeName);
        view.setSkipCount(state.number(M::Skips));
        view.setPartOption(state.shown(M::CurvedPart));
        view.setPartDetail(state.on(M::Profiles));
        view.setScanAxisVisible(state.on(M::ShowScanAxis));
        view.setBackgroundColors(state.background, state.foreground);
        view.setTitleColour(state.foreground);
        view.setDiameterLegend(state.curved, state.radius);
        view.requestRender();
    }
}

QPixmap LayoutItemModel3D::grabImage()
{
    // m_pendingType is the type the views were last set up for, so the visible view is found
    // without reading the tree.
    VtkView3DWidget* view = showsSetupView(m_pendingType) ? static_cast<VtkView3DWidget*>(m_setupView)
                                                          : static_cast<VtkView3DWidget*>(m_presetView);
    view->setBusy();
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    view->clearBusy();
    QPixmap pixmap(size());
    // A light background is the one the views draw their legend dark on.
    pixmap.fill(view->legendStyleAlternate() ? Qt::white : Qt::black);
    // Without a frame the plain background is returned. Otherwise the frame is centred: in an item
    // 400 wide, a frame of 300 starts at 50, while one of 500 starts at -50 and loses 50 on either
    // side.
    if (!frame.isNull()) {
        QPainter painter(&pixmap);
        painter.drawImage((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
    }
    return pixmap;
}

// The record is completed even without a node or after a failure. Its state is then a document
// without a root element, which restore recognises and skips.
void LayoutItemModel3D::save(hmi::layout::LayoutItemRecord& record)
{
    record.state = QDomDocument(QLatin1String(hmi::layout::ItemStateNames::document));
    try {
        ParamSysLocker locker;
        if (View3DNode* node = viewNode()) {
            // The type may have changed since the item was loaded, so the content id is taken from
            // the node before it is copied into the record below.
            setContentId(node->settings.intValue(View3DMember::ViewType));
            QDomDocument written;
            written.setContent(
                hmi::param::XmlContext(&node->settings, hmi::param::XmlContext::Plain).bytes(-1));
            // The element belongs to another document, so a deep copy is imported into the
            // record's own before it is appended.
            record.state.appendChild(record.state.importNode(written.documentElement(), true));
        }
    } catch (const Exception& e) {
        logError(e.message());
    }
    record.scanIndex = 0;
    record.fileId = fileId();
    record.itemKind = kind();
    record.contentId = contentId();
    record.standalone = true;
}

void LayoutItemModel3D::restore(const hmi::layout::LayoutItemRecord& record,
                                const hmi::layout::StLayoutContext& context)
{
    hmi::layout::LayoutItem::restore(record, context);
    // The file named by the context goes before the one in the record, so a saved layout can be
    // opened on another file.
    const QString file = context.fileId.isEmpty() ? record.fileId : context.fileId;
    if (file.isEmpty()) {
        logError(QLatin1String(noFileText));
        return;
    }
    // Type before file: on an item without a node the type waits, and setFileId then makes the
    // node with it. The other way round, the node would start with another type's values.
    setViewType(contentId());
    setFileId(file);
    try {
        ParamSysLocker locker;
        if (hmi::model::RootSection* prefs = hmi::model::rootSectionNode())
            if (prefs->uiPalette())
                prefs->uiPalette()->connectChanged(this, SLOT(slotUpdateViews()));
        View3DNode* node = viewNode();
        if (!node)
            return;
        hmi::model::ViewItemWriteLock write(node);
        View3DSettings& settings = node->settings;
        // The node has its presets by now, so the saved settings overwrite them. The scan and
        // probe named by the context come after that and replace the saved names.
        const QDomElement saved = record.state.documentElement();
        if (!saved.isNull())
            settings.fromXml(saved);
        if (!context.scanMapping.isEmpty())
            settings.scan()->setChildName(context.scanMapping);
        if (!context.extra.isEmpty())
            settings.probe()->setChildName(context.extra);
        const int type = contentId();
        QString name;
        const QString probeName = settings.probe()->value();
        // Type 0 is captioned with the name of the probe's wedge, type 1 with the probe's and type
        // 3 with the scan's. The other types, or an empty name, leave the type's text alone.
        if ((type == 0 || type == 1) && !probeName.isEmpty()) {
            hmi::model::ProbeNode* probe = probeNodeOfFile(file, probeName);
            name = type == 0 ? probe->wedge()->objectName() : probe->objectName();
        } else if (type == 3 && !settings.scan()->value().isEmpty()) {
            name = settings.scan()->value();
        }
        const QString typeText = viewTypeText(type);
        const QString caption = name.isEmpty() ? typeText : name + QLatin1String(captionSeparator) + typeText;
        // slotUpdateViews replaces this with the bare type text as soon as the node's type differs
        // from m_pendingType.
        if (!settings.caption()->isWriteProtected())
            settings.caption()->setValue(caption);
    } catch (const Exception& e) {
        logError(e.message());
    }
    slotUpdateViews();
}

// Both views receive every camera step, the hidden one too. Return or Enter flips m_cameraMode:
// while it is on, up and down pan the preset view, otherwise they zoom it. The set-up view pans in
// either mode and is handed the mode as an argument.
void LayoutItemModel3D::keyPressEvent(QKeyEvent* event)
{
    const bool repeat = event->isAutoRepeat();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = event->key() == Qt::Key_Up;
        if (keypad) {
            // Down uses the reciprocal, so one step each way cancels out: a factor of 2 would give
            // 2 and then 0.5. Only the set-up view takes the separate factor for a held key; the
            // preset view uses the same one throughout.
            const double factor = repeat ? repeatZoomFactor : keyZoomFactor;
            m_setupView->zoomBy(up ? factor : 1.0 / factor);
            m_presetView->zoomBy(up ? keyZoomFactor : 1.0 / keyZoomFactor);
        } else {
            const double step = repeat ? repeatPanStep : keyPanStep;
            m_setupView->panVertically(up ? step : -step, m_cameraMode);
            if (m_cameraMode)
                m_presetView->panVertically(up ? keyPanStep : -keyPanStep, false);
            else
                m_presetView->zoomBy(up ? keyZoomFactor : 1.0 / keyZoomFactor);
        }
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const double step = event->key() == Qt::Key_Left ? -keyPanStep : keyPanStep;
        m_presetView->panHorizontally(step, false);
        m_setupView->panHorizontally(step, m_cameraMode);
        break;
    }
    case Qt::Key_Return:
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both do the same here.
    case Qt::Key_Enter:
        m_cameraMode = !m_cameraMode;
        break;
    default:
        // An ignored key goes on to the parent widget. Returning here also skips the accept and
        // the two redraws below.
        event->ignore();
        return;
    }
    event->accept();
    m_setupView->requestRender();
    m_presetView->requestRender();
}

void LayoutItemModel3D::keyReleaseEvent(QKeyEvent* event)
{
    // No key acts on release, so the event is left to the parent.
    event->ignore();
}

// Makes a picture for a report with a temporary item. The item adds its own view node to the file,
// and its destructor takes that node out again when the function returns, after the picture has
// been grabbed.
QPixmap renderModel3DImage(const QString& fileId, const QString& label, int viewType, QWidget* host)
{
    // A child of a hidden widget does not become visible by its own show, so the host is shown
    // first. It may also be null.
    if (host && host->isHidden())
        host->show();
    auto item = std::make_unique<LayoutItemModel3D>(host);
    item->setMinimumSize(0, 0);
    // Has to come before setFileId: applyBindingPreset looks at the forced flag only when the node
    // is made.
    if (viewType == 2)
        item->setForcedTypeTwo(true);
    item->setViewType(viewType);
    item->setFileId(fileId);
    item->resize(LayoutItemModel3D::reportItemSize, LayoutItemModel3D::reportItemSize);
    item->show();
    // Asks for the type that was really prepared and not viewType: with -1 the node keeps its own
    // type, and that one decides which view is drawn.
    const bool setup = LayoutItemModel3D::showsSetupView(item->pendingType());
    VtkView3DWidget* shown = setup ? static_cast<VtkView3DWidget*>(item->setupView())
                                   : static_cast<VtkView3DWidget*>(item->presetView());
    shown->setFixedSize(LayoutItemModel3D::reportViewSize, LayoutItemModel3D::reportViewSize);
    item->slotUpdateViews();
    // These come after slotUpdateViews, which gives the view the palette's colours. The report is
    // black on white whatever the palette says.
    if (setup) {
        item->setupView()->setShowScanPart5(false);
        item->setupView()->setBackgroundColor(Qt::white, Qt::black);
    } else {
        item->presetView()->setBackgroundColors(Qt::white, Qt::black);
    }
    if (!label.isEmpty()) {
        for (VtkView3DWidget* view : {static_cast<VtkView3DWidget*>(item->setupView()),
                                      static_cast<VtkView3DWidget*>(item->presetView())}) {
            // With a black palette the title was last set to white, which could not be seen on the
            // report's white background.
            view->setTitleColour(Qt::black);
            view->setTitleText(label, LayoutItemModel3D::titlePointSize);
        }
    }
    // Each frame read runs one render pass; the views bring their probes up to date and
    // fit their cameras over a few passes, so the report's zoom comes after them.
    for (int pass = 0; pass < reportPasses; ++pass)
        shown->grabFramebuffer();
    if (!setup)
        item->presetView()->zoomBy(LayoutItemModel3D::reportZoom);
    // Evaluated before the item is destroyed; the returned pixmap does not depend on it.
    return item->grabImage();
}

} // namespace hmi::view3d
