#pragma once
// The path lists of the configuration panel's tabs, the report dialog and the probe,
// wedge and scan editors: which parameters each parameter tree view shows, in two
// levels (a path that starts with ">" is a child row of the plain path before it). Every
// path is relative to the file's node, the root of the views after setParamPath(fileId).
// Each list's groups are panel flags (panelflagleaf.h), registered by its builder for
// the file, whose values keep the groups' folded state.
//
//     view->setParamPath(fileId);
//     view->selectParam(buildInspectionTabPaths(fileId));
//
// Every builder may run on each refresh: the flags are found again by name. With a last
// argument the builders also mark the entries that name a node only some configurations
// have (the conditional rows of their tables). GUI thread.

#include <QString>
#include <QStringList>
#include <QVector>

namespace hmi::model {
class ProbeNode;
class ScanNode;
} // namespace hmi::model

namespace hmi::widgets {

// The report options list (also reportOptionPaths(fileId), propertypaths.h) and the four
// further inspection entries; the inspection tab shows both inside its own list.
QStringList reportOptionPaths(const QString& fileId, QVector<bool>* conditional);
QStringList buildInspectionExtraPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
QStringList buildInspectionTabPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
QStringList buildPartTabPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
QStringList buildGeometryTabPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
// Ends early, without a message, when the file or its encoder setup is missing.
QStringList buildEncoderTabPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
QStringList buildFileOptionPaths(const QString& fileId, QVector<bool>* conditional = nullptr);
// For the first open file; throws (code 5) when none is open.
QStringList buildFirstFileOptionPaths(QVector<bool>* conditional = nullptr);
// A null probe or scan, or one in no file, throws.
QStringList buildProbePaths(const hmi::model::ProbeNode* probe, QVector<bool>* conditional = nullptr);
QStringList buildWedgePaths(const hmi::model::ProbeNode* probe, QVector<bool>* conditional = nullptr);
QStringList buildScanPaths(const hmi::model::ScanNode* scan, QVector<bool>* conditional = nullptr);

namespace pathlists {

// The name that stands for a node name the path language cannot hold (one with '/', or
// one the language reads as an operator): the path names nothing, its row stays hidden.
inline constexpr char unresolvableName[] = "#none";
// Whether the path language reads name as that name.
bool isPathSafeName(const QString& name);

} // namespace pathlists

} // namespace hmi::widgets
