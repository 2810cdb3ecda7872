/*
 * Extends Qt's input dialog so that a minimum width survives showing, and builds the static
 * questions on it. Each question sets up a dialog on the stack, runs it and returns the input or a
 * fallback, reporting acceptance through ok unless that is null. runItemChooser instead calls the
 * function set by setItemChooser, or runs a heap dialog of its own when none is set.
 */
#include "widgets/hinputdialog.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>

namespace hmi::widgets {

HInputDialog::HInputDialog(QWidget* parent, Qt::WindowFlags flags) : QInputDialog(parent, flags) {}

HInputDialog::~HInputDialog() = default;

void HInputDialog::setVisible(bool visible)
{
    // Read before the base call, which overrides the minimum. With 600 set and a layout that needs
    // 250, the dialog still ends up 600 wide; with none set this is 0 and the resize below never
    // happens.
    const int wanted = minimumWidth();
    if (visible) {
        // The base class builds its layout on demand and makes it fix the dialog's size;
        // the layout then only sets a minimum where none was asked for.
        QInputDialog::setVisible(visible);
        if (QLayout* own = layout())
            own->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMinimumWidth(wanted);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (width() < wanted)
            resize(wanted, height());
        return;
    }
    QInputDialog::setVisible(visible);
}

void HInputDialog::setLineEditValidator(const QValidator* validator)
{
    // Direct children only, so the line edit inside an editable combo box or a spin box is not
    // reached. The edit does not own the validator, which must outlive the dialog.
    for (QObject* child : children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setValidator(validator);
    }
}

int HInputDialog::getInt(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                         int maximum, int step, bool* ok, Qt::WindowFlags flags)
{
    HInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Range before value: the spin box clamps what it is given, so 250 would be cut to its default
    // maximum of 99 if a range of 0 to 500 came later.
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    const bool accepted = dialog.exec() != 0;
    if (ok)
        *ok = accepted;
    // Cancelling returns value unclamped: with a maximum of 500, a value of 700 comes back as 700,
    // while accepting at once gives 500.
    return accepted ? dialog.intValue() : value;
}

double HInputDialog::getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                               double minimum, double maximum, int decimals, bool* ok, Qt::WindowFlags flags)
{
    HInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Decimals first, since the spin box rounds to them: at its default of two, 0.125 would lose
    // its last digit.
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleValue(value);
    const bool accepted = dialog.exec() != 0;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.doubleValue() : value;
}

QString HInputDialog::getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                              int current, bool editable, bool* ok, Qt::WindowFlags flags)
{
    const QString preselected = current >= 0 && current < items.size() ? items.at(current) : QString();
    HInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setTextValue(preselected);
    dialog.setComboBoxEditable(editable);
    const bool accepted = dialog.exec() != 0;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : preselected;
}

QString HInputDialog::getText(QWidget* parent, const QString& title, const QString& label,
                              const QValidator* validator, QLineEdit::EchoMode echoMode, const QString& text, bool* ok,
                              Qt::WindowFlags flags, Qt::InputMethodHints hints)
{
    HInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(echoMode);
    dialog.setInputMethodHints(hints);
    dialog.resize(500, 75);
    // The base class makes its line edit on demand, here in setTextValue; any earlier there would
    // be none to give the validator to.
    if (validator)
        dialog.setLineEditValidator(validator);
    const bool accepted = dialog.exec() != 0;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

namespace {

ItemChooser& hinputdialogChooser()
{
    static ItemChooser chooser;
    return chooser;
}

} // namespace

void setItemChooser(ItemChooser chooser)
{
    hinputdialogChooser() = std::move(chooser);
}

ItemChoice runItemChooser(QWidget* parent, const QString& text, const QStringList& labels)
{
    if (hinputdialogChooser())
        return hinputdialogChooser()(parent, text, labels);
    // Guarded: the parent may go while the dialog runs its own event loop.
    QPointer<HInputDialog> dialog = new HInputDialog(parent);
    dialog->setOption(QInputDialog::UseListViewForComboBoxItems, true);
    dialog->setComboBoxItems(labels);
    dialog->setLabelText(text);
    dialog->setWindowTitle(text);
    dialog->setTextValue(labels.value(0));
    dialog->setMinimumWidth(600);
    dialog->exec();
    if (!dialog)
        return {};
    ItemChoice choice;
    choice.accepted = dialog->result() != 0;
    choice.text = dialog->textValue();
    // Without this the closed dialog would stay until its parent is destroyed, or for good if it
    // has none.
    delete dialog.data();
    return choice;
}

} // namespace hmi::widgets
