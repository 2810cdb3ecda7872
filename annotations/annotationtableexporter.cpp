#include "annotations/annotationtableexporter.h"

#include "annotations/annotationcolumns.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursorvariants.h"
#include "param/param.h"
#include "param/paramsys.h"

namespace hmi::annotations {

using hmi::param::ParamSysLocker;

AnnotationTableExporter::AnnotationTableExporter(QWidget* parent, const QStringList& annotationPaths)
    : CsvFile(parent)
    , m_paths(annotationPaths)
{
}

AnnotationTableExporter::~AnnotationTableExporter() = default;

void AnnotationTableExporter::write(QIODevice* device)
{
    beginDocument(device);
    ParamSysLocker locker;
    for (const QString& path : m_paths) {
        const hmi::model::AnnotationCursorNode* annotation = annotationOf(hmi::param::findParamByPath(path));
        if (!annotation)
            continue;
        const auto* entry = dynamic_cast<const hmi::model::AnnotationEntryNode*>(annotation);
        for (int number = 0; number < attributeTextCount; ++number) {
            m_document.addField(attributeTextFunctions()[size_t(number)](annotation));
            if (number == userTextsAfterNumber && entry) {
                for (int i = 0; i < entry->userTextSize(); ++i)
                    m_document.addField(entry->userText(i));
            }
        }
        m_document.endRow();
    }
}

} // namespace hmi::annotations
