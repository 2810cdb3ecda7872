#pragma once
// The mouse interaction of the 3D views: VTK's terrain style with its own turn (a hold on
// the horizontal turn, a snap of small tilts to level), no zoom on a right-button drag,
// zoom on the wheel, and zoom by the parallel scale under parallel projection. The set-up
// view uses TerrainCameraStyle, the preset view ViewTerrainCameraStyle; both behave alike.

#include <vtkInteractorStyleTerrain.h>

namespace hmi::view3d {

// Declares nothing but its type, so that the program's styles share one VTK ancestor.
class CameraStyleBase : public vtkInteractorStyleTerrain
{
public:
    vtkTypeMacro(CameraStyleBase, vtkInteractorStyleTerrain)

protected:
    CameraStyleBase() = default;
    ~CameraStyleBase() override = default;
};

class TerrainCameraStyle : public CameraStyleBase
{
public:
    static TerrainCameraStyle* New();
    vtkTypeMacro(TerrainCameraStyle, CameraStyleBase)

    // Degrees a drag over the whole window turns.
    static constexpr float dragScale = 180.0f;
    // The window about the camera's y orientation inside which a horizontal turn holds.
    static constexpr float holdLow = -2.0f;
    static constexpr float holdHigh = 2.0f;
    // The tilt between view direction and view-up stays within these (degrees).
    static constexpr float tiltLowest = 5.0f;
    static constexpr float tiltHighest = 175.0f;
    static constexpr double wheelForward = 1.0;
    static constexpr double wheelBackward = -1.0;
    static constexpr double zoomBase = 1.1;
    // The share of the motion factor one wheel notch takes, as VTK's own styles give it:
    // a notch zooms by zoomBase^(motion factor × wheelShare), ×1.21 at VTK's defaults.
    static constexpr double wheelShare = 0.2;

    // The process-wide hold of the horizontal turn, shared by every view.
    static double azimuthHold();
    static void setAzimuthHold(double hold);

    void OnMouseMove() override;
    void OnMouseWheelForward() override;
    void OnMouseWheelBackward() override;
    void Rotate() override;

    // Brings the scene closer by factor (above 1): the parallel scale under parallel
    // projection, else the camera's distance. Nothing without a current renderer.
    virtual void ZoomByFactor(double factor);

protected:
    TerrainCameraStyle() = default;
    ~TerrainCameraStyle() override = default;

private:
    void wheelZoom(double coefficient);

    TerrainCameraStyle(const TerrainCameraStyle&) = delete;
    void operator=(const TerrainCameraStyle&) = delete;
};

class ViewTerrainCameraStyle : public TerrainCameraStyle
{
public:
    static ViewTerrainCameraStyle* New();
    vtkTypeMacro(ViewTerrainCameraStyle, TerrainCameraStyle)

protected:
    ViewTerrainCameraStyle() = default;
    ~ViewTerrainCameraStyle() override = default;

private:
    ViewTerrainCameraStyle(const ViewTerrainCameraStyle&) = delete;
    void operator=(const ViewTerrainCameraStyle&) = delete;
};

} // namespace hmi::view3d
