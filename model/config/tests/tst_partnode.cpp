/*
 * Exercises the part node and its feature element: stored texts, defaults, XML round trips,
 * migration of older versions, wall surfaces, drawing profiles and the rules that tie leaves
 * together. Qt Test runs a slot once for each row its _data twin adds, and the rows carry both the
 * input and the expected outcome. Most tests build a part under the fixture's root, take a
 * ParamSysLocker, change leaves, and read the dependent leaves, the tracer or the written XML.
 * Changing the feature's kind or element type replaces the feature object, so the tests fetch
 * currentItem() again after each such change.
 */
#include "model/config/partfeature.h"
#include "model/config/partmigration.h"
#include "model/config/partnode.h"
#include "model/config/partprofile.h"
#include "model/config/quadfeatures.h"
#include "param/xmlcontext.h"

#include "paramfixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

using hmi::Vector3f;
using hmi::geometry::tracing::CylinderSurface;
using hmi::geometry::tracing::PlaneSurface;
using hmi::geometry::tracing::RayTracer;
using hmi::geometry::tracing::Surfaces;

// A wall that counts its deletions, to show who owns it.
class CountedSurface : public PlaneSurface
{
public:
    // Takes the counter by reference, so several walls can add to one count; the plane itself is
    // arbitrary and no test reads it.
    explicit CountedSurface(int& deleted)
        : PlaneSurface(Vector3f(0, 0, 0), Vector3f(0, 0, 1))
        , deleted(deleted)
    {
    }
    // Overrides a virtual destructor, so the count also rises when the wall is deleted through the
    // base class pointer the tracer holds.
    ~CountedSurface() override { ++deleted; }
    // Bound to the caller's variable, which therefore has to outlive every wall made with it.
    int& deleted;
};

// Gives null when the slot holds another kind of surface, so callers check the pointer first where
// the kind is in question. The pointer is only borrowed: the tracer owns the wall and deletes it
// when its surfaces are replaced.
const CylinderSurface* cylinder(const RayTracer& walls, size_t slot)
{
    return dynamic_cast<const CylinderSurface*>(walls.surfaces().at(slot).get());
}

} // namespace

// The helpers stand before the private slots section, since Qt Test would run any slot without
// parameters as a test of its own.
class TestPartNode : public ParamFixture
{
    Q_OBJECT

    std::unique_ptr<PartNode> makePart()
    {
        // Under the root: the leaves' display sides find the preferences there.
        ParamSysLocker locker;
        // The lock ends with this function, so a test that goes on to change leaves takes its own.
        // The part has the root as its parent but belongs to the returned pointer, which ends it
        // at the close of the test at the latest.
        return std::make_unique<PartNode>(locker.root(), QStringLiteral("part"));
    }

    // The cast is unchecked: row has to name a leaf that holds a double, as the two velocity rows
    // do.
    static double velocity(const PartNode& part, PartDefinitions::Row row)
    {
        return static_cast<DoubleLeaf*>(part.definition(row))->value();
    }
    // Goes through the leaf's setValue, as an edit would, so that the velocities get their chance
    // to follow the new name.
    static void setMaterial(PartNode& part, const QString& name)
    {
        static_cast<StringLeaf*>(part.definition(PartDefinitions::Material))->setValue(name);
    }

private slots:

    // Stored texts: files carry them, so they never change.
    void storedValueTexts_data()
    {
        // The expected texts are written out as literals rather than taken from the code, so
        // renaming an enumerator or a class fails here before it makes stored files unreadable.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flat") << enumToString(PartEnum(0)) << "Flat";
        QTest::newRow("curved outside") << enumToString(PartEnum(1)) << "CurvedScannedOutside";
        QTest::newRow("curved inside") << enumToString(PartEnum(2)) << "CurvedScannedInside";
        QTest::newRow("no feature") << enumToString(PartFeatureKind(0)) << "NoFeature";
        QTest::newRow("quad A") << enumToString(PartFeatureKind(1)) << "QuadA";
        QTest::newRow("quad A symmetric") << enumToString(PartFeatureKind(2)) << "QuadASymmetric";
        QTest::newRow("quad A one-sided symmetric") << enumToString(PartFeatureKind(3)) << "QuadAOneSidedSymmetric";
        QTest::newRow("quad B symmetric") << enumToString(PartFeatureKind(4)) << "QuadBSymmetric";
        QTest::newRow("quad B free") << enumToString(PartFeatureKind(5)) << "QuadBFree";
        QTest::newRow("quad B one-sided symmetric") << enumToString(PartFeatureKind(6)) << "QuadBOneSidedSymmetric";
        QTest::newRow("part class") << PartNode::staticClassName() << "model::PartNode";
        QTest::newRow("feature class") << PartFeature::staticClassName() << "model::PartFeature";
        for (const QuadFeatureClassRow& row : quadFeatureClassRows)
            QTest::newRow(row.className) << QString::fromLatin1(row.className) << QString::fromLatin1(row.className);
        QTest::newRow("feature name") << QString::fromLatin1(PartNode::featureName) << "feature";
    }
    void storedValueTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Each class adds one bracketed name to the type path of its base.
    void typePaths_data()
    {
        // The base path is taken from the base class at run time, so a row pins only what the
        // class itself adds.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("name");
        QTest::newRow("part") << PartNode::staticTypeName() << Param::staticTypeName() << "model::PartNode";
        QTest::newRow("feature") << PartFeature::staticTypeName() << Param::staticTypeName() << "model::PartFeature";
        QTest::newRow("family A") << QuadFeatureASymmetric::staticTypeName() << PartFeature::staticTypeName()
                                  << "model::QuadFeatureASymmetric";
        // Both family rows expect the class name directly behind the path of PartFeature, although
        // the tests below handle these classes as QuadFeatureBase: that shared base puts no name
        // of its own into the path.
        QTest::newRow("family B") << QuadFeatureBOneSided::staticTypeName() << PartFeature::staticTypeName()
                                  << "model::QuadFeatureBOneSided";
    }
    void typePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, basePath);
        QFETCH(QString, name);
        // For the part this reads as the path of Param followed by [model::PartNode].
        QCOMPARE(path, basePath + '[' + name + ']');
    }

    // Pins what a part holds before anything is set. Other tests build on these values, for
    // example the diameter of 100 behind the radius of 50 and the side of 1.
    void newPart()
    {
        auto part = makePart();
        ParamSysLocker locker;
        QVERIFY(part->shape()->isValue0());
        QVERIFY(!part->shape()->isValue1or2());
        int count = 0;
        const MaterialVelocity* materials = materialVelocities(&count);
        // The default material is looked up by its place in the table, so inserting or removing an
        // entry ahead of place 8 changes which name is expected. The count catches such an edit
        // first.
        QCOMPARE(count, 31);
        QCOMPARE(static_cast<StringLeaf*>(part->definition(PartDefinitions::Material))->value(),
                 QString::fromLatin1(materials[8].name));
        QCOMPARE(velocity(*part, PartDefinitions::LongitudinalVelocity), 5920.0);
        QCOMPARE(velocity(*part, PartDefinitions::ShearVelocity), 3230.0);
        // Derived, not stored on its own account: half of the default diameter of 100.
        QCOMPARE(part->radius()->value(), 50.0);
        QCOMPARE(part->features()->elementCount(), 1);
        PartFeature* feature = part->currentItem();
        QVERIFY(feature);
        QCOMPARE(feature->typeTag(), PartFeature::staticClassName());
        QCOMPARE(int(feature->kind.value()), 0);
        QCOMPARE(feature->side.value(), 1);
        // Children in place order, the feature list last.
        QStringList names;
        for (const Param* child : part->children())
            names << child->objectName();
        QCOMPARE(names.first(), QStringLiteral("material"));
        // The radius has to come directly before the thickness. Should the radius be missing,
        // indexOf gives -1 and the left side 0, which is the place of the material, so the
        // comparison fails as well.
        QCOMPARE(names.indexOf("radius") + 1, names.indexOf("thickness"));
        QCOMPARE(names.last(), QStringLiteral("features"));
    }

    // A flat part keeps the values only a curved part uses: they are written and read back.
    void storedPartReadsBackAlike_data()
    {
        // The flat row matters because the diameter and shape option have no effect on a flat
        // part, yet have to survive being written.
        QTest::addColumn<int>("shape");
        QTest::newRow("flat") << 0;
        QTest::newRow("curved, scanned from inside") << 2;
    }
    // The feature element must be a valid tag, and a part read back writes what it read.
    void storedPartReadsBackAlike()
    {
        // Sets leaves to values other than their defaults, writes the part, reads the text into a
        // second new part and compares both the text and the single values. With defaults, a leaf
        // that was never read would go unnoticed.
        QFETCH(int, shape);
        auto part = makePart();
        {
            ParamSysLocker locker;
            part->shape()->setValue(PartEnum(shape));
            static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(180.0);
            static_cast<ShapeOptionLeaf*>(part->definition(PartDefinitions::ShapeOption))->setValue(PartFlagEnum(1));
            part->thickness()->setValue(12.5);
            setMaterial(*part, QStringLiteral("Copper"));
            part->currentItem()->side.setValue(2);
        }
        // Written after the block above has released its lock, and kept as the reference for the
        // second part's text.
        const QByteArray written = XmlContext(part.get(), XmlContext::Persistent).text();
        QDomDocument document;
        QVERIFY(document.setContent(written));
        const QDomElement features = document.documentElement().firstChildElement(QStringLiteral("features"));
        // The element carries the fixed name of the feature, while its class goes into the type
        // attribute, as in the stored samples further down. A class name with its colons would not
        // serve as a plain tag.
        QCOMPARE(features.firstChildElement().tagName(), QStringLiteral("feature"));

        auto fresh = makePart();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh.get());
        // Equal texts show that nothing changes on a second writing, but a leaf left out of both
        // would pass too. The values are therefore also checked one by one below.
        QCOMPARE(XmlContext(fresh.get(), XmlContext::Persistent).text(), written);
        ParamSysLocker locker;
        QCOMPARE(int(fresh->shape()->value()), shape);
        QCOMPARE(static_cast<DoubleLeaf*>(fresh->definition(PartDefinitions::Diameter))->value(), 180.0);
        // Never set in this test: it follows from the diameter that was read, 180 / 2 = 90.
        QCOMPARE(fresh->radius()->value(), 90.0);
        QCOMPARE(int(static_cast<ShapeOptionLeaf*>(fresh->definition(PartDefinitions::ShapeOption))->value()), 1);
        QCOMPARE(fresh->thickness()->value(), 12.5);
        QCOMPARE(fresh->currentItem()->side.value(), 2);
    }

    void velocitiesFollowTheMaterial_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<double>("longitudinal");
        QTest::addColumn<double>("shear");
        // Starting from Copper (4660, 2260).
        QTest::newRow("unknown material") << "Unobtainium" << 4660.0 << 2260.0;
        QTest::newRow("tabled material") << "Titanium" << 6070.0 << 3110.0;
        // Only the longitudinal velocity is replaced, by 1480. The material has no shear velocity
        // to offer, so the 2260 of Copper stays.
        QTest::newRow("no shear wave") << "Water" << 1480.0 << 2260.0;
        QTest::newRow("case matters") << "copper" << 4660.0 << 2260.0;
    }
    // Copper is set first so that a velocity that was kept can be told from the defaults of a new
    // part: 4660 and 2260 against 5920 and 3230.
    void velocitiesFollowTheMaterial()
    {
        QFETCH(QString, material);
        QFETCH(double, longitudinal);
        QFETCH(double, shear);
        auto part = makePart();
        ParamSysLocker locker;
        setMaterial(*part, QStringLiteral("Copper"));
        setMaterial(*part, material);
        QCOMPARE(velocity(*part, PartDefinitions::LongitudinalVelocity), longitudinal);
        QCOMPARE(velocity(*part, PartDefinitions::ShearVelocity), shear);
    }

    // A velocity entered by hand holds until a material known to the table is chosen. An unknown
    // name leaves it alone, and a known one overwrites it.
    void typedVelocityStaysUntilTheMaterialChanges()
    {
        auto part = makePart();
        ParamSysLocker locker;
        auto* longitudinal = static_cast<DoubleLeaf*>(part->definition(PartDefinitions::LongitudinalVelocity));
        // setValue answers whether the value changed. A difference of 1e-12 lies within the leaf's
        // tolerance, so it counts as no change; 6000 on the next line does count.
        QVERIFY(!longitudinal->setValue(5920.0 + 1e-12));
        QVERIFY(longitudinal->setValue(6000.0));
        QCOMPARE(longitudinal->value(), 6000.0);
        setMaterial(*part, QStringLiteral("Unobtainium"));
        QCOMPARE(longitudinal->value(), 6000.0);
        // The unknown name set before makes this a real change of the material text, whatever the
        // part started with, and so the table value replaces the 6000 entered by hand.
        setMaterial(*part, QStringLiteral("Steel, carbon"));
        QCOMPARE(longitudinal->value(), 5920.0);
    }

    // The kinds run from 0 to 6, so 7 and -1 are the nearest values on either side. Both have to
    // throw rather than yield some class name.
    void kindsOutsideTheEnumeration()
    {
        QVERIFY_EXCEPTION_THROWN(PartFeature::typeNameForKind(PartFeatureKind(7)), hmi::Exception);
        QVERIFY_EXCEPTION_THROWN(PartFeature::typeNameForKind(PartFeatureKind(-1)), hmi::Exception);
    }

    // A flat part is capped at a fixed 500. Scanned from outside, the wall has to stay thinner
    // than the radius by a margin, which the default diameter of 100 brings to just under 50.
    void thicknessMaximum()
    {
        auto part = makePart();
        ParamSysLocker locker;
        QCOMPARE(part->thickness()->maximum(), 500.0);
        part->shape()->setValue(PartEnum(1));
        QCOMPARE(part->thickness()->maximum(), 50.0 - ThicknessLeaf::radiusMargin);
        QVERIFY(!part->thickness()->accepts(50.0));
        // Accepting 49 while 50 is refused bounds the margin too: radiusMargin can be at most 1
        // here.
        QVERIFY(part->thickness()->accepts(49.0));
        part->shape()->setValue(PartEnum(2));
        static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(2000.0);
        // With a diameter of 2000 the radius is 1000, so the fixed cap of 500 is the limit that
        // binds, on a curved part as well.
        QCOMPARE(part->thickness()->maximum(), 500.0);
    }

    // Slot 0 is the front wall; cy is the axis height, axis the direction of the axis.
    void wallSurfaces_data()
    {
        // The diameter is the outer one in every curved row. The scanned surface touches y = 0, so
        // the axis lies below it when scanning from outside and above it when scanning from inside
        // a hollow part.
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<double>("cy");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<double>("frontRadius");
        QTest::addColumn<bool>("frontOuter");
        QTest::newRow("flat") << 0 << 100.0 << 10.0 << 1 << 2 << 0.0 << "" << 0.0 << false;
        QTest::newRow("flat, side 2") << 0 << 100.0 << 10.0 << 2 << 2 << 0.0 << "" << 0.0 << false;
        // Scanned from outside, the front is the outer surface with radius 100 / 2 = 50, and its
        // axis lies 50 below the origin.
        QTest::newRow("outside") << 1 << 100.0 << 10.0 << 1 << 2 << -50.0 << "z" << 50.0 << true;
        // Scanned from inside, the front is the inner surface: 50 - 10 = 40 is both its radius and
        // the height of its axis.
        QTest::newRow("inside") << 2 << 100.0 << 10.0 << 1 << 2 << 40.0 << "z" << 40.0 << false;
        // Side 2 turns the axis from z to x and leaves radii and heights as they were. The flat
        // rows show that it has no effect on planes.
        QTest::newRow("outside, side 2") << 1 << 100.0 << 10.0 << 2 << 2 << -50.0 << "x" << 50.0 << true;
        QTest::newRow("inside, side 2") << 2 << 100.0 << 10.0 << 2 << 2 << 40.0 << "x" << 40.0 << false;
        // The thickness equals the radius, 10 - 10 = 0, so no inner surface remains and the tracer
        // holds a single wall.
        QTest::newRow("solid bar outside") << 1 << 20.0 << 10.0 << 1 << 1 << -10.0 << "z" << 10.0 << true;
        // The thickness of 30 exceeds the radius of 10, which again leaves only the outer surface.
        // The axis height still follows radius less thickness, 10 - 30 = -20, while the front
        // becomes the outer surface.
        QTest::newRow("solid bar inside") << 2 << 20.0 << 30.0 << 1 << 1 << -20.0 << "z" << 10.0 << true;
    }
    // Sets the part up from the row and compares the tracer's surfaces with it. A thickness of 10
    // is exempt from the check on setValue, because it is the default and setting it changes
    // nothing, so the answer is false.
    void wallSurfaces()
    {
        QFETCH(int, shape);
        QFETCH(double, diameter);
        QFETCH(double, thickness);
        QFETCH(int, side);
        QFETCH(int, slotCount);
        QFETCH(double, cy);
        QFETCH(QString, axis);
        QFETCH(double, frontRadius);
        QFETCH(bool, frontOuter);
        auto part = makePart();
        ParamSysLocker locker;
        // The thickness first, while the part is flat and its maximum does not bind.
        QVERIFY(part->thickness()->setValue(thickness) || thickness == 10.0);
        static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(diameter);
        part->shape()->setValue(PartEnum(shape));
        part->currentItem()->side.setValue(side);
        const RayTracer& mesh = part->geometry()->tracer();
        QCOMPARE(int(mesh.surfaces().size()), slotCount);
        // The tracer carries the thickness along with the walls, also for a solid bar, where no
        // second wall shows it.
        QCOMPARE(mesh.parameter(), thickness);
        // Planes have neither radius nor axis, so the flat rows are checked here and return before
        // the cylinder checks.
        if (shape == 0) {
            const auto* front = dynamic_cast<const PlaneSurface*>(mesh.surfaces().at(0).get());
            const auto* back = dynamic_cast<const PlaneSurface*>(mesh.surfaces().at(1).get());
            QVERIFY(front && back);
            QCOMPARE(front->point, Vector3f(0.0f, 0.0f, 0.0f));
            // The two normals point at each other, into the material: down from the front at y = 0
            // and up from the back at y = -thickness.
            QCOMPARE(front->normal, Vector3f(0.0f, -1.0f, 0.0f));
            QCOMPARE(back->point, Vector3f(0.0f, -float(thickness), 0.0f));
            QCOMPARE(back->normal, Vector3f(0.0f, 1.0f, 0.0f));
            return;
        }
        const CylinderSurface* front = cylinder(mesh, 0);
        QVERIFY(front);
        QCOMPARE(double(front->radius), frontRadius);
        QCOMPARE(front->farSide, frontOuter);
        QCOMPARE(front->axisPoint1, Vector3f(0.0f, float(cy), 0.0f));
        // The second axis point lies exactly one unit from the first, so the difference can be
        // compared with a unit vector without normalising it.
        const Vector3f direction = front->axisPoint2 - front->axisPoint1;
        QCOMPARE(direction, (axis == "x" ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f)));
        // A solid bar has no slot 1 to look at. Where there is one, the back wall shares the axis
        // of the front and has the opposite farSide.
        if (slotCount == 2) {
            const CylinderSurface* back = cylinder(mesh, 1);
            QVERIFY(back);
            QCOMPARE(back->farSide, !frontOuter);
            // From outside the back is the smaller cylinder, 50 - 10 = 40; from inside it is the
            // larger one, 40 + 10 = 50.
            QCOMPARE(double(back->radius), frontOuter ? frontRadius - thickness : frontRadius + thickness);
            QCOMPARE(back->axisPoint1, front->axisPoint1);
        }
    }

    // Stored parts of every version: what the part reads, and the stored text unchanged.
    void readsOlderParts_data()
    {
        // Each sample stores only a few leaves. Those it leaves out are expected at the defaults
        // of a new part: flat, diameter 100, thickness 10.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("thickness");
        QTest::newRow("current") << "<part version=\"5\"><shape value=\"CurvedScannedInside\"/><diameter value=\"80\"/>"
                                    "<thickness value=\"4\"/></part>"
                                 << 2 << 80.0 << 4.0;
        QTest::newRow("no version") << "<part><thickness value=\"4\"/></part>" << 0 << 100.0 << 4.0;
        QTest::newRow("version 1") << "<part version=\"1\"><diameter value=\"70\"/></part>" << 0 << 70.0 << 10.0;
        // Version 3 may store a radius in place of the diameter, and it is doubled on reading:
        // 12.5 becomes 25.
        QTest::newRow("version 3 radius")
            << "<part version=\"3\"><shape value=\"CurvedScannedOutside\"/><radius value=\"12.5\"/></part>" << 1 << 25.0
            << 10.0;
        // When version 3 holds both, the radius wins: 2 x 30 = 60 replaces the stored 70.
        QTest::newRow("version 3 radius and diameter")
            << "<part version=\"3\"><diameter value=\"70\"/><radius value=\"30\"/></part>" << 0 << 60.0 << 10.0;
        // Nine significant digits, so that a conversion which rounds the doubled number to fewer
        // digits shows up.
        QTest::newRow("version 3 radius, full precision")
            << "<part version=\"3\"><radius value=\"12.3456789\"/></part>" << 0 << 2 * 12.3456789 << 10.0;
        QTest::newRow("version 3 without radius") << "<part version=\"3\"><diameter value=\"70\"/></part>" << 0
                                                  << 70.0 << 10.0;
        QTest::newRow("version 4 radius ignored")
            << "<part version=\"4\"><diameter value=\"70\"/><radius value=\"30\"/></part>" << 0 << 70.0 << 10.0;
        // A version higher than the known ones is read like the current one, without any migration
        // step, so the radius is ignored here too.
        QTest::newRow("above current") << "<part version=\"9\"><diameter value=\"70\"/><radius value=\"30\"/></part>"
                                       << 0 << 70.0 << 10.0;
    }
    void readsOlderParts()
    {
        QFETCH(QString, stored);
        QFETCH(int, shape);
        QFETCH(double, diameter);
        QFETCH(double, thickness);
        QDomDocument document;
        QVERIFY(document.setContent(stored));
        // QDom handles share their nodes, so a migration that edited the element it was given
        // would alter the caller's document. Comparing the text before and after shows that the
        // work is done on a copy.
        const QString before = document.toString();
        auto part = makePart();
        ParamSysLocker locker;
        part->fromXml(document.documentElement());
        QCOMPARE(document.toString(), before);
        QCOMPARE(int(part->shape()->value()), shape);
        QCOMPARE(static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->value(), diameter);
        // Holds in every row, also where the radius was stored itself: the leaf always shows half
        // of the diameter that was taken.
        QCOMPARE(part->radius()->value(), diameter / 2);
        QCOMPARE(part->thickness()->value(), thickness);
    }

    // The feature step: each old type becomes a current one with the lower quadrants.
    void rewritesOldFeatures_data()
    {
        // An expected string lists the tag of a lower quadrant and then the value of each of its
        // children in order. In "bottomRight 3 3 4" the last two are offset 3 and angle 4; the
        // number in front is 2 on the left and 3 on the right.
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("lowerQuadrants");
        const QString upper = QStringLiteral("<topLeft><offset value=\"1\"/><angle value=\"2\"/></topLeft>"
                                             "<topRight><offset value=\"3\"/><angle value=\"4\"/></topRight>");
        // This type yields a lower left quadrant only, although the sample also stores a top right
        // one. The pair type below yields both.
        QTest::newRow("upper quadrants") << 2 << "<f type=\"model::QuadFeatureUpper\">" + upper + "</f>"
                                         << "model::QuadFeatureA" << QStringList{"bottomLeft 2 1 2"};
        QTest::newRow("upper pair") << 2 << "<f type=\"model::QuadFeatureUpperPair\">" + upper + "</f>"
                                    << "model::QuadFeatureA"
                                    << QStringList{"bottomLeft 2 1 2", "bottomRight 3 3 4"};
        QTest::newRow("version 1 pair") << 1 << "<f type=\"model::QuadFeatureUpperPair\">" + upper + "</f>"
                                        << "model::QuadFeatureA"
                                        << QStringList{"bottomLeft 2 1 2", "bottomRight 3 3 4"};
        // A notch has just a depth, which is split evenly: 7 / 2 = 3.5 becomes the offset of both
        // lower quadrants, with an angle of 45.
        QTest::newRow("notch") << 2 << "<f type=\"model::NotchFeature\"><depth value=\"7\"/></f>"
                               << "model::QuadFeatureA"
                               << QStringList{"bottomLeft 2 3.5 45", "bottomRight 3 3.5 45"};
        // Numbers keep every digit they were stored with.
        QTest::newRow("full precision")
            << 2
            << "<f type=\"model::QuadFeatureUpperPair\"><topLeft><offset value=\"1.23456789\"/>"
               "<angle value=\"2.5e-07\"/></topLeft><topRight><offset value=\"0.1\"/>"
               "<angle value=\"4.000000001\"/></topRight></f>"
            << "model::QuadFeatureA"
            << QStringList{"bottomLeft 2 1.23456789 2.5e-07", "bottomRight 3 0.1 4.000000001"};
        QTest::newRow("notch, full precision") << 2 << "<f type=\"model::NotchFeature\"><depth value=\"7.1\"/></f>"
                                               << "model::QuadFeatureA"
                                               << QStringList{"bottomLeft 2 3.55 45", "bottomRight 3 3.55 45"};
        // With no upper quadrant to copy from, the lower one is still written, with offset and
        // angle 0.
        QTest::newRow("missing quadrant") << 2 << "<f type=\"model::QuadFeatureUpper\"/>"
                                          << "model::QuadFeatureA" << QStringList{"bottomLeft 2 0 0"};
        QTest::newRow("current type") << 2 << "<f type=\"model::PartFeature\"/>"
                                      << "model::PartFeature" << QStringList{};
        // The step applies to versions below 3 only, so at version 3 even an old type name passes
        // through untouched.
        QTest::newRow("version 3 keeps old") << 3 << "<f type=\"model::QuadFeatureUpper\"/>"
                                             << "model::QuadFeatureUpper" << QStringList{};
    }
    void rewritesOldFeatures()
    {
        QFETCH(int, version);
        QFETCH(QString, feature);
        QFETCH(QString, type);
        QFETCH(QStringList, lowerQuadrants);
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<part version=\"%1\"><features>%2</features></part>")
                                        .arg(version)
                                        .arg(feature)));
        const QString before = document.toString();
        // Called directly, without a part node, so the rewritten XML itself can be seen before any
        // leaf interprets it.
        const QDomElement migrated = migratedPartElement(document.documentElement(), version);
        QCOMPARE(document.toString(), before);
        // Taken as the first child whatever its tag. The samples name it f, so the rewriting
        // cannot depend on the tag being "feature".
        const QDomElement f = migrated.firstChildElement("features").firstChildElement();
        QCOMPARE(f.attribute("type"), type);
        QStringList quadrants;
        for (QDomElement q = f.firstChildElement(); !q.isNull(); q = q.nextSiblingElement()) {
            if (!q.tagName().startsWith("bottom"))
                continue;
            // Builds the same form as the expected strings. The upper quadrants were skipped
            // above, since only the lower ones are new.
            QStringList parts{q.tagName()};
            for (QDomElement v = q.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
                parts << v.attribute("value");
            quadrants << parts.join(' ');
        }
        QCOMPARE(quadrants, lowerQuadrants);
    }

    // What the part node holds after reading an old feature: the stored quadrants where
    // they were stored, the lower ones taken from them, every number exactly as stored
    // (offset and angle of top left, top right, bottom left, bottom right).
    void readsOldFeaturesIntoTheNode_data()
    {
        // Each row lists eight numbers, offset before angle for each of the four quadrants.
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QVector<double>>("quadrants");
        // Expected wherever the old feature stored nothing, because the node then keeps the values
        // its quadrants were created with.
        const double offset = quad::defaultOffset;
        const double angle = quad::defaultAngle;
        QTest::newRow("upper pair") << "<feature type=\"model::QuadFeatureUpperPair\">"
                                       "<topLeft><offset value=\"1\"/><angle value=\"2\"/></topLeft>"
                                       "<topRight><offset value=\"3\"/><angle value=\"4\"/></topRight></feature>"
                                    << QVector<double>{1, 2, 3, 4, 1, 2, 3, 4};
        QTest::newRow("upper pair, full precision")
            << "<feature type=\"model::QuadFeatureUpperPair\">"
               "<topLeft><offset value=\"1.23456789\"/><angle value=\"2\"/></topLeft>"
               "<topRight><offset value=\"3\"/><angle value=\"4.000000001\"/></topRight></feature>"
            << QVector<double>{1.23456789, 2, 3, 4.000000001, 1.23456789, 2, 3, 4.000000001};
        // Only the left side is stored and copied down, so both right quadrants keep their
        // defaults.
        QTest::newRow("upper quadrants") << "<feature type=\"model::QuadFeatureUpper\">"
                                            "<topLeft><offset value=\"1.5\"/><angle value=\"30\"/></topLeft>"
                                            "</feature>"
                                         << QVector<double>{1.5, 30, offset, angle, 1.5, 30, offset, angle};
        // The depth only fills the lower quadrants, 7.1 / 2 = 3.55 at 45 degrees; the upper ones
        // have no stored source and stay at their defaults.
        QTest::newRow("notch") << "<feature type=\"model::NotchFeature\"><depth value=\"7.1\"/></feature>"
                               << QVector<double>{offset, angle, offset, angle, 3.55, 45, 3.55, 45};
    }
    void readsOldFeaturesIntoTheNode()
    {
        QFETCH(QString, feature);
        QFETCH(QVector<double>, quadrants);
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<part version=\"2\"><features>%1</features></part>").arg(feature)));
        auto part = makePart();
        ParamSysLocker locker;
        part->fromXml(document.documentElement());
        // Null if the old type had ended up as a plain feature without quadrants, so the check
        // below comes before any use.
        auto* read = dynamic_cast<QuadFeatureBase*>(part->currentItem());
        QVERIFY(read);
        QVector<double> values;
        for (const QuadSegment* quadrant : read->quadrants)
            for (const DoubleLeaf* value : quadrant->values)
                values << value->value();
        // Exact: a migrated number must read back as the very double that was stored.
        QStringList texts;
        // Seventeen significant digits tell any two doubles apart. The comparison below uses ==
        // because QCOMPARE on two doubles tolerates a small relative difference. The texts only
        // serve the failure message.
        for (double value : values)
            texts << QString::number(value, 'g', 17);
        QVERIFY2(values == quadrants, qPrintable(texts.join(QLatin1Char(' '))));
        // The class couples no quadrant, so the values stay as read.
        QCOMPARE(read->typeTag(), QuadFeatureA::staticClassName());
    }

    // Version 1 stored the option as a boolean word and version 2 stores the text of the
    // enumerator. An element without a version counts as version 1.
    void readsOlderShapeOptions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("version 1 off") << "<shapeOption value=\"false\"/>" << 0;
        QTest::newRow("version 1 off word") << "<shapeOption version=\"1\" value=\"off\"/>" << 0;
        QTest::newRow("version 1 zero") << "<shapeOption version=\"1\" value=\"0\"/>" << 0;
        QTest::newRow("version 1 on") << "<shapeOption version=\"1\" value=\"true\"/>" << 1;
        QTest::newRow("version 2") << "<shapeOption version=\"2\" value=\"Value1\"/>" << 1;
    }
    // Reads through the leaf alone, so the leaf has to convert its own older versions without help
    // from the part.
    void readsOlderShapeOptions()
    {
        QFETCH(QString, stored);
        QFETCH(int, value);
        QDomDocument document;
        QVERIFY(document.setContent(stored));
        auto part = makePart();
        ParamSysLocker locker;
        auto* option = static_cast<ValueLeaf<PartFlagEnum>*>(part->definition(PartDefinitions::ShapeOption));
        option->fromXml(document.documentElement());
        QCOMPARE(int(option->value()), value);
    }

    // Each kind creates its class, and every class reports its kind; the classes no kind
    // selects report the kind of their nearest selectable relative.
    void featureKinds_data()
    {
        // Kinds 3, 5 and 6 appear twice, because two classes report each of them. The way back
        // from kind to class is therefore unique only for the selectable ones.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("kind");
        QTest::newRow("no feature") << "model::PartFeature" << 0;
        QTest::newRow("A") << "model::QuadFeatureA" << 1;
        QTest::newRow("A symmetric") << "model::QuadFeatureASymmetric" << 2;
        QTest::newRow("A one-sided") << "model::QuadFeatureAOneSided" << 3;
        QTest::newRow("A one-sided symmetric") << "model::QuadFeatureAOneSidedSymmetric" << 3;
        QTest::newRow("B symmetric") << "model::QuadFeatureBSymmetric" << 4;
        QTest::newRow("B free") << "model::QuadFeatureBFree" << 5;
        QTest::newRow("B one-sided symmetric") << "model::QuadFeatureBOneSidedSymmetric" << 6;
        QTest::newRow("B") << "model::QuadFeatureB" << 5;
        QTest::newRow("B one-sided") << "model::QuadFeatureBOneSided" << 6;
    }
    void featureKinds()
    {
        QFETCH(QString, className);
        QFETCH(int, kind);
        auto part = makePart();
        ParamSysLocker locker;
        // A stored class name creates that class, selectable or not.
        part->features()->changeElementType(part->currentItem(), className);
        PartFeature* feature = part->currentItem();
        QCOMPARE(feature->typeTag(), className);
        QCOMPARE(int(feature->kind.value()), kind);
        QCOMPARE(feature->objectName(), QStringLiteral("feature"));
        // These three classes can come from a stored name but from no kind. Asking typeNameForKind
        // for the kind they report gives a relative instead: 5 leads from QuadFeatureB to
        // QuadFeatureBFree.
        const bool selectable = className != "model::QuadFeatureAOneSided" && className != "model::QuadFeatureB"
            && className != "model::QuadFeatureBOneSided";
        if (selectable)
            QCOMPARE(PartFeature::typeNameForKind(PartFeatureKind(kind)), className);
    }

    // The drawings choose the profile by kind: none only for kind 0, arcs for 4 to 6.
    void profileClassOfKinds_data()
    {
        // The numbers -1 and 7 lie just outside the kinds. Here they fall back to the polygon,
        // whereas typeNameForKind throws for the same values.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        const int none = int(ProfileClass::None), arc = int(ProfileClass::Arc), polygon = int(ProfileClass::Polygon);
        const std::pair<int, int> rows[] = {{-1, polygon}, {0, none}, {1, polygon}, {3, polygon},
                                            {4, arc},       {6, arc},   {7, polygon}};
        for (const auto& row : rows)
            QTest::addRow("kind %d", row.first) << row.first << row.second;
    }
    void profileClassOfKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, expected);
        QCOMPARE(int(profileClassOf(kind)), expected);
    }

    // The flank values the drawings read off each family's quadrants.
    void profileOfTheFeature()
    {
        // Sets one quadrant in each family and compares the flank read from it. The thickness is
        // raised to 20 so that the wall has room for these depths.
        auto part = makePart();
        ParamSysLocker locker;
        part->thickness()->setValue(20.0);
        QCOMPARE(int(readPartProfile(part->currentItem()).profileClass), int(ProfileClass::None));
        // Setting the kind replaces the feature, so the pointer for the cast is fetched only after
        // this line.
        QVERIFY(part->currentItem()->kind.setValue(PartFeatureKind(1)));
        auto* a = static_cast<QuadFeatureBase*>(part->currentItem());
        a->width.setValue(16.0);
        a->quadrants[QuadFeatureBase::TopRight]->offset->setValue(2.0);
        static_cast<QuadSegmentA*>(a->quadrants[QuadFeatureBase::TopRight])->angle->setValue(45.0);
        PartProfile profile = readPartProfile(a);
        QCOMPARE(int(profile.profileClass), int(ProfileClass::Polygon));
        // The opening is half of the width, 16 / 2 = 8, and the root lies at the offset of 2. The
        // run between them is 8 - 2 = 6.
        const ProfileFlank& straight = profile.flanks[QuadFeatureBase::TopRight];
        QCOMPARE(straight.openingHalfWidth, 8.0);
        QCOMPARE(straight.rootX, 2.0);
        QCOMPARE(straight.angle, 45.0);
        QVERIFY(std::abs(straight.depth - 6.0) < 1e-9); // a 6 run at 45 degrees

        // Goes from family A to family B, so the pointer a is not used from here on and the new
        // feature is fetched anew.
        QVERIFY(part->currentItem()->kind.setValue(PartFeatureKind(5)));
        auto* b = static_cast<QuadFeatureBase*>(part->currentItem());
        auto* q = static_cast<QuadSegmentB*>(b->quadrants[QuadFeatureBase::BottomLeft]);
        QVERIFY(q->extent->setValue(6.0));
        QVERIFY(q->inset->setValue(1.0));
        QVERIFY(q->shift->setValue(2.0));
        // Family B keeps the offset from falling below extent plus shift. With 6 + 2 = 8 in place,
        // 9 is accepted.
        QVERIFY(q->offset->setValue(9.0));
        profile = readPartProfile(b);
        QCOMPARE(int(profile.profileClass), int(ProfileClass::Arc));
        QCOMPARE(profile.kind, 5);
        // The arc takes its radius from the extent, its centre from shift and inset, and its
        // opening from the offset of 9 rather than from half the width.
        const ProfileFlank& arc = profile.flanks[QuadFeatureBase::BottomLeft];
        QCOMPARE(arc.radius, 6.0);
        QCOMPARE(arc.centreY, 1.0);
        QCOMPARE(arc.centreX, 2.0);
        QCOMPARE(arc.rootX, 2.0);
        QCOMPARE(arc.openingHalfWidth, 9.0);
        // Extent less inset: 6 - 1 = 5.
        QCOMPARE(arc.depth, 5.0);
    }

    // Walks one part through three kinds and checks after each step what the new feature object
    // took over from the one it replaced.
    void kindChangeKeepsSharedValues()
    {
        auto part = makePart();
        ParamSysLocker locker;
        PartFeature* feature = part->currentItem();
        // The part already has kind 0, so nothing changes, and the feature is not replaced.
        QVERIFY(!feature->kind.setValue(PartFeatureKind(0)));
        QVERIFY(feature->kind.setValue(PartFeatureKind(1)));
        auto* free = dynamic_cast<QuadFeatureA*>(part->currentItem());
        QVERIFY(free);
        free->width.setValue(30.0);
        free->side.setValue(2);
        // Set on one side only, so that left and right differ when the symmetric class takes over.
        free->quadrants[QuadFeatureBase::BottomLeft]->offset->setValue(7.0);
        QVERIFY(free->kind.setValue(PartFeatureKind(2)));
        auto* symmetric = dynamic_cast<QuadFeatureASymmetric*>(part->currentItem());
        QVERIFY(symmetric);
        QCOMPARE(symmetric->objectName(), QStringLiteral("feature"));
        // The new feature takes the place of the old one in the list instead of being added next
        // to it.
        QCOMPARE(part->features()->elementCount(), 1);
        QCOMPARE(int(symmetric->kind.value()), 2);
        QCOMPARE(symmetric->width.value(), 30.0);
        QCOMPARE(symmetric->side.value(), 2);
        // Shared children keep their values; the coupling acts on the next change.
        QCOMPARE(symmetric->quadrants[QuadFeatureBase::BottomLeft]->offset->value(), 7.0);
        QCOMPARE(symmetric->quadrants[QuadFeatureBase::BottomRight]->offset->value(), quad::defaultOffset);
        // Into family B: width and offsets carry over.
        QVERIFY(symmetric->kind.setValue(PartFeatureKind(5)));
        auto* familyB = dynamic_cast<QuadFeatureBFree*>(part->currentItem());
        QVERIFY(familyB);
        QCOMPARE(familyB->width.value(), 30.0);
        QCOMPARE(familyB->quadrants[QuadFeatureBase::BottomLeft]->offset->value(), 7.0);
        // The side of the new feature still drives the geometry.
        part->shape()->setValue(PartEnum(1));
        // Side 2, set two features ago, turns the cylinder axis to x, which puts the second axis
        // point at x = 1. The shape is curved first because planes have no axis to show this.
        QCOMPARE(cylinder(part->geometry()->tracer(), 0)->axisPoint2.x(), 1.0f);
        familyB->side.setValue(1);
        // Back on side 1 the axis runs along z, so x is 0. The tracer is fetched again for each
        // check and reflects the change without any other call.
        QCOMPARE(cylinder(part->geometry()->tracer(), 0)->axisPoint2.x(), 0.0f);
    }

    // Family A's height: the angle must lie within (0, 90] degrees; the steepest faces
    // keep their height (in single precision a millionth of a degree turned it negative).
    void familyAHeights_data()
    {
        // The height is the run divided by the tangent of the angle. With a run of 5 this gives 5
        // at 45 degrees, 0 at 90 and about 2.89 at 60.
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("fits");
        // Run: k x width - offset = 10 - 5; the wall is 10 thick.
        QTest::newRow("45 degrees") << 45.0 << true << 5.0 << true;
        QTest::newRow("90 degrees") << 90.0 << true << 0.0 << true;
        QTest::newRow("60 degrees") << 60.0 << true << 5.0 * std::tan(30.0 * M_PI / 180.0) << true;
        // The formula still gives a finite height, but one in the hundreds of millions, far beyond
        // the wall of 10.
        QTest::newRow("a millionth of a degree") << 1e-6 << true << 5.0 / std::tan(1e-6 * M_PI / 180.0) << false;
        QTest::newRow("0 degrees") << 0.0 << false << 0.0 << false;
        QTest::newRow("negative") << -10.0 << false << 0.0 << false;
        QTest::newRow("beyond 90") << 120.0 << false << 0.0 << false;
        QTest::newRow("not a number") << std::nan("") << false << 0.0 << false;
    }
    // Angles the leaf refuses are tried on the leaf and then on quadHeightA alone. Accepted ones
    // are checked through the leaves that depend on them.
    void familyAHeights()
    {
        QFETCH(double, angle);
        QFETCH(bool, valid);
        QFETCH(double, height);
        QFETCH(bool, fits);
        auto part = makePart();
        ParamSysLocker locker;
        part->features()->changeElementType(part->currentItem(), QuadFeatureA::staticClassName());
        auto* feature = static_cast<QuadFeatureA*>(part->currentItem());
        auto* topLeft = static_cast<QuadSegmentA*>(feature->quadrants[QuadFeatureBase::TopLeft]);
        // An angle outside the limits (or no number) is not taken at all, whether or not
        // the part validates: the face keeps the angle it had. The height's own rule is
        // still met for such an angle.
        const double before = topLeft->angle->value();
        // Written as the negation of "within the limits" so that a value that is not a number
        // lands here as well: every ordered comparison with it is false.
        if (!(angle >= QuadDefinitions::angleLowest && angle <= 90.0)) {
            QVERIFY(!topLeft->angle->setValue(angle));
            QCOMPARE(topLeft->angle->value(), before);
            // The free function has no limits of its own. It has to give a finite number for 1e-6
            // degrees, and a non-finite one for 0, negative angles, angles beyond 90 and for no
            // number.
            const double computed = quadHeightA(5.0, angle);
            QCOMPARE(std::isfinite(computed), valid);
            if (valid)
                QVERIFY2(std::abs(computed - height) < 1e-6 * height, qPrintable(QString::number(computed, 'g', 17)));
            return;
        }
        // setValue answers false when the leaf already holds the angle, so a row that equals the
        // current value passes by the second condition.
        QVERIFY(topLeft->angle->setValue(angle) || topLeft->angle->value() == angle);
        QString message;
        QCOMPARE(topLeft->height->validate(message), valid);
        // Only the top left angle was changed, so only the left remainder can run out of wall; the
        // right one is expected to fit in every row.
        QCOMPARE(feature->leftRemainder->validate(message), fits);
        QCOMPARE(feature->rightRemainder->validate(message), true);
        if (valid) {
            // Near a right angle the tangent multiplies the rounding of its argument.
            const double tolerance = 1e-6 * std::max(1.0, height);
            QVERIFY2(std::abs(topLeft->height->value() - height) < tolerance,
                     qPrintable(QString::number(topLeft->height->value(), 'g', 17)));
            // The remainder of a side is the wall less both heights on that side, so the untouched
            // lower left quadrant enters with its default height.
            const double other = feature->quadrants[QuadFeatureBase::BottomLeft]->height->value();
            QVERIFY(std::abs(feature->leftRemainder->value() - (10.0 - height - other)) < tolerance);
        } else {
            QVERIFY(std::isnan(topLeft->height->value()));
            QVERIFY(std::isnan(feature->leftRemainder->value()));
        }
    }

    // A stored angle outside the angle's limits is not taken on reading: the quadrant
    // keeps its angle and its height. The fixture is a written part whose first angle
    // is edited, its face without a run (offset at its maximum), so that the steepest
    // faces the limits allow still fit in the wall.
    void storedAnglesOutsideTheLimits_data()
    {
        // The lowest accepted angle and 90 are themselves taken. The row with a millionth of a
        // degree lies below the lowest one and is not.
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("taken");
        QTest::newRow("45 degrees") << 45.0 << true;
        QTest::newRow("lowest") << QuadDefinitions::angleLowest << true;
        QTest::newRow("right angle") << 90.0 << true;
        QTest::newRow("a millionth of a degree") << 1e-6 << false;
        QTest::newRow("0 degrees") << 0.0 << false;
        QTest::newRow("negative") << -10.0 << false;
        QTest::newRow("beyond a right angle") << 120.0 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    }
    // Writes a part, replaces one angle in the XML, reads the result into a new part and checks
    // which angle it holds.
    void storedAnglesOutsideTheLimits()
    {
        QFETCH(double, stored);
        QFETCH(bool, taken);
        auto part = makePart();
        {
            ParamSysLocker locker;
            part->features()->changeElementType(part->currentItem(), QuadFeatureA::staticClassName());
            auto* feature = static_cast<QuadFeatureA*>(part->currentItem());
            // Half the default width less this offset leaves a run of 0, and with it a height of 0
            // at any angle the limits allow.
            QVERIFY(feature->quadrants[QuadFeatureBase::TopLeft]->offset->setValue(quad::widthFactor * quad::defaultWidth));
        }
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(part.get(), XmlContext::Persistent).text()));
        QDomElement topLeft = document.documentElement().elementsByTagName(QStringLiteral("topLeft")).at(0).toElement();
        QDomElement angle = topLeft.firstChildElement(QStringLiteral("angle"));
        QVERIFY(!angle.isNull());
        // With 17 digits the two limit values read back as the same doubles. Fewer digits could
        // round one of them to just outside its limit.
        angle.setAttribute(QStringLiteral("value"), QString::number(stored, 'g', 17));

        auto fresh = makePart();
        // Read as a file is loaded: inside an outer lock that validates nothing.
        ParamSysLocker locker(false);
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh.get());
        auto* feature = dynamic_cast<QuadFeatureA*>(fresh->currentItem());
        QVERIFY(feature);
        auto* quadrant = static_cast<QuadSegmentA*>(feature->quadrants[QuadFeatureBase::TopLeft]);
        // A refused angle leaves the default, since the fresh part held nothing else before
        // reading.
        QCOMPARE(quadrant->angle->value(), taken ? stored : quad::defaultAngle);
        QString message;
        QVERIFY(quadrant->height->validate(message));
        // Holds in every row, because the leaf ends up with either an accepted angle or its
        // default.
        QVERIFY(quadrant->angle->checkRange(message) != 0);
    }

    // Derives the expected values from the constants in quad, except for the wall thickness, which
    // is taken as the default of 10.
    void familyADefaults()
    {
        auto part = makePart();
        ParamSysLocker locker;
        part->features()->changeElementType(part->currentItem(), QuadFeatureA::staticClassName());
        auto* feature = static_cast<QuadFeatureA*>(part->currentItem());
        // The run of an untouched quadrant is 10 - 5 = 5. All four quadrants start alike, so each
        // side loses this height twice.
        const double height = quadHeightA(quad::widthFactor * quad::defaultWidth - quad::defaultOffset, quad::defaultAngle);
        QVERIFY(std::abs(feature->leftRemainder->value() - (10.0 - 2 * height)) < 1e-9);
        QVERIFY(std::abs(feature->rightRemainder->value() - (10.0 - 2 * height)) < 1e-9);
        QCOMPARE(feature->topOffsets->value(), 2 * quad::defaultOffset);
        QCOMPARE(feature->bottomOffsets->value(), 2 * quad::defaultOffset);
        // An offset beyond k x width is refused.
        QVERIFY(!feature->quadrants[0]->offset->accepts(quad::widthFactor * quad::defaultWidth + 1));
        // The limit itself is still accepted. It equals half the width, 10 for the default width
        // of 20, while the 11 tried above is refused.
        QVERIFY(feature->quadrants[0]->offset->accepts(quad::widthFactor * quad::defaultWidth));
    }

    // Couplings, one table per family: a value set on one quadrant, and the values of
    // every quadrant afterwards (topLeft, topRight, bottomLeft, bottomRight).
    void couplings_data()
    {
        // An empty quadrant name means that the value sits on the feature itself, which is the
        // case for the width. Offsets start at 5, except that the one-sided forms hold their lower
        // ones at half the width, 10 by default.
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("quadrant");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("set");
        QTest::addColumn<QVector<double>>("offsets");
        QTest::newRow("A symmetric, upper left")
            << "model::QuadFeatureASymmetric" << "topLeft" << "offset" << 3.0 << QVector<double>{3, 3, 5, 5};
        // The pairs are coupled from left to right within the upper and the lower half; the two
        // halves do not affect each other.
        QTest::newRow("A symmetric, lower left")
            << "model::QuadFeatureASymmetric" << "bottomLeft" << "offset" << 2.0 << QVector<double>{5, 5, 2, 2};
        QTest::newRow("A symmetric, right is free to differ until the left changes")
            << "model::QuadFeatureASymmetric" << "topRight" << "offset" << 1.0 << QVector<double>{5, 1, 5, 5};
        // The width drives the lower offsets, 16 / 2 = 8, while the upper ones keep their 5.
        QTest::newRow("A one-sided, width") << "model::QuadFeatureAOneSided" << "" << "width" << 16.0
                                            << QVector<double>{5, 5, 8, 8};
        // A lower offset can still be set by hand, and without symmetry its neighbour stays at 10.
        QTest::newRow("A one-sided, lower offset by hand")
            << "model::QuadFeatureAOneSided" << "bottomLeft" << "offset" << 4.0 << QVector<double>{5, 5, 4, 10};
        // Both rules at once: the upper left offset is copied to the right, and the lower pair
        // stays at half the default width.
        QTest::newRow("A one-sided symmetric, upper left")
            << "model::QuadFeatureAOneSidedSymmetric" << "topLeft" << "offset" << 2.0 << QVector<double>{2, 2, 10, 10};
        QTest::newRow("A free") << "model::QuadFeatureA" << "topLeft" << "offset" << 2.0 << QVector<double>{2, 5, 5, 5};
        QTest::newRow("B symmetric, upper left")
            << "model::QuadFeatureBSymmetric" << "topLeft" << "offset" << 6.0 << QVector<double>{6, 6, 5, 5};
        QTest::newRow("B free") << "model::QuadFeatureBFree" << "topLeft" << "offset" << 6.0
                                << QVector<double>{6, 5, 5, 5};
        QTest::newRow("B one-sided, width") << "model::QuadFeatureBOneSided" << "" << "width" << 16.0
                                            << QVector<double>{5, 5, 8, 8};
        QTest::newRow("B one-sided symmetric, upper left")
            << "model::QuadFeatureBOneSidedSymmetric" << "topLeft" << "offset" << 7.0 << QVector<double>{7, 7, 10, 10};
    }
    void couplings()
    {
        QFETCH(QString, className);
        QFETCH(QString, quadrant);
        QFETCH(QString, value);
        QFETCH(double, set);
        QFETCH(QVector<double>, offsets);
        auto part = makePart();
        ParamSysLocker locker;
        part->features()->changeElementType(part->currentItem(), className);
        auto* feature = static_cast<QuadFeatureBase*>(part->currentItem());
        if (value == "width")
            QVERIFY(feature->width.setValue(set));
        else
            QVERIFY(static_cast<DoubleLeaf*>(feature->child(quadrant)->child(value))->setValue(set));
        // Read from the quadrants in array order, which is the order used in the rows.
        QVector<double> actual;
        for (QuadSegment* q : feature->quadrants)
            actual << q->offset->value();
        QCOMPARE(actual, offsets);
        // The sums are leaves of their own and have to follow the offsets that were coupled as
        // well as the one that was set.
        QCOMPARE(feature->topOffsets->value(), offsets[0] + offsets[1]);
        QCOMPARE(feature->bottomOffsets->value(), offsets[2] + offsets[3]);
    }

    // Family B: heights are extent less inset, and the one-sided forms force extent and shift.
    void familyBQuadrants()
    {
        // Goes through three classes of the family in turn, fetching the feature and its quadrants
        // again after each change.
        auto part = makePart();
        ParamSysLocker locker;
        part->features()->changeElementType(part->currentItem(), QuadFeatureB::staticClassName());
        auto* feature = static_cast<QuadFeatureBase*>(part->currentItem());
        // The extent starts at the same 5 as the offset and the inset takes nothing off it, so the
        // default height equals defaultOffset.
        for (QuadSegment* q : feature->quadrants)
            QCOMPARE(q->height->value(), quad::defaultOffset);
        feature->kind.setValue(PartFeatureKind(4)); // symmetric
        feature = static_cast<QuadFeatureBase*>(part->currentItem());
        auto* topLeft = static_cast<QuadSegmentB*>(feature->quadrants[QuadFeatureBase::TopLeft]);
        QVERIFY(topLeft->inset->setValue(2.0));
        auto* topRight = static_cast<QuadSegmentB*>(feature->quadrants[QuadFeatureBase::TopRight]);
        // Copied from the left quadrant by the symmetric class. The height then follows on this
        // side too: 5 - 2 = 3.
        QCOMPARE(topRight->inset->value(), 2.0);
        QCOMPARE(topRight->height->value(), 3.0);
        // The wall of 10 less the new upper height of 3 and the unchanged lower one of 5 leaves 2.
        QCOMPARE(feature->leftRemainder->value(), 10.0 - 3.0 - 5.0);
        QCOMPARE(feature->rightRemainder->value(), 10.0 - 3.0 - 5.0);
        // Inset is bounded by what the extent leaves of the wall.
        QVERIFY(!topLeft->inset->accepts(5.5));
        // An extent of 5 leaves 10 - 5 = 5 of the wall. The bound belongs to the allowed range,
        // while 5.5 is past it.
        QVERIFY(topLeft->inset->accepts(5.0));
        // The offset is bounded below by extent plus shift.
        QVERIFY(!topLeft->offset->accepts(4.5));

        // Chosen by class name because no kind selects this class.
        part->features()->changeElementType(part->currentItem(), QuadFeatureBOneSided::staticClassName());
        feature = static_cast<QuadFeatureBase*>(part->currentItem());
        QVERIFY(feature->width.setValue(12.0));
        for (int i : {QuadFeatureBase::BottomLeft, QuadFeatureBase::BottomRight}) {
            auto* lower = static_cast<QuadSegmentB*>(feature->quadrants[i]);
            QCOMPARE(lower->offset->value(), 6.0);
            QCOMPARE(lower->extent->value(), 6.0);
            // The shift is the negative of the extent, so extent plus shift is 0, and the lower
            // bound of the offset is met by the 6 that the width forces.
            QCOMPARE(lower->shift->value(), -6.0);
            // The inset is not forced, so the height is worked out from whatever inset the
            // quadrant holds.
            QCOMPARE(lower->height->value(), 6.0 - lower->inset->value());
        }
    }

    // Copying a value equal within the tolerance to a coupled quadrant tells nobody.
    void equalCopyNotifiesNobody_data()
    {
        // One row per family, since each has its own type of quadrant to copy from.
        QTest::addColumn<QString>("className");
        QTest::newRow("A") << "model::QuadFeatureASymmetric";
        QTest::newRow("B") << "model::QuadFeatureBSymmetric";
    }
    void equalCopyNotifiesNobody()
    {
        QFETCH(QString, className);
        auto part = makePart();
        ParamSysLocker locker;
        part->features()->changeElementType(part->currentItem(), className);
        auto* feature = static_cast<QuadFeatureBase*>(part->currentItem());
        DoubleLeaf* right = feature->quadrants[QuadFeatureBase::TopRight]->offset;
        // The serial stands for the changes the leaf has announced. An unchanged number means that
        // no copy was stored and no listener was called.
        const quint64 serial = right->serial();
        // Reports the left offset as changed although it still equals the right one. The coupling
        // runs, finds the same value on the other side and must not write it.
        feature->dependencyChanged(feature->quadrants[QuadFeatureBase::TopLeft]->offset);
        QCOMPARE(right->serial(), serial);
        QCOMPARE(right->value(), quad::defaultOffset);
    }

    // The part's tracer is the one owner of its walls: each is deleted once, when
    // replaced or with the tracer.
    void meshOwnsItsSurfaces()
    {
        // Declared outside the block because the last wall still counts its deletion while the
        // tracer is being destroyed.
        int deleted = 0;
        {
            RayTracer mesh;
            Surfaces first;
            first.push_back(std::make_unique<CountedSurface>(deleted));
            first.push_back(std::make_unique<CountedSurface>(deleted));
            // The list is moved in, so from here the tracer is the only holder of both walls and
            // the local list no longer takes part.
            mesh.setSurfaces(std::move(first), 1.0);
            Surfaces second;
            second.push_back(std::make_unique<CountedSurface>(deleted));
            mesh.setSurfaces(std::move(second), 2.0);
            // Replacing the list deletes the two earlier walls at once; the new one is still
            // alive.
            QCOMPARE(deleted, 2);
        }
        // The remaining wall goes with the tracer. A wall deleted twice or not at all would give
        // another number.
        QCOMPARE(deleted, 3);
        // A part whose geometry was computed and recomputed goes without a second deletion.
        auto part = makePart();
        {
            ParamSysLocker locker;
            // Asks for the flat walls first, so that the change of shape has something to replace.
            part->geometry()->tracer();
            part->shape()->setValue(PartEnum(1));
            QCOMPARE(part->geometry()->tracer().surfaces().size(), size_t(2));
            // Refreshing the display side uses the same tracer, whose mode is then expected to be
            // the default setting.
            part->display()->refresh();
            QCOMPARE(part->geometry()->tracer().mode, PartDisplayNode::defaultSetting);
        }
        // Ends the part here, after its walls were replaced and displayed, so a second deletion of
        // a wall would strike inside this test.
        part.reset();
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPartNode)
#include "tst_partnode.moc"
