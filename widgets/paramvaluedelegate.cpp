/*
 * Paints and edits the values of parameter leaves inside an item view. createEditor picks a widget
 * to suit the leaf and setEditorData fills it; for a leaf flagged Param::Compact it also starts a
 * live edit, in which changes travel through onEditorValueChanged, commitLiveValue and
 * setModelData to the model while the journal is paused. endLiveEdit finishes that on close, model
 * reset or destruction and clears the state the methods share: the edited index, the saved value,
 * the change group and the timer. Yes/No leaves get no editor; editorEvent flips them in place.
 */
#include "widgets/paramvaluedelegate.h"

#include "base/numeric.h"
#include "base/unitlabels.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "widgets/itemdata.h"
#include "widgets/logcaught.h"
#include "widgets/panelconstants.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace hmi::widgets {

using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;
using hmi::param::ParamTreeModel;

namespace {

// The translation context of the value names offered in the combo box.
constexpr char paramvaluedelegateNameContext[] = "hmi::param::ValueNames";
// The spin box's value is left alone while it is this close to the leaf's.
constexpr double paramvaluedelegateTolerance = 1e-12;

QString paramvaluedelegatePlaceholder()
{
    return QCoreApplication::translate("hmi::widgets::ParamValueDelegate", "?",
                                       "a value that is not among the offered names");
}

// Both the filling of the combo box and the way back from text to value in setModelData go through
// this function. They must stay the same, or a chosen name would no longer match and its text
// would be written instead of its value.
QString paramvaluedelegateTranslatedName(const QString& name)
{
    return QCoreApplication::translate(paramvaluedelegateNameContext, name.toUtf8().constData());
}

// Null when the row's node is not a leaf, so callers test the result. They call it with the tree
// lock held.
Leaf* paramvaluedelegateLeaf(const QModelIndex& index)
{
    return leafFromVariant(index.data(ParamTreeModel::NodeRole));
}

// An invalid index has no model and counts as not editable.
bool paramvaluedelegateEditable(const QModelIndex& index)
{
    return index.model() && (index.model()->flags(index) & Qt::ItemIsEditable);
}

// The overrides here are called from Qt's event handling, which exceptions must not cross, so they
// are caught and logged on the spot.
void paramvaluedelegateLog(const char* where, const std::exception& e)
{
    logCaught(QStringLiteral("ParamValueDelegate"), where, e);
}

} // namespace

ParamValueDelegate::ParamValueDelegate(QObject* parent, int rowHeight)
    : QStyledItemDelegate(parent)
    , m_rowHeight(rowHeight)
{
    // The delegate listens to its own signal, so a close asked for by the base class's event
    // filter ends the live edit just like one emitted here.
    connect(this, &QAbstractItemDelegate::closeEditor, this, &ParamValueDelegate::onCloseEditor);
    const QPixmap marker(QString::fromLatin1(panel::invalidRowIcon));
    // The same pixmap is given for the disabled mode too; otherwise QIcon would derive a greyed
    // one, and the marker would fade on rows that are not editable.
    m_markerIcon.addPixmap(marker, QIcon::Normal, QIcon::Off);
    m_markerIcon.addPixmap(marker, QIcon::Disabled, QIcon::Off);
    m_markerIcon.addPixmap(marker, QIcon::Active, QIcon::Off);
}

ParamValueDelegate::~ParamValueDelegate()
{
    // A delegate that goes during a live edit must not leave the journal paused.
    endLiveEdit();
}

// Such a leaf is drawn as a check box by initStyleOption and flipped by editorEvent.
bool ParamValueDelegate::isToggleLeaf(const Leaf* leaf) const
{
    return leaf && leaf->dataType() == QMetaType::Bool;
}

QComboBox* ParamValueDelegate::createChoiceEditor(QWidget* parent) const
{
    return new QComboBox(parent);
}

QDoubleSpinBox* ParamValueDelegate::createNumberEditor(QWidget* parent) const
{
    return new QDoubleSpinBox(parent);
}

// A null leaf gives type 0, which matches no case and so is not numeric.
bool ParamValueDelegate::isNumericLeaf(const Leaf* leaf)
{
    switch (leaf ? leaf->dataType() : 0) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A discrete leaf counts even if its list of names is empty; any other leaf counts once it offers
// at least one name, and its box then also takes free text.
bool ParamValueDelegate::hasChoices(const Leaf* leaf)
{
    return leaf && (leaf->isDiscrete() || !leaf->values(true).isEmpty());
}

// The order of the tests matters: choices come before numbers, so an integer leaf with named
// values gets a combo box, not a spin box. A null result means that the row opens no editor.
QWidget* ParamValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    m_userTyping = false;
    QWidget* editor = nullptr;
    try {
        ParamSysLocker locker;
        Leaf* leaf = paramvaluedelegateLeaf(index);
        if (leaf && ((leaf->flags() & Param::EditablePreference) || isToggleLeaf(leaf)))
            return nullptr;
        if (leaf && hasChoices(leaf)) {
            QComboBox* box = createChoiceEditor(parent);
            // activated comes only from a choice by the user, so filling the box in setEditorData
            // does not commit and close it.
            connect(box, QOverload<int>::of(&QComboBox::activated), this, &ParamValueDelegate::commitAndCloseChoice);
            editor = box;
        } else if (leaf && isNumericLeaf(leaf) && traitsFromVariant(index.data(ParamTreeModel::TraitsRole))) {
            // Without limits a spin box would offer 0..0 and write 0 when it closes.
            editor = createNumberEditor(parent);
        } else if (index.data(Qt::EditRole).isValid()) {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
    } catch (const std::exception& e) {
        paramvaluedelegateLog("createEditor", e);
        delete editor;
        return nullptr;
    }
    // Remembered for the time after this call: commitLiveValue writes to this index, onCloseEditor
    // restores it and initStyleOption draws it as being edited.
    if (editor)
        m_editIndex = index;
    return editor;
}

// Runs once per edit. A valid m_savedValue means that the edit is already live; without that test,
// a second setEditorData would connect the signal twice and replace the original value with an
// intermediate one, which a cancel would then restore.
template <typename Editor, typename Signal>
void ParamValueDelegate::startLiveEdit(Editor* editor, Signal signal, Leaf* leaf, const QVariant& value,
                                       const QModelIndex& index) const
{
    if (!(leaf->flags() & Param::Compact) || m_savedValue.isValid())
        return;
    auto* self = const_cast<ParamValueDelegate*>(this);
    // Queued, so the write runs from the event loop after the widget has finished handling its own
    // change.
    connect(editor, signal, self, &ParamValueDelegate::onEditorValueChanged, Qt::QueuedConnection);
    m_savedValue = value;
    // The returned group is kept because endLiveEdit needs it to end the same pause.
    m_changeGroup = ParamSys::setJournalPaused(leaf, true, true);
    m_liveEditor = editor;
    // A reset drops the editor without closing it: the edit ends there.
    QObject::disconnect(m_resetConnection);
    m_resetConnection = connect(index.model(), &QAbstractItemModel::modelAboutToBeReset, self,
                                &ParamValueDelegate::endLiveEdit);
}

// The view may call this again while the editor is open, when the model reports a change of the
// row. So the box is cleared before it is filled, and the spin box is touched only where something
// differs.
void ParamValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    try {
        ParamSysLocker locker;
        Leaf* leaf = paramvaluedelegateLeaf(index);
        if (!leaf) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        editor->setEnabled(paramvaluedelegateEditable(index));
        const QVariant value = leaf->toVariant();
        const std::optional<Leaf::Traits> traits = traitsFromVariant(index.data(ParamTreeModel::TraitsRole));
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const bool closed = leaf->isDiscrete();
            box->clear();
            // Must come before the next line: a combo box has a line edit only while it is
            // editable. For a discrete leaf that line edit is read-only, so only listed values can
            // be chosen.
            box->setEditable(true);
            box->lineEdit()->setReadOnly(closed);
            const hmi::param::NamedValueList names = leaf->values(true);
            // The current value's item is marked, so that it is found again after sorting.
            constexpr int currentMarkRole = Qt::UserRole + 1;
            int current = -1;
            for (int row = 0; row < names.size(); ++row) {
                box->addItem(QIcon(), paramvaluedelegateTranslatedName(names.at(row).first), names.at(row).second);
                // If several names stand for equal values, the last one wins: with matches in rows
                // 0 and 2, current ends as 2.
                if (leaf->equals(names.at(row).second))
                    current = row;
            }
            if (current >= 0)
                box->setItemData(current, true, currentMarkRole);
            // Only open lists are sorted by name; a discrete leaf keeps the order of its own list.
            if (!closed)
                box->model()->sort(0, Qt::AscendingOrder);
            if (!names.isEmpty() && current >= 0) {
                box->setCurrentIndex(box->findData(true, currentMarkRole));
                if (closed)
                    box->showPopup();
            } else {
                // The value matches no name. A discrete leaf gets an extra placeholder item that
                // carries the present value, so picking it writes that value back unchanged. An
                // open list shows the value as text, set after the index because setting index -1
                // clears the edit text.
                box->setCurrentIndex(-1);
                if (closed) {
                    box->addItem(paramvaluedelegatePlaceholder(), value);
                    box->showPopup();
                } else {
                    box->setEditText(hmi::param::leafValueText(leaf));
                }
            }
            // Started after the filling, so the index changes made above are not taken for input
            // when the edit begins.
            startLiveEdit(box, QOverload<int>::of(&QComboBox::currentIndexChanged), leaf, value, index);
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor); spin && traits) {
            // For numbers, entries 0, 1, 3 and 4 of the traits are used as minimum, maximum, step
            // and decimals. They are applied before the value because setValue clamps and rounds:
            // in a fresh spin box with its range of 0 to 99.99 and two decimals, 150 would become
            // 99.99 and 1.2345 would become 1.23.
            const double minimum = traits->at(0).toDouble();
            const double maximum = traits->at(1).toDouble();
            const double step = traits->at(3).toDouble();
            const int decimals = std::max(0, traits->at(4).toInt());
            if (minimum != spin->minimum())
                spin->setMinimum(minimum);
            if (maximum != spin->maximum())
                spin->setMaximum(maximum);
            if (step != spin->singleStep())
                spin->setSingleStep(step);
            if (decimals != spin->decimals())
                spin->setDecimals(decimals);
            const double current = value.toDouble();
            // Setting an equal value again could disturb the text and cursor while the user is
            // typing.
            if (!fuzzyEqual(current, spin->value(), paramvaluedelegateTolerance))
                spin->setValue(current);
            const QString unit = labelTableText(leaf->unit(), true);
            if (unit != spin->suffix())
                spin->setSuffix(unit);
            startLiveEdit(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), leaf, value, index);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The text is set by the base class first; entry 4 of the traits, the decimals of a
            // number, serves here as the greatest text length.
            QStyledItemDelegate::setEditorData(editor, index);
            // Without traits the text keeps the line edit's own limit.
            if (traits)
                line->setMaxLength(traits->at(4).toInt());
            // A line edit reports only when editing is finished, not on every keystroke as the
            // index or value signals of the other editors may.
            startLiveEdit(line, &QLineEdit::editingFinished, leaf, value, index);
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    } catch (const std::exception& e) {
        paramvaluedelegateLog("setEditorData", e);
    }
}

// The first change is written at once and timed. If that took longer than slowWriteMs, an idle
// timer is created; the next change starts it and further ones restart it, so a quick run of
// changes ends in one write, throttleDelayMs after the last. That write removes the timer, and the
// following change is timed afresh.
void ParamValueDelegate::onEditorValueChanged()
{
    if (m_commitTimer) {
        m_commitTimer->start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    commitLiveValue();
    // An invalid saved value here means that the edit ended during the write, so no timer may be
    // left behind.
    if (clock.elapsed() > slowWriteMs && m_savedValue.isValid()) {
        m_commitTimer = new QTimer(this);
        m_commitTimer->setSingleShot(true);
        m_commitTimer->setInterval(throttleDelayMs);
        connect(m_commitTimer, &QTimer::timeout, this, &ParamValueDelegate::commitLiveValue);
    }
}

// Skips the write if the row is gone, the editor is gone or the user is in the middle of typing.
// The timer is dropped in each case.
void ParamValueDelegate::commitLiveValue()
{
    if (m_editIndex.isValid() && !m_userTyping && m_liveEditor)
        setModelData(m_liveEditor, const_cast<QAbstractItemModel*>(m_editIndex.model()), m_editIndex);
    deleteCommitTimer();
}

void ParamValueDelegate::deleteCommitTimer()
{
    // The timer may be the sender of the running slot.
    if (m_commitTimer)
        m_commitTimer->deleteLater();
    // Cleared at once, though the object lives on until the event loop deletes it, so that
    // onEditorValueChanged cannot restart a dying timer.
    m_commitTimer = nullptr;
}

// Writes the editor's value to the model. The write can set off signals that lead back here, so
// m_inCommit turns a nested call into a no-op. The lock is taken only around the reads; the calls
// of setData lie outside those scopes.
void ParamValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (m_inCommit)
        return;
    auto* self = const_cast<ParamValueDelegate*>(this);
    self->m_inCommit = true;
    try {
        Leaf* leaf = nullptr;
        std::optional<Leaf::Traits> traits;
        {
            ParamSysLocker locker;
            leaf = paramvaluedelegateLeaf(index);
            traits = traitsFromVariant(index.data(ParamTreeModel::TraitsRole));
        }
        auto* box = qobject_cast<QComboBox*>(editor);
        auto* spin = qobject_cast<QDoubleSpinBox*>(editor);
        if (box && leaf) {
            QVariant written;
            bool closed = false;
            hmi::param::NamedValueList names;
            {
                ParamSysLocker locker;
                closed = leaf->isDiscrete();
                if (!closed)
                    names = leaf->values(false);
            }
            if (closed) {
                written = box->currentData(Qt::UserRole);
            } else {
                // Typed text that equals a translated name is written as that name's value,
                // anything else as the text itself. If a name "Auto" stands for 0, then "Auto"
                // writes 0 and "12" writes the text "12".
                const QString text = box->currentText();
                written = text;
                for (const hmi::param::NamedValue& pair : qAsConst(names)) {
                    if (paramvaluedelegateTranslatedName(pair.first) == text)
                        written = pair.second;
                }
            }
            model->setData(index, written, Qt::EditRole);
        } else if (spin && traits) {
            // The limits are read again at the time of writing, as they may have changed since the
            // spin box was filled: if it shows 80 and the maximum is now 50, then 50 is written.
            const double value = spin->value();
            if (value > traits->at(1).toDouble())
                model->setData(index, QVariant(traits->at(1).toDouble()), Qt::EditRole);
            else if (value < traits->at(0).toDouble())
                model->setData(index, QVariant(traits->at(0).toDouble()), Qt::EditRole);
            else
                QStyledItemDelegate::setModelData(editor, model, index);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    } catch (const std::exception& e) {
        paramvaluedelegateLog("setModelData", e);
    }
    // Reached after a caught exception too; if the flag stayed set, later commits would be
    // ignored.
    self->m_inCommit = false;
}

// On a cancel the value from before the live edit is put back: after 10, 12, 15 the row returns to
// 10. This must come before endLiveEdit, which clears the index and the saved value, and it keeps
// the restoring write inside the journal pause. Without a live edit there is no saved value and
// nothing to restore.
void ParamValueDelegate::onCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    Q_UNUSED(editor);
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        try {
            ParamSysLocker locker;
            if (m_editIndex.isValid() && m_savedValue.isValid())
                const_cast<QAbstractItemModel*>(m_editIndex.model())->setData(m_editIndex, m_savedValue, Qt::EditRole);
        } catch (const std::exception& e) {
            paramvaluedelegateLog("onCloseEditor", e);
        }
    }
    endLiveEdit();
}

// May be called at any time and more than once: without a change group it only clears the state.
// Emptying m_savedValue is what lets startLiveEdit begin the next edit.
void ParamValueDelegate::endLiveEdit()
{
    QObject::disconnect(m_resetConnection);
    if (m_changeGroup) {
        try {
            // Ending the pause records the whole edit as one step.
            ParamSys::setJournalPaused(m_changeGroup, false, false);
        } catch (const std::exception& e) {
            paramvaluedelegateLog("endLiveEdit", e);
        }
    }
    m_changeGroup = nullptr;
    m_savedValue = QVariant();
    m_editIndex = QPersistentModelIndex();
    deleteCommitTimer();
    m_liveEditor = nullptr;
}

void ParamValueDelegate::commitAndCloseChoice()
{
    if (auto* box = qobject_cast<QComboBox*>(sender())) {
        // The commit must come first, because closing ends the edit and gives up the editor.
        emit commitData(box);
        emit closeEditor(box, QAbstractItemDelegate::NoHint);
    }
}

void ParamValueDelegate::setEditorPalette(const QPalette& palette)
{
    m_storedPalette = std::make_unique<QPalette>(palette);
}

// Acts on the release only, so one click flips the value once. The position is not tested, so the
// whole cell works as the check box. True tells the view that the event has been used.
bool ParamValueDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    Q_UNUSED(option);
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    try {
        ParamSysLocker locker;
        Leaf* leaf = paramvaluedelegateLeaf(index);
        if (leaf && isToggleLeaf(leaf) && (model->flags(index) & Qt::ItemIsEditable)) {
            model->setData(index, QVariant(!leaf->toVariant().toBool()), Qt::EditRole);
            return true;
        }
    } catch (const std::exception& e) {
        paramvaluedelegateLog("editorEvent", e);
    }
    return false;
}

// Watches the editor's keys to decide whether changes may be written live. While 2, 5, 0 are
// typed, m_userTyping keeps commitLiveValue from writing 2 and 25; an arrow key clears it, so the
// step it makes is written. A regular commit through setModelData does not look at the flag.
bool ParamValueDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && qobject_cast<QComboBox*>(object)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // NoHint, so releasing Escape in a combo box closes it without asking onCloseEditor to
        // restore the old value.
        emit closeEditor(static_cast<QWidget*>(object), QAbstractItemDelegate::NoHint);
        return true;
    }
    bool extra = false;
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_0: case Qt::Key_1: case Qt::Key_2: case Qt::Key_3: case Qt::Key_4:
        case Qt::Key_5: case Qt::Key_6: case Qt::Key_7: case Qt::Key_8: case Qt::Key_9:
        case Qt::Key_Colon: case Qt::Key_Less: case Qt::Key_Plus: case Qt::Key_Comma:
        case Qt::Key_Period: case Qt::Key_Backspace: case Qt::Key_Delete:
            m_userTyping = true;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_userTyping = true;
            // During an edit the key is reported as handled, so it does not go on to the editor
            // itself.
            extra = m_editIndex.isValid();
            break;
        default:
            // '-' among them: a sign typed alone lets the value it gives be written.
            m_userTyping = false;
            break;
        }
    }
    // The base filter stands first so that it runs even when extra is already true; it does the
    // usual commit and close.
    return QStyledItemDelegate::eventFilter(object, event) || extra;
}

// Starts from what the base class fills in and then adapts it to the leaf. Rows without a value
// leaf return early and keep the base text.
void ParamValueDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_editIndex == index)
        option->state |= QStyle::State_Editing;
    if (!paramvaluedelegateEditable(index))
        option->state &= ~QStyle::State_Enabled;
    try {
        ParamSysLocker locker;
        Param* node = nodeFromVariant(index.data(ParamTreeModel::NodeRole));
        auto* leaf = dynamic_cast<Leaf*>(node);
        if (!leaf || leaf->kind() != Leaf::ValueKind)
            return;
        if (leaf->flags() & Param::EditablePreference) {
            option->text.clear();
        } else if (isToggleLeaf(leaf)) {
            option->text.clear();
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->state &= ~QStyle::State_HasFocus;
            const bool on = leaf->toVariant().toBool();
            // Both bits are cleared first, so that exactly one of them is set afterwards.
            option->state &= ~(QStyle::State_On | QStyle::State_Off);
            option->state |= on ? QStyle::State_On : QStyle::State_Off;
            option->checkState = on ? Qt::Checked : Qt::Unchecked;
        } else if (leaf->isDiscrete()) {
            const QString text = hmi::param::labelText(leaf->values(true), leaf->toVariant());
            // Only a null text means that no name fits; an empty name is shown as it is.
            option->text = text.isNull() ? paramvaluedelegatePlaceholder() : text;
        } else {
            option->text = hmi::param::leafValueText(leaf);
        }
        bool marked = !index.data(ParamTreeModel::ValidRole).toBool();
        if (!marked && (leaf->flags() & Param::EditablePreference)) {
            // A group row that is valid itself is still marked if a direct child is invalid, so
            // the fault shows while the group is folded. Children hang below column 0, hence the
            // sibling. The search stops at the first hit and does not go deeper; a group without
            // children stays unmarked.
            const QModelIndex first = index.model()->index(0, 0, index.sibling(index.row(), 0));
            marked = first.isValid()
                     && !index.model()->match(first, ParamTreeModel::ValidRole, QVariant(false), 1).isEmpty();
        }
        if (marked) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = m_markerIcon;
            const QList<QSize> sizes = m_markerIcon.availableSizes(QIcon::Normal, QIcon::Off);
            if (!sizes.isEmpty())
                option->decorationSize = sizes.first();
        }
    } catch (const std::exception& e) {
        paramvaluedelegateLog("initStyleOption", e);
    }
}

// The width follows the content, but the height is the same for all rows, whatever the font or
// icon would ask for.
QSize ParamValueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight);
}

} // namespace hmi::widgets
