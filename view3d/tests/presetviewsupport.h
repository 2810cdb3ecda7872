#pragma once
// A preset 3D view in a shown window, driven as the 3D layout item drives it, for the
// runs on a real display.

#include "view3d/presetview3dwidget.h"

#include <QColor>
#include <QTest>
#include <QWidget>

#include <memory>

namespace presetviewtest {

using hmi::view3d::PresetView3DWidget;

// The settings the layout item applies, in its order, for a live view of that mode.
inline void applyLiveSettings(PresetView3DWidget& view, int mode)
{
    view.setScanFilter(QString(), 0);
    view.setDisplayMode(mode);
    view.setSkipCount(1);
    view.setPartOption(true);
    view.setPartDetail(false);
    view.setScanAxisVisible(true);
    view.setBackgroundColors(QColor(0, 0, 102), Qt::white);
    view.setDiameterLegend(false, 0.0);
    view.requestRender();
}

// A view filling a host window of the size, showing the file.
struct ShownView
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    PresetView3DWidget* view = nullptr;

    ShownView(const QString& fileId, int width, int height)
    {
        host->resize(width, height);
        view = new PresetView3DWidget(host.get());
        view->setGeometry(0, 0, width, height);
        view->showFile(fileId);
        host->show();
    }

    // False when the window never appeared.
    bool exposed() { return QTest::qWaitForWindowExposed(host.get()); }
};

} // namespace presetviewtest
