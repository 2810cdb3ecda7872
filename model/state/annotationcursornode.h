#pragma once
// The node of an annotation (defect-zone) cursor: a box cursor node in the file's
// annotation list whose four points are the box's corners (corners 0 and 3 opposite),
// with the annotation's values as children. The extents and the area follow the corners;
// the box cursor stores what it evaluates in the box through the setters:
//
//     auto* node = new AnnotationCursorNode(worker->itemsB, QStringLiteral("a1"), -1,
//                                           CursorNode::BoxKind, styles, QStringLiteral("view1"));
//     node->setViewAxesForViewType(9);            // the view shows data axes 1 and 2
//     node->invalidateEvaluation();
//     node->evalAmplitude1.setValue(80.0);
//     node->setBoxBounds(QPointF(1.0, 2.0), QPointF(3.0, 5.0));
//
// Its centre point (auxiliaryPointA) stands halfway between corners 0 and 3.

#include "model/state/annotationvalues.h"
#include "model/state/cursornode.h"

#include <QPointF>
#include <QPointer>

#include <array>
#include <utility>

namespace hmi::model {

class AnnotationCursorNode : public ModelNode<AnnotationCursorNode, CursorNode>
{
public:
    static constexpr char storedClassName[] = "model::AnnotationCursorNode";
    // Version 2 added the minimum, the standard deviation, the bonding ratio and the
    // member cursors; a version-1 node reads with them unset and no members.
    static constexpr int storedVersion = 2;
    // Where the centre point stands between corner 0 (0) and corner 3 (1), on every axis.
    static constexpr double centreFraction = 0.5;

    // The six arguments of the cursor node.
    AnnotationCursorNode(hmi::param::Param* parent, const QString& name, int id, int kind, const StylePair& styles,
                         const QString& viewId);
    ~AnnotationCursorNode() override;

    // The data axes (horizontal, vertical) a view of the type code shows: (0, 2) for 2, 8,
    // 16 and 31, (1, 2) for 0 and 9, else (0, 1).
    static std::pair<int, int> viewAxesOfType(int viewType);
    void setViewAxesForViewType(int viewType);
    // Whether horizontalAxis or verticalAxis is the axis.
    bool coversAxis(int axis) const;

    // Every stored value unset, the three evaluation records invalid until filled again.
    void invalidateEvaluation();
    // The start and end of the box along a data axis (0 to 2); nothing for another axis.
    void setAxisBounds(double start, double end, int axis);
    // The bounds of the view's two axes from two corners given in view coordinates
    // (horizontal, vertical): the first corner's coordinates are the starts.
    void setBoxBounds(const QPointF& first, const QPointF& second);

    // The start and end leaf of a data axis; null for another axis.
    AnnotationValueLeaf* boundStart(int axis);
    AnnotationValueLeaf* boundEnd(int axis);
    const AnnotationValueLeaf* boundStart(int axis) const;
    const AnnotationValueLeaf* boundEnd(int axis) const;
    // The stored values in the order of the children.
    std::array<AnnotationValueLeaf*, 16> storedValues();
    // The unit code a data axis's bounds are shown in: the one its box's view shows the
    // axis in where that differs from the leaves' own (the laws' beam angles in degrees),
    // else 0 for the leaves' own. Set by the box when it measures; not stored.
    std::array<int, 3> boundUnits{};
    // The unit code a leaf of the node is shown in: boundUnits' code for the bounds of its
    // axis when there is one, else the leaf's own.
    int shownUnit(const hmi::param::Leaf* leaf) const;

    // A box's first measurement is its first evaluation record (the annotation's texts
    // read it there).
    CursorMeasurements* firstMeasurementNode() override { return &evalMeasurements1; }

    // Moves the centre point after the point count or corner 0 or 3 changed.
    void dependencyChanged(hmi::param::Param* source) override;
    // Puts the centre point between corners 0 and 3 (at the origin, with the view position
    // of corner 0, unless the cursor has four points). What the point cannot take (no scan
    // to stand in) is logged.
    void updateCentrePoint();

    annotationvalue::ExtentAxis0 extentAxis0;
    annotationvalue::ExtentAxis1 extentAxis1;
    annotationvalue::ExtentAxis2 extentAxis2;
    annotationvalue::PlaneArea planeArea;
    AnnotationBoxMeasurements boxMeasurements;
    annotationvalue::EvalAmplitude1 evalAmplitude1;
    annotationvalue::EvalAmplitudeDb evalAmplitudeDb;
    annotationvalue::EvalAmplitude2 evalAmplitude2;
    annotationvalue::EvalPosition0 evalPosition0;
    AnnotationMeasurements evalMeasurements1;
    AnnotationMeasurements evalMeasurements2;
    AnnotationMeasurements evalMeasurements3;
    annotationvalue::EvalPosition1 evalPosition1;
    annotationvalue::EvalPosition2 evalPosition2;
    annotationvalue::EvalBoxValue evalBoxValue;
    annotationvalue::Bounds0 boundStart0;
    annotationvalue::Bounds0 boundEnd0;
    annotationvalue::Bounds1 boundStart1;
    annotationvalue::Bounds1 boundEnd1;
    annotationvalue::Bounds2 boundStart2;
    annotationvalue::Bounds2 boundEnd2;
    annotationvalue::HorizontalAxis horizontalAxis;
    annotationvalue::VerticalAxis verticalAxis;
    annotationvalue::MinimumAmplitude minimumAmplitude;
    annotationvalue::StandardDeviation standardDeviation;
    annotationvalue::BondingRatio bondingRatio;
    // The ids of the point cursors a box on a list view encloses, in the order they were
    // found (the outline through them follows it).
    hmi::param::TextListLeaf memberCursorIds;

private:
    void attachCentreCorners();
    bool isCentreSource(const hmi::param::Param* source) const;

    // The coordinates of corners 0 and 3 the centre point follows.
    std::array<QPointer<hmi::param::Param>, 6> m_centreSources;
    bool m_movingCentre = false;
};

} // namespace hmi::model
