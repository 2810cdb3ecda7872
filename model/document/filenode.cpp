#include "model/document/filenode.h"

#include "base/logger.h"
#include "base/versioncheck.h"
#include "model/config/configchecks.h"
#include "model/config/filedetailnode.h"
#include "model/document/confignode.h"
#include "model/document/fileelementlist.h"
#include "model/document/fileindexupgrader.h"
#include "model/document/filesignalrelay.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>
#include <typeinfo>

#include <sys/stat.h>
#include <unistd.h>

namespace hmi::model {

using namespace hmi::param;

namespace {

QString translate(const char* text)
{
    return QCoreApplication::translate("hmi::model::FileNode", text);
}

// The one text leaf of the "dev" section that files store as their writer's host.
QString startupHostText()
{
    ParamSysLocker locker;
    TextLeaf* host = DevSection::startupEntry()->host;
    return host ? host->value() : QString();
}

// A name beside target for a temporary file (the caller's own when tryMake makes it):
// what tryMake could not make because the name was taken is tried again under another.
template<typename TryMake>
QString temporaryNamedBeside(const QString& target, TryMake tryMake)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0'));
        QString failure;
        if (tryMake(name, &failure))
            return name;
        if (!QFileInfo(name).isSymLink() && !QFileInfo::exists(name))
            throw Exception(translate("No temporary file can be made beside %1: %2").arg(target, failure), FileError);
    }
    throw Exception(translate("No temporary file can be made beside %1").arg(target), FileError);
}

// A new, empty file beside target that only this call made. It gets the permissions
// a new file of this user gets: a save that replaces a file gives it those of the file.
QString temporaryBeside(const QString& target)
{
    return temporaryNamedBeside(target, [](const QString& name, QString* failure) {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        *failure = file.errorString();
        return false;
    });
}

// As temporaryBeside(), the file made as the new store written, which nothing reads
// before it has been saved and renamed.
QString temporaryStoreBeside(const QString& target, ValueStore& written)
{
    return temporaryNamedBeside(target, [&written](const QString& name, QString* failure) {
        try {
            written.open(name, ValueStore::CreateUnread);
            return true;
        } catch (const ValueStoreError& e) {
            *failure = e.message();
            return false;
        }
    });
}

// The file a save writes: what a symbolic link names, so that the link stays a link. A
// link that names nothing is replaced itself.
QString fileNodeWrittenPath(const QString& path, bool* existing = nullptr)
{
    const QFileInfo info(path);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    if (existing)
        *existing = !canonical.isEmpty();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// As QFileInfo::isWritable() asks it, without the information it gathers besides.
bool isWritablePath(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The new file that replaces existing takes its group and permission bits, so a save
// neither opens a file to others nor shuts them out.
void fileNodeTakeAccess(const QString& existing, const QString& written)
{
    struct stat old;
    struct stat made;
    const QByteArray name = QFile::encodeName(written);
    if (::stat(QFile::encodeName(existing).constData(), &old) != 0 || !S_ISREG(old.st_mode)
        || ::stat(name.constData(), &made) != 0)
        return;
    mode_t mode = old.st_mode & 0777;
    // Only a group the user belongs to can be given; the user's own group gets none of
    // the old group's rights.
    if (made.st_gid != old.st_gid && ::chown(name.constData(), uid_t(-1), old.st_gid) != 0)
        mode &= ~mode_t(0070);
    if ((made.st_mode & 07777) != mode && ::chmod(name.constData(), mode) != 0)
        throw Exception(translate("The permissions of %1 cannot be kept").arg(existing), FileError);
}

// A stored version taken whole: a 64-bit number must never pass for its low 32 bits,
// and a value that is no version at all is a damaged file.
quint64 filenodeStoredVersion(const ValueStore& store, const char* key, const QString& path)
{
    const QVariant stored = store.value(QLatin1String(key), 1);
    bool ok = false;
    const qlonglong version = stored.toLongLong(&ok);
    if (!ok || version < 0)
        throw Exception(translate("The file %1 records no valid format version").arg(path), FileError);
    return quint64(version);
}

} // namespace

NoOwningFileException::NoOwningFileException(const QString& path)
    : Exception(tr("%1 belongs to no open file").arg(path), ValueError)
{
}

// --- the derived state --------------------------------------------------------------------

const QString& UnsavedLeaf::staticClassName()
{
    static const QString name = QStringLiteral("FileNode::UnsavedLeaf");
    return name;
}

const QString& UnsavedLeaf::staticTypeName()
{
    static const QString name = composeTypeName(DerivedLeaf::staticTypeName(), staticClassName());
    return name;
}

bool UnsavedLeaf::recompute() const
{
    auto* file = dynamic_cast<FileNode*>(parentParam());
    if (!file)
        throw Exception(path() + QStringLiteral(": ") + objectName() + translate(" is not inside a file"), ValueError);
    const QString fileName = file->value().absoluteFilePath();
    bool unsaved = fileName.isEmpty() || !QFileInfo::exists(fileName);
    // The journal compares with the state of the last load or save, so its snapshot cap
    // cannot hide a change.
    if (file->parentParam() && file->config())
        unsaved = unsaved || ParamSys::isJournalModified(file->config());
    store(unsaved);
    // Never settled: the file on disk may go without the tree hearing of it, so every
    // read looks again.
    return false;
}

UnsavedSummaryLeaf::UnsavedSummaryLeaf(Param* parent, const QString& name, BoolLeaf& modified, UnsavedLeaf& unsaved)
    : DerivedLeaf(parent, name)
    , m_modified(modified)
    , m_unsaved(unsaved)
{
    addDependency(&m_modified);
    addDependency(&m_unsaved);
}

bool UnsavedSummaryLeaf::recompute() const
{
    if (!dynamic_cast<FileNode*>(parentParam()))
        throw Exception(path() + QStringLiteral(": ") + objectName() + translate(" is not inside a file"), ValueError);
    ParamSysLocker locker;
    store(m_modified.value() || m_unsaved.value());
    return true;
}

FileData::FileData(FileNode* file)
    : modified(file, QLatin1String(FileNode::Names::modified), false)
    , unsaved(file, QLatin1String(FileNode::Names::unsaved))
    , unsavedSummary(file, QLatin1String(FileNode::Names::unsavedSummary), modified, unsaved)
    , scratchStore(file, QLatin1String(FileNode::Names::scratchStore), std::make_shared<ValueStore>())
    , subtreeFlag(file, QLatin1String(FileNode::Names::subtreeFlag))
    , acquisitionTime(file, QLatin1String(FileNode::Names::acquisitionTime), QDateTime(), true)
    , acquisitionHostText(file, QLatin1String(FileNode::Names::acquisitionHost))
    , writerHostText(file, QLatin1String(FileNode::Names::writerHost))
    , loading(file, QLatin1String(FileNode::Names::loading), false)
{
}

// --- construction -------------------------------------------------------------------------

FileFlagsNode::FileFlagsNode(FileNode* file, const QString& name)
    : Param(file, name)
{
    ParamSysLocker locker;
    for (hmi::param::Param* flag : {static_cast<Param*>(&first), static_cast<Param*>(&second),
                                    static_cast<Param*>(&third)})
        flag->addDependency(file);
}

FileNode::FileNode(Param* parent, const QString& name, const QString& productId)
    : ValueNode(parent, name)
    , m_data(std::make_unique<FileData>(this))
    , m_listChild(this, QLatin1String(Names::listChild), 0)
    , m_firstBlock(this, QLatin1String(Names::firstBlock))
    , m_secondBlock(this, QLatin1String(Names::secondBlock))
{
    ParamSysLocker locker;
    // Checked whether or not the file validates its configuration: it may never be on.
    m_data->subtreeFlag.setValidationMode(ValidationOn);
    m_data->unsaved.addDependency(this);
    m_secondListChild = new ListParam(this, QLatin1String(Names::secondListChild), 0);
    m_secondListChild->setValidationMode(ValidationOff);
    m_config = new ConfigNode(this, QLatin1String(Names::config), productId);
    m_elementList = new FileElementList(this, QLatin1String(Names::elementList));
    m_worker = new FileWorkerNode(this, QLatin1String(Names::worker));
    m_acquisitionTime = &m_data->acquisitionTime;
    m_detail = new FileDetailNode(this, QLatin1String(Names::detail));
    m_checks = new ConfigCheckSet(this, QLatin1String(Names::checks));
    m_checks->addConfigurationChecks(m_config);
    m_flags = new FileFlagsNode(this, QLatin1String(Names::flags));
    measurementPool();
    if (parentParam()) {
        ParamSys::openJournal(m_config);
        ParamSys::connectJournal(m_config, this, SLOT(markUnsavedDirty()));
    }
    m_data->modified.addDependency(&m_firstBlock);
    m_data->unsaved.addDependency(&m_data->modified);
    new FileSignalRelay(this);
    new FileIndexUpgrader(this);
    m_ready = true;
}

FileNode::~FileNode()
{
    ParamSysLocker locker;
    // The recorder is told to save what it recorded before the configuration goes; its
    // thread is joined, with the scratch store kept, once the tree lock is let go.
    if (m_worker)
        m_worker->shutdownRecorder();
    try {
        if (parentParam())
            ParamSys::closeJournal(m_config);
        else
            releaseDevEntry();
    } catch (const Exception& e) {
        logWarning(e.message());
    }
    // The published values depend on the cursors' leaves: they go before the worker's lists.
    delete m_measurementPool.data();
    delete m_flags;
    m_flags = nullptr;
    delete m_checks;
    m_checks = nullptr;
    delete m_worker;
    m_worker = nullptr;
    delete m_config;
    m_config = nullptr;
    delete m_secondListChild;
    delete m_elementList;
    delete m_detail;
    m_data.reset();
}

// --- accessors ----------------------------------------------------------------------------

const QString& FileNode::staticClassName()
{
    static const QString name = QString::fromLatin1(storedClassName);
    return name;
}

const QString& FileNode::staticTypeName()
{
    static const QString name = composeTypeName(ValueNode::staticTypeName(), staticClassName());
    return name;
}

MeasurementPool::MeasurementPool(Param* parent, const QString& name)
    : ListParam(parent, name, 0)
{
    // Values come and go with their cursors; the list itself never refuses a change.
    setValidationMode(ValidationOff);
}

QDomElement MeasurementPool::toXml(XmlContext& context) const
{
    if (context.level() <= XmlContext::Persistent)
        return QDomElement();
    return ListParam::toXml(context);
}

MeasurementPool* FileNode::measurementPool()
{
    ParamSysLocker locker;
    if (!m_measurementPool)
        m_measurementPool = new MeasurementPool(this, QLatin1String(Names::measurementPool));
    return m_measurementPool;
}

FileSubtreeFlag* FileNode::subtreeFlag() const
{
    return &m_data->subtreeFlag;
}

ValueStore* FileNode::store() const
{
    return &m_data->store;
}

ValueStore* FileNode::scratchStore() const
{
    return m_data->scratchStore.get();
}

std::shared_ptr<ValueStore> FileNode::sharedScratchStore() const
{
    return m_data->scratchStore.sharedObject();
}

bool FileNode::hasData() const
{
    return m_config && m_config->hasData()->value();
}

QVariant FileNode::toVariant() const
{
    return QVariant(value().absoluteFilePath());
}

QUuid FileNode::uuid() const
{
    return m_data->uuid;
}

BoolLeaf* FileNode::modifiedLeaf() const
{
    return &m_data->modified;
}

UnsavedLeaf* FileNode::unsavedLeaf() const
{
    return &m_data->unsaved;
}

UnsavedSummaryLeaf* FileNode::unsavedSummaryLeaf() const
{
    return &m_data->unsavedSummary;
}

TextLeaf* FileNode::writerHostText() const
{
    return &m_data->writerHostText;
}

TextLeaf* FileNode::acquisitionHostText() const
{
    return &m_data->acquisitionHostText;
}

BoolValueLeaf* FileNode::loadingLeaf() const
{
    return &m_data->loading;
}

QString FileNode::scratchFileName() const
{
    return m_data->scratchStore->fileName();
}

void FileNode::markUnsavedDirty()
{
    ParamSysLocker locker(false);
    m_data->unsaved.invalidate();
}

void FileNode::setSecondBlock(const QByteArray& bytes)
{
    m_secondBlock.setValue(bytes);
}

// --- the dev entry ------------------------------------------------------------------------

Param* FileNode::devEntry() const
{
    return m_config->inspection()->devReference()->target();
}

void FileNode::releaseDevEntry()
{
    ParamSysLocker locker(false);
    if (!m_config || !m_config->hasData()->value())
        return;
    try {
        Param* entry = devEntry();
        auto* origin = dynamic_cast<IntLeaf*>(entry->child(QStringLiteral("origin")));
        if (origin && origin->value() == loadedEntryOrigin && devSection())
            devSection()->removeElement(entry);
    } catch (const ParamNotFoundException& e) {
        logWarning(path() + translate(": the dev entry of the file is gone: ") + e.message());
    }
}

void FileNode::prepareRemoval()
{
    // The changes the removal sets off restart nothing: waiting for a unit that the
    // update cycle cannot stop would hold the removal, and the closing, for long.
    if (m_worker)
        m_worker->closing(true);
    ValueNode::prepareRemoval();
    try {
        releaseDevEntry();
    } catch (const std::exception& e) {
        // The removal goes on: an entry that cannot be released stays in the dev section.
        logWarning(path() + translate(": the dev entry was not released: ") + QString::fromLocal8Bit(e.what()));
    }
}

void FileNode::revert()
{
    if (!(m_snapshot == m_value)) {
        try {
            m_data->store.close(true);
            m_snapshot.refresh();
            if (m_snapshot.exists())
                m_data->store.open(m_snapshot.absoluteFilePath(), ValueStore::ReadOnly);
        } catch (const Exception& e) {
            logError(path() + QStringLiteral(": ") + e.message());
        }
    }
    ValueNode::revert();
}

// --- loading ------------------------------------------------------------------------------

bool FileNode::formatIsCurrent() const
{
    return m_data->store.value(QLatin1String(Keys::formatVersion), 1).toLongLong() > supportedFormatVersion - 1;
}

bool FileNode::hasSuffix(const QFileInfo& info, const char* suffix)
{
    return info.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

void FileNode::load(const QString& path, bool readOnly)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const bool isData = hasSuffix(info, dataSuffix);
    if (!isData && !hasSuffix(info, configSuffix))
        throw Exception(translate("%1: %2 is neither a data file nor a configuration file").arg(this->path(), path),
                        FileError);
    if (!info.exists())
        throw Exception(translate("%1: the file %2 does not exist").arg(this->path(), path), FileError);

    ParamSysLocker locker(false);
    ValueStore& container = m_data->store;
    QString writerVersion;
    // The views learn that data are coming, then that they are there; a failed load
    // leaves nothing loaded.
    const auto setDataState = [this](int state) {
        if (m_worker)
            m_worker->dataState()->setValue(state);
    };
    try {
        setDataState(FileWorkerNode::DataArriving);
        m_data->loading.setValue(true);
        releaseDevEntry();
        container.close(true);
        container.open(info.canonicalFilePath(),
                       !readOnly && info.isWritable() ? ValueStore::ReadWrite : ValueStore::ReadOnly);
        writerVersion = container.value(QLatin1String(Keys::writerVersion)).toString();
        setValue(info);
        emit signalStoreOpened(&container);
        m_data->writerHostText.setFromVariant(container.value(QLatin1String(Names::writerHost)));
        m_firstBlock.setValue(container.value(QLatin1String(Names::firstBlock)).toByteArray());
        m_secondBlock.setValue(container.value(QLatin1String(Names::secondBlock)).toByteArray());

        XmlContext configuration;
        try {
            configuration.setContent(container.value(QLatin1String(Keys::config)).toByteArray());
        } catch (const Exception&) {
            throw Exception(translate("The configuration of %1 cannot be read").arg(path), FileError);
        }
        checkVersion(translate("the file format of %1 files").arg(suffix),
                     filenodeStoredVersion(container, Keys::formatVersion, path), supportedFormatVersion);

        InspectionNode* inspection = m_config->inspection();
        if (isData) {
            checkVersion(translate("the data format of %1 files").arg(suffix),
                         filenodeStoredVersion(container, Keys::dataFormatVersion, path), supportedDataVersion);
            m_config->hasData()->setValue(true);
            m_data->acquisitionTime.setFromVariant(container.value(QLatin1String(Names::acquisitionTime)));
            m_data->acquisitionHostText.setFromVariant(container.value(QLatin1String(Names::acquisitionHost)));
            DevSection* section = devSection();
            if (!section)
                throw Exception(translate("There is no dev section"), InternalError);
            Param* entry = section->addElement(
                section->uniqueChildName(QStringLiteral("data_") + objectName() + QStringLiteral("_")), QString());
            if (!entry)
                throw std::bad_alloc();
            {
                VersionCheckScope acceptOlder(false);
                XmlContext description;
                description.setContent(container.value(QLatin1String(Keys::devEntry)).toByteArray());
                description.restore(entry);
            }
            if (auto* origin = dynamic_cast<IntLeaf*>(entry->child(QStringLiteral("origin"))))
                origin->setValue(loadedEntryOrigin);
            configuration.restore(m_config);
            // The file's kind and its own entry decide, whatever the stored configuration
            // says: it names the entry and the kind of the node that wrote it.
            inspection->devReference()->setChildName(entry->objectName());
            m_config->hasData()->setValue(true);
            if (inspection->isChildActive(inspection->entryCount()))
                inspection->entryCount()->setValue(container.blockCount());
        } else {
            m_config->hasData()->setValue(false);
            m_data->acquisitionTime.setValue(QDateTime());
            m_data->acquisitionHostText.setValue(QString());
            configuration.restore(m_config);
            m_config->hasData()->setValue(false);
            try {
                // A configuration written from a data file names that file's own entry,
                // which goes when that file closes: a configuration never keeps it, or the
                // data file could not be closed while this one is open.
                Param* entry = inspection->devReference()->target();
                auto* origin = entry ? dynamic_cast<IntLeaf*>(entry->tryChild(QStringLiteral("origin"))) : nullptr;
                if (origin && origin->value() == loadedEntryOrigin)
                    inspection->devReference()->setChildName(InspectionNode::defaultEntryName());
            } catch (const ParamNotFoundException&) {
                inspection->devReference()->setChildName(InspectionNode::defaultEntryName());
            }
        }
        emit signalLoaded(&container, m_config);
        m_data->modified.setValue(false);
        markUnsavedDirty();
        discardScratchStore();
        m_data->loading.setValue(false);
        setDataState(FileWorkerNode::DataAvailable);
    } catch (VersionException& e) {
        setDataState(FileWorkerNode::NothingLoaded);
        m_data->loading.setValue(false);
        e.setFileVersion(writerVersion);
        throw;
    } catch (const Exception& e) {
        setDataState(FileWorkerNode::NothingLoaded);
        m_data->loading.setValue(false);
        if (e.code() == FileError && e.message().contains(path))
            throw;
        // What the readers of the stored values throw is the file's fault, whatever
        // code they chose (an unknown class name, a value no leaf takes, text that is
        // no XML): the user learns which file cannot be read, and the reader's own
        // words say why.
        throw Exception(translate("The file %1 cannot be read: %2").arg(path, e.message()), FileError);
    } catch (...) {
        setDataState(FileWorkerNode::NothingLoaded);
        m_data->loading.setValue(false);
        throw;
    }
    QString message = QStringLiteral("");
    if (ParamSys::validatePending(message) && parentParam())
        ParamSys::resetJournal(m_config);
}

// --- saving -------------------------------------------------------------------------------

void FileNode::writeValues(ValueStore& target)
{
    QByteArray configuration;
    QByteArray first;
    QByteArray second;
    {
        ParamSysLocker locker;
        // Level 2 carries the list elements' types, so other classes come back as themselves.
        configuration = XmlContext::documentBytes(m_config, XmlContext::Persistent, 2);
        first = m_firstBlock.value();
        second = m_secondBlock.value();
    }
    target.setValue(QLatin1String(Keys::writerVersion), QCoreApplication::applicationVersion());
    target.setValue(QLatin1String(Names::writerHost), startupHostText());
    target.setValue(QLatin1String(Keys::formatVersion), qint64(supportedFormatVersion));
    target.setValue(QLatin1String(Keys::config), configuration);
    target.setValue(QLatin1String(Names::firstBlock), first);
    target.setValue(QLatin1String(Names::secondBlock), second);
}

void FileNode::writeDataValues()
{
    ValueStore& scratch = *m_data->scratchStore;
    writeValues(scratch);
    static const QString context = QStringLiteral("writeDataValues");
    try {
        ParamSysLocker locker;
        Param* target = devEntry();
        auto& entry = dynamic_cast<DevEntry&>(*target);
        scratch.setValue(QLatin1String(Keys::dataFormatVersion), entry.dataVersion.value());
        scratch.setValue(QLatin1String(Keys::devEntry),
                         XmlContext::documentBytes(&entry, XmlContext::Persistent, 2));
        scratch.setValue(QLatin1String(Names::acquisitionTime), QDateTime::currentDateTimeUtc());
        scratch.setValue(QLatin1String(Names::acquisitionHost), startupHostText());
    } catch (const ParamNotFoundException& e) {
        QString entries;
        if (DevSection* section = devSection())
            entries = QString::fromUtf8(XmlContext(section, XmlContext::Plain).bytes(1));
        logError(QStringLiteral("%1: %2 (the dev reference names \"%3\"; the dev entries are %4)")
                     .arg(context, e.message(), m_config->inspection()->devReference()->requestedName(), entries));
        throw Exception(translate("The data cannot be described: %1 (%2)").arg(e.message(), context), InternalError);
    } catch (const std::bad_cast&) {
        // A scratch store without its dev entry cannot be loaded again: say so.
        const QString message = translate("The dev reference of %1 names no dev entry").arg(path());
        logError(context + QStringLiteral(": ") + message);
        throw Exception(message, InternalError);
    }
}

void FileNode::save()
{
    ParamSysLocker locker(false);
    const QFileInfo own = value();
    if (own.fileName().isEmpty())
        throw Exception(translate("%1 has no file to be saved in").arg(path()), InternalError);
    ValueStore& container = m_data->store;
    const bool configuration = own.suffix().toLower() == QLatin1String(configSuffix);
    // A file opened read-only stays as it is, whatever its kind; a configuration file is
    // written whole, so its container need not be open.
    if ((container.isOpen() && !container.isWritable()) || (!configuration && !container.isOpen()))
        throw Exception(translate("%1 cannot be written: it is open read-only").arg(own.absoluteFilePath()),
                        FileError);
    if (configuration) {
        bool existing = false;
        const QString target = fileNodeWrittenPath(own.absoluteFilePath(), &existing);
        ValueStore written;
        const QString temporary = temporaryStoreBeside(target, written);
        try {
            writeValues(written);
            written.save();
            container.close(false);
            replaceTarget(temporary, target);
        } catch (...) {
            try {
                written.close(false);
            } catch (const Exception& e) {
                logError(e.message());
            }
            QFile::remove(temporary);
            reopenOwnStore(true);
            throw;
        }
        // The own file is now the one just written: it holds the values written holds,
        // which need not be read back. A path that named no file before may name it by
        // another way than its canonical one, and is opened as it is found.
        if (existing)
            container.openRenamed(target, isWritablePath(target) ? ValueStore::ReadWrite : ValueStore::ReadOnly,
                                  written);
        else
            written.close(true);
        reopenOwnStore(true);
    } else {
        writeValues(container);
        container.save();
    }
    // Before the file node's own leaves change: nothing has changed since the writing, so
    // the journal takes the newest serial the writing found instead of reading every node.
    if (parentParam())
        ParamSys::resetJournal(m_config);
    m_data->writerHostText.setFromVariant(container.value(QLatin1String(Names::writerHost)));
    m_data->modified.setValue(false);
    markUnsavedDirty();
}

void FileNode::reopenOwnStore(bool writable)
{
    ValueStore& container = m_data->store;
    if (container.isOpen())
        return;
    const QFileInfo own(value().absoluteFilePath());
    if (!own.exists())
        return;
    container.open(own.canonicalFilePath(),
                   writable && own.isWritable() ? ValueStore::ReadWrite : ValueStore::ReadOnly);
}

void FileNode::replaceTarget(const QString& temporary, const QString& target)
{
    // A file that may not be written is not replaced either.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        throw Exception(translate("The file %1 cannot be written").arg(target), FileError);
    fileNodeTakeAccess(target, temporary);
    // rename() replaces the target in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        throw Exception(translate("The file %1 cannot be written").arg(target), FileError);
}

void FileNode::saveAs(const QString& path, bool reopen)
{
    const QFileInfo target(path);
    const QString own = value().absoluteFilePath();
    if (!own.isEmpty() && FilesSection::namesSameFile(target.absoluteFilePath(), own)) {
        save();
        return;
    }
    // Replaced under another node, a file would take that node's next save into a file no
    // longer on disk.
    if (FilesSection* files = FilesSection::instance()) {
        if (files->holderOf(target.absoluteFilePath(), this))
            throw Exception(translate("%1 is open in this program as another file and cannot be saved over; "
                                      "close it first or choose another name")
                                .arg(path),
                            FileError);
    }
    const bool ownWritable = !m_data->store.isOpen() || m_data->store.isWritable();
    if (reopen)
        m_data->store.close(true);
    const QString written = fileNodeWrittenPath(target.absoluteFilePath());
    QString temporary;
    // The scratch file while its data are in the temporary file: they go back on a failure.
    QString movedScratch;
    // The scratch file whose data were copied: removed once the target holds them.
    QString copiedScratch;
    try {
        const QString suffix = target.suffix().toLower();
        if (suffix != QLatin1String(dataSuffix) && suffix != QLatin1String(configSuffix))
            throw Exception(translate("Files cannot be saved as %1").arg(suffix), FileError);
        if (suffix == QLatin1String(dataSuffix)) {
            if (hasData()) {
                // The copy goes beside the target first: the target stays whole until the rename.
                temporary = temporaryBeside(written);
                QFile::remove(temporary);
                if (!QFile::copy(value().absoluteFilePath(), temporary))
                    throw Exception(translate("The data cannot be copied to %1").arg(path), FileError);
            } else {
                ValueStore& scratch = *m_data->scratchStore;
                const QString scratchName = scratch.fileName();
                if (scratchName.isEmpty())
                    throw Exception(translate("There are no data to be saved"), ValueError);
                if (scratch.isOpen())
                    throw Exception(translate("The data in %1 are still being written").arg(scratchName), FileError);
                temporary = temporaryBeside(written);
                QFile::remove(temporary);
                // Moved where it can be, else copied: either way the scratch file's data
                // stay until the target holds them.
                if (std::rename(QFile::encodeName(scratchName).constData(), QFile::encodeName(temporary).constData())
                    == 0)
                    movedScratch = scratchName;
                else if (QFile::copy(scratchName, temporary))
                    copiedScratch = scratchName;
                else
                    throw Exception(translate("The data cannot be copied to %1").arg(path), FileError);
            }
        } else {
            m_secondBlock.setValue(QByteArray());
            temporary = temporaryBeside(written);
        }
        {
            // A configuration file holds exactly the values written now: it starts empty.
            ValueStore values(temporary, suffix == QLatin1String(configSuffix) ? ValueStore::Create
                                                                                : ValueStore::ReadWrite);
            writeValues(values);
            values.close(true);
        }
        replaceTarget(temporary, written);
        temporary.clear();
        movedScratch.clear();
        if (!copiedScratch.isEmpty())
            QFile::remove(copiedScratch);
        m_data->scratchStore->setFileName(QString());
        if (reopen)
            load(target.absoluteFilePath(), false);
    } catch (const Exception& e) {
        if (!movedScratch.isEmpty()
            && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(movedScratch).constData()) != 0) {
            // The data stay where they are; the next save-as takes them from there.
            logError(translate("The data of %1 stay in %2").arg(movedScratch, temporary));
            m_data->scratchStore->setFileName(temporary);
            temporary.clear();
        }
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        try {
            reopenOwnStore(ownWritable);
        } catch (const Exception& again) {
            logError(again.message());
        }
        throw Exception(e.message(), e.code());
    }
}

void FileNode::writeHeaderFile(const QString& path)
{
    ValueStore header(path, ValueStore::ReadWrite);
    writeValues(header);
    header.close(true);
}

QString FileNode::dataLocation()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString FileNode::scratchStem(const QFileInfo& file) const
{
    QString folder;
    {
        ParamSysLocker locker;
        Param* entry = m_config->inspection()->storageReference()->target();
        if (auto* typed = dynamic_cast<DevEntry*>(entry))
            folder = typed->dataFolder.value();
    }
    // The folder comes with the dev entry, which a loaded file may carry: only a folder
    // below the program's data location is written to.
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    const QString location = dataLocation();
    if (folder.isEmpty() || location.isEmpty()
        || !(absolute == location || absolute.startsWith(location + QLatin1Char('/'))))
        throw Exception(translate("Acquisitions are not written to %1: it is not below %2").arg(folder, location),
                        FileError);
    return absolute + QDir::separator() + file.completeBaseName() + QLatin1Char('_');
}

QString FileNode::scratchCandidate(const QString& stem, int n)
{
    return stem + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + QStringLiteral(".acqtmp")
        + QStringLiteral(".vldata");
}

QString FileNode::makeScratchPath(const QFileInfo& file) const
{
    const QString stem = scratchStem(file);
    for (int n = 0; n < scratchCandidates; ++n) {
        const QString candidate = scratchCandidate(stem, n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

ValueStore* FileNode::openScratchStore()
{
    ValueStore& scratch = *m_data->scratchStore;
    if (!scratch.fileName().isEmpty()) {
        logWarning(translate("The scratch file %1 is replaced").arg(scratch.fileName()));
        discardScratchStore();
    }
    try {
        const QString stem = scratchStem(value());
        QDir().mkpath(QFileInfo(stem).absolutePath());
        for (int n = 0; n < scratchCandidates; ++n) {
            const QString candidate = scratchCandidate(stem, n);
            if (QFileInfo::exists(candidate))
                continue;
            // Made exclusively: a name taken since the test (a file or a link) is passed
            // over, never truncated or followed.
            QFile claim(candidate);
            if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                if (QFileInfo(candidate).isSymLink() || QFileInfo::exists(candidate))
                    continue;
                throw Exception(translate("The scratch file %1 cannot be made: %2").arg(candidate, claim.errorString()),
                                FileError);
            }
            claim.close();
            scratch.open(candidate, ValueStore::Create);
            return &scratch;
        }
        throw Exception(translate("No scratch file name is free for %1").arg(value().fileName()), FileError);
    } catch (const Exception&) {
        discardScratchStore();
        throw;
    }
}

void FileNode::discardScratchStore()
{
    ValueStore& scratch = *m_data->scratchStore;
    if (scratch.isOpen())
        scratch.close(false);
    const QString name = scratch.fileName();
    if (!name.isEmpty() && QFileInfo::exists(name))
        QFile::remove(name);
    scratch.setFileName(QString());
}

// --- finding the file ---------------------------------------------------------------------

FileNode* findOwningFile(const Param* node)
{
    if (!node)
        throw Exception(translate("The file of no node was looked up"), InternalError);
    for (auto* walk = const_cast<Param*>(node); walk; walk = walk->parentParam()) {
        if (auto* file = dynamic_cast<FileNode*>(walk))
            return file;
    }
    throw NoOwningFileException(node->path());
}

void touchOwningFile(const Param* node)
{
    ParamSysLocker locker;
    FileNode* file = nullptr;
    try {
        file = findOwningFile(node);
    } catch (const NoOwningFileException&) {
        return;
    }
    Param* section = file->parentParam();
    if (!file->isReady() || !section || !section->parentParam() || section->parentParam() != ParamSys::rootNode())
        return;
    // A change while the unit runs restarts it, so that the run takes the change.
    if (FileWorkerNode* worker = file->worker())
        worker->restart(0);
}

} // namespace hmi::model
