#pragma once
// Grooves of the part feature that the outline tests of the model and of the 2D views draw,
// and the line comparison they check them with. Values are set through the feature's own
// leaves, as an editor sets them.

#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/quadfeatures.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QLineF>
#include <QTest>
#include <QVector>

#include <cmath>

namespace groovetest {

// The view's legs of the sound path: its skip-line count is one less.
inline void setLegCount(hmi::model::ViewNode* view, int legs)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::ViewItemWriteLock write(view);
    auto* skips = hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
        view->settings, hmi::model::ViewRoleDefinitions::LegCount);
    QVERIFY(skips);
    QVERIFY(skips->setValue(legs - 1) || skips->value() == legs - 1);
}

// Whether the lines are the expected ones, in order, each end within 1e-9.
inline bool sameLines(const QVector<QLineF>& actual, const QVector<QLineF>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        const QLineF& a = actual[i];
        const QLineF& e = expected[i];
        if (std::fabs(a.x1() - e.x1()) > 1e-9 || std::fabs(a.y1() - e.y1()) > 1e-9 || std::fabs(a.x2() - e.x2()) > 1e-9
            || std::fabs(a.y2() - e.y2()) > 1e-9)
            return false;
    }
    return true;
}

// The part's feature made of the kind; null for a kind of no quadrant class.
inline hmi::model::QuadFeatureBase* setFeatureKind(hmi::model::PartNode* part, int kind)
{
    hmi::param::ParamSysLocker locker;
    part->currentItem()->kind.setValue(hmi::param::PartFeatureKind(kind));
    return dynamic_cast<hmi::model::QuadFeatureBase*>(part->currentItem());
}

// Family A (kind 1): half width 8, faces at 45 degrees down to the offsets 2, 3, 1 and 4
// of the upper left, upper right, lower left and lower right flanks.
inline hmi::model::QuadFeatureBase* setStraightGroove(hmi::model::PartNode* part)
{
    hmi::model::QuadFeatureBase* feature = setFeatureKind(part, 1);
    hmi::param::ParamSysLocker locker;
    feature->width.setValue(16.0);
    const double offsets[4] = {2.0, 3.0, 1.0, 4.0};
    for (int k = 0; k < 4; ++k) {
        auto* q = static_cast<hmi::model::QuadSegmentA*>(feature->quadrants[k]);
        q->offset->setValue(offsets[k]);
        q->angle->setValue(45.0);
    }
    return feature;
}

// That groove in a layer 20 thick whose centre line is x = 0, worked by hand: the faces
// reach 6, 5, 7 and 4 in from their surfaces; each flank's face, then its root line from
// the centre line.
inline QVector<QLineF> straightGrooveLines()
{
    return {QLineF(-8, 0, -2, 6),   QLineF(0, 6, -2, 6),   QLineF(8, 0, 3, 5),   QLineF(0, 5, 3, 5),
            QLineF(-8, 20, -1, 13), QLineF(0, 13, -1, 13), QLineF(8, 20, 4, 16), QLineF(0, 16, 4, 16)};
}

// Family B of the kind (4 to 6): every flank an arc of radius 6 about a centre 1 outside its
// surface and 2 from the centre line, opening 7 from it; the groove reaches 5 deep.
inline hmi::model::QuadFeatureBase* setArcGroove(hmi::model::PartNode* part, int kind)
{
    hmi::model::QuadFeatureBase* feature = setFeatureKind(part, kind);
    hmi::param::ParamSysLocker locker;
    for (hmi::model::QuadSegment* q : feature->quadrants) {
        auto* b = static_cast<hmi::model::QuadSegmentB*>(q);
        b->extent->setValue(6.0);
        b->inset->setValue(1.0);
        b->shift->setValue(2.0);
        b->offset->setValue(7.0);
    }
    return feature;
}

} // namespace groovetest
