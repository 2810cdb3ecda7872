#pragma once
// The set-up 3D view: the whole inspection set-up of one open file under one free camera:
// the part, every probe with its wedge, elements and scans, the encoder's scan path, a
// coordinate-axes marker and the legend. The probes are drawn by a second renderer layered
// over the part's, both sharing one camera. Display options only store and raise flags;
// the render pass rebuilds what they marked, sets the camera up, places the legend and
// renders.

#include "view3d/vtkview3dwidget.h"

#include <QColor>

class vtkAxesActor;
class vtkCamera;
class vtkRenderer;

namespace hmi::view3d {

class PartObject;
class ProbeAssembly;
class ScanAxisObject;
struct SetupView3DWidgetPrivate;

class SetupView3DWidget : public VtkView3DWidget
{
    Q_OBJECT

public:
    // The camera: its distance from the focal point in the default and the top direction,
    // in the side direction, and the far clipping plane.
    static constexpr double cameraDistance = 1000.0;
    static constexpr double sideCameraDistance = 1000.0;
    static constexpr double farDistance = 4000.0;
    // Zoom factors of a new widget and of the camera set-up: a parallel scale of 1 / factor
    // shows some 250 millimetres of the set-up from top to bottom.
    static constexpr double initialZoom = 1.0 / 125.0;
    static constexpr double viewZoom = 1.0 / 125.0;
    static constexpr double axesLength = 20.0;
    static constexpr double backgroundBlue = 0.4;
    // The grey of grey-marked parts on a dark background, also the opacity of see-through
    // surfaces outside wire mode.
    static constexpr double greyLevel = 0.7;
    static constexpr double labelScale = 3.0;
    // Millimetres a pan step of 1 moves the camera up or sideways.
    static constexpr double verticalPanScale = 1.0;
    static constexpr double horizontalPanScale = 1.0;
    // The legend's rows: a caption without icon, then three rows with the icon of that name.
    struct LegendRow
    {
        const char* text;
        const char* icon;
    };
    static const LegendRow legendRows[4];

    explicit SetupView3DWidget(QWidget* parent = nullptr);
    ~SetupView3DWidget() override;

    void showFile(const QString& fileId) override;
    // Makes the assembly of one probe of the file and puts it in the overlay layer with
    // the current display state. A file the tree does not hold throws (code 2) and adds none.
    virtual void addProbe(const QString& probeName, const QString& fileId);
    int probeCount() const;

    // Display options, as the 3D layout item forwards them.
    virtual void setShowWedge(const bool& show);
    virtual void setShowElements(const bool& show);
    virtual void setShowScanArea(const bool& show);
    virtual void setShowExitPoint(const bool& show);
    virtual void setShowScanPart4(const bool& show);
    virtual void setShowScanPart5(const bool& show);
    virtual void setUseLawValues(const bool& use);
    virtual void setShowPart(const bool& show);
    virtual void toggleShowPart();
    virtual void setPartDetail(const bool& detail);
    virtual void setPartOption(bool option);
    virtual void setShowScanAxis(const bool& show);
    virtual void setShowAxes(const bool& show);
    virtual void setShowLegend(const bool& show);
    virtual void setShowDimensions(const bool& show);
    virtual void setSkipCount(const int& count);
    virtual void setScanParameter(const int& parameter);
    virtual void setViewDirection(int direction);
    virtual void setProbeDimensionsAlt(bool alternative);
    // Only the probes with a scan of that name, showing that scan at the law; an empty
    // name shows every scan.
    virtual void setScanFilter(const QString& scanName, int law);
    virtual void setPartOnly(const bool& partOnly);
    // Shows the named probe alone (wedge and elements) without the part; an empty name
    // ends that.
    virtual void isolateProbe(const QString& probeName);

    // Appearance and camera moves.
    virtual void setWireMode(const bool& on);
    // The second colour is not used.
    virtual void setBackgroundColor(const QColor& background, const QColor& second);
    void recolourForBackground(const bool& light);
    void setUpCamera();
    void zoomBy(double factor) override;
    void panVertically(double amount, bool pan) override;
    void panHorizontally(double amount, bool pan) override;

    // The render pass's rebuilds.
    void rebuildScene() override;
    void rebuildItems() override;
    void restyleProbes();
    void prepareLabels();

    // What the options and the passes hold.
    bool showWedge() const;
    bool showElements() const;
    bool showScanArea() const;
    bool showExitPoint() const;
    bool showScanPart4() const;
    bool showScanPart5() const;
    bool useLawValues() const;
    bool showPart() const;
    bool partDetail() const;
    bool partOption() const;
    bool partOnly() const;
    bool showDimensions() const;
    bool probeDimensionsAlt() const;
    bool showLegend() const;
    bool wireMode() const;
    int skipCount() const;
    int scanParameter() const;
    int viewDirection() const;
    const QString& scanFilter() const;
    int filterLaw() const;
    bool probeStyleDirty() const;
    bool cameraDirty() const;
    int isolatedProbe() const;
    int lastFilteredProbe() const;
    // Null for an index outside the list.
    ProbeAssembly* probeAt(int index) const;
    PartObject* partObject() const;
    ScanAxisObject* scanAxis() const;
    vtkAxesActor* axesActor() const;
    vtkRenderer* mainRenderer() const;
    vtkRenderer* overlayRenderer() const;
    vtkCamera* camera() const;

public slots:
    void markScanAxisDirty();
    void renderNow() override;

private:
    // Every probe gets the seven display switches, or wedge and elements only.
    void applyDisplayFlags(ProbeAssembly* probe) const;
    void markProbeStyle();
    // Writes a switch; on a change marks the probes' style.
    void storeSwitch(bool& field, bool value);
    // The part object's visibility, then its option switch.
    void showPartWithOption(bool visible);
    void takeDownProbes();

    std::unique_ptr<SetupView3DWidgetPrivate> d;
};

} // namespace hmi::view3d
