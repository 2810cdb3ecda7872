/*
 * Reduces a part or a probe's wedge to a small integer kind, then turns that kind into a new scene
 * object. partKind and classifyWedge read the parameter tree under its lock; createPartBody and
 * createWedgeShape need no lock and hand ownership to the caller, or return null. The kind is an
 * in-out argument that some paths leave untouched, so a caller must initialise it first, as
 * defaultPartKind does for parts.
 */
#include "view3d/wedgeshapeselection.h"

#include "view3d/partobject.h"
#include "view3d/wedgecylinder.h"
#include "view3d/wedgeshape.h"

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

namespace hmi::view3d {

void defaultPartKind(int& kind)
{
    kind = flatPartKind;
}

void partKind(int& kind, const hmi::model::PartNode* part)
{
    param::ParamSysLocker locker;
    const int shape = int(part->shape()->value());
    if (shape == 0)
        kind = flatPartKind;
    else if (shape == 1 || shape == 2)
        kind = curvedPartKind;
}

std::unique_ptr<PartObject> createPartBody(const int& kind)
{
    if (kind == flatPartKind)
        return std::make_unique<FlatPartObject>();
    if (kind == curvedPartKind)
        return std::make_unique<CurvedPartObject>();
    return nullptr;
}

void classifyWedge(int& kind, const hmi::model::ProbeNode* probe)
{
    try {
        param::ParamSysLocker locker;
        const model::WedgeNode* wedge = probe->wedge();
        const int wedgeKind = wedge->wedgeModeCode();
        const int contact = wedge->contactShape.value();
        // Returns before the contact shape is looked at, so a wedge of this kind stays 0 even with
        // a curved contact.
        if (wedgeKind == 0) {
            kind = 0;
            return;
        }
        if (wedgeKind == 1) {
            kind = 1;
        } else if (wedgeKind == 2) {
            // A conventional probe set for it on a flat zero-angle wedge stands on a cylinder.
            const bool cylinder = probe->isConventional() &&
                                  probe->intValue(model::ProbeDefinitions::ConventionalMode) == 1 && contact == 0;
            kind = cylinder ? 4 : 7;
        }
        if (contact == 0)
            return;
        // For a wedge kind of 2 with contact shape 3, the base is 7 and the modifier 1, giving
        // kind 8.
        const int modifier = model::WedgeNode::isValue1or3(contact) ? 1 : model::WedgeNode::isValue2or4(contact) ? 2 : 0;
        if (modifier == 0)
            return;
        if (kind == 1)
            kind = 1 + modifier;
        else if (kind == 4)
            kind = 4 + modifier;
        else
            kind = 7 + modifier;
    } catch (const model::NoWedgeException&) {
        // A probe without a wedge keeps the kind as far as it was set.
    }
}

std::unique_ptr<WedgeObject> createWedgeShape(const int& kind)
{
    // Must precede the table lookup: a kind of 10 would read past the end of wedgeShapeKinds.
    if (kind < 0 || kind >= wedgeShapeKindCount)
        return nullptr;
    switch (wedgeShapeKinds[kind]) {
    case WedgeShapeClass::Block:
        return std::make_unique<WedgeShape>();
    case WedgeShapeClass::Cylinder:
        return std::make_unique<WedgeCylinderObject>();
    case WedgeShapeClass::None:
        break;
    }
    return nullptr;
}

} // namespace hmi::view3d
