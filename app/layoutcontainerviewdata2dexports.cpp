// The 2D view frame's exports (CSV, image, reference A-scans) and the placing of an
// extraction into another pane. The work on the view is in viewframe2dexports.h; these
// slots ask the questions and catch what the model throws.

#include "app/layoutcontainerviewdata2d.h"

#include "app/viewframe2dexports.h"
#include "app/vlchildsheet.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/childsheet.h"
#include "ui/branding.h"
#include "ui/currentfileid.h"
#include "ui/filedialogs.h"
#include "ui/usererrortext.h"
#include "views2d/viewbase.h"

#include <QApplication>
#include <QMimeData>

#include <memory>

namespace hmi::app {

namespace {

// The pane that holds widget, the widget itself not counted; null outside any pane.
hmi::layout::ChildSheet* enclosingChildSheet(QWidget* widget)
{
    // A null widget ends the loop before its first step, and placeExtraction relies on that:
    // QApplication::widgetAt gives null where none of the application's widgets lies under the
    // point.
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* pane = qobject_cast<hmi::layout::ChildSheet*>(parent))
            return pane;
    }
    return nullptr;
}

// The log gets the raw message with the slot's name in front, while the user sees only what
// userErrorText makes of it.
void reportFailure(const char* where, const Exception& e)
{
    logError(QLatin1String(where) + QStringLiteral(": ") + e.message());
    showCritical(hmi::ui::userErrorText(e.message()));
}

} // namespace

void LayoutContainerViewData2D::slotExportToCSV()
{
    try {
        // The view is fetched before the dialog opens, because the proposed file name comes from
        // it; a frame without a view returns without asking anything.
        hmi::views2d::ViewBase* shown = view();
        if (!shown)
            return;
        const QString path = hmi::ui::getSaveFileNameInLastDir(
            this, proposedViewCsvFileName(*shown), tr("Save to CSV file"), QStringLiteral("*.csv"),
            QLatin1String(hmi::ui::settingskeys::lastDirectoryCsv));
        // The view tells the user itself when it wrote nothing.
        if (!path.isEmpty())
            shown->exportToCsv(path);
    } catch (const Exception& e) {
        reportFailure("LayoutContainerViewData2D::slotExportToCSV", e);
    }
}

void LayoutContainerViewData2D::slotExportToPNG()
{
    // An empty path means the user cancelled. The frame is grabbed only after the dialog has
    // returned, so a cancel costs no grab.
    const QString chosen =
        hmi::ui::askSaveFileName(nullptr, tr("Save to PNG file"), QString(), QStringLiteral("*.png;;*.jpg"));
    if (chosen.isEmpty())
        return;
    writeFrameImage(grabImage(), imageExportPath(chosen));
}

void LayoutContainerViewData2D::slotSaveRefAScan()
{
    try {
        // The last directory is remembered under a key of its own, so choosing a folder here does
        // not move the one slotExportToCSV starts in.
        const QString path = hmi::ui::getSaveFileNameInLastDir(
            this, QStringLiteral("refAScan.csv"), tr("Save to CSV file"), QStringLiteral("*.csv"),
            QLatin1String(hmi::ui::settingskeys::lastDirectoryRefAScan));
        if (!path.isEmpty())
            saveViewReferenceAScan(view(), path);
    } catch (const Exception& e) {
        reportFailure("LayoutContainerViewData2D::slotSaveRefAScan", e);
    }
}

void LayoutContainerViewData2D::slotSaveEnvToRefAScan()
{
    try {
        saveViewEnvelopeReferences(view());
    } catch (const Exception& e) {
        reportFailure("LayoutContainerViewData2D::slotSaveEnvToRefAScan", e);
    }
}

bool LayoutContainerViewData2D::createMimeDataForExtraction(QHash<QString, QVariant>& inExtractionData,
                                                            QMimeData& mimeData, QString& createdCursor)
{
    // An exception ends as a plain false, so placeExtraction handles a throw and a refusal by the
    // same early return.
    try {
        return createExtractionMimeData(view(), hmi::ui::currentFileIdOf(this), fileId(), viewScanId(),
                                        inExtractionData, mimeData, createdCursor);
    } catch (const Exception& e) {
        reportFailure("LayoutContainerViewData2D::createMimeDataForExtraction", e);
        return false;
    }
}

void LayoutContainerViewData2D::placeExtraction(const QPoint& globalPosition)
{
    // The cast gives null both for a point outside any pane and for a pane that is not a
    // VLChildSheet; either way the release places nothing. The frame's own pane is ruled out too,
    // as is a target without content.
    auto* target = qobject_cast<VLChildSheet*>(enclosingChildSheet(QApplication::widgetAt(globalPosition)));
    hmi::layout::ChildSheet* own = enclosingChildSheet(this);
    if (!target || !own || target == own || !target->content())
        return;
    QString createdCursor;
    // The callee takes the data by non-const reference, so it works on a copy and m_extractionData
    // stays as it was.
    QHash<QString, QVariant> data = m_extractionData;
    auto mimeData = std::make_unique<QMimeData>();
    if (!createMimeDataForExtraction(data, *mimeData, createdCursor))
        return;
    // The payload is only lent to the target and is freed when this method returns. After an
    // accepted drop the new cursor must stay, since the extracted view stands on it.
    if (target->dropMimeData(mimeData.get()))
        return;
    // A refused drop leaves no cursor behind that was made for it.
    hmi::views2d::ViewBase* shown = view();
    // createdCursor is empty when no cursor was made for this drop, so a cursor that existed
    // before is not deleted here.
    if (!createdCursor.isEmpty() && shown)
        shown->deleteCursor(&createdCursor);
}

} // namespace hmi::app
