#pragma once
// A coordinate frame of the model: a 4x4 matrix from the frame's local coordinates
// into its parent frame, recomputed lazily from the settings it depends on. Frames
// chain through parentFrame(); the global transform set, created at start-up outside
// the tree, ends every chain.

#include "param/derivednodes.h"
#include "param/paramhandle.h"

#include <QMatrix4x4>

namespace hmi::param {

class TransformSet : public DerivedParam
{
    Q_OBJECT
public:
    TransformSet(Param* parent, const QString& name);

    // The frame that encloses this one for the selector; frames that answer false to
    // hasParentFrame() end a chain.
    virtual bool hasParentFrame() const { return false; }
    virtual TransformSet* parentFrame(int selector) const;

    QVector3D mapLocal(const QVector3D& point);
    void mapLocal(const double in[3], double out[3]);
    const QMatrix4x4& frameMatrix() const { return m_frameMatrix; }
    QMatrix4x4& secondMatrix() { return m_secondMatrix; }

    static void createGlobal();
    static void destroyGlobal();
    static TransformSet* global();
    // The handle of the global frame, selector 0.
    static ParamHandle globalRef();

    VORLAN_STORED_CLASS_MEMBERS(TransformSet, DerivedParam)

protected:
    bool recompute() override;
    QMatrix4x4& frameMatrixRef() { return m_frameMatrix; }

private:
    QMatrix4x4 m_frameMatrix;
    QMatrix4x4 m_secondMatrix;
};

inline constexpr char globalTransformName[] = "globalFrame";

} // namespace hmi::param
