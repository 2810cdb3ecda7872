#pragma once
// The frame the cursor a view follows stands on: its first point's index cell times the
// frames per index step (ViewBase::layoutStride) plus its scan cell.
//
//     const qint64 frame = boundCursorFrame(view);   // the one frame an A-scan shows
//     const int law = boundCursorLaw(view, laws);     // the law a metal-path scan shows
//
// A view that shows the frame its cursor stands on keeps a CursorFrameFollower, which asks
// it for a new picture when the cursor moves to another frame (or law).

#include <QList>
#include <QObject>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace hmi::views2d {

class ViewBase;

// Takes the tree lock. Throws the tree's exception (code 2) when the cursor or its first
// point is gone.
qint64 boundCursorFrame(const ViewBase& view);
// That frame as the keys a view's source reads; none, with a warning logged, while the
// cursor or its point is gone: the requests come from the event loop, which no exception
// may reach.
QList<qint64> boundCursorFrameKeys(const ViewBase& view);
// The source record of a view that shows that one frame: the view base's record (the
// file's store) with boundCursorFrameKeys as its keys.
QVariant boundCursorFrameSource(ViewBase& view);
// The law the cursor a view follows points at (its first point's path index), held to
// [0, laws - 1]; 0 without the cursor or its point, or while the view node's lawOverride
// is off. Takes the tree lock.
int boundCursorLaw(const ViewBase& view, int laws);

// What a view shows of the cursor it follows: the frame, and the law for a view of one
// law (-1 for a view of every law, or one that keeps its own law).
struct CursorFrameKey
{
    qint64 frame = -1;
    int law = -1;
    bool operator==(const CursorFrameKey& other) const { return frame == other.frame && law == other.law; }
    bool operator!=(const CursorFrameKey& other) const { return !(*this == other); }
};

// Follows the first point of the cursor a view of stored frames follows (its index, scan
// and law leaves, and the view node's reference to the cursor): a move onto another frame
// or law asks the view for its picture again; a move that keeps what the view shows costs
// it nothing. The view tells the follower what it asked its worker for, whatever made it
// ask. The notices come queued, on the view's thread and outside the tree lock. A view
// without stored data shows what the acquisition brings: it follows nothing.
//
//     m_frames = std::make_unique<CursorFrameFollower>(this, [this] { return CursorFrameKey{...}; });
//     m_frames->follow();        // registerDependencies
//     m_frames->noteRequested(); // fillCursorBuffer1, under the view lock
class CursorFrameFollower : public QObject
{
    Q_OBJECT
public:
    // The key reader takes the tree lock itself and may throw the tree's exception while
    // the cursor or its point is gone.
    using KeyReader = std::function<CursorFrameKey()>;
    CursorFrameFollower(ViewBase* view, KeyReader key);
    ~CursorFrameFollower() override;

    // Connects the leaves of the cursor the view follows now, the earlier cursor's let go;
    // a view without its cursor logs and follows none.
    void follow();
    // The key the view asks its worker for now; later moves are held against it. Caller
    // holds the view lock, not the tree lock.
    void noteRequested();
    // What the view asked for last; none before its first request or after a read that
    // failed.
    std::optional<CursorFrameKey> requested() const { return m_requested; }

private slots:
    void changed();
    void cursorReplaced();

private:
    ViewBase* m_view;
    KeyReader m_key;
    std::optional<CursorFrameKey> m_requested;
    // The receiver of the cursor's leaves' notices: made anew for each cursor followed,
    // so that the connections to the earlier one go with it.
    std::unique_ptr<QObject> m_receiver;
};

} // namespace hmi::views2d
