#pragma once
// The active face of a probe in the 3D view: each element a small box on the face, one
// for its transmission and one for its reception, as high as the value the owner gave
// for that role and coloured by role; elements outside the aperture lie flat in grey.
// A polygon outlines the face, grown by the array's edge margins. A single-element probe
// is drawn as a disc instead. In dimension mode 2 four dimensions measure a reference
// element, its step to its neighbour and the margins.

#include "view3d/dimensionset.h"

#include <QList>
#include <QString>
#include <QVector>

class vtkCellArray;
class vtkPoints;
class vtkUnsignedCharArray;
class vtkTransform;

namespace hmi::view3d {

class ElementArrayObject : public DimensionedSceneObject
{
    Q_OBJECT

public:
    struct ElementRecord
    {
        // The element's rectangle on the face, corners in order around it.
        Vector3f corner0 = Vector3f::Zero();
        Vector3f corner1 = Vector3f::Zero();
        Vector3f corner2 = Vector3f::Zero();
        Vector3f corner3 = Vector3f::Zero();
        bool inAperture = false;
        double transmitValue = 0.0;
        double receiveValue = 0.0;
        bool receives = false;
        bool transmits = false;
    };

    // The half that makes midpoints, the disc's radius and offset; also every box's least height.
    static constexpr double midpointFactor = 0.5;
    // What the face outline and the dimensions are lowered by, and the layout raised by.
    static constexpr double outlineLift = 0.01;
    static constexpr double dimensionLift = 0.02;
    static constexpr double layoutLift = 0.01;
    // The face normal's length, and the dimensions' distances from the outline.
    static constexpr double normalLength = 0.5;
    static constexpr double sideDistance = 3.0;
    static constexpr double discHeight = 1.0;
    // The probe type code that is drawn as a disc.
    static constexpr int singleElementKind = 3;

    ElementArrayObject();
    ~ElementArrayObject() override;

    // Rebuilds the whole drawing from the element records.
    void update();
    bool rebuild() override;
    bool isValidElement(const int& i) const;

    // Reads the element layout of the probe named probeName of the open file fileId (the
    // tree's not-found exception when either is missing), applies the default aperture
    // (element 0 transmits) and updates. A probe whose element count is negative or
    // above the probe model's limit gives no elements.
    void loadFromProbe(const QString& probeName, const QString& fileId);
    // No element in the aperture, no role, no value; the remembered range is forgotten,
    // so the next setAperture applies whatever its range.
    void clearAperture();
    // Marks elements first..last (values indexed by element) for reception or
    // transmission; the same range again does nothing until the object is dirty.
    void setAperture(const int& first, const int& last, const bool& active, const QList<double>& values,
                     const bool& forReception);

    // What was loaded and drawn.
    const QVector<ElementRecord>& elements() const;
    QVector<ElementRecord>& elementRecords();
    int probeKind() const;
    int rowCount() const;
    double offsetAlongX() const;
    double offsetAlongZ() const;
    double faceTilt() const;
    Vector3f faceNormal() const;
    bool lastDescending() const;
    bool lastLeftOfFirst() const;
    bool firstRowAlongX() const;
    int apertureFirst() const;
    int apertureLast() const;
    // Fields a probe's layout sets; for owners that place elements themselves.
    void setLayout(int probeKind, int rowCount, double offsetAlongX, double offsetAlongZ, double faceTilt);
    // Derives the face normal and the orientation flags from the element records.
    void deriveOrientation();

    vtkPoints* points() const;
    vtkCellArray* boxFaces() const;
    vtkCellArray* outlineFaces() const;
    vtkUnsignedCharArray* faceColours() const;
    vtkTransform* discTransform() const;
    double discRadius() const;

private:
    void draw();

    struct Private;
    std::unique_ptr<Private> d;
};

// The colours of the element boxes by role, RGBA.
enum class ElementRole { Inactive, FirstTransmitter, Transmitter, FirstReceiver, Receiver };
const unsigned char* elementRoleColour(ElementRole role);

} // namespace hmi::view3d
