#include "layout/hlayoutdoc.h"

#include "layout/layoutxmlcontext.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <QFileInfo>

namespace hmi::layout {

namespace {
int layoutIdCounter = 0;
} // namespace

int nextLayoutId()
{
    return ++layoutIdCounter;
}

LayoutSplitNode::LayoutSplitNode() : id(nextLayoutId()) {}

QList<int> splitChildSizes(const LayoutSplitNode& node)
{
    QList<int> sizes;
    for (const LayoutSplitChild& child : node.children)
        sizes << child.size;
    return sizes;
}

void normaliseSplitTree(LayoutSplitNode& node)
{
    if (node.children.size() == 1) {
        LayoutSplitNode only = node.children.front().node;
        node.children.clear();
        node = only;
        normaliseSplitTree(node);
        return;
    }
    while (node.children.size() > 2) {
        LayoutSplitChild merged;
        merged.node.orientation = node.orientation;
        merged.size = node.children[0].size + node.children[1].size;
        merged.node.children.push_back(node.children[0]);
        merged.node.children.push_back(node.children[1]);
        node.children.erase(node.children.begin(), node.children.begin() + 2);
        node.children.insert(node.children.begin(), merged);
    }
    for (LayoutSplitChild& child : node.children)
        normaliseSplitTree(child.node);
}

const QString HLayoutDoc::pathOfText = QStringLiteral("xml");

HLayoutDoc::HLayoutDoc()
{
    clear();
}

void HLayoutDoc::clear()
{
    kind = SingleScanLayout;
    windows.clear();
    files.clear();
    path = QString();
    name = QString();
    description = QString();
}

void HLayoutDoc::loadFile(const QString& filePath)
{
    clear();
    LayoutXmlContext context;
    *this = context.readFile(filePath);
    path = filePath;
}

void HLayoutDoc::loadXml(const QByteArray& text)
{
    clear();
    if (!text.isEmpty()) {
        LayoutXmlContext context;
        *this = context.readBytes(text);
    }
    path = pathOfText;
}

void HLayoutDoc::saveFile(const QString& filePath)
{
    LayoutXmlContext context;
    context.writeFile(*this, filePath);
    path = filePath;
}

QByteArray HLayoutDoc::toXml() const
{
    LayoutXmlContext context;
    return context.toBytes(*this);
}

bool HLayoutDoc::isSingleSheet() const
{
    return kind != SessionLayout && windows.size() == 1 && windows.first().size() == 1 && files.size() == 1;
}

void HLayoutDoc::bindOpenFiles()
{
    using namespace hmi::param;
    ParamSysLocker locker;
    model::FilesSection* section = model::FilesSection::instance();
    for (LayoutEntry& entry : files) {
        const QString wanted = QFileInfo(entry.filePath).absoluteFilePath();
        const QList<Param*> open = section ? section->children() : QList<Param*>();
        for (Param* element : open) {
            auto* file = dynamic_cast<model::FileNode*>(element);
            if (file && file->value().absoluteFilePath() == wanted)
                entry.fileId = file->objectName();
        }
    }
    for (QVector<LayoutSheet>& window : windows) {
        for (LayoutSheet& sheet : window) {
            for (LayoutItemRecord& item : sheet.items) {
                if (item.fileIndex >= 0 && item.fileIndex < files.size())
                    item.fileId = files.at(item.fileIndex).fileId;
            }
        }
    }
}

} // namespace hmi::layout
