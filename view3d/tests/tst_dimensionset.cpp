/*
 * Exercises a set of dimension entries, each with a label, an anchor and a line, and a scene
 * object that owns such a set. Setting an entry gives its label text and position and draws the
 * line; placing it afterwards moves the anchor, and the label follows through an event. A flag per
 * entry decides whether it takes part in placing and resetting, and input that cannot be drawn
 * must hide the entry but keep its last good text and position. Expected positions are worked out
 * by hand or, for combined turns, with Eigen.
 */
#include "view3d/dimensionlineobject.h"
#include "view3d/dimensionset.h"

#include "param/param.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <vtkActor.h>
#include <vtkCommand.h>
#include <vtkFollower.h>
#include <vtkTransform.h>

#include <Eigen/Geometry>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace hmi;
using namespace hmi::view3d;
using hmi::param::Param;
using hmi::param::ParamSys;
using Vector3d = Eigen::Vector3d;

Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

// A parameter root whose preferences hold the unit system; -1 gives a root without them.
class UnitsRoot
{
public:
    // A negative value skips the preferences node altogether, so the code that formats values has
    // to cope with a root that lacks it.
    explicit UnitsRoot(int unitSystem)
        : m_root(nullptr, QStringLiteral("System"))
    {
        if (unitSystem >= 0) {
            auto* prefs = new Param(&m_root, QStringLiteral("prefs"));
            new param::IntLeaf(prefs, QStringLiteral("unitSystem"), unitSystem);
        }
        // The root is registered globally, so only one UnitsRoot may be alive at a time; a second
        // one would replace the first and clear the root when it goes.
        ParamSys::setRootNode(&m_root);
    }
    // Runs before m_root is destroyed, so the global pointer never refers to a dead node.
    ~UnitsRoot() { ParamSys::setRootNode(nullptr); }

private:
    Param m_root;
};

// VTK keeps positions as doubles; they are narrowed to float here, which is one reason why the
// comparisons allow a small tolerance.
Vector3f labelPosition(DimensionSet& set, int i)
{
    const double* p = set.labelActor(i)->GetPosition();
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}

QByteArray text(const Vector3f& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()).toLatin1();
}

// Asks the object's flag and the actor of its first part, so both have to agree before a line
// counts as shown.
bool lineShown(DimensionSet& set, int i)
{
    return set.lineObject(i)->isVisible() && set.lineObject(i)->vtkObjectAt(0)->GetVisibility();
}

} // namespace

class TestDimensionSet : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        DimensionSet set(2);
        // Two parts per entry, its label and its anchor; the line's parts are not included in this
        // count.
        QCOMPARE(set.partCount(), 4);
        const QList<vtkActor*> actors = set.actors();
        QCOMPARE(actors.size(), 4 + 2 * DimensionLineObject::PartCount);
        // The list starts with the four labels and anchors, then come the line parts entry by
        // entry. With five parts per line, the second line begins at 4 + 5 = 9.
        QCOMPARE(actors.at(4), set.lineObject(0)->vtkObjectAt(0));
        QCOMPARE(actors.at(9), set.lineObject(1)->vtkObjectAt(0));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(vtkFollower::SafeDownCast(set.labelActor(i)));
            QVERIFY(vtkFollower::SafeDownCast(set.anchorActor(i)));
            QVERIFY(set.transformAt(2 * i + 1) != nullptr);
            QCOMPARE(set.labelActor(i)->GetVisibility(), 0);
            QCOMPARE(set.anchorActor(i)->GetVisibility(), 0);
            // A label without content must stay out of the framing, or an empty entry could still
            // widen the view.
            QCOMPARE(set.labelActor(i)->GetUseBounds(), false);
            QVERIFY(!lineShown(set, i));
            // The entry's own flag is on from the start although nothing can be seen yet: the
            // actors stay hidden until the entry gets content.
            QVERIFY(set.isEntryVisible(i));
        }
    }

    void valueText_data()
    {
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no preferences") << -1 << 1.5 << QStringLiteral("1.50");
        QTest::newRow("base system") << 0 << 1.5 << QStringLiteral("1.50");
        QTest::newRow("other value counts as base") << 2 << 12.346 << QStringLiteral("12.35");
        // The alternate system divides by 25.4 and shows three decimals, so 25.4 becomes 1.000 and
        // 1.5 becomes 0.059. The base system keeps the value and shows two.
        QTest::newRow("alternate") << 1 << 25.4 << QStringLiteral("1.000");
        QTest::newRow("alternate small") << 1 << 1.5 << QStringLiteral("0.059");
    }
    void valueText()
    {
        QFETCH(int, unitSystem);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // Declared before the set and so destroyed after it: the root stays registered for as long
        // as the set exists.
        UnitsRoot root(unitSystem);
        DimensionSet set(1);
        set.setEntryValue(0, value, Vector3f(1, 2, 3), -1);
        QCOMPARE(set.entryText(0), expected);
        QCOMPARE(set.labelActor(0)->GetVisibility(), 1);
    }

    void labelPlacement_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<Vector3f>("expected");
        // The entry was placed 10 along x before: an entry whose flag is on follows its anchor.
        QTest::newRow("outside the codes") << -1 << true << Vector3f(11, 2, 3);
        QTest::newRow("past the codes") << 6 << true << Vector3f(11, 2, 3);
        // The placement adds 1 along x to the anchor's shift of 10: 1 + 10 + 1 = 12.
        QTest::newRow("right of") << int(DimensionSet::RightOf) << true << Vector3f(12, 2, 3);
        // With the flag off the label is put on the point directly, and no event moves it.
        QTest::newRow("flag off") << -1 << false << Vector3f(1, 2, 3);
        // Only the placement's own 1 is added, 1 + 1 = 2; the earlier shift of 10 is ignored.
        QTest::newRow("flag off, right of") << int(DimensionSet::RightOf) << false << Vector3f(2, 2, 3);
    }
    void labelPlacement()
    {
        QFETCH(int, placement);
        QFETCH(bool, shown);
        QFETCH(Vector3f, expected);
        DimensionSet set(1);
        // The shift comes before the value, so the label has to pick up a placement that was
        // already there when its point was set.
        set.placeEntry(0, Vector3f(10, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        set.setEntryShown(0, shown);
        set.setEntryValue(0, 4.0, Vector3f(1, 2, 3), placement);
        QVERIFY2((labelPosition(set, 0) - expected).norm() < 1e-5f, text(labelPosition(set, 0)));
    }

    void hideEntryKeepsAnchor()
    {
        DimensionSet set(1);
        set.setLinearEntry(0, Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 5, 0), -1);
        QVERIFY(lineShown(set, 0));
        QCOMPARE(set.labelActor(0)->GetUseBounds(), true);
        // The anchor starts hidden, so it is shown by hand first; only then can the last check
        // tell that hiding the entry leaves it alone.
        set.anchorActor(0)->SetVisibility(1);
        set.setEntryVisible(0, false);
        QCOMPARE(set.labelActor(0)->GetVisibility(), 0);
        QCOMPARE(set.labelActor(0)->GetUseBounds(), false);
        QVERIFY(!lineShown(set, 0));
        QCOMPARE(set.anchorActor(0)->GetVisibility(), 1);
    }

    void labelFollowsPlacedAnchor_data()
    {
        QTest::addColumn<Vector3f>("offset");
        QTest::addColumn<Vector3f>("angles");
        QTest::addColumn<Vector3f>("centre");
        // The anchor (5, 5, 0) goes to (5 + 3, 5 - 4, 0 + 5) = (8, 1, 5).
        QTest::newRow("shift") << Vector3f(3, -4, 5) << Vector3f(0, 0, 0) << Vector3f(0, 0, 0);
        // A quarter turn about z takes the anchor (5, 5, 0) to (-5, 5, 0).
        QTest::newRow("about z") << Vector3f(0, 0, 0) << Vector3f(0, 0, 90) << Vector3f(0, 0, 0);
        QTest::newRow("about x, z, y with centre")
            << Vector3f(20, 1, -2) << Vector3f(30, -45, 60) << Vector3f(5, 5, 0);
    }
    void labelFollowsPlacedAnchor()
    {
        QFETCH(Vector3f, offset);
        QFETCH(Vector3f, angles);
        QFETCH(Vector3f, centre);
        DimensionSet set(1);
        const Vector3f a(0, 0, 0), b(10, 0, 0), extra(0, 5, 0);
        set.setLinearEntry(0, a, b, extra, -1);
        // The text is the distance between a and b; extra shifts the line but does not count.
        QCOMPARE(set.entryText(0), QStringLiteral("10.00"));
        // The anchor is the midpoint of a and b moved by extra: (5, 0, 0) + (0, 5, 0).
        const Vector3f anchor = set.anchorPoint(0);
        QVERIFY2((anchor - Vector3f(5, 5, 0)).norm() < 1e-6f, text(anchor));
        set.placeAllParts(offset, angles, centre);
        // offset + Rx Rz Ry (p - centre), angles in degrees.
        const double k = M_PI / 180.0;
        // The rightmost factor acts first, so a point is turned about y, then z, then x. Turns do
        // not commute, and the row with three different angles would expose another order.
        const Eigen::Matrix3d turn = (Eigen::AngleAxisd(angles.x() * k, Eigen::Vector3d::UnitX())
                                      * Eigen::AngleAxisd(angles.z() * k, Eigen::Vector3d::UnitZ())
                                      * Eigen::AngleAxisd(angles.y() * k, Eigen::Vector3d::UnitY()))
                                         .toRotationMatrix();
        // The declared return type makes Eigen work out the result inside the lambda instead of
        // returning an unevaluated expression.
        const auto place = [&](const Vector3f& p) -> Vector3f {
            return (offset.cast<double>() + turn * (p - centre).cast<double>()).cast<float>();
        };
        QVERIFY2((labelPosition(set, 0) - place(anchor)).norm() < 1e-5f, text(labelPosition(set, 0)));
        // The line goes with the label: its first extension line starts at the placed point a.
        double moved[3];
        const double start[3] = {0, 0, 0};
        // The point a is the origin here, so sending (0, 0, 0) through the part's transform gives
        // the place where a has ended up.
        set.lineObject(0)->transformAt(0)->TransformPoint(start, moved);
        const Vector3f movedA = Vector3d(moved[0], moved[1], moved[2]).cast<float>();
        QVERIFY2((movedA - place(a)).norm() < 1e-5f, text(movedA));

        // A repeated event with nothing changed leaves the label untouched.
        const vtkMTimeType before = set.labelActor(0)->GetMTime();
        set.anchorActor(0)->InvokeEvent(vtkCommand::UserEvent, nullptr);
        QCOMPARE(set.labelActor(0)->GetMTime(), before);

        set.resetAllParts();
        QVERIFY2((labelPosition(set, 0) - anchor).norm() < 1e-5f, text(labelPosition(set, 0)));
    }

    void placementSkipsEntriesWithFlagOff()
    {
        DimensionSet set(2);
        set.setLinearEntry(0, Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 5, 0), -1);
        set.setLinearEntry(1, Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(5, 0, 0), -1);
        set.setEntryShown(1, false);
        // Entry 0 moves from (5, 5, 0) to (105, 5, 0). Entry 1 has its label at (5, 5, 0) too, but
        // its flag is off and it stays there.
        set.placeAllParts(Vector3f(100, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        QVERIFY((labelPosition(set, 0) - Vector3f(105, 5, 0)).norm() < 1e-5f);
        QVERIFY((labelPosition(set, 1) - Vector3f(5, 5, 0)).norm() < 1e-5f);
        // Reset skips it too: entry 1's anchor transform keeps a placement given while shown.
        set.setEntryShown(1, true);
        // Given while the flag is on, this takes entry 1's label to (5, 55, 0). With the flag off
        // again, resetEntries brings back entry 0 only.
        set.placeEntry(1, Vector3f(0, 50, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        set.setEntryShown(1, false);
        set.resetEntries();
        QVERIFY((labelPosition(set, 0) - Vector3f(5, 5, 0)).norm() < 1e-5f);
        QVERIFY((labelPosition(set, 1) - Vector3f(5, 55, 0)).norm() < 1e-5f);
    }

    void arcEntry()
    {
        DimensionSet set(1);
        ArcDimension arc;
        arc.radius = 10.0;
        // The side point lies at the centre wanted, and the normal fixes the plane in which the
        // arc is drawn.
        arc.side = Vector3f(0, 0, 0);
        arc.normal = Vector3f(0, 0, 1);
        set.setArcEntry(0, Vector3f(10, 0, 0), Vector3f(0, 10, 0), Vector3f(0, 0, 0), arc, -1);
        // A quarter of the circle of radius 10.
        QCOMPARE(set.entryText(0), QStringLiteral("15.71"));
        const float h = 10.0f / std::sqrt(2.0f);
        QVERIFY2((labelPosition(set, 0) - Vector3f(h, h, 0)).norm() < 1e-4f, text(labelPosition(set, 0)));
        // Past a quarter: the centre side is the side point's, the value the longer arc.
        set.setArcEntry(0, Vector3f(10, 0, 0), Vector3f(-6, 8, 0), Vector3f(0, 0, 0), arc, -1);
        // The angle between (10, 0, 0) and (-6, 8, 0) has the cosine -0.6, which is 2.214 radians;
        // times the radius of 10 this gives 22.14.
        QCOMPARE(set.entryText(0), QStringLiteral("22.14"));
    }

    void entryThatCannotBeDrawnIsHidden_data()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::addColumn<QString>("call");
        QTest::addColumn<Vector3f>("point");
        // Holds the radius for the arc rows and the number to show for the value rows; the other
        // calls do not use it.
        QTest::addColumn<double>("value");
        // The chord from (10, 0, 0) to (40, 0, 0) is 30 long, while a circle of radius 10 spans at
        // most 20.
        QTest::newRow("arc chord longer than the diameter") << "arc" << Vector3f(40, 0, 0) << 10.0;
        // A half circle has no arc midpoint to carry the label.
        QTest::newRow("arc half circle") << "arc" << Vector3f(-10, 0, 0) << 10.0;
        QTest::newRow("arc nan point") << "arc" << Vector3f(0, nan, 0) << 10.0;
        QTest::newRow("arc nan radius") << "arc" << Vector3f(0, 10, 0) << double(nan);
        QTest::newRow("linear nan point") << "linear" << Vector3f(nan, 0, 0) << 0.0;
        QTest::newRow("linear infinite point") << "linear" << Vector3f(0, inf, 0) << 0.0;
        QTest::newRow("text nan point") << "text" << Vector3f(0, 0, nan) << 0.0;
        QTest::newRow("left of label infinite point") << "leftOf" << Vector3f(-inf, 0, 0) << 0.0;
        QTest::newRow("value nan") << "value" << Vector3f(1, 1, 1) << double(nan);
        QTest::newRow("value infinite") << "value" << Vector3f(1, 1, 1) << double(-inf);
        QTest::newRow("value nan point") << "value" << Vector3f(nan, 1, 1) << 1.0;
    }
    void entryThatCannotBeDrawnIsHidden()
    {
        QFETCH(QString, call);
        QFETCH(Vector3f, point);
        QFETCH(double, value);
        DimensionSet set(1);
        // Starts from an entry that is drawn, so that hiding it is a real change and there is an
        // earlier text and position to be kept.
        set.setLinearEntry(0, Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 5, 0), -1);
        QCOMPARE(set.labelActor(0)->GetVisibility(), 1);
        const Vector3f labelBefore = labelPosition(set, 0);
        // Bad input has to be dealt with inside the set; an exception that reaches the caller
        // fails the test with its message.
        try {
            if (call == QLatin1String("arc")) {
                ArcDimension arc;
                arc.radius = value;
                set.setArcEntry(0, Vector3f(10, 0, 0), point, Vector3f(1, 0, 0), arc, -1);
            } else if (call == QLatin1String("linear")) {
                set.setLinearEntry(0, Vector3f(0, 0, 0), point, Vector3f(0, 5, 0), -1);
            } else if (call == QLatin1String("text")) {
                set.setEntry(0, point, QStringLiteral("A"), Vector3f(0, 0, 0));
            } else if (call == QLatin1String("leftOf")) {
                set.setEntryLeftOfLabel(0, point, QStringLiteral("A"), Vector3f(0, 0, 0));
            } else {
                set.setEntryValue(0, value, point, -1);
            }
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(set.labelActor(0)->GetVisibility(), 0);
        QVERIFY(!lineShown(set, 0));
        // Refused input is not stored: text and label position are still those of the first call,
        // and the anchor point holds no NaN or infinity.
        QCOMPARE(set.entryText(0), QStringLiteral("10.00"));
        QVERIFY(set.anchorPoint(0).allFinite());
        QCOMPARE(labelPosition(set, 0), labelBefore);
    }

    void ownerRelaysAndPlacesItsDimensions_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("relayed");
        QTest::addColumn<Vector3f>("label");
        // Here -1 selects the default constructor, whose set has no entries and relays nothing.
        // The label column is not read in this row.
        QTest::newRow("default") << -1 << true << 0 << Vector3f(5, 5, 0);
        QTest::newRow("two entries") << 2 << true << 1 << Vector3f(105, 5, 0);
        // Disabling the dimensions stops the owner from placing them, so the label stays at (5, 5,
        // 0), but changes of the set are still relayed.
        QTest::newRow("two entries, disabled") << 2 << false << 1 << Vector3f(5, 5, 0);
    }
    void ownerRelaysAndPlacesItsDimensions()
    {
        QFETCH(int, entries);
        QFETCH(bool, enabled);
        QFETCH(int, relayed);
        QFETCH(Vector3f, label);
        std::unique_ptr<DimensionedSceneObject> owner =
            entries < 0 ? std::make_unique<DimensionedSceneObject>() : std::make_unique<DimensionedSceneObject>(entries);
        DimensionSet* set = owner->dimensionSet();
        QCOMPARE(set->entryCount(), std::max(entries, 0));
        owner->setDimensionsEnabled(enabled);
        vtkActor* own = owner->addTransformedActorPart();
        const QList<vtkActor*> actors = owner->actors();
        // The owner lists its own part first and the set's actors after it, whether or not the
        // dimensions are enabled.
        QCOMPARE(actors.size(), 1 + set->actors().size());
        QCOMPARE(actors.first(), own);
        // The spy has to be in place before notifyChanged, as it records only signals sent after
        // its construction.
        QSignalSpy changed(owner.get(), &SceneItem::changed);
        set->notifyChanged();
        QCOMPARE(changed.count(), relayed);

        if (entries > 0)
            set->setLinearEntry(0, Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 5, 0), -1);
        owner->placeAllParts(Vector3f(100, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        double moved[3];
        const double start[3] = {0, 0, 0};
        // The owner's own part is moved in all rows; only the dimensions depend on the enabled
        // flag.
        owner->transformAt(0)->TransformPoint(start, moved);
        QCOMPARE(moved[0], 100.0);
        if (entries > 0) {
            QVERIFY2((labelPosition(*set, 0) - label).norm() < 1e-5f, text(labelPosition(*set, 0)));
            // Resetting returns the label to (5, 5, 0), the place it had before; in the disabled
            // row it had never left it.
            owner->resetAllParts();
            QVERIFY((labelPosition(*set, 0) - Vector3f(5, 5, 0)).norm() < 1e-5f);
        }
    }
};

QTEST_GUILESS_MAIN(TestDimensionSet)
#include "tst_dimensionset.moc"
