#pragma once
// What the report's table and section tests share: a parameter system per test, files
// of every scan kind and probe type, and the names a table's rows show.

#include "report/reportdesignations.h"
#include "report/reportgenerator.h"
#include "report/reporttable.h"

#include "model/config/probenode.h"
#include "model/config/tests/scantestsupport.h"
#include "param/param.h"

#include <QProcess>
#include <QStringList>

namespace reporttest {

using hmi::param::Param;
using hmi::report::ReportTable;


struct ModelTree
{
    ModelTree() { documenttest::initParamSys(); }
    ~ModelTree()
    {
        documenttest::closeAllFiles();
        documenttest::deinitParamSys();
    }
    ModelTree(const ModelTree&) = delete;
    ModelTree& operator=(const ModelTree&) = delete;
};

inline QString pageText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file whose configuration holds a scan of each kind (the new file's own scan is of
// kind 0) and a probe of each type a configuration can hold.
inline hmi::model::FileNode* fileOfEveryKind()
{
    hmi::model::FileNode* file = documenttest::addFile();
    hmi::model::ConfigNode* config = file->config();
    for (int kind = 1; kind <= 3; ++kind)
        scantest::addScan(config, kind);
    for (int type = 1; type <= 4; ++type)
        scantest::addProbe(config, scantest::probeClassOfType(type));
    return file;
}

inline hmi::model::ScanNode* scanOfKind(hmi::model::ConfigNode* config, int kind)
{
    for (Param* element : config->scans()->children())
        if (hmi::model::ScanNode* scan = hmi::model::scanOf(element); scan && scan->scanKindCode() == kind)
            return scan;
    return nullptr;
}

// The names of the first nodes of a table's rows.
inline QStringList firstNames(const ReportTable& table)
{
    QStringList names;
    for (const hmi::report::ReportRow& row : table)
        names.append(row.params.value(0) ? row.params.first()->objectName() : QString());
    return names;
}

// The names of the nodes that apply, as a table lists them.
inline QStringList activeNames(const QList<Param*>& nodes)
{
    QStringList names;
    for (Param* node : nodes)
        if (node && node->isSelfActive())
            names.append(node->objectName());
    return names;
}

// The child of owner that holds node (node itself, or the sub-object it belongs to).
inline int placeBelow(const Param* owner, Param* node)
{
    while (node && node->parentParam() != owner)
        node = node->parentParam();
    return node ? owner->children().indexOf(node) : -1;
}

// The designations of a list, resolved, stand at increasing places below their owner.
inline QString placesOutOfOrder(const Param* owner, const QList<std::pair<QString, Param*>>& members)
{
    int last = -1;
    QString previous;
    for (const auto& [name, node] : members) {
        const int place = placeBelow(owner, node);
        if (place < 0)
            return name + QStringLiteral(" is not below its node");
        if (place < last)
            return name + QStringLiteral(" stands before ") + previous;
        last = place;
        previous = name;
    }
    return QString();
}

inline uint summaryFlags(bool summary)
{
    return summary ? hmi::report::reportflags::summary : 0u;
}


} // namespace reporttest
