#pragma once
// The look of one part as data: a builder states its parts' looks as rows and applies
// each with one call.

#include <array>

class vtkActor;

namespace hmi::view3d {

struct Look
{
    std::array<double, 3> colour{1.0, 1.0, 1.0};
    double opacity = 1.0;
    double ambient = 0.0;
    double diffuse = 1.0;
    double specularPower = 1.0; // VTK's default; the markers of scenemarkers.h set it apart
    float lineWidth = 1.0f;
    bool edges = false;
};

// Writes every field of look into the actor's property.
void applyLook(vtkActor* actor, const Look& look);

} // namespace hmi::view3d
