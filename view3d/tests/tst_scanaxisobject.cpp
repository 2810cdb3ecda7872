// The scan path of the 3D views: strips, bands, arrowheads, turn markers and connectors
// for line scans and rasters, steps that cannot be stepped, the line cap, the path round
// a curved part, and what an open file's encoder setup gives.

#include "view3d/scanaxisobject.h"
#include "vtktestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include <cmath>

using namespace hmi;
using namespace hmi::model;
using hmi::view3d::ScanAxisLayout;
using hmi::view3d::ScanAxisObject;

namespace {

using Points = QVector<Vector3f>;

// The cells of an array as their corner points.
QVector<Points> cellsOf(vtkCellArray* cells, vtkPoints* points)
{
    // The list holds each cell as its corner count followed by that many point ids. The outer loop
    // therefore advances by the count plus one: a quad stored as 4, a, b, c, d moves k on by 5 to
    // the next cell's count, and a triangle moves it by 4.
    const QVector<vtkIdType> list = vtktest::cellList(cells);
    QVector<Points> result;
    for (int k = 0; k < list.size(); k += int(list[k]) + 1) {
        Points corners;
        for (int j = 1; j <= int(list[k]); ++j) {
            double p[3];
            points->GetPoint(list[k + j], p);
            corners.append(Vector3f(float(p[0]), float(p[1]), float(p[2])));
        }
        result.append(corners);
    }
    return result;
}

// Size of a cell along one axis, 0 for x, 1 for y and 2 for z. It starts from the first corner, so
// the list must not be empty.
float extent(const Points& corners, int axis)
{
    float low = corners.first()[axis];
    float high = low;
    for (const Vector3f& p : corners) {
        low = std::min(low, p[axis]);
        high = std::max(high, p[axis]);
    }
    return high - low;
}

// What a flat path's cells show: strips and connectors (quads across more than one
// strip's width), arrowheads by the way they point, turn markers (two corners on one x).
struct PathCount
{
    // There is one arrowhead letter per triangle, in the order the cells are stored, so "BAB" also
    // checks that the direction alternates from line to line.
    int strips = 0, connectors = 0, bands = 0, turnMarkers = 0;
    QString arrowheads; // "B" pointing along -z (forward), "A" along +z
};

// Sorts cells by shape alone, with the index axis along x and the scan along z. That holds only
// for a flat path that is not turned; on a curved part the x extents shrink and the sorting no
// longer works.
PathCount countPath(const ScanAxisObject& path)
{
    PathCount count;
    // Strips and connectors share one cell array. A strip is as wide in x as this value, while a
    // connector also covers the way to the next line, so anything wider by more than the rounding
    // margin counts as a connector.
    const double width = 2.0 * ScanAxisObject::stripHalfWidth(path.layout().indexStep);
    for (const Points& quad : cellsOf(path.stripCells(), path.points()))
        ++(extent(quad, 0) > width + 1e-4 ? count.connectors : count.strips);
    count.bands = int(path.bandCells()->GetNumberOfCells());
    for (const Points& t : cellsOf(path.arrowCells(), path.points())) {
        // Corners 1 and 2 decide the kind of triangle. On one x they are the upright edge of a
        // turn marker; on one z they are the base of an arrowhead whose apex is corner 0. The x
        // test has to come first, since the last branch takes whatever is left as an arrowhead.
        if (std::abs(t[1].x() - t[2].x()) < 1e-5f) {
            ++count.turnMarkers;
        } else if (std::abs(t[1].z() - t[2].z()) < 1e-5f) {
            count.arrowheads += t[0].z() < t[1].z() ? QLatin1Char('B') : QLatin1Char('A');
        } else {
            // The arrowhead whose apex comes last.
            count.arrowheads += t[1].z() < t[0].z() ? QLatin1Char('B') : QLatin1Char('A');
        }
    }
    return count;
}

// Gives each test the same scan of 100 and pass width of 12, so only the index axis and the mode
// vary. The curve settings keep their defaults, and stripWidthsFollowTheStep relies on the 12.
ScanAxisLayout flatLayout(int mode, double indexStart, double indexLength, double indexStep)
{
    ScanAxisLayout l;
    l.mode = mode;
    l.scanStart = 0.0f;
    l.scanLength = 100.0;
    l.passWidth = 12.0;
    l.indexStart = indexStart;
    l.indexLength = indexLength;
    l.indexStep = indexStep;
    return l;
}

// The lock covers the lookup only and is released on return; a caller that goes on to write to the
// nodes takes it again.
ConfigNode* configOf(const QString& fileId)
{
    param::ParamSysLocker locker;
    return FilesSection::openFile(fileId)->config();
}

EncoderSetupNode* setupOf(ConfigNode* config)
{
    param::ParamSysLocker locker;
    return config->encoderSetup();
}

// Must run once the caller's lock scope has closed. The events are processed after the commit so
// that whatever it posts to the event loop has arrived before the caller checks the path.
void commit()
{
    param::ParamSys::commitPending();
    QCoreApplication::processEvents();
}

} // namespace

// The tests that pass a layout to setLayout need no file. Those that read an encoder setup add a
// file of their own for each data row, so the values one row writes do not carry over into the
// next.
class TestScanAxisObject : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void pathsOfEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("indexLength");
        QTest::addColumn<double>("indexStep");
        QTest::addColumn<int>("strips");
        QTest::addColumn<int>("connectors");
        QTest::addColumn<int>("turnMarkers");
        QTest::addColumn<QString>("arrowheads");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("line scan") << 1 << 0.0 << 1.0 << 1 << 0 << 0 << "B";
        // The line count is the whole steps in the length plus one: 20 / 10 gives 2 steps and 3
        // lines, with a connector between neighbours. Only the bidirectional mode puts a turn
        // marker at each change of line.
        QTest::newRow("bidirectional, three lines") << 2 << 20.0 << 10.0 << 3 << 2 << 2 << "BAB";
        QTest::newRow("bidirectional, four lines") << 2 << 30.0 << 10.0 << 4 << 3 << 3 << "BABA";
        QTest::newRow("unidirectional, three lines") << 3 << 20.0 << 10.0 << 3 << 2 << 0 << "BBB";
        // The last line must not pass the end of the length: 25 / 10 is 2.5, which gives lines at
        // 0, 10 and 20 from the start and none at 30.
        QTest::newRow("a length between steps") << 2 << 25.0 << 10.0 << 3 << 2 << 2 << "BAB";
        // In doubles 0.3 / 0.1 comes out just below 3. Plain truncation would drop the last line
        // and give 3, so the count needs a tolerance to reach 4.
        QTest::newRow("steps that add up short") << 2 << 0.3 << 0.1 << 4 << 3 << 3 << "BABA";
        QTest::newRow("negative index length") << 2 << -10.0 << 10.0 << 0 << 0 << 0 << "";
        QTest::newRow("no encoded axis") << 0 << 20.0 << 10.0 << 0 << 0 << 0 << "";
        // A step that is zero, negative, infinite or not a number cannot be walked along, so the
        // path falls back to its first line. A length that is negative or not a number gives no
        // line at all.
        QTest::newRow("zero step") << 2 << 20.0 << 0.0 << 1 << 0 << 0 << "B";
        QTest::newRow("negative step") << 2 << 20.0 << -10.0 << 1 << 0 << 0 << "B";
        QTest::newRow("step not a number") << 2 << 20.0 << nan << 1 << 0 << 0 << "B";
        QTest::newRow("infinite step") << 3 << 20.0 << inf << 1 << 0 << 0 << "B";
        QTest::newRow("length not a number") << 2 << nan << 10.0 << 0 << 0 << 0 << "";
    }

    void pathsOfEachMode()
    {
        QFETCH(int, mode);
        QFETCH(double, indexLength);
        QFETCH(double, indexStep);
        QFETCH(int, strips);
        QFETCH(int, connectors);
        QFETCH(int, turnMarkers);
        QFETCH(QString, arrowheads);
        ScanAxisObject path;
        path.setLayout(flatLayout(mode, 5.0, indexLength, indexStep));
        const PathCount count = countPath(path);
        QCOMPARE(count.strips, strips);
        QCOMPARE(count.bands, strips);
        QCOMPARE(count.connectors, connectors);
        QCOMPARE(count.turnMarkers, turnMarkers);
        QCOMPARE(count.arrowheads, arrowheads);
        // Guards the rows with NaN or infinity: a single line must be placed without the step
        // getting into its coordinates. Where no strips are expected the loop has nothing to
        // check.
        for (const Points& cell : cellsOf(path.stripCells(), path.points()))
            for (const Vector3f& p : cell)
                QVERIFY(p.allFinite());
    }

    // A step the encoder accepts can still be tiny against a long axis.
    void lineCountIsCapped()
    {
        ScanAxisObject path;
        // The level has to admit warnings before the capture starts, and the text is read before
        // the level goes back above critical, which silences the log again.
        setLogLevel(LogWarning);
        CaptureStream warnings(stderr);
        // 100 / 0.001 asks for 100001 lines, far above the cap.
        path.setLayout(flatLayout(2, 0.0, 100.0, 1e-3));
        QCOMPARE(int(path.bandCells()->GetNumberOfCells()), ScanAxisObject::maximumLineCount);
        QCOMPARE(countPath(path).connectors, ScanAxisObject::maximumLineCount - 1);
        // Logged once while the cap lasts, again after a path that fitted.
        path.rebuildGeometry();
        path.setLayout(flatLayout(2, 0.0, 20.0, 10.0));
        QCOMPARE(int(path.bandCells()->GetNumberOfCells()), 3);
        path.setLayout(flatLayout(3, 0.0, 1e9, 1.0));
        // Of the four builds three are over the cap, yet two messages are expected: the plain
        // rebuild repeats a state already reported, and the three-line path in between arms the
        // message again.
        const QByteArray text = warnings.text();
        setLogLevel(LogCritical + 1);
        QCOMPARE(text.count("index lines asked for"), 2);
        QCOMPARE(int(path.bandCells()->GetNumberOfCells()), ScanAxisObject::maximumLineCount);
    }

    void stripWidthsFollowTheStep_data()
    {
        QTest::addColumn<double>("indexStep");
        QTest::addColumn<double>("halfWidth");
        const double g = ScanAxisObject::stripGap;
        const double m = ScanAxisObject::stripWidthLimit;
        const double h = ScanAxisObject::widthFactor;
        // Half the width is the step less the gap, times widthFactor, with the difference held at
        // stripWidthLimit. Steps up to twice the gap take the minimum instead, so narrow strips
        // stay visible.
        QTest::newRow("line scan's step") << 1.0 << ScanAxisObject::minimumHalfWidth;
        QTest::newRow("twice the gap") << 2 * g << ScanAxisObject::minimumHalfWidth;
        QTest::newRow("between") << g + 3.0 << 3.0 * h;
        QTest::newRow("the limit") << m + g << m * h;
        QTest::newRow("beyond the limit") << m + g + 20.0 << m * h;
    }

    void stripWidthsFollowTheStep()
    {
        QFETCH(double, indexStep);
        QFETCH(double, halfWidth);
        ScanAxisObject path;
        // An index length of 0 leaves a single line, so the only cell is a strip and no connector
        // can be measured by mistake.
        path.setLayout(flatLayout(3, 0.0, 0.0, indexStep));
        const QVector<Points> strips = cellsOf(path.stripCells(), path.points());
        QCOMPARE(strips.size(), 1);
        QVERIFY(std::abs(extent(strips.first(), 0) - 2.0 * halfWidth) < 1e-5);
        // The band is as wide as the pass, below the strip.
        const Points band = cellsOf(path.bandCells(), path.points()).first();
        QVERIFY(std::abs(extent(band, 0) - 12.0f) < 1e-5f);
        QVERIFY(band.first().y() < strips.first().first().y());
    }

    // Round a pipe each index line's strip lies at the lift above the wall, an arc of
    // its index position away from the top.
    void stripsRunRoundACurvedPart()
    {
        // 60 / 15 is 4 steps, so five lines at -30, -15, 0, 15 and 30, spread evenly to both sides
        // of the top.
        ScanAxisLayout l = flatLayout(2, -30.0, 60.0, 15.0);
        l.curved = true;
        l.radius = 80.0;
        ScanAxisObject path;
        path.setLayout(l);
        const QVector<Points> cells = cellsOf(path.stripCells(), path.points());
        int strips = 0;
        for (const Points& quad : cells) {
            // The middle of the strip's start edge: corners 0 and 1.
            const Vector3f middle = (quad[0] + quad[1]) / 2.0f;
            const double dx = middle.x();
            // The top of the part is at y = 0 and its axis at y = -radius. Adding the radius
            // measures the point from the axis.
            const double dy = middle.y() + l.radius;
            const double r = std::hypot(dx, dy);
            if (std::abs(r - (l.radius + 1.1)) > 1e-4 * l.radius)
                continue; // a connector's edge spans two lines
            // With x as the first argument the angle runs from the top towards +x. It is
            // multiplied by the wall's radius, not the lifted one, because index positions are
            // measured on the wall: 30 is 0.375 rad at radius 80.
            const double arc = std::atan2(dx, dy) * l.radius;
            QVERIFY2(std::abs(arc - (l.indexStart + strips * l.indexStep)) < 1e-3,
                     qPrintable(QStringLiteral("strip %1 at %2").arg(strips).arg(arc)));
            // The counter is also the number of the line expected next, so the strips have to be
            // stored in index order.
            ++strips;
        }
        // Without this count the test would pass even if the radius check had skipped every cell.
        QCOMPARE(strips, 5);
    }

    void hidingKeepsTheOrigin()
    {
        ScanAxisObject path;
        path.setVisible(false);
        for (int part : {ScanAxisObject::StripPart, ScanAxisObject::ArrowPart, ScanAxisObject::BandPart})
            QCOMPARE(path.vtkObjectAt(part)->GetVisibility(), 0);
        // The origin part is left out of setVisible, so it stays on view while the path is hidden.
        QCOMPARE(path.vtkObjectAt(ScanAxisObject::OriginPart)->GetVisibility(), 1);
        path.setVisible(true);
        QCOMPARE(path.vtkObjectAt(ScanAxisObject::StripPart)->GetVisibility(), 1);
    }

    void encoderSetupsOfAFile_data()
    {
        QTest::addColumn<int>("encoderMode");
        QTest::addColumn<int>("indexSource");
        QTest::addColumn<int>("mode");
        QTest::newRow("no encoded axis") << 0 << 0 << 0;
        QTest::newRow("scan axis") << 1 << 0 << 1;
        QTest::newRow("both axes") << 2 << 0 << 2;
        // The fourth row differs from the third only in the index axis's source, which alone turns
        // the bidirectional path into a unidirectional one.
        QTest::newRow("both axes, index counted up") << 2 << 2 << 3;
    }

    void encoderSetupsOfAFile()
    {
        QFETCH(int, encoderMode);
        QFETCH(int, indexSource);
        QFETCH(int, mode);
        const QString fileId = documenttest::addFile()->objectName();
        ConfigNode* config = configOf(fileId);
        {
            param::ParamSysLocker locker;
            EncoderSetupNode* encoder = config->encoderSetup();
            encoder->mode()->setValue(param::EncoderModeEnum(encoderMode));
            encoder->indexAxis()->source()->setValue(param::EncoderAxisEnum(indexSource));
            encoder->scanAxis()->start()->setValue(10.0);
            encoder->scanAxis()->length()->setValue(200.0);
            encoder->indexAxis()->start()->setValue(-4.0);
            encoder->indexAxis()->step()->setValue(2.0);
            encoder->indexAxis()->length()->setValue(8.0);
            encoder->offsetX()->setValue(3.0);
            encoder->offsetY()->setValue(7.0);
        }
        // The written values have to be committed before updateFromFile reads them.
        param::ParamSys::commitPending();
        ScanAxisObject path;
        path.updateFromFile(fileId);
        QCOMPARE(path.fileId(), fileId);
        const ScanAxisLayout& l = path.layout();
        const int storedMode = int(setupOf(config)->mode()->value());
        QCOMPARE(storedMode, encoderMode);
        QCOMPARE(l.mode, mode);
        QVERIFY(!l.curved);
        if (mode == 0) {
            QCOMPARE(int(path.stripCells()->GetNumberOfCells()), 0);
        } else {
            QCOMPARE(double(l.scanStart), 10.0);
            QCOMPARE(l.scanLength, 200.0);
            QCOMPARE(l.indexStart, -4.0);
            // A setup that encodes only the scan axis ignores the stored index step and length. It
            // takes 1 and 0 instead, which gives one line; with both axes encoded, 8 / 2 gives 4
            // steps and 5 lines.
            QCOMPARE(l.indexStep, mode == 1 ? 1.0 : 2.0);
            QCOMPARE(l.indexLength, mode == 1 ? 0.0 : 8.0);
            QCOMPARE(int(path.bandCells()->GetNumberOfCells()), mode == 1 ? 1 : 5);
        }
        // Every part stands at the encoder's offsets: the index offset across, the scan
        // offset against the scan direction.
        double origin[3];
        // The zero point maps to the transform's translation. This is checked for every row, so
        // the offsets apply even where no axis is encoded and there are no strips.
        path.transformAt(ScanAxisObject::StripPart)->TransformPoint(std::array<double, 3>{0, 0, 0}.data(), origin);
        QCOMPARE(origin[0], 3.0);
        QCOMPARE(origin[2], -7.0);
    }

    void changedLeavesMarkThePathDirty_data()
    {
        QTest::addColumn<int>("leaf");
        QTest::newRow("encoder mode") << 0;
        QTest::newRow("index step") << 1;
        QTest::newRow("scan length") << 2;
        QTest::newRow("rotation") << 3;
        QTest::newRow("part shape") << 4;
    }

    void changedLeavesMarkThePathDirty()
    {
        QFETCH(int, leaf);
        const QString fileId = documenttest::addFile()->objectName();
        ConfigNode* config = configOf(fileId);
        ScanAxisObject path;
        // This first update ties the path to the file's nodes and leaves it clean. It has to come
        // before the edits, and the spy after it, so that what is seen comes from the edits alone.
        path.updateFromFile(fileId);
        QVERIFY(!path.isDirty());
        QSignalSpy changed(&path, &ScanAxisObject::changed);
        {
            param::ParamSysLocker locker;
            EncoderSetupNode* encoder = config->encoderSetup();
            switch (leaf) {
            case 0:
                encoder->mode()->setValue(param::EncoderModeEnum(2));
                break;
            case 1:
                // Adding to the stored value makes sure the new one differs whatever the default
                // is; writing an equal value would not test a change.
                encoder->indexAxis()->step()->setValue(encoder->indexAxis()->step()->value() + 1.0);
                break;
            case 2:
                encoder->scanAxis()->length()->setValue(encoder->scanAxis()->length()->value() + 10.0);
                break;
            case 3:
                encoder->rotation()->setValue(90.0);
                break;
            default:
                config->part()->shape()->setValue(param::PartEnum(1));
                break;
            }
        }
        // Called after the block above has released the lock.
        commit();
        QVERIFY(path.isDirty());
        QVERIFY(!changed.isEmpty());
        // The owning view's pass rebuilds it; the same file connects nothing twice.
        QVERIFY(path.rebuildIfDirty());
        QVERIFY(!path.isDirty());
    }

    void aMissingFileLeavesThePath()
    {
        ScanAxisObject path;
        // Gives the path three lines first, so the checks below can tell geometry that was kept
        // from geometry that was never built.
        path.setLayout(flatLayout(2, 0.0, 20.0, 10.0));
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        path.updateFromFile(QStringLiteral("no such file"));
        const QByteArray text = errors.text();
        setLogLevel(LogCritical + 1);
        QVERIFY(text.contains("Scan axes"));
        // A failed lookup leaves the path unbound but keeps its last layout and cells.
        QCOMPARE(QString(path.fileId()), QString::fromLatin1(ScanAxisObject::unboundFileId));
        QCOMPARE(int(path.bandCells()->GetNumberOfCells()), 3);
        // Unbound, a rebuild reads nothing.
        QVERIFY(path.rebuild());
        QCOMPARE(path.layout().mode, 2);
    }
};

QTEST_MAIN(TestScanAxisObject)
#include "tst_scanaxisobject.moc"
