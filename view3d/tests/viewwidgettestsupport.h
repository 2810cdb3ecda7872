#pragma once
// What the 3D view widget tests read of a view's renderers, and how they let a shown view
// paint.

#include <vtkActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <QCoreApplication>
#include <QList>
#include <QRgb>
#include <QtTest>

#include <cstdlib>

namespace viewtest {

// The window's renderers in the order they were added.
inline QList<vtkRenderer*> renderersIn(vtkRenderWindow* window)
{
    QList<vtkRenderer*> list;
    vtkRendererCollection* renderers = window->GetRenderers();
    renderers->InitTraversal();
    while (vtkRenderer* r = renderers->GetNextItem())
        list.append(r);
    return list;
}

inline bool rendererHoldsAll(vtkRenderer* renderer, const QList<vtkActor*>& actors)
{
    for (vtkActor* actor : actors)
        if (!renderer->HasViewProp(actor))
            return false;
    return !actors.isEmpty();
}

inline bool rendererHoldsAny(vtkRenderer* renderer, const QList<vtkActor*>& actors)
{
    for (vtkActor* actor : actors)
        if (renderer->HasViewProp(actor))
            return true;
    return false;
}

// Lets the repaints that are asked for run, and their passes with them.
inline void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// The views' dark blue background (0, 0, 102).
inline bool isBackground(QRgb p)
{
    return qRed(p) < 10 && qGreen(p) < 10 && std::abs(qBlue(p) - 102) < 10;
}

} // namespace viewtest
