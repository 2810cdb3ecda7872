#pragma once
// A probe's wedge when it is a cylinder: one closed cylinder standing on the probe's
// face, as wide as the wedge's contact diameter and as high as the wedge, touching the
// planes x = 0 and z = 0, with its height and diameter as dimensions.

#include "view3d/wedgeshape.h"

class vtkCylinderSource;

namespace hmi::view3d {

class WedgeCylinderObject : public WedgeObject
{
    Q_OBJECT

public:
    // The radius a new object shows, and the margin of the height dimension.
    static constexpr double initialRadius = 1.0;
    static constexpr double heightMargin = 3.0;
    // The factor of radius and centre, also the body's green.
    static constexpr double half = 0.5;

    WedgeCylinderObject();
    ~WedgeCylinderObject() override;

    // Sizes and places the cylinder from the wedge of the probe; a probe whose settings
    // do not validate changes nothing, a failed lookup is logged and keeps what was drawn.
    void buildFromProbe(const QString& probeName, const QString& fileId) override;
    vtkCylinderSource* cylinder() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hmi::view3d
