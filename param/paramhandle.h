#pragma once
// The handle by which model objects refer to a coordinate frame: the first frame of a
// chain and the selector each frame of the chain is asked with for its parent frame.
// The global transform set ends every chain.

#include <QString>
#include <QVector3D>

class QObject;

namespace hmi::param {

class Param;
class TransformSet;

struct ParamHandle
{
    TransformSet* frame = nullptr;
    int selector = 0;

    ParamHandle() = default;
    ParamHandle(TransformSet* frame, int selector)
        : frame(frame)
        , selector(selector)
    {
    }

    // Local to global through every frame of the chain (single precision).
    QVector3D mapToGlobal(const QVector3D& point) const;
    void mapToGlobal(const double in[3], double out[3]) const;
    QVector3D mapFromGlobal(const QVector3D& point) const;
    void mapFromGlobal(const double in[3], double out[3]) const;
    // The dependent node observes every frame of the chain.
    void addDependenciesTo(Param* dependent) const;
    // Connects every frame's change signal (queued and unique).
    void connectChanged(QObject* receiver, const char* slot) const;
};

} // namespace hmi::param
