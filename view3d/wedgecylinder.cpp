/*
 * Draws a wedge as a single VTK cylinder. The constructor wires the cylinder source through a
 * transform filter to an actor once; buildFromProbe later changes just the source's numbers and
 * then the two dimension lines. It first copies what it needs from the tree into locals under the
 * lock, so a return during the reading leaves the drawing untouched.
 */
#include "view3d/wedgecylinder.h"

#include "view3d/look.h"
#include "view3d/probelookup.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

#include <vtkActor.h>
#include <vtkCylinderSource.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>

#include <exception>

namespace hmi::view3d {

namespace {

constexpr int cylinderResolution = 100;
constexpr std::array<double, 3> cylinderColour{0.4, WedgeCylinderObject::half, 0.9};
constexpr double cylinderOpacity = 0.45;
constexpr double cylinderAmbient = 0.3;
const char cylinderLogPrefix[] = "Wedge cylinder: ";
const char cylinderLogText[] = "Wedge cylinder: the wedge could not be read";

} // namespace

struct WedgeCylinderObject::Private
{
    vtkSmartPointer<vtkCylinderSource> cylinder = vtkSmartPointer<vtkCylinderSource>::New();
};

WedgeCylinderObject::WedgeCylinderObject()
    : WedgeObject(5)
    , d(std::make_unique<Private>())
{
    d->cylinder->SetCenter(0.0, 0.0, 0.0);
    d->cylinder->SetRadius(initialRadius);
    d->cylinder->SetHeight(1.0);
    d->cylinder->SetResolution(cylinderResolution);
    vtkActor* actor = addTransformedActorPart();
    currentTransformFilter()->SetInputConnection(d->cylinder->GetOutputPort(0));
    currentTransformFilter()->Update();
    Look look;
    look.colour = cylinderColour;
    look.opacity = cylinderOpacity;
    look.ambient = cylinderAmbient;
    applyLook(actor, look);
}

WedgeCylinderObject::~WedgeCylinderObject() = default;

vtkCylinderSource* WedgeCylinderObject::cylinder() const
{
    return d->cylinder;
}

void WedgeCylinderObject::buildFromProbe(const QString& probeName, const QString& fileId)
{
    bool showDims = false;
    double diameter = 0.0;
    double height = 0.0;
    try {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(fileId, probeName);
        QString message;
        // Leaves without a log entry, unlike the exceptions below.
        if (!probe->validate(message))
            return;
        model::WedgeNode* wedge = probe->wedge();
        showDims = wedge->wedgeEnabled.test();
        diameter = wedge->contactDiameter.value();
        height = wedge->height.value();
    } catch (const Exception& e) {
        logError(QLatin1String(cylinderLogPrefix) + e.message());
        return;
    } catch (const std::exception&) {
        logError(QLatin1String(cylinderLogText));
        return;
    }
    // VTK's cylinder stands along y. A diameter of 10 and a height of 20 give r = 5 and the centre
    // (5, 10, -5), so the body fills x from 0 to 10, y from 0 to 20 and z from -10 to 0.
    const float r = float(diameter * half);
    const float cx = r;
    d->cylinder->SetCenter(double(cx), double(float(height * half)), double(-r));
    d->cylinder->SetRadius(double(r));
    d->cylinder->SetHeight(height);
    d->cylinder->Modified();

    if (dimensionMode() == 0)
        return;
    DimensionSet* set = dimensionSet();
    if (dimensionMode() == 1) {
        setDimensionsEnabled(true);
        set->setEntryVisible(0, showDims);
        set->setEntryVisible(1, showDims);
        if (showDims) {
            // The line runs up the axis at x = r, so the offset is the radius plus the margin: for
            // r = 5 it is -8, which ends at x = -3, three outside the body's edge at 0.
            set->setLinearEntry(0, Vector3f(r, 0.0f, -r), Vector3f(r, float(height), -r),
                                Vector3f(-(r + float(heightMargin)), 0.0f, 0.0f), 2);
            // Spans the diameter, from x = 0 to x = 10 in that example, with an offset of -2.5.
            set->setLinearEntry(1, Vector3f(cx - r, 0.0f, -r), Vector3f(cx + r, 0.0f, -r),
                                Vector3f(0.0f, -r * float(half), 0.0f), 1);
        }
    }
    set->notifyChanged();
}

} // namespace hmi::view3d
