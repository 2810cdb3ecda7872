#pragma once
// The configuration-details export: the inspection settings, the part, each probe with
// its wedges and the scans of the window's file as rows of names, values and units, one
// value per cell. The sheet's CSV command builds it on its stack and saves it:
//
//     CsvConfigurationExporter exporter(this, -1);   // every scan; else a scan's index
//     exporter.save(path);
//
// GUI thread only; the tree is read under its lock.

#include "ui/csvfile.h"

namespace hmi::param {
class Param;
}

namespace hmi::ui {

class CsvConfigurationExporter : public CsvFile
{
    Q_OBJECT
public:
    // The cell that indents a row one level below its title.
    static constexpr char indentField[] = "";

    // scanIndex -1 exports every scan, else only the scan at that index.
    CsvConfigurationExporter(QWidget* parent, int scanIndex);

    int scanIndex() const { return int(qintptr(m_parameter)); }

    void write(QIODevice* device) override;

private:
    // The rows of node's subtree below a title: a value the user sees gives one row (the
    // indentation, its name, its value, its unit when it has one); a node of two or more
    // children, or a list, a title row and its children's rows one level further in.
    // Only a list value spreads over several cells, one per entry: any other value is one
    // cell, commas and all.
    void writeParameterRows(const hmi::param::Param* node, int depth);
    void writeSection(const QString& title, const hmi::param::Param* node,
                      const hmi::param::Param* leftOut = nullptr);
    void writeValueRow(const hmi::param::Param* node, int depth);
    // The row's first cells: one empty cell per level below the section's title.
    void indent(int depth);

    // Values whose text could not be read in this export; logged once at its end.
    int m_unreadable = 0;
};

} // namespace hmi::ui
