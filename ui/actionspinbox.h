#pragma once
// An action shown as a spin box, in a toolbar, a menu or both: every spin box shows the
// action's range and value, and a change in any of them becomes the action's value and
// triggers it. A bridge (BridgeParamAndAction) fills it from an integer leaf.

#include <QList>
#include <QPointer>
#include <QWidgetAction>

class QSpinBox;

namespace hmi::ui {

class ActionSpinBox : public QWidgetAction
{
    Q_OBJECT
public:
    // Starts disabled, with the range 0 to 1 and the value 0.
    ActionSpinBox(const QIcon& icon, const QString& text, QObject* parent);
    ~ActionSpinBox() override;

    int value() const { return m_value; }
    void setValue(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);

public slots:
    void slotActionValueChanged(int val);

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    bool m_updating = false;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 1;
    QList<QPointer<QSpinBox>> m_spinBoxes;
};

} // namespace hmi::ui
