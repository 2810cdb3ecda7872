#pragma once
// What the views-tree tests share: finding entries, the payloads' stream, a layout entry
// for a path of the test's choice.

#include "app/viewsandextractionstreeview.h"
#include "layout/layoutitemrecord.h"
#include "widgets/configtreeitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QtTest>

namespace viewstreetest {

// The first entry of that type; with a node id, the first standing for that node.
inline QTreeWidgetItem* findEntry(QTreeWidget& tree, int type, const QString& nodeId = QString())
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->type() == type && (nodeId.isNull() || (*it)->text(hmi::widgets::NodeIdColumn) == nodeId))
            return *it;
    }
    return nullptr;
}

inline QDataStream& payloadStream(QDataStream& stream)
{
    stream.setVersion(hmi::layout::payloadStreamVersion);
    return stream;
}

// A layout file entry of the tree for a path of the test's choice.
inline QTreeWidgetItem* layoutEntryFor(QTreeWidget& tree, const QString& path)
{
    auto* item = new QTreeWidgetItem(tree.invisibleRootItem(), hmi::widgets::LayoutFileItem);
    item->setText(hmi::widgets::LabelColumn, QStringLiteral("Mine"));
    item->setText(hmi::widgets::LayoutPathColumn, path);
    tree.setCurrentItem(item);
    return item;
}

inline void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace viewstreetest
