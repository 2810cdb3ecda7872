#pragma once
// The interface of the plane curves of the sound-path geometry: a curve given as y
// over x, with its inverse and slope. Curves compare by class and by shape.

namespace hmi {

class Curve2D
{
public:
    virtual ~Curve2D() = default;

    virtual double valueAt(double x) const = 0;
    virtual double inverseAt(double y) const = 0;
    virtual double derivativeAt(double x) const = 0;
    // False for a null curve and for a curve of another class.
    virtual bool equals(const Curve2D* other) const = 0;
};

} // namespace hmi
