/*
 * Holds the parts of the pane tree that do not depend on the pane class: cursor look-up, the
 * orientation codes, the current item and the links between cursors. Look-ups that fail throw, and
 * linkCursors turns this into a log entry per link. The current item changes through
 * setCurrentItem, either called directly or by the focus signal of the watched root.
 */
#include "layout/layouttree.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layouttree_impl.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/style.h"
#include "param/listparam.h"
#include "param/paramsys.h"

namespace hmi::layout {

namespace {

constexpr int storedStacked = 1;
constexpr int storedSideBySide = 2;

// The cursor needs no null check, since findCursorByLayoutId throws instead of returning null.
// Valid indexes run from 0 to elementCount() - 1.
model::CursorMeasurements* cursorPoint(model::FileNode* file, int layoutId, int pointIndex)
{
    model::CursorNode* cursor = findCursorByLayoutId(file->worker()->itemsA, layoutId);
    // A negative index would wrap to a huge one: the same miss as one beyond the list.
    if (pointIndex < 0 || pointIndex >= cursor->points->elementCount())
        throw hmi::param::ParamNotFoundException(cursor->points, QString::number(pointIndex));
    return cursor->point(pointIndex);
}

} // namespace

model::CursorNode* findCursorByLayoutId(hmi::param::Param* list, int layoutId)
{
    for (hmi::param::Param* element : list->children()) {
        auto* cursor = dynamic_cast<model::CursorNode*>(element);
        if (cursor && cursor->cursorId.value() == layoutId)
            return cursor;
    }
    throw hmi::param::ParamNotFoundException(list, QString::number(layoutId));
}

model::CursorMeasurements* findCursorPoint(const QString& fileId, int layoutId, int pointIndex)
{
    return cursorPoint(model::FilesSection::openFile(fileId), layoutId, pointIndex);
}

std::optional<Qt::Orientation> splitterOrientation(int stored)
{
    switch (stored) {
    case storedStacked: return Qt::Vertical;
    case storedSideBySide: return Qt::Horizontal;
    default: return std::nullopt;
    }
}

// Inverse of splitterOrientation for both codes: 1 becomes Qt::Vertical and comes back as 1, 2
// becomes Qt::Horizontal and comes back as 2.
int storedOrientation(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? storedSideBySide : storedStacked;
}

LayoutTreeBase::LayoutTreeBase(QObject* parent)
    : QObject(parent)
{
}

// The former item is deactivated first, so setting the same item again ends with it active.
// m_currentItem is a QPointer and turns null when its item is deleted, so no deleted item is
// called here. Null leaves no current item.
void LayoutTreeBase::setCurrentItem(LayoutItem* item)
{
    if (m_currentItem)
        m_currentItem->setActive(false);
    m_currentItem = item;
    if (item)
        item->setActive(true);
}

// To be called once per root: a second call would add a second connection and run the slot twice
// for each signal.
void LayoutTreeBase::watchRoot(ChildSheet* root)
{
    connect(root, &ChildSheet::signalContentGotFocus, this, &LayoutTreeBase::slotContentGotFocus);
}

void LayoutTreeBase::slotContentGotFocus(LayoutItem* item, uint /*uuid*/)
{
    setCurrentItem(item);
}

void LayoutTreeBase::linkCursors(const HLayoutDoc& doc, const LayoutSheet& sheet, const StLayoutContext& context)
{
    hmi::param::ParamSysLocker locker;
    const QVector<LayoutCursorLink> links = doc.cursorLinks;
    for (const LayoutCursorLink& link : links) {
        // The document's links span all its sheets; a link whose cursors this sheet does not
        // hold is made when the sheet that holds them is loaded.
        bool holdsA = false;
        bool holdsB = false;
        QString fileA;
        QString fileB;
        for (const LayoutItemRecord& item : sheet.items) {
            for (const auto* records : {&item.cursors, &item.annotations}) {
                for (const LayoutCursorRecord& cursor : *records) {
                    if (cursor.layoutId == link.cursorId) {
                        holdsA = true;
                        fileA = item.fileId;
                    }
                    if (cursor.layoutId == link.linkedCursorId) {
                        holdsB = true;
                        fileB = item.fileId;
                    }
                }
            }
        }
        if (!holdsA || !holdsB)
            continue;
        // A file id in the context applies to both cursors, whatever their records say. Without
        // one, both records must name the same file, as the two points are looked up in a single
        // file.
        QString fileId = context.fileId;
        if (fileId.isEmpty()) {
            if (fileA.isEmpty() || fileB.isEmpty())
                continue;
            if (fileA != fileB) {
                logError(QStringLiteral("configs are not the same when trying to link cursors?"));
                continue;
            }
            fileId = fileA;
        }
        // The try block sits inside the loop so that one failed link does not end the others.
        try {
            model::FileNode* file = model::FilesSection::openFile(fileId);
            hmi::param::Param* pointA = cursorPoint(file, link.cursorId, link.pointIndex);
            hmi::param::Param* pointB = cursorPoint(file, link.linkedCursorId, link.linkedPointIndex);
            const model::StyleHandle style(int(link.valueKind));
            style.linkCursors(pointA, pointB);
        } catch (const Exception& e) {
            logError(QStringLiteral("Error creating links between cursors: ") + e.message());
        }
    }
}

// Matches the extern template declaration in the header: other sources using
// LayoutTree<ChildSheet> link against the members generated here.
template class LayoutTree<ChildSheet>;

} // namespace hmi::layout
