/*
 * Decides for a parameter tree which rows are hidden, described and editable, using the settings
 * of one followed configuration. setConfigNode ties the change signals of four of its leaves to
 * refresh, so that views ask data and flags again after a change. data answers three roles here
 * and passes the others to ParamTreeModel; flags starts from the base's answer and can only narrow
 * it. The nodes are read under the tree lock, and without a configuration both methods fall back
 * to answers that need none.
 */
#include "model/document/fileconfigitemmodel.h"

#include "base/logger.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/paramavailability.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QPointer>

namespace hmi::model {

using namespace hmi::param;

struct FileConfigItemModel::Followed
{
    // Becomes null by itself when the configuration is deleted, so data and flags then answer as
    // if none were followed. Setting null after that counts as no change and does not refresh.
    QPointer<ConfigNode> config;
};

namespace {

// The leaves whose change must renew the rows. A further setting that data or flags comes to
// depend on belongs in this list, or views keep showing the old answer until something else
// refreshes them.
QList<Param*> followedNodes(ConfigNode* config)
{
    return {config->inspection()->annotationFlagA(), config->inspection()->annotationFlagB(), config->validationMode(),
            config->hasData()};
}

bool usable(const Param* node)
{
    return node && !node->isDestroying();
}

} // namespace

FileConfigItemModel::FileConfigItemModel(Param* root, QObject* parent, const QString& objectName)
    : ParamTreeModel(root, parent, objectName)
    , m_followed(std::make_unique<Followed>())
{
}

FileConfigItemModel::~FileConfigItemModel() = default;

ConfigNode* FileConfigItemModel::configNode() const
{
    return m_followed->config.data();
}

void FileConfigItemModel::setConfigNode(ConfigNode* config)
{
    if (config == m_followed->config)
        return;
    ParamSysLocker locker;
    if (ConfigNode* old = m_followed->config.data()) {
        for (Param* node : followedNodes(old))
            disconnect(node, &Param::signalChanged, this, &ParamTreeModel::refresh);
    }
    m_followed->config = config;
    if (config) {
        for (Param* node : followedNodes(config))
            node->connectChanged(this, SLOT(refresh()));
    }
    refresh();
}

QVariant FileConfigItemModel::data(const QModelIndex& index, int role) const
{
    if (role != HiddenRole && role != TraitsRole && role != DescriptionRole)
        return ParamTreeModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    try {
        ParamSysLocker locker;
        const Param* node = nodeForIndex(index);
        if (!usable(node))
            return QVariant();
        ConfigNode* config = m_followed->config.data();
        if (role == HiddenRole) {
            // An unmarked node is hidden whatever the configuration says. A marked one is hidden
            // only while annotationFlagB is on and the node lacks the Advanced flag; without a
            // configuration it is shown.
            if (!node->isMarked())
                return true;
            return !(node->flags() & Param::Advanced) && config && config->inspection()->annotationFlagB()->value();
        }
        if (role == TraitsRole) {
            auto* leaf = dynamic_cast<const Leaf*>(node);
            if (!leaf)
                return QVariant();
            // The argument is true in validation mode 0 and also when no configuration is
            // followed.
            return leaf->traits(!config || int(config->validationMode()->value()) == 0);
        }
        const QString text = node->property(productTextProperty).toString();
        if (text.isEmpty())
            return QVariant();
        QString product;
        // The product comes from the file that owns the node, which need not be the one whose
        // configuration is followed.
        if (FileNode* file = findOwningFile(node)) {
            ProductProperties* properties = file->config()->productProperties();
            product = properties->refreshedProperties().value(QLatin1String(productNameKey)).toString();
        }
        // A text "Gain" and a product "X" give "Gain (X)"; with no owning file or no readable
        // definition the brackets stay empty. Both arguments go into one arg call, so a %2 inside
        // the text is not replaced.
        return tr("%1 (%2)").arg(text, product);
    } catch (const std::exception& e) {
        // Views call data while painting and cannot handle an exception, so a failure costs only
        // this one answer.
        logWarning(QStringLiteral("FileConfigItemModel: ") + QString::fromLocal8Bit(e.what()));
        return QVariant();
    }
}

Qt::ItemFlags FileConfigItemModel::flags(const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return Qt::NoItemFlags;
    // One hold of the lock for both answers: a protection lifted for the base's answer
    // holds only in the transaction it was lifted in, and the availability asks again.
    ParamSysLocker locker;
    Qt::ItemFlags result = ParamTreeModel::flags(index);
    const Param* node = nodeForIndex(index);
    if (!usable(node))
        return Qt::NoItemFlags;
    ConfigNode* config = m_followed->config.data();
    if (!config)
        return result;
    // The flag is only ever taken away: a row the base model holds read-only stays so even when
    // the parameter is available.
    if (!isParamAvailable(node, config))
        result &= ~Qt::ItemIsEditable;
    return result;
}

void FileConfigItemModel::openForEdit(const Param* node) const
{
    // The walk starts at the node itself and stops at the nearest view item; a node outside any
    // view item changes nothing.
    for (const Param* p = node; p; p = p->parentParam()) {
        if (const auto* item = dynamic_cast<const ViewItemNode*>(p)) {
            const_cast<ViewItemNode*>(item)->unprotectForTransaction();
            return;
        }
    }
}

} // namespace hmi::model
