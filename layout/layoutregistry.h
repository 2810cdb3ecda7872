#pragma once
// The two process-wide registries that turn kind names into new layout items: one of
// content items, one of the frames a pane puts around them. Start-up creates both and
// fills them (registerLayoutItemTypes, in the application); shut-down destroys them.
// Names are exact and case-sensitive.
//
//     LayoutItemRegistry::create();
//     LayoutItemRegistry::registerCreator("LayoutItemSummary", &createItemOf<LayoutItemSummary>);
//     LayoutItem* item = createLayoutItem("LayoutItemSummary");   // caller owns it
//
// Each registry has its own mutex, held only for the table; creators run outside it.

#include <QHash>
#include <QString>

class QMutex;

namespace hmi::layout {

class LayoutItem;

// A new item without parent; the caller owns it.
using LayoutItemCreator = LayoutItem* (*)();

template <typename Item>
LayoutItem* createItemOf()
{
    return new Item(nullptr);
}

// Tags tell the two registries apart, and give each the prefix of its duplicate message.
struct ItemRegistryTag
{
    static const char* const duplicatePrefix;
};
struct FrameRegistryTag
{
    static const char* const duplicatePrefix;
};

template <typename Tag>
class Registry
{
public:
    // Exception code 5 when the registry exists already; it is kept.
    static void create();
    // Harmless when there is none.
    static void destroy();
    static bool exists();
    // Exception code 3, naming the kind, when it is registered already; the first stays.
    static void registerCreator(const QString& kind, LayoutItemCreator creator);
    // Exception code 5 for an unknown kind, and when the registry does not exist.
    static LayoutItem* createItem(const QString& kind);

private:
    static QMutex* s_mutex;
    static QHash<QString, LayoutItemCreator>* s_creators;
};

extern template class Registry<ItemRegistryTag>;
extern template class Registry<FrameRegistryTag>;

using LayoutItemRegistry = Registry<ItemRegistryTag>;
using LayoutFrameRegistry = Registry<FrameRegistryTag>;

inline LayoutItem* createLayoutItem(const QString& kind)
{
    return LayoutItemRegistry::createItem(kind);
}

inline LayoutItem* createLayoutFrame(const QString& kind)
{
    return LayoutFrameRegistry::createItem(kind);
}

} // namespace hmi::layout
