// The element array of a probe: boxes and colours by role, the face outline and its
// margins, the single-element disc, the dimensions by mode and orientation, the layout
// read from a real probe, and the aperture's range memory.

#include "view3d/elementarray.h"

#include "view3d/tests/vtktestsupport.h"

#include "base/exception.h"
#include "view3d/tests/scenetestsupport.h"
#include "model/config/probetypes.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <QtTest>

using namespace documenttest;
using namespace scenetest;
using hmi::view3d::DimensionSet;
using hmi::view3d::ElementArrayObject;
using hmi::view3d::ElementRole;
using Record = ElementArrayObject::ElementRecord;

Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(ElementRole)
Q_DECLARE_METATYPE(Vector3f)

namespace {

constexpr double h = ElementArrayObject::midpointFactor;

// A grid of nx by nz unit elements on the face y = 0, pitch 2, the second axis towards -z.
QVector<Record> grid(int nx, int nz)
{
    QVector<Record> elements;
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nx; ++c) {
            Record e;
            const float x = 2.0f * float(c);
            const float z = -2.0f * float(r);
            e.corner0 = Vector3f(x, 0.0f, z - 1.0f);
            e.corner1 = Vector3f(x + 1.0f, 0.0f, z - 1.0f);
            e.corner2 = Vector3f(x + 1.0f, 0.0f, z);
            e.corner3 = Vector3f(x, 0.0f, z);
            elements << e;
        }
    return elements;
}

void load(ElementArrayObject& object, const QVector<Record>& elements, int rows, double offsetX = 0.0,
          double offsetZ = 0.0, int kind = 1)
{
    object.elementRecords() = elements;
    object.setLayout(kind, rows, offsetX, offsetZ, 0.0);
    object.deriveOrientation();
}

QVector<ElementRole> colourRoles(vtkUnsignedCharArray* colours)
{
    QVector<ElementRole> roles;
    for (vtkIdType k = 0; k < colours->GetNumberOfTuples(); ++k) {
        unsigned char c[4];
        colours->GetTypedTuple(k, c);
        bool found = false;
        for (int role = 0; role < 5 && !found; ++role) {
            if (std::equal(c, c + 4, hmi::view3d::elementRoleColour(ElementRole(role)))) {
                roles << ElementRole(role);
                found = true;
            }
        }
        if (!found)
            roles << ElementRole(-1);
    }
    return roles;
}

QVector<ElementRole> repeated(std::initializer_list<ElementRole> roles)
{
    QVector<ElementRole> out;
    for (ElementRole role : roles)
        for (int k = 0; k < 6; ++k)
            out << role;
    return out;
}

} // namespace

class tst_ElementArray : public documenttest::Fixture
{
    Q_OBJECT

    QString m_fileId;

    // A linear array probe of 16 elements on a rotated wedge in a new open file.
    hmi::model::ProbeNode* openProbe()
    {
        FileNode* file = addFile();
        m_fileId = file->objectName();
        ParamSysLocker locker(false);
        ProbeNode* probe = arrayscantest::replaceWithLinearArray(file->config());
        arrayscantest::putOnRotatedWedge(probe, 2330.0, 40.0, 20.0, 5.0);
        ParamSys::commitPending();
        return probe;
    }

private slots:
    // Which boxes and colours each element gets by its roles and the aperture.
    void boxesByRole_data()
    {
        QTest::addColumn<QVector<int>>("roles"); // per element: -1 outside, else bit 1 transmits, bit 2 receives
        QTest::addColumn<int>("faces");
        QTest::addColumn<QVector<ElementRole>>("colours");
        using R = ElementRole;
        QTest::newRow("both roles, two boxes")
            << QVector<int>{3, -1, -1} << 24 << repeated({R::FirstTransmitter, R::FirstReceiver, R::Inactive, R::Inactive});
        QTest::newRow("in the aperture without a role") << QVector<int>{0, 1, -1} << 12
                                                        << repeated({R::FirstTransmitter, R::Inactive});
        QTest::newRow("first transmitter apart from the next")
            << QVector<int>{1, -1, 1} << 18 << repeated({R::FirstTransmitter, R::Inactive, R::Transmitter});
        QTest::newRow("receivers after a transmitter")
            << QVector<int>{2, 1, 2} << 18 << repeated({R::FirstReceiver, R::FirstTransmitter, R::Receiver});
        QTest::newRow("none in the aperture") << QVector<int>{-1, -1, -1} << 18
                                              << repeated({R::Inactive, R::Inactive, R::Inactive});
    }
    void boxesByRole()
    {
        QFETCH(QVector<int>, roles);
        QFETCH(int, faces);
        QFETCH(QVector<ElementRole>, colours);
        ElementArrayObject object;
        load(object, grid(3, 1), 1);
        for (int i = 0; i < roles.size(); ++i) {
            Record& e = object.elementRecords()[i];
            e.inAperture = roles[i] >= 0;
            e.transmits = roles[i] > 0 && (roles[i] & 1);
            e.receives = roles[i] > 0 && (roles[i] & 2);
            e.transmitValue = 2.0;
            e.receiveValue = 3.0;
        }
        object.update();
        QCOMPARE(object.boxFaces()->GetNumberOfCells(), vtkIdType(faces));
        QCOMPARE(colourRoles(object.faceColours()), colours);
        QCOMPARE(object.points()->GetNumberOfPoints(), vtkIdType(16 * 4));
    }

    // Box heights: a flat box is the least height, a role's box its value more.
    void boxHeights()
    {
        ElementArrayObject object;
        load(object, grid(2, 1), 1);
        object.setAperture(0, 0, true, {4.0}, false);
        object.markDirty();
        object.setAperture(0, 0, true, {1.5}, true);
        object.update();
        const Vector3f n = object.faceNormal();
        QVERIFY(near(n, Vector3f(0.0f, float(ElementArrayObject::normalLength), 0.0f)));
        vtkPoints* points = object.points();
        // Element 0: transmission box at 0..7, reception box at 8..15; element 1 flat.
        QVERIFY(near(pointAt(points, 4), pointAt(points, 0) + n * float(4.0 + h)));
        QVERIFY(near(pointAt(points, 12), pointAt(points, 8) + n * float(1.5 + h)));
        QVERIFY(near(pointAt(points, 16 + 4), pointAt(points, 16) + n * float(h)));
    }

    // The outline's corners by the array's orientation; both margins 0 give the chosen
    // element corners lowered, margins grow it outwards.
    void outline_data()
    {
        QTest::addColumn<QVector<Record>>("elements");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("offsetX");
        QTest::addColumn<double>("offsetZ");
        QTest::addColumn<QVector<Vector3f>>("corners"); // A, D, C, B as stored
        const float lift = float(ElementArrayObject::outlineLift);
        const QVector<Record> forward = grid(4, 2);
        QVector<Record> reversed = forward;
        std::reverse(reversed.begin(), reversed.end());
        const QVector<Vector3f> face{{0, -lift, -3}, {0, -lift, 0}, {7, -lift, 0}, {7, -lift, -3}};
        QTest::newRow("rows along x") << forward << 2 << 0.0 << 0.0 << face;
        QTest::newRow("numbered backwards") << reversed << 2 << 0.0 << 0.0 << face;
        QTest::newRow("margins") << forward << 2 << 0.5 << 1.0
                                 << QVector<Vector3f>{{-0.5f, -lift, -4}, {-0.5f, -lift, 1}, {7.5f, -lift, 1}, {7.5f, -lift, -4}};
        QTest::newRow("no rows counted, one row") << grid(4, 1) << 0 << 0.0 << 0.0
                                                  << QVector<Vector3f>{{0, -lift, -1}, {0, -lift, 0}, {7, -lift, 0}, {7, -lift, -1}};
    }
    void outline()
    {
        QFETCH(QVector<Record>, elements);
        QFETCH(int, rows);
        QFETCH(double, offsetX);
        QFETCH(double, offsetZ);
        QFETCH(QVector<Vector3f>, corners);
        ElementArrayObject object;
        load(object, elements, rows, offsetX, offsetZ);
        object.update();
        QCOMPARE(object.outlineFaces()->GetNumberOfCells(), vtkIdType(1));
        const vtkIdType base = 16 * elements.size();
        for (int k = 0; k < 4; ++k) {
            const Vector3f p = pointAt(object.points(), base + k);
            QVERIFY2(near(p, corners[k]), qPrintable(QStringLiteral("corner %1 at %2").arg(k).arg(text(p))));
        }
        QVERIFY(object.vtkObjectAt(0)->GetVisibility());
        QVERIFY(object.vtkObjectAt(1)->GetVisibility());
        QVERIFY(!object.vtkObjectAt(2)->GetVisibility());
    }

    // A single-element probe is a disc over the element's centre, half its width wide,
    // red, yellow when it receives.
    void singleElementDisc_data()
    {
        QTest::addColumn<bool>("receives");
        QTest::newRow("transmits") << false;
        QTest::newRow("receives") << true;
    }
    void singleElementDisc()
    {
        QFETCH(bool, receives);
        ElementArrayObject object;
        load(object, grid(1, 1), 1, 0.0, 0.0, ElementArrayObject::singleElementKind);
        object.elementRecords()[0].inAperture = true;
        object.elementRecords()[0].receives = receives;
        object.update();
        QVERIFY(!object.vtkObjectAt(0)->GetVisibility());
        QVERIFY(!object.vtkObjectAt(1)->GetVisibility());
        QVERIFY(object.vtkObjectAt(2)->GetVisibility());
        QCOMPARE(object.vtkObjectAt(0)->GetProperty()->GetOpacity(), 0.0);
        QCOMPARE(object.discRadius(), 0.5);
        QCOMPARE(object.outlineFaces()->GetNumberOfCells(), vtkIdType(0));
        double centre[3];
        object.discTransform()->GetPosition(centre);
        QVERIFY(near(Vector3f(float(centre[0]), float(centre[1]), float(centre[2])),
                     Vector3f(0.5f, float(h * ElementArrayObject::discHeight), -0.5f)));
        double colour[3];
        object.vtkObjectAt(2)->GetProperty()->GetColor(colour);
        QCOMPARE(colour[1] > 0.0, receives);
    }

    // Mode 0 and 1 place nothing (1 clears the dimension flag); mode 2 measures the
    // reference element, its step and the margins; without an outline (the disc) the
    // margin to its corner C is not drawn.
    void dimensions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<Record>>("elements");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVector<bool>>("visible");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("mode 0") << 0 << 1 << grid(4, 2) << 2 << QVector<bool>{false, false, false, false} << QString()
                                << QString();
        QTest::newRow("mode 1") << 1 << 1 << grid(4, 2) << 2 << QVector<bool>{false, false, false, false} << QString()
                                << QString();
        QTest::newRow("mode 2, two rows") << 2 << 1 << grid(4, 2) << 2 << QVector<bool>{true, true, true, true}
                                          << QStringLiteral("1.00") << QStringLiteral("2.00");
        QTest::newRow("mode 2, one row") << 2 << 1 << grid(4, 1) << 1 << QVector<bool>{true, true, true, true}
                                         << QStringLiteral("1.00") << QStringLiteral("2.00");
        QTest::newRow("mode 2, one element") << 2 << 1 << grid(1, 1) << 1 << QVector<bool>{true, true, true, true}
                                             << QStringLiteral("1.00") << QStringLiteral("1.00");
        QTest::newRow("mode 2, disc") << 2 << int(ElementArrayObject::singleElementKind) << grid(1, 1) << 1
                                      << QVector<bool>{true, true, false, true} << QStringLiteral("1.00")
                                      << QStringLiteral("1.00");
    }
    void dimensions()
    {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(QVector<Record>, elements);
        QFETCH(int, rows);
        QFETCH(QVector<bool>, visible);
        QFETCH(QString, first);
        QFETCH(QString, second);
        ElementArrayObject object;
        load(object, elements, rows, 0.5, 1.0, kind);
        object.setDimensionMode(mode);
        object.setDimensionsEnabled(true);
        object.update();
        DimensionSet* set = object.dimensionSet();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(shown(set, i) == visible[i], qPrintable(QString::number(i)));
        QCOMPARE(object.dimensionsEnabled(), mode == 0);
        if (mode == 2) {
            QCOMPARE(set->entryText(0), first);
            QCOMPARE(set->entryText(1), second);
            QCOMPARE(set->entryText(3), QStringLiteral("0.50"));
        }
    }

    // The layout of a real probe: a 16-element row from the probe's geometry, face up,
    // element 0 transmitting, the orientation of a row running along x.
    void loadsTheProbe()
    {
        ProbeNode* probe = openProbe();
        QVERIFY(probe);
        ElementArrayObject object;
        object.loadFromProbe(probe->objectName(), m_fileId);
        const QVector<Record>& elements = object.elements();
        QCOMPARE(elements.size(), 16);
        QVERIFY(object.firstRowAlongX());
        QVERIFY(!object.lastLeftOfFirst());
        QCOMPARE(object.rowCount(), 1);
        QCOMPARE(object.faceTilt(), 36.0);
        QVERIFY(object.faceNormal().y() > 0.0f);
        QVERIFY(elements[0].inAperture && elements[0].transmits);
        QVERIFY(!elements[1].inAperture);
        // Neighbours one pitch apart on the wedge's face, which rises along x.
        QVERIFY(qAbs(double((elements[1].corner0 - elements[0].corner0).norm()) - 0.6) < 1e-5);
        QVERIFY(elements[15].corner0.y() > elements[0].corner0.y());
        QVERIFY(elements[0].corner0.y() > 0.0f);
        QVERIFY(!object.isDirty());
        QCOMPARE(object.boxFaces()->GetNumberOfCells(), vtkIdType(16 * 6));
    }

    // A missing probe or file is the caller's to handle.
    void missingProbeThrows()
    {
        openProbe();
        ElementArrayObject object;
        QVERIFY_EXCEPTION_THROWN(object.loadFromProbe(QStringLiteral("no such probe"), m_fileId), hmi::Exception);
        QVERIFY_EXCEPTION_THROWN(object.loadFromProbe(QStringLiteral("probe"), QStringLiteral("no file")),
                                 hmi::Exception);
    }

    // Values are indexed by element; a range outside the array or reversed marks nothing
    // but is remembered.
    void apertures_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QVector<double>>("expected"); // transmit value of 0..7, -1 outside the aperture
        QTest::newRow("values by element") << 2 << 5 << QList<double>{9, 9, 7, 8} << QVector<double>{-1, -1, 7, 8, 0, 0, -1, -1};
        QTest::newRow("reversed range") << 3 << 2 << QList<double>{} << QVector<double>{-1, -1, -1, -1, -1, -1, -1, -1};
        QTest::newRow("past the last element") << 6 << 8 << QList<double>{} << QVector<double>{-1, -1, -1, -1, -1, -1, -1, -1};
    }
    void apertures()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<double>, values);
        QFETCH(QVector<double>, expected);
        ElementArrayObject object;
        load(object, grid(8, 1), 1);
        object.setAperture(first, last, true, values, false);
        QCOMPARE(object.apertureFirst(), first);
        QCOMPARE(object.apertureLast(), last);
        for (int i = 0; i < 8; ++i) {
            const Record& e = object.elements()[i];
            QCOMPARE(e.inAperture, expected[i] >= 0);
            QCOMPARE(e.transmits, expected[i] >= 0);
            QCOMPARE(e.transmitValue, qMax(0.0, expected[i]));
        }
    }

    // The same range again changes nothing while the object is clean, and applies when it
    // is dirty; after a clear it applies again, so a placement that clears and sets an
    // unchanged range keeps its aperture.
    void rangeMemory()
    {
        ElementArrayObject object;
        load(object, grid(8, 1), 1);
        object.setAperture(1, 2, true, {}, false);
        object.setAperture(1, 2, true, {}, true);
        QVERIFY(!object.elements()[1].receives);
        object.markDirty();
        object.setAperture(1, 2, true, {}, true);
        QVERIFY(object.elements()[1].receives);
        object.update();
        QVERIFY(!object.isDirty());

        for (int round = 0; round < 2; ++round) {
            object.clearAperture();
            object.setAperture(1, 2, true, {}, false);
            object.update();
            QVERIFY2(object.elements()[1].inAperture && object.elements()[2].transmits,
                     qPrintable(QStringLiteral("placement %1").arg(round + 1)));
            QCOMPARE(object.boxFaces()->GetNumberOfCells(), vtkIdType(8 * 6));
        }
    }

    // Element counts a probe cannot hold draw no elements instead of sizing the drawing.
    void impossibleCountsDrawNothing_data()
    {
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("secondary");
        QTest::addColumn<int>("elements");
        QTest::newRow("negative") << -4 << 2 << 0;
        QTest::newRow("over the limit") << 100 << 100 << 0;
        QTest::newRow("at the limit") << 64 << 2 << 128;
    }
    void impossibleCountsDrawNothing()
    {
        QFETCH(int, primary);
        QFETCH(int, secondary);
        QFETCH(int, elements);
        ProbeNode* probe = openProbe();
        {
            ParamSysLocker locker(false);
            // Counts as a damaged file may carry them: the mask selects none, so the
            // grid is built from the counts.
            probe->definition(ProbeDefinitions::ElementCountSecondary)->setFromVariant(secondary);
            probe->definition(ProbeDefinitions::ElementCountPrimary)->setFromVariant(primary);
            ParamSys::commitPending();
        }
        QCOMPARE(probe->intValue(ProbeDefinitions::ElementCountPrimary), primary);
        ElementArrayObject object;
        object.loadFromProbe(probe->objectName(), m_fileId);
        QCOMPARE(object.elements().size(), elements);
    }
};

QTEST_GUILESS_MAIN(tst_ElementArray)
#include "tst_elementarray.moc"
