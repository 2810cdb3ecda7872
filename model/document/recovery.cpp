/*
 * Keeps a single recovery record in QSettings and replays it. Storing writes the path of a named
 * file, and adds the configuration and the first block only while their change flags are set.
 * Restoring first brings the file back, by loading it or by relocating the node, and then applies
 * the recorded changes, which must come last to win over what was loaded.
 */
#include "model/document/recovery.h"

#include "base/exception.h"
#include "base/versioncheck.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/devsection.h"
#include "param/deventry.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr int fileError = 4;

QString recoveryText(const char* text)
{
    return QCoreApplication::translate("hmi::model::FileNode", text);
}

} // namespace

void storeRecoveryRecord(FileNode& file)
{
    QFileInfo info;
    {
        ParamSysLocker locker(true);
        info = file.value();
    }
    // An earlier record stays untouched on this return.
    if (info.fileName().isEmpty())
        return;
    QSettings settings;
    settings.setValue(QLatin1String(RecoveryKeys::version), qint64(RecoveryKeys::recordVersion));
    settings.setValue(QLatin1String(RecoveryKeys::filePath), info.absoluteFilePath());
    ParamSysLocker locker;
    if (file.unsavedLeaf()->value()) {
        // Level 2, as in files: the list elements keep their classes.
        settings.setValue(QLatin1String(RecoveryKeys::config),
                          XmlContext(file.config(), XmlContext::Persistent).bytes(-1));
    } else {
        // A configuration left over from an earlier call would otherwise be applied on the next
        // restore, although this file has no unsaved changes.
        settings.remove(QLatin1String(RecoveryKeys::config));
    }
    if (file.modifiedLeaf()->value())
        settings.setValue(QLatin1String(RecoveryKeys::firstBlock), file.firstBlock().value());
    else
        settings.remove(QLatin1String(RecoveryKeys::firstBlock));
}

bool hasRecoveryRecord()
{
    return QSettings().contains(QLatin1String(RecoveryKeys::filePath));
}

void clearRecoveryRecord()
{
    QSettings settings;
    for (const char* key : {RecoveryKeys::version, RecoveryKeys::filePath, RecoveryKeys::config,
                            RecoveryKeys::firstBlock})
        settings.remove(QLatin1String(key));
}

void restoreFromRecovery(FileNode& file)
{
    QSettings settings;
    // A record without a version key is checked as version 1.
    checkVersion(QStringLiteral("recovery record"),
                 settings.value(QLatin1String(RecoveryKeys::version), 1).toULongLong(), RecoveryKeys::recordVersion);
    if (!settings.contains(QLatin1String(RecoveryKeys::filePath)))
        throw Exception(recoveryText("There is no file to recover."), fileError);
    const QFileInfo info(settings.value(QLatin1String(RecoveryKeys::filePath)).toString());
    const QByteArray configuration = settings.value(QLatin1String(RecoveryKeys::config)).toByteArray();
    // A path with the data suffix is loaded even if the file is missing; only other missing files
    // reach the branches below.
    if (info.exists() || FileNode::hasSuffix(info, FileNode::dataSuffix)) {
        QSettings folders(QCoreApplication::organizationName(), QLatin1String(RecoveryKeys::folderStore));
        folders.setValue(QLatin1String(RecoveryKeys::folderKey), info.absolutePath());
        file.load(info.absoluteFilePath(), false);
    } else if (configuration.isEmpty()) {
        throw Exception(recoveryText("The file to recover no longer exists") + QStringLiteral(" - ") + info.fileName(),
                        fileError);
    } else {
        // The recorded configuration can stand in for the missing file, so the node only needs a
        // new place. The folder is read under a lock of its own, and of the old path just the file
        // name is kept.
        QString folder;
        {
            ParamSysLocker locker(true);
            folder = DevSection::startupEntry()->dataFolder.value();
        }
        relocateFile(file, folder + QDir::separator() + info.fileName());
    }
    // An empty array means that no configuration change was recorded, and the node keeps what the
    // step above gave it. The same holds for the block below.
    if (!configuration.isEmpty()) {
        XmlContext context;
        context.setContent(configuration);
        ParamSysLocker locker;
        context.restore(file.config());
    }
    const QByteArray block = settings.value(QLatin1String(RecoveryKeys::firstBlock)).toByteArray();
    if (!block.isEmpty()) {
        ParamSysLocker locker;
        file.firstBlock().setValue(block);
    }
}

// The store is closed while the node still has its old path, and pending notifications go out
// before the journal is reset. A node without a parent skips the journal reset.
void relocateFile(FileNode& file, const QString& path)
{
    ParamSysLocker locker;
    file.releaseDevEntry();
    file.store()->close(true);
    file.setValue(QFileInfo(path));
    file.modifiedLeaf()->setValue(false);
    file.markUnsavedDirty();
    file.discardScratchStore();
    ParamSys::deliverNotifications();
    if (file.parentParam())
        ParamSys::resetJournal(file.config());
}

} // namespace hmi::model
