#pragma once
// A section of the tree root whose class a later library decides: it is built by the
// creator that library sets (a fallback until it does) and kept in a process-wide
// pointer until it is deleted. The start-up and shut-down of the parameter system use
// one slot per section; both run on the main thread under the tree lock.

#include <QString>

#include <atomic>

namespace hmi::param {

class Param;

using RootSectionCreator = Param* (*)(Param* parent, const QString& name);

class RootSectionSlot
{
public:
    constexpr explicit RootSectionSlot(RootSectionCreator fallback)
        : m_fallback(fallback)
        , m_creator(fallback)
    {
    }

    // Null sets the fallback again.
    void setCreator(RootSectionCreator creator);
    Param* create(Param* root, const QString& name);
    // Deletes the section; nothing when there is none, also when it went with its root.
    void destroy();
    // Null once the section is gone, however it went.
    Param* section() const;

private:
    const RootSectionCreator m_fallback;
    std::atomic<RootSectionCreator> m_creator;
    // The section is owned by the root too: its identity tells whether it still lives.
    Param* m_section = nullptr;
    quint64 m_identity = 0;
};

} // namespace hmi::param
