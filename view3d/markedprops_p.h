#pragma once
// What both 3D views do with the props of a renderer: add and remove a scene object's
// actors, visit the prop at the end of every assembly path of its actors, and give labels
// and grey parts the colour of the background they stand on.

#include "view3d/scenemarkers.h"

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkFollower.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <QList>

#include <optional>

namespace hmi::view3d {

inline void addActors(vtkRenderer* renderer, const QList<vtkActor*>& actors)
{
    for (vtkActor* actor : actors)
        renderer->AddActor(actor);
}

inline void removeActors(vtkRenderer* renderer, const QList<vtkActor*>& actors)
{
    for (vtkActor* actor : actors)
        renderer->RemoveActor(actor);
}

template <typename Visit>
void forEachPathEnd(vtkRenderer* renderer, Visit&& visit)
{
    vtkActorCollection* actors = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    actors->InitTraversal(it);
    while (vtkActor* actor = actors->GetNextActor(it)) {
        actor->InitPathTraversal();
        while (vtkAssemblyPath* path = actor->GetNextPath()) {
            if (auto* prop = vtkActor::SafeDownCast(path->GetLastNode()->GetViewProp()))
                visit(prop);
        }
    }
}

// The grey level of a label (white, or black on light) or a grey part (greyLevel, or
// black on light); none for a part of any other specular power.
inline std::optional<double> markedColourLevel(double specularPower, bool light, double greyLevel)
{
    if (specularPower == labelMarker)
        return light ? 0.0 : 1.0;
    if (specularPower == greyMarker)
        return light ? 0.0 : greyLevel;
    return std::nullopt;
}

// Colours the renderer's labels and grey parts for the background; with a camera, the
// labels that face one face it, and with a scale they take it.
inline void styleMarkedProps(vtkRenderer* renderer, vtkCamera* camera, std::optional<double> labelScale, bool light,
                             double greyLevel)
{
    forEachPathEnd(renderer, [&](vtkActor* prop) {
        vtkProperty* property = prop->GetProperty();
        const double power = property->GetSpecularPower();
        if (power == labelMarker) {
            if (auto* follower = vtkFollower::SafeDownCast(prop); follower && camera)
                follower->SetCamera(camera);
            if (labelScale)
                prop->SetScale(*labelScale, *labelScale, *labelScale);
        }
        if (const std::optional<double> level = markedColourLevel(power, light, greyLevel))
            property->SetColor(*level, *level, *level);
    });
}

} // namespace hmi::view3d
