#pragma once
// Screen updates of a widget off for a scope, on again however the scope ends, an
// exception included:
//
//     const ScopedUpdatesOff updatesOff(this);
//     ...                                         // children moved, shown, hidden

#include <QWidget>

namespace hmi::ui {

class ScopedUpdatesOff
{
public:
    explicit ScopedUpdatesOff(QWidget* widget)
        : m_widget(widget)
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~ScopedUpdatesOff() { m_widget->setUpdatesEnabled(true); }
    ScopedUpdatesOff(const ScopedUpdatesOff&) = delete;
    ScopedUpdatesOff& operator=(const ScopedUpdatesOff&) = delete;

private:
    QWidget* m_widget;
};

} // namespace hmi::ui
