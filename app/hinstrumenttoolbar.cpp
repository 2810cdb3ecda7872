#include "app/hinstrumenttoolbar.h"

#include "app/viewsandextractionstreeview.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QHeaderView>
#include <QToolBox>

namespace hmi::app {

namespace {

// The value children of the file's configuration, then the angles of each of its scans
// (a sweep's first and last angle and step, a stepping's steering angle), as paths from
// the file node.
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
    for (hmi::param::Param* element : file->config()->scans()->children()) {
        QList<const hmi::param::Param*> angles;
        const hmi::model::ScanNode* scan = hmi::model::scanOf(element);
        if (const auto* sweep = dynamic_cast<const hmi::model::ScanNodeVariantB*>(scan))
            angles = {&sweep->rangeStart, &sweep->rangeEnd, &sweep->rangeStep};
        else if (const auto* stepping = dynamic_cast<const hmi::model::ScanNodeVariantA*>(scan))
            angles = {&stepping->countedValue};
        for (const hmi::param::Param* angle : angles)
            paths << hmi::param::relativePathTo(angle, file);
    }
    return paths;
}

} // namespace

HInstrumentToolbar::HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& objectName)
    : QDockWidget(parent), m_fileId(fileId)
{
    setObjectName(objectName);
    setWindowTitle(tr("Configuration"));
    auto* pages = new QToolBox(this);
    m_viewsTree = new ViewsAndExtractionsTreeView(fileId, pages, QString());
    m_viewsTree->header()->hide();
    m_viewsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_viewsTree->setDragEnabled(true);
    m_viewsTree->viewport()->setAcceptDrops(false);
    pages->addItem(m_viewsTree, tr("Views"));
    m_tree = new hmi::widgets::ParamTreeView(pages, QStringLiteral("configurationTree"));
    pages->addItem(m_tree, tr("Configuration"));
    setWidget(pages);
    connect(m_viewsTree, &ViewsAndExtractionsTreeView::layoutFilesChanged, this,
            &HInstrumentToolbar::layoutFilesChanged);
    connect(this, &HInstrumentToolbar::refreshLayoutList, m_viewsTree,
            &ViewsAndExtractionsTreeView::refreshLayoutList);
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
