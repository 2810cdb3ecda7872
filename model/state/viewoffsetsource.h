#pragma once
// What a view answers the model's styles about its own layout: the offset of a scan
// coordinate, in steps of the scan's sample axis, that the depth write of a style adds
// while the style's view flag is on. The 2D views implement it; a view that does not,
// and a view node shown by no view, offset nothing:
//
//     class SomeView : public QObject, public ViewOffsetSource { ... };
//     node->view = someView;
//     viewOffsetOf(node, 4);     // someView->viewOffsetAt(4)
//
// Asked on the thread that writes the point, under the tree lock: an answer reads what
// the view holds and takes no view lock (that order is the reverse of the views' own).

namespace hmi::model {

class ViewNode;

class ViewOffsetSource
{
public:
    virtual ~ViewOffsetSource();
    virtual double viewOffsetAt(int scanCoordinate) const = 0;
};

// The offset of the view object behind the node (ViewNode::view); 0.0 without one, or
// when that object is no ViewOffsetSource.
double viewOffsetOf(const ViewNode* node, int scanCoordinate);

} // namespace hmi::model
