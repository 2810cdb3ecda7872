#pragma once
// The delegate of the value column of parameter trees. A Yes/No leaf is a check box that
// one click toggles, a leaf with named values gets a combo box that opens at once, a
// numeric leaf a spin box with its limits, step, decimals and unit; everything else gets
// the styled delegate's editors. Rows whose value is invalid carry a marker icon.
//
//     view->setItemDelegateForColumn(1, new ParamValueDelegate(view, 28));
//
// A leaf flagged Param::Compact is written while its editor is open (throttled when a
// write is slow); the whole edit is one step of the change journal, and leaving it with
// Escape restores the value it started from. GUI thread only; node accesses take the
// tree lock.

#include <QElapsedTimer>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer> // guarded journal root and editor
#include <QStyledItemDelegate>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QTimer;

namespace hmi::param {
class Leaf;
class Param;
} // namespace hmi::param

namespace hmi::widgets {

class ParamValueDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // A write that takes longer than this starts throttling; throttled writes follow the
    // last change after throttleDelay.
    static constexpr int slowWriteMs = 25;
    static constexpr int throttleDelayMs = 100;

    ParamValueDelegate(QObject* parent, int rowHeight);
    ~ParamValueDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // What a row shows: check state, value text and the marker of invalid rows.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    // Whether a live edit is running (its journal paused).
    bool isLiveEditing() const { return m_savedValue.isValid(); }
    // Whether changes wait for the throttle (after a slow write).
    bool isThrottling() const { return m_commitTimer != nullptr; }
    QIcon markerIcon() const { return m_markerIcon; }

    virtual bool isToggleLeaf(const hmi::param::Leaf* leaf) const;
    virtual QComboBox* createChoiceEditor(QWidget* parent) const;
    virtual QDoubleSpinBox* createNumberEditor(QWidget* parent) const;
    // Value types 2, 3, 5 and 6 (int, unsigned, unsigned 64-bit, double); not 4.
    static bool isNumericLeaf(const hmi::param::Leaf* leaf);
    static bool hasChoices(const hmi::param::Leaf* leaf);

public slots:
    void setEditorPalette(const QPalette& palette);
    virtual void onCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void commitAndCloseChoice();
    void onEditorValueChanged();
    void commitLiveValue();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Starts a live edit of leaf from editor's change signal (a member of the editor).
    template <typename Editor, typename Signal>
    void startLiveEdit(Editor* editor, Signal signal, hmi::param::Leaf* leaf, const QVariant& value,
                       const QModelIndex& index) const;
    // Ends a live edit however the edit ends (closed editor, model reset, delegate gone):
    // the journal records the edit as one step, the throttle goes.
    void endLiveEdit();
    void deleteCommitTimer();

    mutable QPersistentModelIndex m_editIndex;
    mutable QPointer<QWidget> m_liveEditor;
    bool m_inCommit = false;
    mutable QVariant m_savedValue;
    mutable QPointer<hmi::param::Param> m_changeGroup;
    mutable QMetaObject::Connection m_resetConnection;
    mutable bool m_userTyping = false;
    std::unique_ptr<QPalette> m_storedPalette;
    QIcon m_markerIcon;
    int m_rowHeight;
    QTimer* m_commitTimer = nullptr;
};

} // namespace hmi::widgets
