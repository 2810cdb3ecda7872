// The main window's File > New and the target-product command.

#include "app/mainwindowhost.h"
#include "widgets/hinputdialog.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/productcatalogue.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "ui/usererrortext.h"
#include "widgets/propertypaths.h"

#include <QPointer>

namespace hmi::app {

using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// Offered first, in this order, when the catalogue holds them.
const QStringList preferredProductIds = {QStringLiteral("zudararo"), QStringLiteral("tamrin"),
                                         QStringLiteral("oxel1664"), QStringLiteral("oxel16128")};
const char productVendorKey[] = "vendorName";
const char productNameKey[] = "uiName";
const char newFilePrefix[] = "config_File";

// Null means the application's own catalogue is used. The pointer is shared by all main windows
// and is not deleted here, so whoever installs a catalogue must keep it alive until it is
// replaced.
hmi::ProductCatalogue* installedCatalogue = nullptr;

hmi::ProductCatalogue& targetCatalogue()
{
    return installedCatalogue ? *installedCatalogue : hmi::productCatalogue();
}

// Null when the id leads to no node or to a node of another type; both uses in the target-product
// command test for that and hold the tree lock.
hmi::model::FileNode* newFileNodeOf(const QString& fileId)
{
    return qobject_cast<hmi::model::FileNode*>(hmi::widgets::openFileNode(fileId));
}

} // namespace

void VorlanMainWindow::setProductCatalogue(hmi::ProductCatalogue* catalogue)
{
    installedCatalogue = catalogue;
}

// Pairs of display name and product id, in preference order. Only products whose vendor equals the
// maker name of the running brand are kept, so the list can be empty even when the catalogue is
// not.
QList<QPair<QString, QVariant>> VorlanMainWindow::targetProducts() const
{
    hmi::ProductCatalogue& catalogue = targetCatalogue();
    QStringList ids = catalogue.listProductFiles();
    hmi::orderByPreference(ids, preferredProductIds);
    QList<QPair<QString, QVariant>> entries;
    for (const QString& id : qAsConst(ids)) {
        const hmi::ProductDefinition& definition = catalogue.productDefinition(id);
        if (definition.value(QLatin1String(productVendorKey)).toString() == hmi::ui::makerName())
            entries.append({definition.value(QLatin1String(productNameKey)).toString(), QVariant(id)});
    }
    return entries;
}

QString VorlanMainWindow::askTargetProduct(const QString& currentId)
{
    const QList<QPair<QString, QVariant>> entries = targetProducts();
    hmi::ui::VlSettings settings;
    // The file's own product wins; without one, the product chosen last time is preselected. If
    // that id is not among the entries, the dialog keeps its own initial choice.
    const QString wanted =
        currentId.isEmpty()
            ? settings.value(QLatin1String(hmi::ui::settingskeys::lastProductId), QString()).toString()
            : currentId;
    QStringList names;
    QString preselected;
    for (const auto& entry : entries) {
        names << entry.first;
        if (entry.second.toString() == wanted)
            preselected = entry.first;
    }

    // Guarded: the window may go while the dialog runs its own event loop.
    QPointer<hmi::widgets::HInputDialog> dialog = new hmi::widgets::HInputDialog(this);
    dialog->setObjectName(QStringLiteral("productDialog"));
    dialog->setComboBoxItems(names);
    dialog->setLabelText(tr("Select target product"));
    dialog->setWindowTitle(tr("Select target product") + QStringLiteral(":"));
    if (!preselected.isEmpty())
        dialog->setTextValue(preselected);
    dialog->setMinimumWidth(600);
    const int result = dialog->exec();
    // The dialog is a child of this window, so a null pointer here can mean that the window is
    // gone too: return without touching any member.
    if (!dialog)
        return QString();
    const QString text = dialog->textValue();
    // The answer is copied out first, because the dialog and its text end here.
    delete dialog.data();

    if (result == QDialog::Rejected || text.isEmpty())
        return QString();
    QString id;
    // The dialog returns only the display name, so the id is looked up again; if two products
    // share a name, the first in the list is taken.
    for (const auto& entry : entries) {
        if (entry.first == text) {
            id = entry.second.toString();
            break;
        }
    }
    settings.setValue(QLatin1String(hmi::ui::settingskeys::lastProductId), id);
    return id;
}

void VorlanMainWindow::createConfigFile(const QString& productId)
{
    // The lock covers both the choice of the name and the creation of the node, so no other holder
    // of the lock can take the same name in between.
    ParamSysLocker locker;
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw Exception(tr("No files can be opened before the model has started"), InternalError);
    // Paired with commitElements() below: the new node has to be added between the two calls.
    files->snapshotElements();
    const QString name = files->uniqueChildName(QLatin1String(newFilePrefix));
    auto* file = new hmi::model::FileNode(files, name, productId);
    m_currentFileId = file->objectName();
    showFileDocks(m_currentFileId);
    files->commitElements();
}

void VorlanMainWindow::slotNewFile()
{
    try {
        const QList<QPair<QString, QVariant>> entries = targetProducts();
        // With exactly one product there is nothing to choose and the dialog is skipped. With none
        // or several it is shown, and an empty id means that the user gave no answer.
        const QString id = entries.size() == 1 ? entries.first().second.toString() : askTargetProduct(QString());
        if (id.isEmpty())
            return;
        // A window without an instrument toolbar takes the new file itself; otherwise the file
        // goes into a further window, so that this window's file stays as it is.
        if (!m_ptrInstrumentToolbar) {
            createConfigFile(id);
            return;
        }
        MainWindowHost* host = mainWindowHost();
        VorlanMainWindow* window = host ? host->createMainWindow(QString()) : nullptr;
        if (!window)
            throw Exception(tr("no further window can be opened"), InternalError);
        // Called on the new window, so it is that window's current file id that changes.
        window->createConfigFile(id);
    } catch (const Exception& e) {
        showCritical(tr("Unable to create file:\n%1").arg(hmi::ui::userErrorText(e.message())), tr("Error creating config file"), QString(),
                     this);
    }
}

void VorlanMainWindow::slotSelectTargetProduct()
{
    if (m_currentFileId.isEmpty())
        return;
    try {
        QString productId;
        bool hasData = false;
        {
            // The lock ends with this block, before a dialog runs its event loop; product id and
            // data flag are copied out for use afterwards.
            ParamSysLocker locker;
            hmi::model::FileNode* file = newFileNodeOf(m_currentFileId);
            if (!file)
                return;
            productId = file->config()->productId()->value();
            hasData = file->config()->hasData()->value();
        }
        // The product can be changed only while the file holds no data; with data it is merely
        // shown.
        if (!hasData) {
            const QString newId = askTargetProduct(productId);
            if (newId.isEmpty())
                return;
            // The file is looked up afresh, since it may have been closed while the dialog was
            // open; then the choice is dropped silently.
            ParamSysLocker locker;
            // The leaf's setter decides: a write-protected product stays.
            if (hmi::model::FileNode* file = newFileNodeOf(m_currentFileId))
                file->config()->productId()->setValue(newId);
            return;
        }
        QString productName;
        try {
            productName = targetCatalogue().productDefinition(productId).value(QLatin1String(productNameKey)).toString();
        } catch (const Exception&) {
            // A product the catalogue does not know is shown without a name.
        }
        showInformation(tr("Target product") + QStringLiteral(": ") + productName, tr("Select target product"),
                        QString(), this);
    } catch (const Exception& e) {
        logError(QStringLiteral("Selecting the target product failed: %1").arg(e.message()));
    }
}

} // namespace hmi::app
