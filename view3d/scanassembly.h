#pragma once
// One scan of an open file as the 3D scene shows it from one of its probes: the laws and
// element rays, the coverage, its edges, the window paths, the beam fan and the path at
// normal incidence, read from the configuration into caches that a getter rebuilds when
// a change of the tree has marked them stale. The five beam drawing objects it owns read
// it as their `BeamSource`:
//
//     auto* assembly = new ScanAssembly(probeName, scanName, fileId, false);
//     assembly->rebuild();        // the update cycle: the objects draw what changed

#include "view3d/beamsource.h"
#include "view3d/dimensionset.h"

#include <memory>

namespace hmi::view3d {

class BeamPathObject;
class SceneObject;
struct ScanAssemblyData;

class ScanAssembly : public DimensionedSceneObject, public BeamSource
{
    Q_OBJECT

public:
    // The slots of the drawing objects.
    enum Item { CoverageItem = 0, PointItem = 1, PathItem = 2, SurfaceItem = 3, GateItem = 4, ItemCount = 5 };
    static constexpr int dimensionCount = 6;
    // The rays of the beam fan.
    static constexpr int fanRayCount = 10;

    // Bound to the scan of the file and drawing through its five objects; secondProbe: the
    // probe is the scan's second probe.
    ScanAssembly(const QString& probeName, const QString& scanName, const QString& fileId, bool secondProbe);
    // Bound to nothing, without objects and dimensions.
    ScanAssembly();
    ~ScanAssembly() override;

    // --- BeamSource: each getter rebuilds its stale cache first.
    int lawCount() override;
    BeamLawGeometry lawAt(int i) override;
    double lawPathLength(int i) override;
    // In the own probe's wedge frame.
    Vector3f lawOrigin(int i) override;
    int rayCount() override;
    PathPolyline rayAt(int i) override;
    PathPolyline normalPath() override;
    PathPolyline windowPath(int i) override;
    // The count getters take an empty list for a stale one.
    int edgePathCount() override;
    PathPolyline edgePathAt(int i) override;
    int fanPathCount() override;
    PathPolyline fanPathAt(int i) override;
    double scanValueB() override;
    int coverageIndex() override;
    bool secondProbe() override;
    // The file and the scan exist and the scan passes its own check.
    bool isValid() override;
    int scanKind() override;

    // 0 for a law outside the table.
    int lawFirstActive(int i);
    int lawLastActive(int i);
    // 0 for an index outside the tables, an element that does not fire or a negative delay.
    double lawElementDelay(int i, int j);
    // The coverage corners: near start, near end, far start, far end.
    std::array<Vector3f, 4> coverageCorners();

    // The frames of the scan's probes (false: its first probe); see `BeamFrames`.
    Vector3f mapFromWedge(const Vector3f& point, bool secondProbe) const;
    Vector3f mapToWedge(const Vector3f& point, bool secondProbe) const;
    Vector3f mapFirstToSecond(const Vector3f& point) const;

    SceneObject* item(int slot) const;
    bool wedgeFlag() const;
    double scanValueA() const;
    QString scanName() const;
    QString probeName() const;
    QString fileId() const;
    // Gives the mode to the objects as well; 0 hides the dimensions.
    void setDimensionMode(const int& mode);

    // Visibility: one object's, stored as the object applied it; the four drawn objects'
    // at once (the assembly counts as shown while one of them is); each object's stored
    // value again.
    void setItemVisible(int slot, const bool& visible);
    void setVisibility(bool coverage, bool surface, bool points, bool paths);
    void reapplyVisibility();
    bool itemVisible(int slot) const;
    void setVisible(const bool& visible) override;
    // Whether the assembly itself counts as shown.
    virtual bool assemblyVisible() const;

    // The update cycle: every object rebuilt and shown as stored, then the dimensions.
    // A failing lookup of the tree is logged; the caches and their flags stay.
    bool rebuild() override;
    // Rebuilds the objects marked dirty.
    bool updateItems();

    // The pose goes to every object too.
    void translateBy(const Vector3f& offset) override;
    void rotateBy(const Vector3f& angles) override;
    void setTransform(const Vector3f& position, const Vector3f& angles, const Vector3f& origin) override;
    void applyPose() override;
    void resetAllParts() override;
    void placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre) override;

    // Whether a cache is stale, for the objects' owners and the tests.
    bool raysStale() const;
    bool lawsStale() const;
    bool parametersStale() const;
    bool coverageStale() const;

public slots:
    void invalidateRays();
    void invalidateLaws();
    void invalidateParameters();
    void invalidateCoverage();
    void invalidateFan();
    void setCoverageIndex(const int& index);
    // The layers the view draws below the part: the beams run through all of them.
    void setSkipCount(int count);

private:
    void bind();
    void createItems();
    // The objects in the order the forwarding visits them.
    QList<SceneObject*> itemsInOrder() const;
    BeamPathObject* pathItem() const;

    void refreshRays();
    void refreshLaws();
    void refreshParameters();
    void convertLaws();
    void refreshCoverage();
    void buildEdgePaths();
    void buildWindowPaths();
    void buildFan();
    void buildNormalPath();
    void hideDimensions();
    // The dimensions of the selected element of the selected beam.
    void buildDimensions();
    // Whether the dimensions are drawn now; any tree failure hides them and is logged.
    void updateDimensions(bool wanted);

    std::unique_ptr<ScanAssemblyData> d;
};

} // namespace hmi::view3d
