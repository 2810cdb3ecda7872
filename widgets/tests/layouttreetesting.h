#pragma once
// What the views-tree tests share: an open file whose configuration holds data, scans of
// chosen kinds, the user's layouts folder and layout files written by the document.

#include "model/document/tests/documentfixture.h"

#include "layout/hlayoutdoc.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "ui/branding.h"
#include "widgets/configtreeitem.h"

#include <QTreeWidgetItem>

namespace layouttreetest {

using namespace documenttest;
using namespace hmi::layout;

// The configuration's scans become one per kind given, in that order.
inline void setScanKinds(FileNode* file, const QList<int>& kinds)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = file->config()->scans();
    while (scans->childCount() > 0)
        scans->removeElement(scans->childAt(0));
    for (int kind : kinds)
        scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(kind)));
}

inline void setHasData(FileNode* file, bool hasData)
{
    ParamSysLocker locker(false);
    file->config()->hasData()->setValue(hasData);
}

// A layout of one sheet whose panes show the given scans: one scan makes a single-scan
// layout, several a multi-scan one.
inline void writeLayout(const QString& path, const QString& name, const QList<int>& scanIndexes,
                        const QString& description = QString())
{
    HLayoutDoc doc;
    doc.kind = scanIndexes.size() > 1 ? HLayoutDoc::MultiScanLayout : HLayoutDoc::SingleScanLayout;
    doc.name = name;
    doc.description = description;
    doc.files.append(LayoutEntry());
    LayoutSheet sheet;
    sheet.root.orientation = scanIndexes.size() > 1 ? 2 : 0;
    for (int scanIndex : scanIndexes) {
        LayoutSplitChild child;
        child.size = 100;
        LayoutItemRecord record(scanIndexes.size() > 1 ? child.node.id : sheet.root.id);
        // The view item, which the document tells the layout's kind by.
        record.itemKind = QStringLiteral("HViewFrame");
        record.scanIndex = scanIndex;
        sheet.items.push_back(record);
        if (scanIndexes.size() > 1)
            sheet.root.children.push_back(child);
    }
    doc.windows.append(QVector<LayoutSheet>{sheet});
    QDir().mkpath(QFileInfo(path).absolutePath());
    doc.saveFile(path);
}

// The entries below item, depth first, as "type:label".
inline QStringList entryList(const QTreeWidgetItem* item)
{
    QStringList entries;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        entries << QStringLiteral("%1:%2").arg(child->type()).arg(child->text(hmi::widgets::LabelColumn));
    }
    return entries;
}

inline QTreeWidgetItem* childLabelled(const QTreeWidgetItem* item, const QString& label)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(hmi::widgets::LabelColumn) == label)
            return item->child(i);
    }
    return nullptr;
}

inline QString scanName(FileNode* file, int index)
{
    ParamSysLocker locker;
    return file->config()->scans()->childAt(uint(index))->objectName();
}

} // namespace layouttreetest
