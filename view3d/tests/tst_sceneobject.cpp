/*
 * Checks the part handling that scene objects share: pose, visibility, dirty state, placement and
 * wireframe. A pose is first stored on the object and reaches the actors only through applyPose,
 * while placement works on the transforms of those parts that have one. Parts are addressed by the
 * order in which they were added. The tests read positions, matrices and properties straight from
 * the VTK objects, so nothing is rendered.
 */
#include "view3d/sceneobject.h"
#include "view3d/scenemarkers.h"

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkMatrix4x4.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <QSignalSpy>
#include <QTest>

using namespace hmi;
using namespace hmi::view3d;

// Lets Vector3f be a test data column for addColumn and QFETCH. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

// A scene object whose rebuild is counted, as every concrete object supplies its own.
class CountingObject : public SceneObject
{
public:
    bool rebuild() override
    {
        // The count shows whether rebuildIfDirty really called the rebuild, which its return value
        // alone would not prove.
        ++rebuilds;
        return true;
    }
    int rebuilds = 0;
};

// Compares element by element within a tolerance, since rotations leave rounding errors. QVERIFY2
// returns from this helper only: a mismatch is recorded as a failure, but the calling test runs
// on.
void compareMatrices(vtkMatrix4x4* a, vtkMatrix4x4* b, double tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY2(std::abs(a->GetElement(r, c) - b->GetElement(r, c)) < tolerance,
                     qPrintable(QStringLiteral("element %1,%2: %3 against %4")
                                    .arg(r).arg(c).arg(a->GetElement(r, c)).arg(b->GetElement(r, c))));
}

// The point passes through VTK in doubles and comes back as floats.
Vector3f transformed(vtkTransform* t, const Vector3f& p)
{
    double out[3];
    const double in[3] = {p.x(), p.y(), p.z()};
    t->TransformPoint(in, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}

} // namespace

class TestSceneObject : public QObject
{
    Q_OBJECT

private slots:
    void poseAddersAccumulate_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Vector3f>("expected");
        // Two rounds of adding (1, 0, 0) give (2, 0, 0) for position and rotation alike. With the
        // pose locked, neither the adders nor setOrigin may change anything.
        QTest::newRow("free") << false << Vector3f(2, 0, 0);
        QTest::newRow("locked") << true << Vector3f(0, 0, 0);
    }
    void poseAddersAccumulate()
    {
        QFETCH(bool, locked);
        QFETCH(Vector3f, expected);
        SceneObject object;
        object.setPoseLocked(locked);
        for (int k = 0; k < 2; ++k) {
            object.translateBy(Vector3f(1, 0, 0));
            object.rotateBy(Vector3f(1, 0, 0));
        }
        object.setOrigin(Vector3f(3, 3, 3));
        QCOMPARE(object.position(), expected);
        QCOMPARE(object.rotation(), expected);
        QCOMPARE(object.origin(), locked ? Vector3f(0, 0, 0) : Vector3f(3, 3, 3));
    }

    void applyPosePutsPivotOnPosition()
    {
        SceneObject object;
        vtkActor* actor = object.addActorPart();
        object.addTransformedActorPart();
        // The actor's position is the target less the pivot: (5, 5, 5) - (1, 0, 0) = (4, 5, 5).
        // VTK turns an actor about its origin and then adds origin and position, so the pivot ends
        // at (5, 5, 5) whatever the rotation.
        object.setTransform(Vector3f(5, 5, 5), Vector3f(90, 0, 0), Vector3f(1, 0, 0));
        QSignalSpy changed(&object, &SceneItem::changed);
        object.applyPose();
        // One signal for the whole object, although it has two parts.
        QCOMPARE(changed.count(), 1);
        const double* position = actor->GetPosition();
        QCOMPARE(Vector3f(float(position[0]), float(position[1]), float(position[2])), Vector3f(4, 5, 5));
        const double* origin = actor->GetOrigin();
        QCOMPARE(Vector3f(float(origin[0]), float(origin[1]), float(origin[2])), Vector3f(1, 0, 0));
        // The pivot (1, 0, 0) of the object's own geometry lands on (5, 5, 5).
        double world[4];
        // The fourth component of 1 makes this a point, so the matrix's translation applies to it.
        const double pivot[4] = {1, 0, 0, 1};
        actor->GetMatrix()->MultiplyPoint(pivot, world);
        QVERIFY(std::abs(world[0] - 5) < 1e-9 && std::abs(world[1] - 5) < 1e-9 && std::abs(world[2] - 5) < 1e-9);
        // A part with its own transform is left where its transform puts it.
        const double* other = object.vtkObjectAt(1)->GetPosition();
        QCOMPARE(other[0], 0.0);
        QCOMPARE(object.appliedRotation(), Vector3f(90, 0, 0));
    }

    void applyPoseTwiceKeepsOrientation_data()
    {
        QTest::addColumn<Vector3f>("first");
        QTest::addColumn<Vector3f>("second");
        // The same rotation twice must not add up to a doubled one; the second row checks that
        // nothing of the first rotation remains under a different one.
        QTest::newRow("same") << Vector3f(30, 45, 60) << Vector3f(30, 45, 60);
        QTest::newRow("changed") << Vector3f(30, 45, 60) << Vector3f(-10, 20, 5);
    }
    void applyPoseTwiceKeepsOrientation()
    {
        // Undoing the last orientation must give exactly the orientation a fresh object gets.
        QFETCH(Vector3f, first);
        QFETCH(Vector3f, second);
        SceneObject object;
        vtkActor* actor = object.addActorPart();
        object.setRotation(first);
        object.applyPose();
        object.setRotation(second);
        object.applyPose();
        SceneObject fresh;
        vtkActor* freshActor = fresh.addActorPart();
        fresh.setRotation(second);
        fresh.applyPose();
        // The matrices are compared rather than the angles, because different sets of angles can
        // describe one orientation.
        compareMatrices(actor->GetMatrix(), freshActor->GetMatrix(), 1e-9);
    }

    void applyPoseSkipsHiddenPart()
    {
        SceneObject object;
        vtkActor* actor = object.addActorPart();
        // The part is hidden before the pose is applied, so its actor must keep the zero position
        // and orientation it was created with.
        object.setPartVisible(0, false);
        object.setTransform(Vector3f(5, 0, 0), Vector3f(0, 0, 90), Vector3f(0, 0, 0));
        object.applyPose();
        const double* position = actor->GetPosition();
        QCOMPARE(position[0], 0.0);
        QCOMPARE(actor->GetOrientation()[2], 0.0);
    }

    void rebuildIfDirtyOnce()
    {
        CountingObject object;
        QSignalSpy changed(&object, &SceneItem::changed);
        // A new object starts clean, so nothing is rebuilt until it is marked.
        QVERIFY(!object.rebuildIfDirty());
        QCOMPARE(object.rebuilds, 0);
        object.markDirty();
        object.markDirty();
        // Each mark sends its own signal, but the dirty state is a single flag: two marks lead to
        // one rebuild, which clears it.
        QCOMPARE(changed.count(), 2);
        QVERIFY(object.rebuildIfDirty());
        QCOMPARE(object.rebuilds, 1);
        QVERIFY(!object.rebuildIfDirty());
        QCOMPARE(object.rebuilds, 1);
        QVERIFY(!object.isDirty());
    }

    void setVisible()
    {
        // With no parts there is nothing to hide, and the object goes on reporting itself as
        // visible.
        SceneObject empty;
        empty.setVisible(false);
        QVERIFY(empty.isVisible());

        SceneObject object;
        vtkActor* a = object.addActorPart();
        vtkActor* b = object.addTransformedFollowerPart();
        QSignalSpy changed(&object, &SceneItem::changed);
        object.setVisible(false);
        QVERIFY(!object.isVisible());
        QCOMPARE(a->GetVisibility(), 0);
        QCOMPARE(b->GetVisibility(), 0);
        // Hiding works directly on the actors and does not announce a change, so whoever hides an
        // object has to ask for the redraw.
        QCOMPARE(changed.count(), 0);
    }

    void partsAndFollowers()
    {
        SceneObject object;
        vtkActor* plain = object.addActorPart();
        vtkActor* follower = object.addFollowerPart();
        vtkActor* transformed = object.addTransformedFollowerPart();
        QCOMPARE(object.partCount(), 3);
        QCOMPARE(object.actors(), (QList<vtkActor*>{plain, follower, transformed}));
        QVERIFY(vtkFollower::SafeDownCast(object.vtkObjectAt(1)) != nullptr);
        QVERIFY(vtkFollower::SafeDownCast(object.vtkObjectAt(0)) == nullptr);
        QVERIFY(object.transformAt(0) == nullptr);
        QVERIFY(object.transformAt(2) != nullptr);
        // The current transform and actor are those of the part added last.
        QCOMPARE(object.currentTransform(), object.transformAt(2));
        QCOMPARE(object.currentActor(), transformed);
        QVERIFY(object.isPartVisible(0) && object.isPartVisible(2));

        // A part its owner hid stays hidden while the object is shown, and shows again
        // once its owner shows it.
        object.setPartVisible(1, false);
        // The part's flag and the actor's own visibility are both switched off here. Showing the
        // whole object must then respect the flag and leave this actor hidden.
        follower->SetVisibility(0);
        object.setVisible(false);
        object.setVisible(true);
        QVERIFY(plain->GetVisibility() && transformed->GetVisibility());
        QVERIFY(!follower->GetVisibility());
        object.setPartVisible(1, true);
        // Once the flag is set again, showing the object brings the follower back along with the
        // others.
        object.setVisible(true);
        QVERIFY(follower->GetVisibility());
    }

    void placePart_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("times");
        QTest::addColumn<Vector3f>("expected");
        // (1, 0, 0) less the centre (1, 1, 0) is (0, -1, 0); turned 90 degrees about Z, (1, 0, 0); plus the offset.
        QTest::newRow("once") << false << 1 << Vector3f(11, 0, 0);
        // The second placement acts on the first one's result: (10, -1, 0) turns to (1, 10, 0).
        QTest::newRow("twice composes") << false << 2 << Vector3f(11, 10, 0);
        QTest::newRow("hidden part") << true << 1 << Vector3f(1, 0, 0);
    }
    void placePart()
    {
        QFETCH(bool, hidden);
        QFETCH(int, times);
        QFETCH(Vector3f, expected);
        SceneObject object;
        object.addActorPart();
        object.addTransformedActorPart();
        object.setPartVisible(1, !hidden);
        // Only the second part has a transform to place. In the second round (11, 0, 0) less the
        // centre is (10, -1, 0), which turns to (1, 10, 0) and with the offset becomes (11, 10,
        // 0).
        for (int k = 0; k < times; ++k)
            object.placeAllParts(Vector3f(10, 0, 0), Vector3f(0, 0, 90), Vector3f(1, 1, 0));
        const Vector3f got = transformed(object.transformAt(1), Vector3f(1, 0, 0));
        QVERIFY2((got - expected).norm() < 1e-5f,
                 qPrintable(QStringLiteral("(%1, %2, %3)").arg(got.x()).arg(got.y()).arg(got.z())));
        // A reset discards all placements at once, so after one round or two the point maps to
        // itself again.
        object.resetAllParts();
        QCOMPARE(transformed(object.transformAt(1), Vector3f(1, 0, 0)), Vector3f(1, 0, 0));
    }

    void wireframeMarkers_data()
    {
        QTest::addColumn<double>("power");
        QTest::addColumn<int>("expected");
        QTest::newRow("ordinary") << 1.0 << VTK_WIREFRAME;
        QTest::newRow("axes marker") << axesMarker << VTK_SURFACE;
        QTest::newRow("label marker") << labelMarker << VTK_SURFACE;
        QTest::newRow("grey marker") << greyMarker << VTK_WIREFRAME;
        QTest::newRow("see-through marker") << seeThroughMarker << VTK_WIREFRAME;
    }
    void wireframeMarkers()
    {
        QFETCH(double, power);
        QFETCH(int, expected);
        SceneObject object;
        vtkActor* actor = object.addActorPart();
        // The specular power doubles as a tag that says what kind of actor this is. setWireframe
        // reads it and leaves axes and labels as surfaces, while the grey and see-through markers
        // switch like ordinary actors.
        actor->GetProperty()->SetSpecularPower(power);
        object.setWireframe(true);
        QCOMPARE(actor->GetProperty()->GetRepresentation(), expected);
        object.setWireframe(false);
        QCOMPARE(actor->GetProperty()->GetRepresentation(), int(VTK_SURFACE));
    }
};

// The tests open no window, so an application object without GUI support is enough.
QTEST_GUILESS_MAIN(TestSceneObject)
#include "tst_sceneobject.moc"
