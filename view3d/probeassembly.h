#pragma once
// One probe of an open file in the 3D view: its wedge, its elements, its number, green
// guides that place it on the part, and two dimensions. The placement (position, turns
// and pivot) comes from the probe's position node, the encoder set-up's offsets and skew
// and the file's data cursor, and is handed to every child.

#include "view3d/dimensionset.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class vtkPoints;

namespace hmi::model {
class ProbeNode;
}

namespace hmi::view3d {

class ElementArrayObject;
class ScanAssembly;
class SceneObject;
class WedgeObject;

// A scan that uses a probe, and whether it uses it as its second probe.
struct ScanRole
{
    QString scanName;
    bool secondProbe = false;
    bool operator==(const ScanRole& other) const
    {
        return scanName == other.scanName && secondProbe == other.secondProbe;
    }
};

// The scans of the file that use the probe, in scan order: a scan naming it as both
// probes counts twice when it is of kind 0 or 1 and uses its second probe, else once in
// the first role. The caller holds the tree lock; a missing file throws.
QList<ScanRole> scanRolesOf(const QString& probeName, const QString& fileId);

class ProbeAssembly : public DimensionedSceneObject
{
    Q_OBJECT

public:
    // The fixed values of the placement and the guides.
    static constexpr double wedgeLineStart = -10.0;
    static constexpr double skewReference = 90.0;   // A0, degrees
    static constexpr double turnLimit = 180.0;      // A1, degrees
    static constexpr double shortSquaredLength = 1e-4;
    static constexpr float labelLift = 2.0f;
    static constexpr double labelScale = 3.0;
    // The prop indexes of the number, the wedge line and the two guides.
    enum Prop { NumberProp = 0, WedgeLineProp = 1, GuideProp = 2, ArcGuideProp = 3 };

    ProbeAssembly();
    ProbeAssembly(const QString& probeName, const QString& fileId, const bool& standalone);
    ~ProbeAssembly() override;

    void setDisplayFlags(const bool& wedge, const bool& elements, const bool& scanArea, const bool& item3,
                         const bool& item1, const bool& item2, const bool& item4);
    void setVisible(const bool& visible) override;
    // The mode of the probe, its wedge, its elements and its scans.
    void setDimensionMode(const int& mode);
    // The coverage (slot 0) of every active scan.
    void setFirstPartVisible(const bool& visible);
    void showAllScans();
    void hideAllScans();
    void setScanParameter(const int& index);
    // The layers drawn below the part, which every scan's beams run through.
    void setSkipCount(int count);
    // The law each scan's paths select (scans of kind 4 to 6 keep theirs).
    void setCurrentLaw(int law);
    // Marks the scan entry active and shows it with the wedge and the elements.
    void activateScan(int index, int law);
    // The entries of the named scan (two for a scan that uses the probe in both roles).
    QList<int> scanIndexes(const QString& scanName) const;
    // -1 when no entry is active.
    int firstActiveIndex() const;
    int scanCount() const;
    // Null for an index outside the entries.
    ScanAssembly* scanAt(int index) const;
    bool isScanActive(int index) const;
    bool isSecondProbeScan(int index) const;
    // The drawing object in the slot (see `ScanAssembly::Item`) of an entry's assembly.
    SceneObject* scanItem(int index, int slot) const;

    // Null while no wedge shape could be made (kind 0, or a failed rebind).
    WedgeObject* wedgeShape() const;
    ElementArrayObject* elements() const;
    QString probeName() const;
    void setProbe(const QString& name);
    bool anyVisible() const;
    bool isStandalone() const;
    void setStandalone(const bool& standalone);
    // The beam fan: the elements show the law's delays and every law's beams are drawn.
    void setUseLawValues(const bool& use);
    int wedgeKind() const;
    bool isCurvedPart() const;
    double guideAngle() const;
    const QList<ScanRole>& scanRoles() const;
    vtkPoints* guidePoints() const;

    QList<vtkActor*> actors() const override;

    // Rebuilds when dirty (and answers true); else brings the wedge and the elements up
    // to date when they are dirty.
    bool updateIfDirty();
    // The encoder and data-cursor placement, then update; false after a logged failure.
    bool rebuild() override;
    // Places everything for the probe; asks to be made again when the wedge's kind changed.
    void update(const QString& probeKey);
    // Rebuilds the wedge shape from the wedge's kind and follows the probe and its wedge.
    void rebind();
    void updateDimensions();
    // The number and the guides are placed by the assembly itself; only the change is told.
    void applyPose() override;

private:
    void buildProps(double partRadius);
    void createScanEntries();
    void applyLawToScan(int index, int law);
    // Mode 1: the distance from the placed probe to its wedge's reference line.
    void showReferenceDistance(DimensionSet* set);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hmi::view3d
