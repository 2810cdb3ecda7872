#include "app/hinstrumenttoolbar.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/filenode.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

namespace hmi::app {

namespace {

// The value children of the file's configuration, as paths from the file node.
QStringList configurationValuePaths(const QString& fileId)
{
    hmi::param::ParamSysLocker locker;
    QStringList paths;
    auto* file = qobject_cast<hmi::model::FileNode*>(hmi::widgets::openFileNode(fileId));
    if (!file || !file->config())
        return paths;
    for (const hmi::param::Param* child : file->config()->children()) {
        if (qobject_cast<const hmi::param::Leaf*>(child))
            paths << QLatin1String(hmi::model::FileNode::Names::config) + QLatin1Char('/') + child->objectName();
    }
    return paths;
}

} // namespace

HInstrumentToolbar::HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& objectName)
    : QDockWidget(parent), m_fileId(fileId)
{
    setObjectName(objectName);
    setWindowTitle(tr("Configuration"));
    m_tree = new hmi::widgets::ParamTreeView(this, QStringLiteral("configurationTree"));
    setWidget(m_tree);
    connect(m_tree, &hmi::widgets::ParamTreeView::signalHelpWanted, this, &HInstrumentToolbar::signalHelpWanted);
    try {
        {
            hmi::param::ParamSysLocker locker;
            m_tree->setParam(locker.root(), false);
        }
        m_tree->setParamPath(fileId);
        m_tree->selectParam(configurationValuePaths(fileId));
    } catch (const Exception& e) {
        logError(QStringLiteral("The configuration panel of %1 shows nothing: %2").arg(fileId, e.message()));
    }
}

HInstrumentToolbar::~HInstrumentToolbar() = default;

} // namespace hmi::app
