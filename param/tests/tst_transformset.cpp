/*
 * Checks how points are mapped through chains of frames, each holding a matrix computed from a
 * source value. A handle pairs a frame with a selector and walks outward through parentFrame(),
 * and a source change makes a frame recompute at its next use. The global frame is shared state,
 * created before and destroyed after every test.
 */
#include "param/paramsys.h"
#include "param/transformset.h"
#include "param/valueleaf.h"

#include <QtTest>

using namespace hmi::param;

namespace {
// A frame whose matrix comes from a source leaf and that may sit inside another frame.
class Frame : public TransformSet
{
public:
    enum Kind { Translate, Scale, Singular };
    Frame(Param* parent, const QString& name, Kind kind, DoubleLeaf* amount, TransformSet* outer)
        : TransformSet(parent, name)
        , m_kind(kind)
        , m_amount(amount)
        , m_outer(outer)
    {
        ParamSysLocker locker;
        addSource(amount);
    }
    bool hasParentFrame() const override { return true; }
    // Only selector 0 leads to the outer frame. Any other ends the chain here.
    TransformSet* parentFrame(int selector) const override { return selector == 0 ? m_outer : nullptr; }
    int computations = 0;

protected:
    bool recompute() override
    {
        ++computations;
        QMatrix4x4& m = frameMatrixRef();
        // The matrix keeps its last contents, and translate() and scale() multiply onto them, so
        // without this reset a second computation would add to the first.
        m.setToIdentity();
        const float a = float(m_amount->value());
        if (m_kind == Translate)
            m.translate(a, 0, 0);
        else if (m_kind == Scale)
            m.scale(a);
        else
            m.scale(a, 0, 1);
        return true;
    }

private:
    Kind m_kind;
    DoubleLeaf* m_amount;
    TransformSet* m_outer;
};
} // namespace

class TestTransformSet : public QObject
{
    Q_OBJECT
private slots:
    void init() { TransformSet::createGlobal(); }
    void cleanup() { TransformSet::destroyGlobal(); }

    void theGlobalFrameIsTheIdentity()
    {
        ParamSysLocker locker;
        const ParamHandle global = TransformSet::globalRef();
        QVERIFY(global.frame);
        QCOMPARE(global.mapToGlobal(QVector3D(1, 2, 3)), QVector3D(1, 2, 3));
        QCOMPARE(global.mapFromGlobal(QVector3D(1, 2, 3)), QVector3D(1, 2, 3));
        // A handle without a frame returns the point unchanged.
        QCOMPARE(ParamHandle().mapToGlobal(QVector3D(4, 5, 6)), QVector3D(4, 5, 6));
        Param root(nullptr, QStringLiteral("root"));
        Param deep(&root, QStringLiteral("deep"));
        // Neither deep nor its parent is a frame, so the lookup ends at the global one.
        QCOMPARE(deep.transformRef(0).frame, global.frame);
    }

    void chainsMapBothWays()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        DoubleLeaf scale(&root, QStringLiteral("scale"), 2);
        DoubleLeaf shift(&root, QStringLiteral("shift"), 3);
        // The leaves are declared before the frames that read them, and therefore outlive them.
        Frame outer(&root, QStringLiteral("outer"), Frame::Scale, &scale, nullptr);
        Frame inner(&root, QStringLiteral("inner"), Frame::Translate, &shift, &outer);
        const ParamHandle handle(&inner, 0);
        const QVector3D global = handle.mapToGlobal(QVector3D(1, 1, 1));
        // (1,1,1) shifted by 3 is (4,1,1), and doubled is (8,2,2). The opposite order would give
        // (5,2,2).
        QCOMPARE(global, QVector3D(8, 2, 2)); // translated, then scaled
        QVERIFY((handle.mapFromGlobal(global) - QVector3D(1, 1, 1)).length() < 1e-5f);
        double in[3] = {1, 1, 1};
        double out[3];
        handle.mapToGlobal(in, out);
        QCOMPARE(out[0], 8.0);
        // Another selector ends the chain at the inner frame.
        QCOMPARE(ParamHandle(&inner, 1).mapToGlobal(QVector3D(1, 1, 1)), QVector3D(4, 1, 1));

        // Frames recompute only when a source changed.
        const int before = inner.computations;
        handle.mapToGlobal(QVector3D());
        QCOMPARE(inner.computations, before);
        Param dependent(nullptr, QStringLiteral("dependent"));
        handle.addDependenciesTo(&dependent);
        QCOMPARE(dependent.dependencies().size(), 2);
        // Clears what is already pending, so that isPending() below can only be due to the new
        // shift.
        ParamSys::deliverNotifications();
        shift.setValue(5);
        QVERIFY(dependent.isPending());
        // The new value counts before any delivery: 0 + 5, doubled, is 10, at the cost of one
        // computation.
        QCOMPARE(handle.mapToGlobal(QVector3D(0, 0, 0)), QVector3D(10, 0, 0));
        QCOMPARE(inner.computations, before + 1);
        ParamSys::deliverNotifications();
    }

    void singularFramesPassPointsThrough()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        DoubleLeaf amount(&root, QStringLiteral("amount"), 2);
        Frame flat(&root, QStringLiteral("flat"), Frame::Singular, &amount, nullptr);
        // This frame scales y by 0 and has no inverse, so the point comes back unchanged.
        QCOMPARE(ParamHandle(&flat, 0).mapFromGlobal(QVector3D(1, 2, 3)), QVector3D(1, 2, 3));
        ParamSys::deliverNotifications();
    }

    void restartsHandOutTheNewGlobalFrame()
    {
        TransformSet* first = TransformSet::globalRef().frame;
        TransformSet::destroyGlobal();
        QCOMPARE(TransformSet::globalRef().frame, nullptr);
        TransformSet::createGlobal();
        QVERIFY(TransformSet::globalRef().frame);
        QCOMPARE(TransformSet::globalRef().frame, TransformSet::global());
        // The new frame may be allocated at the old address, so comparing it with first would
        // prove nothing.
        Q_UNUSED(first);
    }
};

QTEST_GUILESS_MAIN(TestTransformSet)
#include "tst_transformset.moc"
