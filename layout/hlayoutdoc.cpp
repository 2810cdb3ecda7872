/*
 * Keeps a layout document in memory: loads and saves it through LayoutXmlContext, brings its split
 * trees into binary form and fits its file and scan references to what is open. After a load,
 * bindOpenFiles gives the items the ids of the open files, and reorderScanIds adapts the scan
 * indexes to a file's present scan order. Before writing, collectCursorLinks gathers the links
 * from the live cursors by those file ids. Access to the parameter tree happens under
 * ParamSysLocker, held for a whole pass or for a single read.
 */
#include "layout/hlayoutdoc.h"

#include "layout/layoutxmlcontext.h"
#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QFileInfo>

namespace hmi::layout {

int nextLayoutId()
{
    // Advances the model's object counter and returns the new value, so layout ids share one
    // sequence with the model's object ids.
    return ++model::nextObjectId();
}

// A default-made node draws a new id, whereas a copied node keeps the id of its source.
LayoutSplitNode::LayoutSplitNode() : id(nextLayoutId()) {}

QList<int> splitChildSizes(const LayoutSplitNode& node)
{
    QList<int> sizes;
    for (const LayoutSplitChild& child : node.children)
        sizes << child.size;
    return sizes;
}

// Leaves each node with no child or exactly two, the form a splitter pane can show. A lone child
// replaces its parent, id included; with more than two, the first two are joined repeatedly. Sizes
// 10, 20, 30 and 40 become 30, 30, 40 and then 60, 40, nested to the left.
void normaliseSplitTree(LayoutSplitNode& node)
{
    if (node.children.size() == 1) {
        // Copied out first, since clear() destroys the child that is about to replace the node.
        LayoutSplitNode only = node.children.front().node;
        node.children.clear();
        node = only;
        // The child that moved up may itself have a single child or too many.
        normaliseSplitTree(node);
        return;
    }
    while (node.children.size() > 2) {
        LayoutSplitChild merged;
        merged.node.orientation = node.orientation;
        // The joined pair keeps the share its two members had together, so the remaining
        // proportions do not change.
        merged.size = node.children[0].size + node.children[1].size;
        merged.node.children.push_back(node.children[0]);
        merged.node.children.push_back(node.children[1]);
        node.children.erase(node.children.begin(), node.children.begin() + 2);
        node.children.insert(node.children.begin(), merged);
    }
    for (LayoutSplitChild& child : node.children)
        normaliseSplitTree(child.node);
}

// Stands in path for a document read from memory, where there is no file to name.
const QString HLayoutDoc::pathOfText = QStringLiteral("xml");

HLayoutDoc::HLayoutDoc()
{
    clear();
}

void HLayoutDoc::clear()
{
    kind = SingleScanLayout;
    windows.clear();
    files.clear();
    cursorLinks.clear();
    path = QString();
    name = QString();
    description = QString();
}

void HLayoutDoc::loadFile(const QString& filePath)
{
    // Clearing first means that a read that throws leaves an empty document, not the former one.
    clear();
    LayoutXmlContext context;
    *this = context.readFile(filePath);
    // Set after the assignment above, which replaces path along with everything else.
    path = filePath;
}

void HLayoutDoc::loadXml(const QByteArray& text)
{
    clear();
    // Empty text is accepted and gives an empty document without calling the reader.
    if (!text.isEmpty()) {
        LayoutXmlContext context;
        *this = context.readBytes(text);
    }
    path = pathOfText;
}

void HLayoutDoc::saveFile(const QString& filePath)
{
    LayoutXmlContext context;
    context.writeFile(*this, filePath);
    // Reached only when the write did not throw, so a failed save keeps the former path.
    path = filePath;
}

QByteArray HLayoutDoc::toXml() const
{
    LayoutXmlContext context;
    return context.toBytes(*this);
}

void HLayoutDoc::checkReadsBack() const
{
    LayoutXmlContext context;
    // The document read is dropped; the outcome is whether writing or reading throws. This
    // document itself stays unchanged.
    context.readBytes(toXml());
}

bool HLayoutDoc::isSingleSheet() const
{
    // The size tests stand before first(), which needs a non-empty list.
    return kind != SessionLayout && windows.size() == 1 && windows.first().size() == 1 && files.size() == 1;
}

// Matches files by absolute path, so a relative path in the document is resolved against the
// current directory. An entry without an open match keeps the fileId it had, and its items receive
// that one.
void HLayoutDoc::bindOpenFiles()
{
    using namespace hmi::param;
    ParamSysLocker locker;
    model::FilesSection* section = model::FilesSection::instance();
    for (LayoutEntry& entry : files) {
        const QString wanted = QFileInfo(entry.filePath).absoluteFilePath();
        const QList<Param*> open = section ? section->children() : QList<Param*>();
        for (Param* element : open) {
            auto* file = dynamic_cast<model::FileNode*>(element);
            if (file && file->value().absoluteFilePath() == wanted)
                entry.fileId = file->objectName();
        }
    }
    for (QVector<LayoutSheet>& window : windows) {
        for (LayoutSheet& sheet : window) {
            for (LayoutItemRecord& item : sheet.items) {
                // An item whose index points to no entry keeps its own fileId.
                if (item.fileIndex >= 0 && item.fileIndex < files.size())
                    item.fileId = files.at(item.fileIndex).fileId;
            }
        }
    }
}

// --- fitting to the open files --------------------------------------------------------

namespace {

// Kinds 0 and 1 form one group, 2 and 3 one each; -1 for a kind of none.
int kindGroup(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return -1;
    }
}

// The kind of each scan of the list, each read under its own hold of the lock.
QVector<int> currentScanKinds(model::ConfigNode* config, int count)
{
    QVector<int> kinds;
    for (int i = 0; i < count; ++i) {
        hmi::param::ParamSysLocker locker;
        // A scan removed between two reads has no kind.
        model::ScanNode* scan = i < config->scans()->childCount() ? model::scanOf(config->scans()->childAt(i)) : nullptr;
        kinds.append(scan ? int(scan->kind().value()) : -1);
    }
    return kinds;
}

} // namespace

// Pairs the stored scans with the open ones, group by group and in order. Stored kinds 2, 0, 1
// against current kinds 0, 2, 1 map scan 0 to 1, 1 to 0 and 2 to 2. It returns false, with nothing
// changed, when the scan count or the size of a group differs.
bool HLayoutDoc::reorderScanIds(int fileIndex, model::ConfigNode* config)
{
    if (!config || fileIndex < 0 || fileIndex >= files.size())
        return false;
    int scans = 0;
    {
        // A short hold for the count; currentScanKinds takes the lock again for each scan.
        hmi::param::ParamSysLocker locker;
        scans = config->scans()->childCount();
    }
    LayoutEntry& entry = files[fileIndex];
    if (entry.scanCount != scans)
        return false;
    const QVector<int> current = currentScanKinds(config, entry.scanCount);
    // The indexes of the current scans by group, ascending; the mapping uses them up from the
    // front.
    QVector<int> free[3];
    for (int i = 0; i < current.size(); ++i) {
        if (kindGroup(current.at(i)) >= 0)
            free[kindGroup(current.at(i))].append(i);
    }
    int stored[3] = {0, 0, 0};
    for (int i = 0; i < entry.scanCount; ++i) {
        // A stored scan without a recorded kind counts as kind 0.
        if (kindGroup(entry.scanKinds.value(i, 0)) >= 0)
            ++stored[kindGroup(entry.scanKinds.value(i, 0))];
    }
    // Equal sizes also guarantee that takeFirst below does not run on an empty list.
    for (int group = 0; group < 3; ++group) {
        if (free[group].size() != stored[group])
            return false;
    }
    QHash<int, int> mapping;
    for (int i = 0; i < entry.scanCount; ++i) {
        const int group = kindGroup(entry.scanKinds.value(i, 0));
        if (group >= 0)
            mapping.insert(i, free[group].takeFirst());
    }
    // Indexes are rewritten only after all checks have passed; one without a mapping becomes 0.
    for (QVector<LayoutSheet>& window : windows) {
        for (LayoutSheet& sheet : window) {
            for (LayoutItemRecord& item : sheet.items)
                item.scanIndex = mapping.value(item.scanIndex, 0);
        }
    }
    // The entry now has to describe the current order, to match the rewritten indexes. A second
    // call with unchanged scans then maps each scan of a known kind to itself.
    const QVector<int> now = currentScanKinds(config, entry.scanCount);
    entry.scanKinds.clear();
    for (int i = 0; i < now.size(); ++i)
        entry.scanKinds.insert(i, now.at(i));
    return true;
}

namespace {

// The links the points of one cursor hold to points of other cursors.
void appendCursorLinks(const QString& fileId, int layoutId, bool annotation, QVector<LayoutCursorLink>& links)
{
    // The caller holds the parameter lock. An id that is unknown or belongs to something else
    // gives null here and ends in the exception below.
    auto* file = dynamic_cast<model::FileNode*>(model::FilesSection::instance()->child(fileId));
    model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    // Annotations are looked up in itemsB, other cursors in itemsA.
    hmi::param::ListParam* list = worker ? (annotation ? worker->itemsB : worker->itemsA) : nullptr;
    if (!list)
        throw Exception(QStringLiteral("The file %1 has no cursors").arg(fileId), NotFoundError);
    model::CursorNode* cursor = nullptr;
    for (hmi::param::Param* element : list->children()) {
        auto* candidate = dynamic_cast<model::CursorNode*>(element);
        if (candidate && candidate->cursorId.value() == layoutId)
            cursor = candidate;
    }
    if (!cursor)
        throw Exception(QStringLiteral("The file %1 has no cursor %2").arg(fileId).arg(layoutId), NotFoundError);
    for (hmi::param::Param* element : cursor->points->children()) {
        auto* point = dynamic_cast<model::CursorMeasurements*>(element);
        if (!point)
            continue;
        // A point may lack some of its four measurement sets; those are skipped.
        for (model::MeasurementPoint* set :
             {point->scanPoint, point->framePoint, point->chainPoint, point->referencePoint}) {
            if (set)
                set->collectLinkRecords(links);
        }
    }
}

// Whether a cursor record of an item of the sheet has that layout id.
bool sheetHoldsCursor(const LayoutSheet& sheet, int layoutId)
{
    // Searches the cursors but not the annotations, so a reference to an annotation's id does not
    // count as held.
    for (const LayoutItemRecord& item : sheet.items) {
        for (const LayoutCursorRecord& cursor : item.cursors) {
            if (cursor.layoutId == layoutId)
                return true;
        }
    }
    return false;
}

// A view whose record was refused keeps that record as it was read, with references to
// cursors of other views that were never made (a gate its scan does not allow). The
// reader refuses a whole document for one such reference, so it goes, logged.
void dropReferencesToMissingCursors(QVector<QVector<LayoutSheet>>& windows)
{
    for (QVector<LayoutSheet>& window : windows) {
        for (LayoutSheet& sheet : window) {
            for (LayoutItemRecord& item : sheet.items) {
                // -1 means no reference. The cursor has to be in the same sheet; one in another
                // sheet of the window does not help.
                if (item.boundCursorId != -1 && !sheetHoldsCursor(sheet, item.boundCursorId)) {
                    logError(QStringLiteral("Layout: the pane %1 follows the cursor %2, which no pane holds; it is "
                                            "written without it")
                                 .arg(item.paneId)
                                 .arg(item.boundCursorId));
                    item.boundCursorId = -1;
                    // Having lost the cursor it followed, the item is marked as standing alone;
                    // losing the second cursor does not change this.
                    item.standalone = true;
                }
                if (item.secondCursorId != -1 && !sheetHoldsCursor(sheet, item.secondCursorId)) {
                    logError(QStringLiteral("Layout: the pane %1 refers to the cursor %2, which no pane holds; it is "
                                            "written without it")
                                 .arg(item.paneId)
                                 .arg(item.secondCursorId));
                    item.secondCursorId = -1;
                }
            }
        }
    }
}

} // namespace

void HLayoutDoc::collectCursorLinks()
{
    if (!windows.isEmpty()) {
        hmi::param::ParamSysLocker locker;
        // Links are gathered from the sheets of the first window alone, and they are added to
        // whatever cursorLinks already holds.
        for (const LayoutSheet& sheet : windows.first()) {
            for (const LayoutItemRecord& item : sheet.items) {
                for (bool annotation : {false, true}) {
                    for (const LayoutCursorRecord& record : annotation ? item.annotations : item.cursors) {
                        // Caught for each record, so a missing file or cursor costs its own links
                        // and the others are still collected.
                        try {
                            appendCursorLinks(item.fileId, record.layoutId, annotation, cursorLinks);
                        } catch (const Exception& e) {
                            logError(e.message());
                        }
                    }
                }
            }
        }
    }
    // Runs after the lock is released, as it works on the records alone, and covers all windows.
    dropReferencesToMissingCursors(windows);
    try {
        LayoutXmlContext::finishDocument(*this);
    } catch (const Exception& e) {
        // A failure to finish is logged and not passed on, so the caller keeps the document with
        // the links gathered so far.
        logError(e.message() + QStringLiteral(" (links collected)"));
    }
}

} // namespace hmi::layout
