/*
 * Keeps one table per tag, from kind names to the functions that make them, and creates items and
 * frames by name. create() must come before any registration; after destroy() lookups throw and
 * create() may run again. The mutex guards the table's contents but not its own lifetime, so
 * create() and destroy() must not overlap with other calls.
 */
#include "layout/layoutregistry.h"

#include "base/exception.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace hmi::layout {

const char* const ItemRegistryTag::duplicatePrefix = "The layout item kind ";
const char* const FrameRegistryTag::duplicatePrefix = "The layout frame kind ";

namespace {

QString registryText(const char* text)
{
    return QCoreApplication::translate("hmi::layout::Registry", text);
}

} // namespace

template <typename Tag>
QMutex* Registry<Tag>::s_mutex = nullptr;
template <typename Tag>
QHash<QString, LayoutItemCreator>* Registry<Tag>::s_creators = nullptr;

template <typename Tag>
void Registry<Tag>::create()
{
    if (s_mutex || s_creators)
        throw Exception(registryText("The layout registry exists already"), InternalError);
    s_mutex = new QMutex;
    s_creators = new QHash<QString, LayoutItemCreator>;
}

template <typename Tag>
void Registry<Tag>::destroy()
{
    // The pointers are reset so that exists() turns false and a second call deletes only null.
    delete s_creators;
    s_creators = nullptr;
    delete s_mutex;
    s_mutex = nullptr;
}

template <typename Tag>
bool Registry<Tag>::exists()
{
    return s_mutex && s_creators;
}

template <typename Tag>
void Registry<Tag>::registerCreator(const QString& kind, LayoutItemCreator creator)
{
    if (!exists())
        throw Exception(registryText("The layout registry does not exist"), InternalError);
    const QMutexLocker locker(s_mutex);
    // Tested because QHash::insert() would silently replace the earlier creator.
    if (s_creators->contains(kind))
        throw Exception(registryText(Tag::duplicatePrefix) + kind + registryText(" is registered already"),
                        ValueError);
    s_creators->insert(kind, creator);
}

template <typename Tag>
LayoutItem* Registry<Tag>::createItem(const QString& kind)
{
    // Asked before start-up made the registry or after shut-down took it down, a lookup
    // would find no table at all: the same failure as an unknown kind.
    LayoutItemCreator creator = nullptr;
    if (exists()) {
        const QMutexLocker locker(s_mutex);
        creator = s_creators->value(kind, nullptr);
    }
    if (!creator)
        throw Exception(registryText("No layout item of the kind \"%1\" can be made").arg(kind, 0, QLatin1Char(' ')),
                        InternalError);
    // Called after the mutex is released: it is not recursive, so a creator that itself asks this
    // registry for an item would otherwise deadlock.
    return creator();
}

// The member templates are defined in this source file, so these two instantiations provide the
// code other sources link to; a new tag needs its own line.
template class Registry<ItemRegistryTag>;
template class Registry<FrameRegistryTag>;

} // namespace hmi::layout
