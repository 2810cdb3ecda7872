#pragma once
// The scan path of a file's encoder setup in the 3D views: one strip per index line (one
// for a line scan), joined at alternate ends for a bidirectional raster, an arrowhead on
// each strip in its direction of travel, a see-through band under each strip as wide as
// one pass covers, and a green sphere at the origin. On a curved part the index lines run
// around the part's axis. The object reads the configuration again at every update and
// marks itself dirty when a leaf it read changes; the owning view rebuilds it.

#include "view3d/sceneobject.h"

#include <QString>

class vtkCellArray;
class vtkPoints;

namespace hmi::view3d {

// What the path is drawn from, as read from the encoder setup, the part and the scans.
struct ScanAxisLayout
{
    // 0 nothing, 1 a line scan, 2 a bidirectional raster, 3 a unidirectional raster.
    int mode = 0;
    bool curved = false;
    double radius = 0.0;
    double scanLength = 0.0;
    double passWidth = 0.0;
    float scanStart = 0.0f;
    double scanStep = 0.0;
    double passOffsetZ = 0.0;
    double indexLength = 0.0;
    double indexStart = 0.0;
    double indexStep = 0.0;
    double passOffsetX = 0.0;
};

class ScanAxisObject : public SceneObject
{
    Q_OBJECT

public:
    // The file id while none is shown: rebuild does nothing.
    static constexpr char unboundFileId[] = "---";
    // More index lines than this are not drawn: a fine step over a long axis would
    // otherwise build millions of strips.
    static constexpr int maximumLineCount = 10000;
    // Strip half-width: (indexStep - stripGap) x widthFactor, held within
    // [minimumHalfWidth, stripWidthLimit x widthFactor]; the band's half-width is
    // passWidth x widthFactor.
    static constexpr double stripGap = 0.5;
    static constexpr double stripWidthLimit = 8.0;
    static constexpr double widthFactor = 0.5;
    static constexpr double minimumHalfWidth = 1.0;
    static constexpr double originRadius = 1.0;
    // The skew at which the probe's elements lie across the scan line.
    static constexpr double referenceSkew = 90.0;
    static constexpr double skewWidthFactor = 0.5;

    enum Part { StripPart = 0, ArrowPart = 1, BandPart = 2, OriginPart = 3 };

    ScanAxisObject();
    ~ScanAxisObject() override;

    // Reads the file's encoder setup, part and scans and draws the path again. The
    // first update of a file follows the leaves it reads. A failed lookup is logged and
    // leaves the path as it was.
    void updateFromFile(const QString& fileId);
    bool rebuild() override;
    // Hiding keeps the origin marker on screen.
    void setVisible(const bool& visible) override;

    const QString& fileId() const { return m_fileId; }
    const ScanAxisLayout& layout() const { return m_layout; }
    // Takes the layout as given and draws it.
    void setLayout(const ScanAxisLayout& layout);
    void rebuildGeometry();

    vtkPoints* points() const;
    vtkCellArray* stripCells() const;
    vtkCellArray* bandCells() const;
    vtkCellArray* arrowCells() const;
    // The strip half-width rebuildGeometry uses for an index step.
    static double stripHalfWidth(double indexStep);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_fileId = QLatin1String(unboundFileId);
    ScanAxisLayout m_layout;
    bool m_capLogged = false;
};

} // namespace hmi::view3d
