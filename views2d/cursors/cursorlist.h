#pragma once
// A view's cursors (at most 21), in insertion order, and which one is current. The list
// makes every kind through one factory table, removes cursors, draws them (the current one
// last) and turns the view's mouse and key events into cursor operations.
//
//     QString id = view->cursors().addCartesianCursor(-1);   // null: refused
//     view->cursors().updateCursors();
//
// GUI thread only. The list takes the tree lock for its hit tests and node reads, and
// each cursor's mutex inside it; it releases both before it calls what changes the tree.

#include "model/state/style.h"
#include "views2d/samples/samplebuffer.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

class QMouseEvent;
class QPainter;
class QWidget;

namespace hmi::views2d {

class CursorBase;
class ViewBase;

// What a view hands its cursors with new data: the sample buffers and two further values
// (both 0 when a plain list of buffers is handed on). The cursors read the buffers; the
// two values are the view kinds' own.
struct CursorDataRecord
{
    QList<SampleBuffer> buffers;
    int valueA = 0;
    int valueB = 0;
};

class CursorList : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxCursors = 21;
    // The keyboard step grows by this factor per step while an arrow key is held, up to
    // the limit.
    static constexpr double stepGrowthFactor = 1.25;
    static constexpr double stepGrowthLimit = 32.0;
    // What signalCursorGotFocus carries when the list is empty.
    static constexpr char emptyFocusText[] = "";

    CursorList(ViewBase* view, bool cursorStyleFlag, const hmi::model::StyleHandle& horizontal,
               const hmi::model::StyleHandle& vertical);
    ~CursorList() override;

    // Deletes every cursor, the last first.
    void clear();
    int count() const { return m_count; }
    CursorBase* at(int index) const { return index >= 0 && index < m_count ? m_cursors[size_t(index)] : nullptr; }
    CursorBase* current() const { return m_current; }
    CursorBase* grabbed() const { return m_grabbed; }
    double stepScale() const { return m_stepScale; }

    // --- factories: the new cursor's id, null when refused ------------------------------
    // The cursor of a kind code 0..16 by the factory table; null for a kind without one.
    QString add(int kind, int cursorNumber, bool annotation = false);
    QString addCartesianCursor(int cursorNumber);
    QString addSegmentLineCursor(int cursorNumber);
    QString addAngularCursor(int cursorNumber);
    QString addFreehandCursor(int cursorNumber);
    QString addGateCursor(int cursorNumber);
    QString addRectBoxCursor(int cursorNumber, bool annotation);
    QString addAngularBoxCursor(int cursorNumber);
    QString addHyperbolicCursor(int cursorNumber);
    QString addFrameExtractorCursor(int cursorNumber);
    QString addLinkedCrosshairCursor(int cursorNumber);
    QString addCorrectionCurveCursor();
    QString addRecordedCurveCursor();
    QString addComputedCurveCursor();
    QString addScanGateCursor();
    void addHoverCrosshairCursor();

    QString append(CursorBase* cursor);
    void removeCursor(CursorBase* cursor);
    void removeCursorsOfKind(int kind);
    void removeCursorById(const QString& id);
    void deleteSelected();
    // The user's record command on the view's curves: the current cursor's when it is a
    // curve cursor, else the first curve cursor's in the list. False without one.
    bool recordCurvePoint();
    bool hasCurveCursor() const;
    QString currentCursorId() const;
    void setCurrent(int index);
    void selectFrom(int index, bool forward);
    void selectNext();
    void selectPrevious();
    void selectFirstOfKind(int kind);
    int indexOfId(const QString& id) const;
    int indexOfCurrent() const;
    bool hasKind(int kind) const;
    CursorBase* findByKind(int kind) const;
    QString cursorIdAt(const QPoint& pixel) const;
    void drawCursors(QPainter* painter);
    void updateCursors();
    // The snapshot's two integer fields are kept for the cursors that read them while they
    // hear of the buffers (snapshotFields; the strip views' boxes measure only when the
    // first is not 0 and the second at most the first).
    void notifyCursors(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode,
                       int snapshotFirst = 0, int snapshotSecond = 0);
    // The record's buffers and its two integer fields to every cursor (notifyCursors)
    // with the view's first and last stage codes as the two data-mode values.
    void deliverData(const CursorDataRecord& record, const int& firstStageCode, const int& lastStageCode)
    {
        notifyCursors(record.buffers, firstStageCode, lastStageCode, record.valueA, record.valueB);
    }
    // The two integer fields of the snapshot the cursors last heard of.
    std::pair<int, int> snapshotFields() const { return m_snapshotFields; }
    void setStylePair(const hmi::model::StylePair& styles);
    const hmi::model::StylePair* stylePair() const { return &m_styles; }

    bool mousePress(QWidget* widget, QMouseEvent* event);
    void mouseMove(QWidget* widget, QMouseEvent* event);
    void mouseRelease(QWidget* widget, QMouseEvent* event);
    void pointClicked(QMouseEvent* event);
    void hideHoverCrosshair();
    void stepCurrent(int steps, int axis);
    void growStepScale();
    void resetInteraction();
    void resetStepScale() { m_stepScale = 1.0; }
    void toggleLastPointActive();
    void forwardToCurrent(bool value);
    // The best part under a pixel, as the pointer shape shows it (locked cursors ignored).
    int hoverPartAt(const QPoint& pixel) const;
    // The largest sample index the cursors may take; -1 until the view sets one. The view
    // sets it from its worker thread, so it may be read from any thread.
    int sampleLimit() const { return m_sampleLimit.load(); }
    void setSampleLimit(int limit) { m_sampleLimit.store(limit); }

    // --- the names the view and its widget call (see the README's name table) ----------
    QString addPointCursor(int number) { return addSegmentLineCursor(number); }
    QString addDefaultPointCursor(int number) { return addLinkedCrosshairCursor(number); }
    QString addDefaultCursor(int) { return QString(); }
    QString addBoxCursor(int number, bool annotation) { return addRectBoxCursor(number, annotation); }
    int cursorCount() const { return count(); }
    void deleteCursor(const QString& id) { removeCursorById(id); }
    bool mousePressed(QWidget* host, QMouseEvent* event) { return mousePress(host, event); }
    bool mouseMoved(QWidget* host, QMouseEvent* event);
    bool mouseReleased(QWidget* host, QMouseEvent* event);
    bool mouseDoubleClicked(QWidget* host, QMouseEvent* event);
    void pointerLeft() { hideHoverCrosshair(); }
    // Qt::Horizontal (1) steps axis 1, Qt::Vertical (2) axis 2.
    bool keyStep(int step, int orientation);
    bool plusMinusStep(bool plus);
    void toggleCurrent() { toggleLastPointActive(); }
    void resetKeyStep() { resetInteraction(); }

    ViewBase* view() const { return m_view; }
    const hmi::model::StyleHandle& horizontalStyle() const { return m_styles.first; }
    const hmi::model::StyleHandle& verticalStyle() const { return m_styles.second; }
    bool mirrorsX() const { return m_styles.flag2; }
    bool mirrorsY() const { return m_styles.flag3; }
    bool cursorStyleFlag() const { return m_styles.flag1; }

signals:
    void signalCursorListChanged(hmi::views2d::CursorBase* cursor);
    void signalCursorGotFocus(const QString& id);

private slots:
    // GUI thread: the notifications the view's worker left, in their order.
    void takePendingNotifications();

private:
    // A worker's notification kept for the GUI thread; its buffers own their samples.
    struct PendingNotification
    {
        QList<SampleBuffer> buffers;
        int gateMode = 0;
        int dataMode = 0;
        int snapshotFirst = 0;
        int snapshotSecond = 0;
    };
    // Runs a move of the cursor asked by the mouse or the keys; an exception it raises is
    // logged and goes no further.
    template <typename Move>
    void movedSafely(CursorBase* cursor, Move&& move);
    struct Hit
    {
        int part = 0;
        int pointIndex = 0;
        int position = -1;
    };
    // The best region under a pixel: higher parts win, the current cursor on equal parts.
    Hit hitAt(const QPoint& pixel) const;
    void updateHoverCrosshair(bool moved, int part, const QPoint& pixel);
    void setPointerShape(QWidget* widget, int part) const;

    ViewBase* m_view;
    std::array<CursorBase*, maxCursors> m_cursors{};
    double m_stepScale = 1.0;
    CursorBase* m_current = nullptr;
    CursorBase* m_grabbed = nullptr;
    int m_grabbedPart = 0;
    int m_grabbedPoint = 0;
    hmi::model::StylePair m_styles;
    int m_count = 0;
    std::atomic<int> m_sampleLimit{-1};
    std::pair<int, int> m_snapshotFields{0, 0};
    // Handed from the worker to the GUI thread under our own mutex, not inside a queued
    // functor: Qt's hand-over of a functor is invisible to the thread sanitizer.
    std::mutex m_pendingMutex;
    std::vector<PendingNotification> m_pending;
};

} // namespace hmi::views2d
