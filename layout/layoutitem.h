#pragma once
// What a sheet pane shows: a LayoutItem (a view, a list, the summary, the empty item) or
// a LayoutFrameBase, an item that wraps one inner item and stands in for it toward the
// pane. Every item has a kind name, under which the item registry makes it again from a
// layout record, and names the frame kind that a pane puts around it. An item writes
// itself into a LayoutItemRecord (save) and takes itself back from one (restore).
//
//     auto* frame = new LayoutFrameBase(nullptr);
//     frame->setItem(new LayoutItem(nullptr));   // the frame owns its item
//     frame->save(record);                        // itemKind "LayoutItem", contentId -1
//
// The palette follows the background preference and the focus: a change of the
// preference recolours every item with its normal palette. GUI thread only.

#include <QFrame>
#include <QPixmap>
#include <QString>

class QVBoxLayout;

namespace hmi::layout {

struct LayoutItemRecord;
struct StLayoutContext;

class LayoutItem : public QFrame
{
    Q_OBJECT
public:
    explicit LayoutItem(QWidget* parent);
    // An active item gives up the keyboard focus first.
    ~LayoutItem() override;

    const QString& kind() const { return m_kind; }
    const QString& frameKind() const { return m_frameKind; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int contentId() const { return m_contentId; }
    void setContentId(int id) { m_contentId = id; }
    bool isActive() const { return m_active; }
    void setFileId(const QString& id) { m_fileId = id; }
    void setViewId(const QString& id) { m_viewId = id; }

    virtual const QString& viewId() const { return m_viewId; }
    virtual const QString& fileId() const { return m_fileId; }
    virtual const QString& cursorId() const { return m_cursorId; }
    // The item as reports, drags and sheet images show it, at its current size.
    virtual QPixmap grabImage();
    // The 1-based number of the view a view item shows; 0 for items without one.
    virtual int& viewNumber() { return m_viewNumber; }
    // Clears the cursor and takes the record's content id; the context is the kinds' own.
    virtual void restore(const LayoutItemRecord& record, const StLayoutContext& context);
    // Writes the item's part of the record; what the caller filled in before stays.
    virtual void save(LayoutItemRecord& record);
    // Frames are installed by a pane as they are; other items get wrapped.
    virtual bool isFrame() const { return false; }
    virtual void setActive(bool active);
    virtual void setMaximized(bool /*maximized*/) {}
    virtual int extractedViewCount() const { return 0; }
    // False: the pane refuses drops, and deleting an area leaves it unless forced.
    virtual bool acceptsDrop() const { return true; }
    // Focused palette, then tells the pane; lostFocus the reverse.
    virtual void gotFocus();
    virtual void lostFocus();

    // The title, else the title of the view the item shows (its name when it has none);
    // placeholderTitle() when the file or the view is gone.
    QString displayTitle() const;
    static QString placeholderTitle();

    // A press or double click in a widget the item filters makes the item current; the
    // event goes on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalGotFocus(hmi::layout::LayoutItem* item);
    void signalFocusOut(hmi::layout::LayoutItem* item);
    void signalCursorGotFocus(QString cursorId);
    void signalCursorListChanged();
    void signalMinMaxEvent();
    void signalUnmaximize();
    void signalCloseEvent(bool force);

public slots:
    void slotCursorGotFocus(QString id);
    void updatePalette();

protected:
    // Each item class sets the name it is registered under and the frame it asks for.
    void setKind(const QString& kind) { m_kind = kind; }
    void setFrameKind(const QString& kind) { m_frameKind = kind; }
    // The cursor the item announces when it becomes active.
    void setCursorId(const QString& id) { m_cursorId = id; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void applyPalette(bool focused);

private:
    QString m_kind;
    QString m_frameKind;
    QString m_fileId;
    QString m_viewId;
    int m_viewNumber = 0;
    QString m_cursorId;
    QString m_title;
    int m_contentId = -1;
    bool m_active = false;
};

// The library frame: one inner item (owned) at the top of a box layout without spacing or
// margins. The frame answers for its item: ids, restore and save go to the item when
// there is one.
class LayoutFrameBase : public LayoutItem
{
    Q_OBJECT
public:
    explicit LayoutFrameBase(QWidget* parent);
    ~LayoutFrameBase() override;

    // Deletes the former item; the new one (may be null) is adopted and its signals relayed.
    void setItem(LayoutItem* item);
    LayoutItem* item() const { return m_item; }
    QVBoxLayout* frameLayout() const { return m_layout; }

    const QString& viewId() const override;
    const QString& fileId() const override;
    const QString& cursorId() const override;
    void restore(const LayoutItemRecord& record, const StLayoutContext& context) override;
    void save(LayoutItemRecord& record) override;
    bool isFrame() const override { return true; }
    void setActive(bool active) override;
    // The frame with the item's own image painted over the item's place.
    QPixmap grabImage() override;

public slots:
    // Passes a close request on; the frames that may refuse one override it.
    virtual void slotCloseEvent(bool force);
    void slotCloseEvent();
    void slotItemGotFocus(hmi::layout::LayoutItem* item);
    void slotItemFocusOut(hmi::layout::LayoutItem* item);

private:
    LayoutItem* m_item = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace hmi::layout
