#pragma once
// The node of an annotation (defect-zone) cursor: a cursor node in the file's cursor
// list that the annotation code makes for each annotation. Its annotation children come
// with the annotations themselves; until then it is a cursor node of its own class.
//
//     auto* node = new AnnotationCursorNode(worker->itemsB, QStringLiteral("a1"), -1,
//                                           CursorNode::RectBoxKind, styles, QStringLiteral("view1"));

#include "model/state/cursornode.h"

namespace hmi::model {

class AnnotationCursorNode : public ModelNode<AnnotationCursorNode, CursorNode>
{
public:
    static constexpr char storedClassName[] = "model::AnnotationCursorNode";
    static constexpr int storedVersion = 1;

    // The six arguments of the cursor node.
    using ModelNode<AnnotationCursorNode, CursorNode>::ModelNode;
};

} // namespace hmi::model
