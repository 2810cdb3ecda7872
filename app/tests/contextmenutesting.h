#pragma once
// Opens a widget's context menu as a right click at its centre would and hands the menu,
// while it is shown, to the test's handler, which reads it and closes it or activates an
// entry.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace contextmenutest {

// The handler is not called when the widget shows no menu.
inline void handleContextMenu(QWidget* widget, const std::function<void(QMenu* menu)>& handler)
{
    QTimer::singleShot(0, [handler] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            handler(menu);
    });
    const QPoint centre = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

} // namespace contextmenutest
