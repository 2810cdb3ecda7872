#include "tools/sampledata/acquisitionlayout.h"

#include "layout/hlayoutdoc.h"
#include "layout/standardlayouts.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include <QFileInfo>

#include <algorithm>

namespace sampledata {

namespace {

using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutCursorRecord;
using hmi::layout::LayoutEntry;
using hmi::layout::LayoutItemRecord;
using hmi::layout::LayoutSheet;
using hmi::layout::paneLayout;

// The view type codes of the sheets' panes.
constexpr int sectorView = 0;
constexpr int aScanView = 1;
constexpr int bScanView = 2;
constexpr int cScanView = 7;
// The B-scan along the scan: every position's samples side by side, as a single beam
// draws its holes' arcs.
constexpr int scanSideView = 8;
constexpr int tofdView = 31;
// The sheet's cursor: a cartesian crosshair (the layout's cursor record names the kind by
// its code), and its id in the layout.
constexpr int sheetCursorKind = 1;
constexpr int sheetCursorId = 1;

// The sheet an instrument shows for each scan type: the views of the scan (the file's
// only one), each with its rulers and colour scale.
HLayoutDoc sheetOf(ScanType type)
{
    switch (type) {
    case ScanType::Sectorial:
        return paneLayout(QStringLiteral("Sector Scan, A-Scan, B-Scan and C-Scan"),
                          QStringLiteral("The sector view and the A-scan of a phased-array scan above its B-scan "
                                         "and C-scan"),
                          1, {{sectorView, 0, 60}, {aScanView, 0, 40}},
                          {{bScanView, 0, 50}, {cScanView, 0, 50}});
    case ScanType::Linear:
        return paneLayout(QStringLiteral("A-Scan, B-Scan and C-Scan"),
                          QStringLiteral("The A-scan and B-scan of a linear phased-array scan above its C-scan"), 1,
                          {{aScanView, 0, 40}, {bScanView, 0, 60}}, {{cScanView, 0, 100}});
    case ScanType::Conventional:
        return paneLayout(QStringLiteral("A-Scan and B-Scan"),
                          QStringLiteral("The A-scan of a single-beam scan beside its B-scan"), 1,
                          {{aScanView, 0, 40}, {scanSideView, 0, 60}});
    case ScanType::Tofd:
        return paneLayout(QStringLiteral("TOFD and A-Scan"),
                          QStringLiteral("The TOFD view of a pitch-catch scan beside its A-scan"), 1,
                          {{tofdView, 0, 60}, {aScanView, 0, 40}});
    }
    return HLayoutDoc();
}

} // namespace

QByteArray acquisitionLayout(ScanType type, hmi::model::FileNode& file, const QString& dataPath)
{
    // As the program keeps a file's sheets: a session document of the one file, named
    // nothing, its sheet named as a main window names its first, every view bound to the
    // file, the entry telling the kinds of the file's scans.
    HLayoutDoc doc = sheetOf(type);
    doc.kind = HLayoutDoc::SessionLayout;
    doc.name.clear();
    doc.description.clear();
    LayoutEntry entry;
    {
        hmi::param::ParamSysLocker locker;
        entry.fileId = file.objectName();
        const QList<hmi::param::Param*> scans = file.config()->scans()->children();
        entry.scanCount = scans.size();
        for (int i = 0; i < scans.size(); ++i) {
            hmi::model::ScanNode* scan = hmi::model::scanOf(scans.at(i));
            entry.scanKinds.insert(i, scan ? int(scan->kind().value()) : -1);
        }
    }
    entry.filePath = QFileInfo(dataPath).absoluteFilePath();
    doc.files = {entry};
    for (QVector<LayoutSheet>& window : doc.windows) {
        for (LayoutSheet& sheet : window) {
            sheet.name = QStringLiteral("Sheet 1");
            for (LayoutItemRecord& record : sheet.items) {
                record.fileId = entry.fileId;
            }
            // One cursor for the sheet, as an instrument shows its views: the view of every
            // position (the C-scan, else the B-scan or the TOFD view) holds it and the others
            // follow it, so that a step along the scan or across the laws shows the new
            // frame in each.
            auto holder = sheet.items.end();
            for (const int kind : {cScanView, bScanView, scanSideView, tofdView})
                if (holder == sheet.items.end())
                    holder = std::find_if(sheet.items.begin(), sheet.items.end(),
                                          [kind](const LayoutItemRecord& r) { return r.contentId == kind; });
            if (holder != sheet.items.end()) {
                holder->cursors = {LayoutCursorRecord(sheetCursorKind, sheetCursorId)};
                for (LayoutItemRecord& record : sheet.items) {
                    if (&record == &*holder)
                        continue;
                    record.standalone = false;
                    record.boundCursorId = sheetCursorId;
                }
            }
        }
    }
    // The finishing pass the program runs on the sheets it collects; the entry already
    // says what the configuration holds.
    doc.collectCursorLinks();
    doc.files = {entry};
    return doc.toXml();
}

} // namespace sampledata
