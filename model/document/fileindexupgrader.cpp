/*
 * Gives the frames of an older file new index keys, computed from the positions in their own
 * records and the encoder grid. The load signal leads straight to slotUpgradeFile, which first
 * rules out files that need no conversion, then locks the store's index and lets rebuildIndex fill
 * a separate table. That table replaces the index only when each frame got a key of its own. Once
 * the index is locked, every way out has to unlock it exactly once. The static lookups stand apart
 * from this and only find inspection settings for other code.
 */
#include "model/document/fileindexupgrader.h"

#include "base/logger.h"
#include "base/valuestore.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/worker/unitrecords.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QHash>
#include <QtEndian>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Free functions have no tr of their own, so the class name is given as the translation context.
QString upgradeText(const char* text)
{
    return QCoreApplication::translate("hmi::model::FileIndexUpgrader", text);
}

// Fills rebuilt with the new key of every frame; answers why it could not (empty when it could).
QString rebuildIndex(ValueStore& store, const QHash<qint64, qint64>& index, const EncoderSetupNode& setup,
                     QHash<qint64, qint64>& rebuilt)
{
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QByteArray bytes = store.readBlock(it.key());
        // The three integers read below take up the first 12 bytes, so a shorter block must be
        // refused before they are touched.
        if (bytes.size() < FileIndexUpgrader::recordHeaderSize)
            return upgradeText("the frame %1 holds no record").arg(it.key());
        const auto* record = reinterpret_cast<const uchar*>(bytes.constData());
        // qFromLittleEndian accepts any alignment and any host byte order, so the fields can be
        // read directly from the block's bytes.
        const qint32 type = qFromLittleEndian<qint32>(record + FileIndexUpgrader::recordTypeOffset);
        if (type < FileIndexUpgrader::firstRecordType || type > FileIndexUpgrader::lastRecordType)
            return upgradeText("the frame %1 has the unknown record type %2").arg(it.key()).arg(type);
        const double scan = qFromLittleEndian<qint32>(record + FileIndexUpgrader::recordScanOffset) / countsPerUnit;
        const double position = qFromLittleEndian<qint32>(record + FileIndexUpgrader::recordIndexOffset) / countsPerUnit;
        // The key depends on the current encoder setup as well as on the record; a negative answer
        // means that the grid has no cell for this position.
        const qint64 key = setup.frameIndexAt(scan, position);
        if (key < 0)
            return upgradeText("the frame %1 lies outside the encoder grid").arg(it.key());
        // Inserting a key twice would replace the earlier entry and lose its frame from the index,
        // so a clash ends the whole conversion.
        if (rebuilt.contains(key))
            return upgradeText("the frames %1 and %2 fall on one grid cell").arg(it.key()).arg(key);
        // Only the key changes, the value is carried over: an entry 7 to 4096 whose computed key
        // is 12 becomes 12 to 4096.
        rebuilt.insert(key, it.value());
    }
    return QString();
}

// The common first step of the static lookups. A missing file, configuration or inspection comes
// out as null, so each of them needs just one test before it asks for its leaf.
InspectionNode* fileIndexInspectionOf(const FileNode* file)
{
    ParamSysLocker locker;
    const ConfigNode* config = file ? file->config() : nullptr;
    return config ? config->inspection() : nullptr;
}

} // namespace

FileIndexUpgrader::InspectionModeLeaf* FileIndexUpgrader::inspectionModeOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->inspectionMode() : nullptr;
}

FileIndexUpgrader::AxisReferenceLeaf* FileIndexUpgrader::encodedAxisReferenceOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->encodedAxisReference() : nullptr;
}

FileIndexUpgrader::ChannelModeLeaf* FileIndexUpgrader::channelModeOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->channelMode() : nullptr;
}

FileIndexUpgrader::SelectionCodeLeaf* FileIndexUpgrader::selectionCodeOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->selectionCode() : nullptr;
}

DoubleLeaf* FileIndexUpgrader::listedValueOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->listedValue() : nullptr;
}

DerivedLeaf<qint32>* FileIndexUpgrader::acquisitionCodeOf(const FileNode* file)
{
    InspectionNode* inspection = fileIndexInspectionOf(file);
    return inspection ? inspection->acquisitionCode() : nullptr;
}

FileIndexUpgrader::FileIndexUpgrader(FileNode* file)
    : QObject(file)
{
    // An automatic connection would queue the call whenever the load runs on another thread than
    // this object's, and the slot would then use the store after the signal had already returned.
    connect(file, &FileNode::signalLoaded, this, &FileIndexUpgrader::slotUpgradeFile, Qt::DirectConnection);
}

void FileIndexUpgrader::slotUpgradeFile(ValueStore* store, Param* config)
{
    // Besides a configuration, this asks for two levels above it, so a configuration whose parent
    // has no parent itself is passed over.
    if (!store || !config || !config->parentParam() || !config->parentParam()->parentParam())
        return;
    if (store->blockCount() == 0)
        return;
    // A file without a version counts as version 1 and is converted; 4 is the last that goes on, 5
    // returns here.
    if (store->value(QLatin1String(FileNode::Keys::formatVersion), 1).toLongLong() > lastOldVersion)
        return;
    // The presence of the marker decides, not its value. It spares a converted file from having
    // all its frames read again at each load.
    if (store->value(QLatin1String(markerKey)).isValid())
        return;
    // The tree lock before the store's mutex, as everywhere: the keys are computed
    // under the tree lock while the index is held.
    ParamSysLocker locker;
    auto* configuration = dynamic_cast<ConfigNode*>(config);
    const EncoderSetupNode* setup = configuration ? configuration->encoderSetup() : nullptr;
    if (!setup || !setup->mode()->isValue1or2())
        return;

    QHash<qint64, qint64>* index = store->lockIndex();
    // Filled apart from the live index, so that a failure halfway leaves the old keys complete.
    QHash<qint64, qint64> rebuilt;
    QString failure;
    try {
        failure = rebuildIndex(*store, *index, *setup, rebuilt);
    } catch (const Exception& e) {
        // A store error becomes an ordinary reason for leaving the index alone, and the load
        // continues.
        failure = e.message();
    } catch (...) {
        // Other exceptions are passed on, but the index must be released first or it would stay
        // locked.
        store->unlockIndex(false);
        throw;
    }
    if (!failure.isEmpty()) {
        store->unlockIndex(false);
        logWarning(upgradeText("%1: the frame index of this older file was left as it is: %2")
                       .arg(store->fileName(), failure));
        return;
    }
    // The keys already fit the grid. No marker is written on this path, so the comparison is made
    // again at the next load.
    if (rebuilt == *index) {
        store->unlockIndex(false);
        return;
    }
    logWarning(upgradeText("%1: the frame index of this older file was converted").arg(store->fileName()));
    *index = rebuilt;
    // The converted index stays in use in memory. True is passed to unlockIndex only on the path
    // that goes on to save.
    if (!store->isWritable()) {
        store->unlockIndex(false);
        return;
    }
    store->unlockIndex(true);
    try {
        // Set before the save, so that the marker reaches the file together with the new index;
        // otherwise the next load would convert again.
        store->setValue(QLatin1String(markerKey), true);
        store->save();
    } catch (const Exception& e) {
        // The load goes on with the converted index; the next save of the file writes it.
        logWarning(upgradeText("%1: the converted frame index could not be saved: %2")
                       .arg(store->fileName(), e.message()));
    }
}

} // namespace hmi::model
