#pragma once
// The two-column tables of the report's details pages: a table builder walks the tree and
// appends one row per line (a label and the nodes whose values make the value cell); the
// generator turns each row into its two cell texts when it draws the table.

#include <QString>
#include <QVector>

namespace hmi::param {
class Param;
}

namespace hmi::report {

struct ReportRow
{
    // Empty takes the caption of the first node.
    QString label;
    // Not owned: the nodes belong to the tree and live while the file is open.
    QVector<hmi::param::Param*> params;
};

class ReportTable : public QVector<ReportRow>
{
public:
    // Appends a row of the nodes that are given and apply to the configuration, in the
    // order given; a row left without a node is dropped, label included.
    void addRow(const QString& label, hmi::param::Param* p1, hmi::param::Param* p2 = nullptr,
                hmi::param::Param* p3 = nullptr, hmi::param::Param* p4 = nullptr);
};

} // namespace hmi::report
