// The sheet's report and CSV commands: what they ask, what they collect from the panes
// and the file, and what they hand to the report generator and the CSV exporters.

#include "app/csvexportdialog.h"
#include "app/reportdialog.h"
#include "app/sheet.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/palettetheme.h"
#include "layout/layoutsheetwidget.h"
#include "model/config/scanentry.h"
#include "model/config/scannodecommon.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "ui/csvconfigurationexporter.h"
#include "ui/csvdataexporter.h"
#include "ui/currentfileid.h"
#include "ui/filedialogs.h"
#include "ui/usererrortext.h"
#include "widgets/propertypaths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSpinBox>

#include <algorithm>
#include <memory>

namespace hmi::app {

using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutEntry;
using hmi::layout::LayoutFrameBase;
using hmi::layout::LayoutItem;
using hmi::param::ParamNotFoundException;
using hmi::param::ParamSysLocker;
using hmi::report::ReportGenerator;
using hmi::report::ViewEntry;

namespace {

// The one slot for the 3D renderer: setModel3DImageRenderer writes through the returned reference
// and renderModel3DImage reads it. As a local static it is built on first use.
Model3DImageRenderer& model3DImageRenderer()
{
    static Model3DImageRenderer renderer;
    return renderer;
}

// With no renderer installed this gives a null pixmap, which slotCreateReport passes on to the
// generator as it is.
QPixmap renderModel3DImage(const QString& fileId, int viewType, QWidget* host)
{
    const Model3DImageRenderer& renderer = model3DImageRenderer();
    return renderer ? renderer(fileId, QString(), viewType, host) : QPixmap();
}

// The preference whose flag adds the annotation table to the sheet's reports; the
// generator's own option mask leaves it out.
constexpr int annotationReportSection = 2;
// The two 3D pictures of a report and the view types they show.
constexpr uint model3DFlags = hmi::report::reportflags::details | hmi::report::reportflags::secondPicture3d;
constexpr int firstModelViewType = 2;
constexpr int secondModelViewType = 6;

constexpr char pdfSuffix[] = ".pdf";
constexpr char csvSuffix[] = ".csv";

// Only the last suffix is replaced, so "plate.01.dat" becomes "plate.01.pdf". The file must not be
// null.
QString defaultFileName(const hmi::model::FileNode* file, const char* suffix)
{
    return file->value().completeBaseName() + QLatin1String(suffix);
}

// Null when there is no root section or the leaf is not found, so callers test the result. They
// also hold the tree lock for as long as they use the pointer.
hmi::param::ValueLeaf<hmi::param::CsvExportContent>* csvChoiceLeaf()
{
    hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
    return prefs ? prefs->childAs<hmi::param::ValueLeaf<hmi::param::CsvExportContent>>("selectorC") : nullptr;
}

// The progress of a report, whose steps cannot be cancelled.
std::unique_ptr<QProgressDialog> reportProgress()
{
    auto progress = std::make_unique<QProgressDialog>(Sheet::tr("In Progress... Please wait..."), QString(), 0, 100,
                                                      QApplication::activeWindow(), Qt::Dialog);
    progress->setObjectName(QStringLiteral("ReportProgress"));
    progress->setWindowTitle(Sheet::tr("Report"));
    progress->setMinimumSize(400, 500);
    progress->setCancelButton(nullptr);
    return progress;
}

// The choices the CSV dialog offers for the file. Under the tree lock.
CsvExportChoices csvChoicesOf(const hmi::model::FileNode* file)
{
    CsvExportChoices choices;
    try {
        // The end of a whole-file export, offered as the last frame (1-based).
        choices.frameMaximum = hmi::ui::CsvDataExporter::defaultFrameEnd(file);
    } catch (const ParamNotFoundException&) {
        // Passed on so that slotCreateCSV ends quietly for a file that is gone. Any other failure
        // costs only the frame count, which is then marked as unknown with -1.
        throw;
    } catch (const Exception& e) {
        logWarning(QStringLiteral("Sheet::slotCreateCSV: no frame count: ") + e.message());
        choices.frameMaximum = -1;
    }
    choices.hasData = file->hasData();
    const hmi::param::Param* scans = file->config() ? file->config()->scans() : nullptr;
    if (!scans)
        return choices;
    int index = 0;
    for (hmi::param::Param* element : scans->children()) {
        // The data export takes a scan by its place in the frames, the list's order.
        choices.scans.append({element->label(), index++});
        // lawMaximum ends as the largest law count in the list: 16, 64 and 32 give 64. An entry
        // that is not a ScanNodeCommon counts as 0 laws but still uses up an index, so the scans
        // after it keep their place.
        if (auto* scan = dynamic_cast<hmi::model::ScanNodeCommon*>(hmi::model::scanOf(element)))
            choices.lawMaximum = std::max(choices.lawMaximum, int(scan->lawCountLeaf().value()));
        else
            choices.lawMaximum = std::max(choices.lawMaximum, 0);
    }
    return choices;
}

} // namespace

void setModel3DImageRenderer(Model3DImageRenderer renderer)
{
    model3DImageRenderer() = std::move(renderer);
}

// Lists the sheet's views leaf by leaf, in the order of the layout tree's iterator. An empty
// fileId switches the filter off, so views of different files can be in the result.
QList<ViewEntry> Sheet::reportViews(const QString& fileId)
{
    QList<ViewEntry> views;
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&m_tree.root()); !leaf.atEnd(); ++leaf) {
        LayoutItem* item = (*leaf)->content();
        // A framed view is judged by the item inside the frame. That item can be null, which the
        // next test covers together with an empty leaf.
        if (item && item->isFrame())
            item = static_cast<LayoutFrameBase*>(item)->item();
        if (!item || (!fileId.isEmpty() && item->fileId() != fileId))
            continue;
        ViewEntry entry;
        entry.kind = item->contentId();
        entry.viewName = item->viewId();
        entry.number = item->viewNumber();
        {
            // The file is looked up by the item's own id, as an empty filter lets several files
            // through. The lock is held only while the tree is read; the entry keeps names, not
            // node pointers, so it stays usable afterwards.
            ParamSysLocker locker;
            auto* file = qobject_cast<hmi::model::FileNode*>(
                hmi::widgets::childNamed(hmi::model::FilesSection::instance(), item->fileId()));
            hmi::model::FileWorkerNode* worker = file ? file->worker() : nullptr;
            if (worker && worker->itemsA) {
                for (hmi::param::Param* child : worker->itemsA->children()) {
                    auto* cursor = dynamic_cast<hmi::model::CursorNode*>(child);
                    hmi::model::ViewNode* view = cursor ? cursor->view() : nullptr;
                    // A cursor is matched to the entry by the name of the view it points to; a
                    // cursor without a view is passed over.
                    if (view && view->objectName() == entry.viewName)
                        entry.cursorNames << cursor->objectName();
                }
            }
        }
        views << entry;
    }
    return views;
}

// Asks for the options, takes the pictures, asks for the path and only then collects the views and
// runs the generator. The tree lock is taken in short blocks, so it is not held while the path
// question is open.
void Sheet::slotCreateReport()
{
    {
        ReportDialog options(hmi::ui::currentFileIdOf(this), this);
        if (options.exec() != QDialog::Accepted)
            return;
    }
    // Read again because the dialog ran an event loop, during which the current file may have
    // changed.
    const QString fileId = hmi::ui::currentFileIdOf(this);
    QPixmap first3d;
    QPixmap second3d;
    const QPixmap sheetPicture = grabImage();
    std::unique_ptr<QProgressDialog> progress = reportProgress();
    progress->setValue(1);
    QPixmap layoutPicture(hmi::report::reportlayout::layoutPictureWidth,
                          hmi::report::reportlayout::layoutPictureHeight);
    HLayoutDoc doc;
    doc.files.append(LayoutEntry());
    doc.windows.append({describeLayout()});
    doc.collectCursorLinks();
    try {
        QString fileName;
        {
            // The file pointer is used only under this lock. What is needed later is drawn into
            // layoutPicture or copied into fileName.
            ParamSysLocker locker;
            hmi::model::FileNode* file = hmi::model::FilesSection::openFile(fileId);
            hmi::layout::buildLayoutWidget(doc, file->config(), &layoutPicture, hmi::darkPalette, true);
            fileName = defaultFileName(file, pdfSuffix);
        }
        QString path = hmi::ui::getSaveFileNameInLastDir(this, fileName, tr("Save report as..."),
                                                         tr("Report files (*.pdf)"),
                                                         QLatin1String(hmi::ui::settingskeys::lastDirectory));
        progress->setValue(20);
        if (path.isEmpty())
            return;
        // "report" becomes "report.pdf", while "report.PDF" is kept because case is ignored.
        if (!path.endsWith(QLatin1String(pdfSuffix), Qt::CaseInsensitive))
            path += QLatin1String(pdfSuffix);
        progress->setValue(40);

        ReportGenerator generator(fileId, QString());
        const QList<ViewEntry> views = reportViews(fileId);
        const QStringList annotations = annotationIds();
        uint flags = 0;
        ReportGenerator::readOptions(flags);
        {
            ParamSysLocker locker;
            hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
            auto* section = prefs ? prefs->reportSection(annotationReportSection) : nullptr;
            if (section && section->value())
                flags |= hmi::report::reportflags::annotations;
        }
        // Both bits must be set. With details alone the masked value differs from model3DFlags, so
        // nothing is rendered and both 3D pictures stay null.
        if ((flags & model3DFlags) == model3DFlags) {
            progress->setValue(60);
            first3d = renderModel3DImage(fileId, firstModelViewType, progress.get());
            progress->setValue(80);
            second3d = renderModel3DImage(fileId, secondModelViewType, progress.get());
        }
        progress->setValue(90);
        generator.setPixmaps(layoutPicture, sheetPicture, first3d, second3d);
        // The annotations go over by address, so the list has to live until generate has returned.
        generator.setContent(views, &annotations, flags);
        if (!generator.generate(path))
            showCritical(tr("Error creating report file."), QString(), QDir::toNativeSeparators(path));
    } catch (const ParamNotFoundException&) {
        // The file went while the questions were open: nothing to report on.
        return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotCreateReport: ") + e.message());
        showCritical(tr("Error creating report file."), QString(), hmi::ui::userErrorText(e.message()));
    }
    // Reached after a finished report and after a reported failure alike. At its maximum a
    // QProgressDialog resets and hides itself by default.
    progress->setValue(100);
}

// Collects the choices, asks the questions, then writes. The lock is released before each dialog
// opens, and from then on only the copied choices and file name are used.
void Sheet::slotCreateCSV()
{
    const QString fileId = hmi::ui::currentFileIdOf(this);
    if (fileId.isEmpty())
        return;
    CsvExportChoices choices;
    QString fileName;
    try {
        ParamSysLocker locker;
        auto* choice = csvChoiceLeaf();
        choices.lastChoice = choice ? int(choice->value()) : 0;
        hmi::model::FileNode* file = hmi::model::FilesSection::openFile(fileId);
        // csvChoicesOf returns a fresh structure that overwrites the whole of choices, so the
        // stored choice is carried across in a local.
        const int lastChoice = choices.lastChoice;
        choices = csvChoicesOf(file);
        choices.lastChoice = lastChoice;
        fileName = defaultFileName(file, csvSuffix);
    } catch (const ParamNotFoundException&) {
        return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotCreateCSV: ") + e.message());
        return;
    }

    CsvExportDialog dialog(this, choices);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool configuration = dialog.configurationChosen();
    try {
        ParamSysLocker locker;
        // Stored as 0 for the configuration and 1 for the data once the dialog is accepted, so it
        // is kept even when the path question is then cancelled. A failure to store it is logged
        // and the export goes on.
        if (auto* choice = csvChoiceLeaf())
            choice->setValue(hmi::param::CsvExportContent(configuration ? 0 : 1));
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotCreateCSV: ") + e.message());
    }
    if (!configuration && !choices.hasData)
        return;
    const QString path = hmi::ui::getSaveFileNameInLastDir(this, fileName, tr("Export CSV to..."), tr("CSV (*.csv)"),
                                                           QLatin1String(hmi::ui::settingskeys::lastDirectoryCsv));
    if (path.isEmpty())
        return;
    bool written = false;
    bool cancelled = false;
    try {
        if (configuration) {
            hmi::ui::CsvConfigurationExporter exporter(this, -1);
            written = exporter.save(path);
            cancelled = exporter.wasCancelled();
        } else {
            // The spin boxes count from 1; the exporter takes a first index and an end.
            // Without scans there is no law row: every law.
            const int lawFrom = dialog.lawFrom() ? dialog.lawFrom()->value() - 1 : 0;
            // Laws 3 to 5 in the dialog become first index 2 and end 5, which covers indexes 2, 3
            // and 4; the end is exclusive, so nothing is subtracted from it. The frames are
            // converted the same way in the call below.
            const int lawTo = dialog.lawTo() ? dialog.lawTo()->value() : -1;
            hmi::ui::CsvDataExporter exporter(this, dialog.scanChosen(), dialog.frameFrom()->value() - 1,
                                              dialog.frameTo()->value(), lawFrom, lawTo, dialog.rawChosen());
            written = exporter.save(path);
            cancelled = exporter.wasCancelled();
        }
    } catch (const ParamNotFoundException&) {
        return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotCreateCSV: ") + e.message());
    }
    // A cancelled export stays silent. An exception out of save leaves both flags false and so
    // brings up this message too, unlike a missing file, which has already returned.
    if (!written && !cancelled)
        showCritical(tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)));
}

} // namespace hmi::app
