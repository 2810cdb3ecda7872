#include "widgets/paramtreeview.h"

#include "base/exception.h"
#include "model/document/fileconfigitemmodel.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "widgets/chosenrowsproxy.h"
#include "widgets/propertypaths.h"

#include <QHeaderView>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

Param* treeViewNodeAtPath(Param* node, const QString& path)
{
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = childNamed(node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace

ParamTreeView::ParamTreeView(QWidget* parent, const QString& name)
    : QTreeView(parent)
{
    setObjectName(name);
    m_model = new hmi::model::FileConfigItemModel(nullptr, this, name + QStringLiteral("_model"));
    m_model->setColumns({new hmi::param::PropertyColumn("label", tr("Parameter")),
                         new hmi::param::ValueColumn(tr("Value"))});
    m_rows = new ChosenRowsProxy(this);
    m_rows->setTreeModel(m_model);
    setModel(m_rows);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

ParamTreeView::~ParamTreeView() = default;

void ParamTreeView::setParam(Param* node, bool selectOwningFile)
{
    m_bound = node;
    m_followOwningFile = selectOwningFile;
    m_path.clear();
    showRoot(node);
}

void ParamTreeView::setParamPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    if (path.isEmpty()) {
        showRoot(m_bound);
        return;
    }
    Param* node = nullptr;
    {
        ParamSysLocker locker;
        node = treeViewNodeAtPath(m_bound, path);
        if (!node && hmi::model::FilesSection::instance())
            node = childNamed(hmi::model::FilesSection::instance(), path);
    }
    showRoot(node);
}

void ParamTreeView::showRoot(Param* node)
{
    hmi::model::ConfigNode* config = nullptr;
    {
        ParamSysLocker locker;
        if (auto* file = qobject_cast<hmi::model::FileNode*>(node)) {
            config = file->config();
        } else if (m_followOwningFile && node) {
            try {
                config = hmi::model::findOwningFile(node)->config();
            } catch (const Exception&) {
                // A node outside every file follows no configuration.
            }
        }
    }
    m_model->setConfigNode(config);
    m_model->setRoot(node);
}

void ParamTreeView::selectParam(const QStringList& paths)
{
    m_rows->setPaths(paths);
    if (m_rows->rowCount() > 0)
        setCurrentIndex(m_rows->index(0, 0));
}

QStringList ParamTreeView::selectedParamPaths() const
{
    return m_rows->paths();
}

Param* ParamTreeView::rootParam() const
{
    return m_model->rootNode();
}

void ParamTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    QString text;
    {
        ParamSysLocker locker;
        if (const Param* node = m_model->nodeForIndex(m_rows->mapToSource(current)))
            text = node->infoText();
    }
    if (!text.isEmpty())
        emit signalHelpWanted(text);
}

} // namespace hmi::widgets
