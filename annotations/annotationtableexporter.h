#pragma once
// The CSV export of the annotation table of the window's current file: after the header
// block, a title row, the row of column titles and one row per annotation, with the
// columns the annotation-column preferences switch on, in the table's order
// (shownAnnotationColumnPlaces). Every title and text is one cell, quoted as a
// spreadsheet expects, whatever it holds.
//
//     AnnotationTableExporter exporter(dock);
//     if (!exporter.save(fileName))
//         ...   // could not be written, or the user cancelled
//
// GUI thread only; the tree is read under its lock, per step and per row.

#include "ui/csvfile.h"

#include <QStringList>

namespace hmi::annotations {

class AnnotationTableExporter : public hmi::ui::CsvFile
{
    Q_OBJECT
public:
    // The texts of the export's own rows; stored as they stand, never translated.
    struct Texts
    {
        static constexpr char title[] = "Annotation table";
        static constexpr char headerKey[] = "Name:";
        // An id's last piece after this names the annotation in its file's list.
        static constexpr char idSeparator[] = "/";
    };

    // The window the parent sits in gives the file.
    explicit AnnotationTableExporter(QWidget* parent);
    ~AnnotationTableExporter() override;

    void write(QIODevice* device) override;

    // The ids of the last write: the names of the file's annotation list, in list order.
    const QStringList& annotationIds() const { return m_ids; }

private:
    void writeHeaderRow();
    void writeAnnotationRows();

    QStringList m_ids;
};

} // namespace hmi::annotations
