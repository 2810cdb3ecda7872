/*
 * Brings the worker units up and down and answers where their files lie. A nesting counter guards
 * both ends: the first kdlInit() stores the base directory and makes the units from it, and the
 * last kdlDeinit() stops and deletes the registered objects, then forgets the directory. The path
 * functions work from kdlBaseDirectory() on every call, so a path fetched before kdlInit() may
 * differ from one fetched after it.
 */
#include "base/baselibrary.h"

#include "base/kdlunit.h"
#include "base/logger.h"
#include "base/registeredobject.h"
#include "base/unitmonitor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QStandardPaths>

namespace hmi {

const char kdlUnitPrefix[] = "kdl:";
const char kdlUnitFilter[] = "*.kdu";

namespace {

const char defaultBaseName[] = "kdl";
const char unitSubdirectory[] = "units";
const char descriptionSubdirectory[] = "descriptions";
const char descriptionPattern[] = "%1.xml";
const char sharedDescription[] = "default.xml";

int initCount = 0;
QString baseDirectory;
// The units made by kdlInit(), also those whose name another object has taken over since.
QList<QPointer<KdlUnit>> createdUnits;

void createUnits()
{
    QDirIterator it(kdlUnitDirectory(), QStringList() << QLatin1String(kdlUnitFilter), QDir::Files,
                    QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        createdUnits << new KdlUnit(QLatin1String(kdlUnitPrefix) + name, name);
    }
}

void deleteRegisteredObjects()
{
    // Guarded pointers, so an object that goes while another is being deleted becomes null here
    // and its delete does nothing. The loop below walks a copy of the registry, not the live one.
    QList<QPointer<RegisteredObject>> objects;
    const QHash<QString, RegisteredObject*> registry = *threadedObjectRegistry();
    for (RegisteredObject* object : registry) {
        if (object)
            objects << object;
    }
    // A unit displaced from the registry is reached only through this list; the contains() test
    // keeps one that is still registered from being listed twice.
    for (const QPointer<KdlUnit>& unit : qAsConst(createdUnits)) {
        if (unit && !objects.contains(unit.data()))
            objects << unit.data();
    }
    createdUnits.clear();
    // Every run is told to stop first, so that the threads wind down together; each
    // destructor then detaches a remaining reader and joins its thread.
    for (const QPointer<RegisteredObject>& object : qAsConst(objects)) {
        if (auto* worker = qobject_cast<ThreadedObject*>(object.data()))
            worker->stop();
    }
    for (const QPointer<RegisteredObject>& object : qAsConst(objects))
        delete object.data();
}

} // namespace

void kdlInit(const QString& directory)
{
    // A nested call ignores its directory: after kdlInit("a") and kdlInit("b") the base stays "a".
    if (++initCount != 1)
        return;
    // Must precede createUnits(), which finds the unit files through it.
    baseDirectory = directory;
    createUnits();
}

void kdlDeinit()
{
    // The counter drops only after the teardown, so isKdlInitialised() still answers true to
    // destructors that run in it, and an explicit directory stays in force until they are done.
    if (initCount == 1) {
        deleteRegisteredObjects();
        UnitMonitor::instance()->destroyWindow();
        baseDirectory.clear();
    }
    --initCount;
}

bool isKdlInitialised()
{
    return initCount > 0;
}

int kdlDataVersion()
{
    return 1;
}

QString kdlBaseDirectory()
{
    if (!baseDirectory.isEmpty())
        return baseDirectory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')
        + QLatin1String(defaultBaseName);
}

QString kdlUnitDirectory()
{
    return QDir(kdlBaseDirectory()).filePath(QLatin1String(unitSubdirectory));
}

QString kdlDescriptionDirectory()
{
    return QDir(kdlBaseDirectory()).filePath(QLatin1String(descriptionSubdirectory));
}

QString kdlUnitDataFile()
{
    return QDir(kdlBaseDirectory()).filePath(QLatin1String(KdlUnit::dataFileName));
}

QByteArray readUnitDescription(const RegisteredObject& unit)
{
    const QDir directory(kdlDescriptionDirectory());
    const QString own = directory.filePath(QString::fromLatin1(descriptionPattern).arg(unit.fileName()));
    const QString shared = directory.filePath(QLatin1String(sharedDescription));
    QFile file(QFileInfo::exists(own) ? own : shared);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    logCritical(QStringLiteral("No description of the unit file \"%1\" can be read (tried \"%2\" and \"%3\")")
                    .arg(unit.fileName(), own, shared));
    return QByteArray();
}

} // namespace hmi
