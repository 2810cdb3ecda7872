#pragma once
// The CSV export of the annotation table: after the header block, one row per annotation
// with its attribute texts in their numbered order, the annotation's user texts between
// numbers 26 and 27.
//
//     AnnotationTableExporter exporter(dock, annotationPaths);
//     if (!exporter.save(fileName))
//         ...   // could not be written
//
// GUI thread only; the tree is read under its lock.

#include "ui/csvfile.h"

#include <QStringList>

namespace hmi::annotations {

class AnnotationTableExporter : public hmi::ui::CsvFile
{
    Q_OBJECT
public:
    // The annotations by their node paths; a path that names no annotation writes no row.
    AnnotationTableExporter(QWidget* parent, const QStringList& annotationPaths);
    ~AnnotationTableExporter() override;

    void write(QIODevice* device) override;

private:
    QStringList m_paths;
};

} // namespace hmi::annotations
