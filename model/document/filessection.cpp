/*
 * Keeps the open files as a list of file nodes and finds the one that holds a given path.
 * createFilesSection puts the section it makes into an atomic pointer, which instance() and
 * openFile() read without the lock, and the destructor clears it. firstFile() goes through the
 * tree root instead, so it depends on the tree and not on that pointer.
 */
#include "model/document/filessection.h"

#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/typeregistry.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <sys/stat.h>

namespace hmi::model {

using namespace hmi::param;

namespace {

std::atomic<FilesSection*> theSection{nullptr};

constexpr const char* fileNodeClassName = FileNode::storedClassName;

Param* createFileNode(Param* parent, const QString& name)
{
    return new FileNode(parent, name, QString());
}

// The file nodes' registry: one creator under the class's stored name.
TypeRegistry* fileRegistry()
{
    // The local static is built once, even when threads race for the first call.
    static TypeRegistry* const registry = [] {
        auto* made = new TypeRegistry(QLatin1String(fileNodeClassName));
        made->registerFactory(QLatin1String(fileNodeClassName), &createFileNode);
        return made;
    }();
    return registry;
}

// Goes through createFilesSection so that a section built by the start-up also lands in the
// pointer; otherwise instance() would stay null.
Param* createSectionForSlot(Param* parent, const QString& name)
{
    return createFilesSection(parent, name);
}

} // namespace

FilesSection::FilesSection(Param* parent, const QString& name)
    : ListParam(parent, name, 0)
{
}

FilesSection::~FilesSection()
{
    FilesSection* self = this;
    // Clears the pointer only while it still names this section, so a later section stays
    // registered. A failed exchange overwrites its first argument, hence the local copy.
    theSection.compare_exchange_strong(self, nullptr);
}

QString FilesSection::elementTypeName() const
{
    return QLatin1String(fileNodeClassName);
}

TypeRegistry* FilesSection::elementRegistry() const
{
    return fileRegistry();
}

FilesSection* FilesSection::instance()
{
    return theSection.load();
}

FileNode* FilesSection::openFile(const QString& id)
{
    FilesSection* files = instance();
    if (!files)
        throw ParamNotFoundException(QStringLiteral("There are no open files"));
    auto* file = dynamic_cast<FileNode*>(files->child(id));
    if (!file)
        throw ParamNotFoundException(files, id);
    return file;
}

FileNode* FilesSection::firstFile()
{
    ParamSysLocker locker;
    Param* root = locker.root();
    if (!root)
        throw Exception(QCoreApplication::translate("hmi::model::FilesSection", "There is no parameter tree"),
                        InternalError);
    // Asking hasChild first lets a missing section and an empty one end in the same error.
    Param* files = root->hasChild(QStringLiteral("files")) ? root->child(QStringLiteral("files")) : nullptr;
    if (!files || files->childCount() == 0)
        throw Exception(QCoreApplication::translate("hmi::model::FilesSection", "No file is open"), InternalError);
    return dynamic_cast<FileNode*>(files->children().first());
}

FileNode* FilesSection::holderOf(const QString& path, const FileNode* except) const
{
    ParamSysLocker locker;
    for (Param* element : children()) {
        auto* file = dynamic_cast<FileNode*>(element);
        if (!file || file == except)
            continue;
        // A node without a path holds no file and is passed over.
        const QString held = file->value().absoluteFilePath();
        if (!held.isEmpty() && namesSameFile(held, path))
            return file;
    }
    return nullptr;
}

bool FilesSection::namesSameFile(const QString& first, const QString& second)
{
    // Comparing the absolute paths first also matches a file that does not exist yet, where stat
    // fails.
    if (QFileInfo(first).absoluteFilePath() == QFileInfo(second).absoluteFilePath())
        return true;
    struct stat a;
    struct stat b;
    // stat follows symbolic links, and hard links share device and inode, so either kind matches;
    // if one path cannot be read, the answer is false.
    return ::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FilesSection* createFilesSection(Param* parent, const QString& name)
{
    ParamSysLocker locker(false);
    auto* section = new FilesSection(parent, name);
    theSection.store(section);
    return section;
}

void destroyFilesSection()
{
    ParamSysLocker locker(false);
    FilesSection* section = theSection.load();
    // The destructor empties the pointer, so a second call ends here.
    if (!section)
        return;
    // The start-up's slot forgets the section it built when it deletes it.
    if (filesSectionSlot().section() == section)
        filesSectionSlot().destroy();
    else
        delete section;
}

void installFilesSection()
{
    filesSectionSlot().setCreator(&createSectionForSlot);
}

} // namespace hmi::model
