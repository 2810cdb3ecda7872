#pragma once
// The view node of the true-geometry view: a ViewNode that also keeps what the view saves
// and restores (its zoom, the zoom's base, the two scroll positions and the size of the
// content it last fitted) and the view's own options (a fixed aspect ratio for linear
// scans, the geometry overlay, how many levels of layered boundary lines it draws).
// The view list makes it by its class name; like every view-list item, only the view
// writes it, under ViewItemWriteLock:
//
//     ViewItemWriteLock locker(node);
//     node->zoomFactor.setValue(sceneView->zoomFactor());
//     node->contentSize.setValue({rect.height(), rect.width()});

#include "model/state/viewnode.h"

namespace hmi::model {

class TrueGeometryViewNode : public ModelNode<TrueGeometryViewNode, ViewNode>
{
public:
    static constexpr char storedClassName[] = "model::TrueGeometryViewNode";
    static constexpr int storedVersion = 1;
    // The zoom factor and base saved while the user had not zoomed: the view stays fitted.
    static constexpr double notZoomed = -1.0;
    static constexpr int defaultLevelLimit = 2;

    TrueGeometryViewNode(hmi::param::Param* parent, const QString& name);

    hmi::param::DoubleLeaf zoomFactor;
    hmi::param::DoubleLeaf zoomBase;
    // Shares of the scroll bars' ranges.
    hmi::param::DoubleLeaf horizontalPosition;
    hmi::param::DoubleLeaf verticalPosition;
    // x the content's height, y its width, in scene units; (0, 0) until the view has fitted.
    hmi::param::Point2Leaf contentSize;
    hmi::param::BoolValueLeaf fixedAspectRatio;
    hmi::param::BoolValueLeaf showOverlay;
    // The deepest level of the layered boundary lines the overlay draws.
    hmi::param::IntLeaf levelLimit;
};

} // namespace hmi::model
