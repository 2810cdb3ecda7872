#pragma once
// The worker node of an open file: it takes update requests from any thread (the
// configuration changed), hears that its file is closing, and holds the containers of
// the file's view and cursor state nodes. The thread that recomputes the file's derived
// data joins it later; until then a request is only counted.

#include "model/config/modelnode.h"

#include <atomic>

namespace hmi::model {

class FileWorkerNode : public ModelNode<FileWorkerNode>
{
public:
    static constexpr char storedClassName[] = "model::FileWorkerNode";
    static constexpr int storedVersion = 1;

    FileWorkerNode(hmi::param::Param* parent, const QString& name);

    // From any thread; never blocks and never throws.
    void requestUpdate(bool immediate) noexcept;
    // The file is about to be removed; later requests are ignored.
    void closing(bool closing) noexcept;
    bool isClosing() const noexcept { return m_closing.load(); }
    quint64 updateRequests() const noexcept { return m_requests.load(); }
    // The state node of a cursor by its id; null when there is none.
    hmi::param::Param* findCursorNode(const QString& cursorId) const;

    hmi::param::Param views{this, QStringLiteral("views")};
    hmi::param::Param cursors{this, QStringLiteral("cursors")};

private:
    std::atomic<quint64> m_requests{0};
    std::atomic<bool> m_closing{false};
};

} // namespace hmi::model
