#pragma once
// The set-up the document tests share: the parameter system started with the model's
// files section and types, files written through the file nodes and the value store.

#include "base/productcatalogue.h"
#include "base/valuestore.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace documenttest {

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

// Once per process: the registrations may run only once.
inline void startModel()
{
    static const bool started = [] {
        // A home of this process's own: the clean-up below empties the data folder, and
        // test processes running side by side must not lose each other's scratch files.
        static QTemporaryDir home(QDir::homePath() + QStringLiteral("/process-XXXXXX"));
        if (home.isValid())
            qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
        registerParamCore();
        installFilesSection();
        registerModelTypes();
        return true;
    }();
    Q_UNUSED(started);
}

// A new file node in the files section, built as the main window does.
inline FileNode* addFile()
{
    ParamSysLocker locker(false);
    return dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
}

// The configuration of a new file node, read from configuration XML as a load reads it.
inline ConfigNode* readIntoNewConfig(const QByteArray& written)
{
    ConfigNode* fresh = addFile()->config();
    ParamSysLocker locker(false);
    XmlContext read;
    read.setContent(written);
    read.restore(fresh);
    ParamSys::commitPending();
    return fresh;
}

inline int devEntryCount()
{
    ParamSysLocker locker;
    return devSection()->elementCount();
}

// The values of a container without the two the store adds itself.
inline QStringList storedKeys(const QString& path)
{
    ValueStore store(path, ValueStore::ReadOnly);
    QStringList keys = store.values().keys();
    keys.removeAll(QLatin1String(ValueStore::savedTimeKey));
    keys.removeAll(QLatin1String(ValueStore::blockSizeKey));
    return keys;
}

// A data file made as the worker makes one: scratch store, data values, save-as.
inline void writeDataFile(FileNode* file, const QString& path)
{
    ValueStore* scratch = file->openScratchStore();
    scratch->writeBlock(1, QByteArray(64, 'a'));
    file->writeDataValues();
    scratch->close(true);
    file->saveAs(path, false);
}

// Rewrites one value of a stored container.
inline void patchValue(const QString& path, const QString& key, const QVariant& value)
{
    ValueStore store(path, ValueStore::ReadWriteExisting);
    if (value.isValid())
        store.setValue(key, value);
    else
        store.valueMap().remove(key);
    store.setValue(QStringLiteral("patched"), true);
    store.close(true);
}

class Fixture : public QObject
{
    Q_OBJECT
protected:
    QString pathOf(const QString& name) const { return m_directory->filePath(name); }

protected slots:
    void initTestCase() { startModel(); }
    void init()
    {
        m_directory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_directory->isValid());
        initParamSys();
    }
    void cleanup()
    {
        closeAllFiles();
        deinitParamSys();
        // Scratch files of acquisitions a test left open; only the test mode's folder.
        if (QStandardPaths::isTestModeEnabled())
            QDir(FileNode::dataLocation()).removeRecursively();
        if (QTest::currentTestFailed())
            m_directory->setAutoRemove(false);
        m_directory.reset();
    }

protected:
    std::unique_ptr<QTemporaryDir> m_directory;
};

} // namespace documenttest
