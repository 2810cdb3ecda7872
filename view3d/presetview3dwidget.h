#pragma once
// The preset 3D view: one of four fixed views of an open file, each with its own renderer
// and camera: the selected probe, its elements, a section of the part, and the plan of
// the part with the scan axes. Setters raise flags; the render pass rebuilds what is
// dirty, puts the display mode's camera preset back and fits it, turns and recolours the
// labels, places the legend and renders.

#include "view3d/vtkview3dwidget.h"

#include <QColor>

class vtkCamera;
class vtkRenderer;

namespace hmi::view3d {

class PartObject;
class ProbeAssembly;
class ScanAxisObject;
struct PresetView3DWidgetPrivate;

class PresetView3DWidget : public VtkView3DWidget
{
    Q_OBJECT

public:
    enum DisplayMode { ProbeView = 0, ElementsView = 1, PartView = 3, PlanView = 4 };

    // The scene limit: the fit takes props whose bounds lie within [sceneLowest, sceneLimit].
    static constexpr double sceneLimit = 10000.0;
    static constexpr double sceneLowest = -sceneLimit;
    static constexpr double planCameraHeight = 1000.0;
    // The length of part the part view shows.
    static constexpr double sectionLength = 100.0;
    static constexpr double probeCameraX = 1000.0;
    static constexpr double cameraDistance = 1000.0;
    static constexpr double farPlaneOffset = 2.0 * sceneLimit;
    // Label scale: min(parallelScale / labelScaleDivisor * labelScaleMaximum + labelScaleOffset,
    // labelScaleMaximum).
    static constexpr double labelScaleDivisor = 20.0;
    static constexpr double labelScaleMaximum = 8.0;
    static constexpr double labelScaleOffset = 0.5;
    static constexpr double greyLabelLevel = 0.7;
    static constexpr double backgroundBlue = 0.4;
    // Millimetres to inches, for the diameter row in the alternative unit system.
    static constexpr double alternativeUnitFactor = 1.0 / 25.4;
    static const char* const captions[4];
    static const char diameterTemplate[];

    explicit PresetView3DWidget(QWidget* parent = nullptr);
    ~PresetView3DWidget() override;

    void showFile(const QString& fileId) override;
    void setDisplayMode(const int& mode);
    int displayMode() const;
    void setSelectedProbe(const QString& name);
    const QString& selectedProbe() const;
    // Selects the file's probe of that name, or none.
    void selectProbeByName(const QString& name);
    void setPartDetail(const bool& value);
    void setScanAxisVisible(const bool& value);
    void setPartOption(bool value);
    void setDiameterLegend(bool curved, double radius);
    void setScanFilter(const QString& scanName, int law);
    void setSkipCount(const int& count);
    // The background of the current view; a red component of 255 counts as light.
    void setBackgroundColors(const QColor& background, const QColor& foreground);

    void updateLegend() override;
    void rebuildScene() override;
    void rebuildItems() override;
    void applyScanFilter();

    void zoomBy(double factor) override;
    void panHorizontally(double amount, bool pan) override;
    void panVertically(double amount, bool pan) override;
    // The reset-camera computation over the renderer's props within the scene limit;
    // a prop beyond it stops counting in any bounds for good.
    void fitCamera(vtkCamera* camera, vtkRenderer* renderer);
    void updateFollowerLabels(bool rescale);

    bool filterDirty() const;
    bool cameraDirty() const;
    const QString& scanFilter() const;
    int filterLaw() const;
    int skipCount() const;
    bool showsDiameter() const;
    double partRadius() const;
    double selectedWedgeTurn() const;
    // The renderer of a display mode; null for any other value.
    vtkRenderer* rendererOf(int mode) const;
    vtkRenderer* currentRenderer() const;
    vtkRenderer* overlayRenderer() const;
    vtkCamera* cameraOf(int mode) const;
    PartObject* sectionPart() const;
    PartObject* planPart() const;
    ScanAxisObject* scanAxis() const;
    // The probe assemblies of the current display mode, in the order they were built.
    QList<ProbeAssembly*> probeAssemblies() const;

public slots:
    void markScanAxisDirty();
    void renderNow() override;

protected:
    // A new size re-applies the camera preset and the legend.
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyDisplayMode();
    void applyCameraPreset();
    // Moves the current camera and its focal point along one axis; nothing while hidden.
    void shiftCamera(int axis, double amount);
    // Disconnects every probe assembly, takes its actors out of the view renderers and
    // deletes it.
    void takeDownProbes();
    // Adds a new assembly to the list and connects its two signals to the view.
    ProbeAssembly* addProbe(const QString& name, bool standalone);

    std::unique_ptr<PresetView3DWidgetPrivate> d;
};

} // namespace hmi::view3d
