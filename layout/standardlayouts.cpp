#include "layout/standardlayouts.h"

#include "base/exception.h"
#include "layout/itemstatemerge.h"
#include "layout/layoutlibrary.h"
#include "model/state/viewrange.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"

#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace hmi::layout {

namespace {

// A layout of one sheet: its panes side by side (orientation 2) or stacked (1); a second
// row of panes, when given, lies below the first.
struct LayoutRow
{
    const char* resourcePath;
    const char* name;
    const char* description;
    int scanCount;
    std::initializer_list<PaneRow> firstRow;
    std::initializer_list<PaneRow> secondRow;
};

// View types: 0 sector view, 1 A-scan, 2 B-scan, 4 thickness B-scan, 7 C-scan, 14 top,
// 16 end, 31 TOFD depth band, 36 merged C-scan, 37 merged top.
const LayoutRow layoutRows[] = {
    // Standard layouts, one scan.
    {"layouts/sectorascan.xml", "Sector Scan and A-Scan", "The sector view of a phased-array scan beside its A-scan",
     1, {{0, 0, 60}, {1, 0, 40}}, {}},
    {"layouts/sectorascantop.xml", "Sector Scan, A-Scan and Top View",
     "The sector view and the A-scan of a phased-array scan above its top view", 1, {{0, 0, 50}, {1, 0, 50}},
     {{14, 0, 100}}},
    {"layouts/cscanascan.xml", "C-Scan and A-Scan", "The C-scan of a linear phased-array scan beside its A-scan", 1,
     {{7, 0, 60}, {1, 0, 40}}, {}},
    {"layouts/bscanascan.xml", "B-Scan and A-Scan", "The B-scan of a single-beam scan beside its A-scan", 1,
     {{2, 0, 60}, {1, 0, 40}}, {}},
    {"layouts/tofd.xml", "TOFD and A-Scan", "The TOFD view of a scan beside its A-scan", 1, {{31, 0, 60}, {1, 0, 40}},
     {}},
    // Standard layouts, two scans.
    {"layouts/twosectors.xml", "Two Sector Scans", "The sector views of two phased-array scans side by side", 2,
     {{0, 0, 50}, {0, 1, 50}}, {}},
    {"layouts/twobscans.xml", "Two B-Scans", "The B-scans of two single-beam scans side by side", 2,
     {{2, 0, 50}, {2, 1, 50}}, {}},
    {"layouts/twotofd.xml", "Two TOFD Views", "The TOFD views of two scans side by side", 2, {{31, 0, 50}, {31, 1, 50}},
     {}},
    {"layouts/twosectortofd.xml", "Sector Scan and TOFD", "A phased-array scan's sector view beside a TOFD view", 2,
     {{0, 0, 50}, {31, 1, 50}}, {}},
    {"layouts/ascanbscancscan.xml", "A-Scan, B-Scan and C-Scan",
     "The A-scan and B-scan of a linear phased-array scan above its C-scan", 1,
     {{1, 0, 40}, {2, 0, 60}}, {{7, 0, 100}}},
    // Default view layouts: one view of the dragged or extracted scan.
    {"default_view_layouts/1PAV.xml", "Phased Array", "The sector view of a phased-array scan", 1, {{0, 0, 100}}, {}},
    {"default_view_layouts/1AH.xml", "A-Scan", "The A-scan of a phased-array scan", 1, {{1, 0, 100}}, {}},
    {"default_view_layouts/1CONVH.xml", "A-Scan", "The A-scan of a single-beam scan", 1, {{1, 0, 100}}, {}},
    {"default_view_layouts/1BV.xml", "B-Scan", "The B-scan of the scan", 1, {{2, 0, 100}}, {}},
    {"default_view_layouts/TOFDV.xml", "TOFD", "The TOFD view of the scan", 1, {{31, 0, 100}}, {}},
    {"default_view_layouts/1TOPH.xml", "Top View", "The top view of the scan", 1, {{14, 0, 100}}, {}},
    {"default_view_layouts/1MERGEDTOPH.xml", "Merged Top View", "The merged top view of the scan", 1,
     {{37, 0, 100}}, {}},
    {"default_view_layouts/1ENDH.xml", "End View", "The end view of the scan", 1, {{16, 0, 100}}, {}},
    {"default_view_layouts/1CSCANH.xml", "C-Scan", "The C-scan of the scan", 1, {{7, 0, 100}}, {}},
    {"default_view_layouts/1THICKNESSB.xml", "Thickness B-Scan", "The thickness B-scan of the scan", 1,
     {{4, 0, 100}}, {}},
    {"default_view_layouts/1MERGEDCSCANH.xml", "Merged C-Scan", "The merged C-scan of the scan", 1, {{36, 0, 100}},
     {}},
};

// The view type without a colour scale among the standard panes, and the views of each
// line's peak.
constexpr int aScanViewType = 1;
constexpr int cScanViewType = 7;
constexpr int mergedCScanViewType = 36;
// The colour scale position that puts the scale right of the view.
constexpr int colourScaleRight = 2;

// The item's settings that show the rulers and the colour scale of a pane with scales, in
// the form the view item saves them; the settings a pane leaves out keep their defaults.
QDomDocument scaleOptionsOf(const PaneRow& pane)
{
    using hmi::model::ViewRoleDefinitions;
    using Names = hmi::model::ViewSettingsNode::Names;
    QDomDocument options;
    QDomElement root = options.createElement(QLatin1String(ItemStateNames::document));
    root.setAttribute(QStringLiteral("version"), hmi::model::ViewSettingsNode::storedVersion);
    auto setting = [&](const char* tag, const QString& value) {
        QDomElement element = options.createElement(QLatin1String(tag));
        element.setAttribute(QLatin1String(ItemStateNames::value), value);
        root.appendChild(element);
    };
    // The left and the bottom ruler.
    setting(Names::selectorAFlag1, QStringLiteral("true"));
    setting(Names::selectorAFlag4, QStringLiteral("true"));
    if (pane.viewType != aScanViewType) {
        setting(ViewRoleDefinitions::tags[ViewRoleDefinitions::ColourScalePosition],
                QString::number(colourScaleRight));
        // A recording is mostly noise with echoes well above it: a window of a tenth of the
        // samples' full scale shows the noise low and the echoes high. A C-scan without a
        // gate shows each line's peak over the whole sound path, which holds the wedge's
        // interface: it spans the samples' full scale.
        const bool wholePath = pane.viewType == cScanViewType || pane.viewType == mergedCScanViewType;
        setting(hmi::model::viewrange::rangeLowName, QString::number(hmi::model::viewrange::rangeEndLowest));
        setting(hmi::model::viewrange::rangeHighName,
                QString::number(wholePath ? hmi::model::viewrange::rangeEndSampleFullScale
                                          : hmi::model::viewrange::rangeEndUntouchedHigh));
    }
    options.appendChild(root);
    return options;
}

void addStandardPane(LayoutSheet& sheet, LayoutSplitNode& node, const PaneRow& pane)
{
    LayoutItemRecord record(node.id);
    record.itemKind = QLatin1String(viewItemKind);
    record.contentId = pane.viewType;
    record.scanIndex = pane.scan;
    if (pane.scales)
        record.state = scaleOptionsOf(pane);
    sheet.items.push_back(record);
}

// The panes side by side in node (a single pane is the node itself).
void fillStandardRow(LayoutSheet& sheet, LayoutSplitNode& node, std::initializer_list<PaneRow> panes)
{
    if (panes.size() == 1) {
        addStandardPane(sheet, node, *panes.begin());
        return;
    }
    node.orientation = 2;
    for (const PaneRow& pane : panes) {
        LayoutSplitChild child;
        child.size = pane.size;
        addStandardPane(sheet, child.node, pane);
        node.children.push_back(child);
    }
}

} // namespace

HLayoutDoc paneLayout(const QString& name, const QString& description, int scanCount,
                      std::initializer_list<PaneRow> firstRow, std::initializer_list<PaneRow> secondRow)
{
    HLayoutDoc doc;
    doc.kind = scanCount > 1 ? HLayoutDoc::MultiScanLayout : HLayoutDoc::SingleScanLayout;
    doc.name = name;
    doc.description = description;
    LayoutSheet sheet;
    if (secondRow.size() == 0) {
        fillStandardRow(sheet, sheet.root, firstRow);
    } else {
        sheet.root.orientation = 1;
        LayoutSplitChild top;
        top.size = 60;
        fillStandardRow(sheet, top.node, firstRow);
        LayoutSplitChild bottom;
        bottom.size = 40;
        fillStandardRow(sheet, bottom.node, secondRow);
        sheet.root.children = {top, bottom};
    }
    doc.windows = {{sheet}};
    LayoutEntry entry;
    entry.scanCount = scanCount;
    doc.files = {entry};
    return doc;
}

QList<StandardLayout> standardLayouts()
{
    QList<StandardLayout> layouts;
    for (const LayoutRow& row : layoutRows)
        layouts.append({QString::fromLatin1(row.resourcePath),
                        paneLayout(QString::fromUtf8(row.name), QString::fromUtf8(row.description), row.scanCount,
                                   row.firstRow, row.secondRow)});
    return layouts;
}

void writeStandardLayouts(const QString& folder)
{
    for (StandardLayout& layout : standardLayouts()) {
        const QString path = folder + QLatin1Char('/') + layout.resourcePath;
        if (!QDir().mkpath(QFileInfo(path).path()))
            throw Exception(QStringLiteral("Cannot make the folder of %1").arg(path), FileError);
        layout.document.saveFile(path);
    }
}

} // namespace hmi::layout
