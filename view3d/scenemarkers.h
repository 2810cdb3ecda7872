#pragma once
// Specular powers that mark a part as exempt from the views' own restyling. No ordinary
// look uses them (a look keeps VTK's default power unless it asks for a shine of its own),
// so a view recognises a marked part by its power alone.

namespace hmi::view3d {

// Parts that stay lines or solids in wireframe mode (axes, dimension lines, anchors).
inline constexpr double axesMarker = 97.0;
// Camera-facing text the views rescale and recolour (dimension and probe labels).
inline constexpr double labelMarker = 89.0;
// Grey helper geometry the views leave in its own colour.
inline constexpr double greyMarker = 83.0;
// See-through surfaces the views keep at their own opacity.
inline constexpr double seeThroughMarker = 79.0;

// The two powers wireframe mode leaves alone.
inline bool isWireframeExempt(double specularPower)
{
    return specularPower == axesMarker || specularPower == labelMarker;
}

} // namespace hmi::view3d
