/*
 * Mirrors one value and range into the spin boxes created for the action. Changes made by code run
 * under a guard, so the valueChanged signals they cause are ignored; an edit by the user reaches
 * slotActionValueChanged, which stores the value and triggers the action.
 */
#include "ui/actionspinbox.h"

#include <QSpinBox>

namespace hmi::ui {

namespace {

// Sets the updating flag for the lifetime of the guard, so that values the action pushes
// into its own spin boxes do not trigger it again.
class SpinUpdateGuard
{
public:
    explicit SpinUpdateGuard(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    // Restores the earlier state instead of false, so a nested guard does not end the outer one.
    ~SpinUpdateGuard() { m_flag = m_previous; }
    SpinUpdateGuard(const SpinUpdateGuard&) = delete;
    SpinUpdateGuard& operator=(const SpinUpdateGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

ActionSpinBox::ActionSpinBox(const QIcon& icon, const QString& text, QObject* parent)
    : QWidgetAction(parent)
{
    setEnabled(false);
    setText(text);
    setIcon(icon);
}

ActionSpinBox::~ActionSpinBox() = default;

QWidget* ActionSpinBox::createWidget(QWidget* parent)
{
    SpinUpdateGuard guard(m_updating);
    auto* spinBox = new QSpinBox(parent);
    m_spinBoxes.append(spinBox);
    // Range before value: a new QSpinBox runs from 0 to 99 and would cut a value of 250 to 99.
    spinBox->setRange(m_minimum, m_maximum);
    spinBox->setValue(m_value);
    spinBox->setEnabled(isEnabled());
    spinBox->setToolTip(toolTip());
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ActionSpinBox::slotActionValueChanged);
    return spinBox;
}

void ActionSpinBox::deleteWidget(QWidget* widget)
{
    for (auto it = m_spinBoxes.begin(); it != m_spinBoxes.end();) {
        if (it->isNull() || it->data() == widget)
            it = m_spinBoxes.erase(it);
        else
            ++it;
    }
    QWidgetAction::deleteWidget(widget);
}

void ActionSpinBox::setValue(int value)
{
    SpinUpdateGuard guard(m_updating);
    m_value = value;
    for (const QPointer<QSpinBox>& spinBox : qAsConst(m_spinBoxes)) {
        if (spinBox)
            spinBox->setValue(value);
    }
}

void ActionSpinBox::setRange(int minimum, int maximum)
{
    SpinUpdateGuard guard(m_updating);
    m_minimum = minimum;
    m_maximum = maximum;
    for (const QPointer<QSpinBox>& spinBox : qAsConst(m_spinBoxes)) {
        if (spinBox) {
            spinBox->setRange(minimum, maximum);
            // setValue stores its argument unclamped, so it can be applied again here: 250 shows
            // as 1 in the range 0 to 1 and as 250 once the range is 0 to 500.
            spinBox->setValue(m_value);
        }
    }
}

void ActionSpinBox::slotActionValueChanged(int val)
{
    if (m_updating)
        return;
    m_value = val;
    trigger();
}

} // namespace hmi::ui
