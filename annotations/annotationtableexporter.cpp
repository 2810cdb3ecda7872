/*
 * Writes the annotation table of the current file as CSV rows. write() first notes the annotation
 * names under the lock, then writes the column titles and the annotation rows, taking the lock
 * anew for each row. Between rows the tree can change, so the steps pass names on, not node
 * pointers, and look each annotation up again.
 */
#include "annotations/annotationtableexporter.h"

#include "annotations/annotationcolumns.h"
#include "base/logger.h"
#include "model/document/rootsection.h"
#include "model/state/annotationcursornode.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <QProgressDialog>

#include <algorithm>

namespace hmi::annotations {

using hmi::param::ParamSysLocker;

namespace {

constexpr int headerProgress = 10;
// The rows stop short of the maximum: only the end of the export reaches it.
constexpr int lastRowProgress = 99;

} // namespace

AnnotationTableExporter::AnnotationTableExporter(QWidget* parent)
    : CsvFile(parent)
{
}

AnnotationTableExporter::~AnnotationTableExporter() = default;

void AnnotationTableExporter::write(QIODevice* device)
{
    // Cleared before the early returns, so annotationIds() does not keep the names of an earlier
    // export.
    m_ids.clear();
    beginDocument(device);
    if (m_fileId.isEmpty())
        return;
    m_document.writeSingleFieldRow(QLatin1String(Texts::title));
    try {
        ParamSysLocker locker;
        for (const hmi::param::Param* element : annotationListOfFile(m_fileId)->children())
            m_ids << element->objectName();
    } catch (const hmi::param::ParamNotFoundException& e) {
        logError(QStringLiteral("The annotation table could not be exported: ") + e.message());
        return;
    }
    QProgressDialog* progress = startProgress(tr("Exporting the annotation table..."), tr("CSV Export"), 0, 100);
    // Reaching the maximum would reset the dialog and forget a cancel before finish()
    // reads it.
    progress->setAutoReset(false);
    progress->show();
    writeHeaderRow();
    progress->setValue(headerProgress);
    writeAnnotationRows();
    progress->setValue(progress->maximum());
    finish();
}

void AnnotationTableExporter::writeHeaderRow()
{
    ParamSysLocker locker;
    m_document.addField(QLatin1String(Texts::headerKey));
    if (hmi::model::RootSection* preferences = hmi::model::rootSectionNode()) {
        for (const ShownAnnotationColumn& column : shownAnnotationColumnPlaces(*preferences->annotationColumns()))
            m_document.addField(column.flag->label());
    }
    m_document.endRow();
}

void AnnotationTableExporter::writeAnnotationRows()
{
    // Also keeps the division by the number of ids below from being a division by zero.
    if (m_ids.isEmpty())
        return;
    const int start = m_progress->value();
    // Starting at 10 with a maximum of 100, four ids give a step of 22.5: the bar goes to 32, 55,
    // 77 and then 99 instead of 100.
    const double step = double(m_progress->maximum() - start) / double(m_ids.size());
    for (int i = 1; i <= m_ids.size(); ++i) {
        // Takes the last piece after the separator: "a/b" gives "b", and a name without a
        // separator stays whole.
        const QString name = m_ids.at(i - 1).section(QLatin1String(Texts::idSeparator), -1);
        {
            // The block ends before the progress is set, so this lock is not held while the dialog
            // repaints or handles events.
            ParamSysLocker locker;
            const hmi::model::AnnotationCursorNode* annotation = annotationOf(annotationListOfFile(m_fileId)->tryChild(name));
            // An annotation deleted since the names were noted gets no row.
            if (!annotation)
                continue;
            m_document.addField(annotation->label());
            // The flags are read per row: a row shows the columns that are on as it is written.
            if (hmi::model::RootSection* preferences = hmi::model::rootSectionNode()) {
                for (const ShownAnnotationColumn& column : shownAnnotationColumnPlaces(*preferences->annotationColumns()))
                    m_document.addField(annotationCellText(column.place, *annotation));
            }
            m_document.endRow();
        }
        m_progress->setValue(std::min(lastRowProgress, int(start + i * step)));
    }
}

} // namespace hmi::annotations
