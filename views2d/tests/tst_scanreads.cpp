// The conversions and ranges that read the tree: a sample's pixel along its beam's
// outline, the sector's horizontal range, the box of the view's cursor and the value
// source's range, over one file with one scan of three hand-made beams and one view.

#include "views2d/axisranges.h"
#include "views2d/pixelconversions.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/scanentry.h"
#include "model/state/cursormeasurements.h"
#include "model/state/tests/cursortestsupport.h"
#include "views2d/tests/slantedbeams.h"

#include <QtTest>

#include <cmath>

using namespace hmi::views2d;
using cursortest::Scene;
using hmi::model::ScanValuesRecord;
using hmi::param::ParamSysLocker;

using Range = QPair<float, float>;
// QTest::addColumn and QFETCH keep each value in a QVariant, so the function type must be a
// declared metatype before a row can carry the range function to call.
Q_DECLARE_METATYPE(AxisRange)

namespace {

// Preset of the output range. A case that expects it back shows that the function wrote neither
// end, since no row's expected ends come near 777.
const Range untouched(-777.0f, 777.0f);

// The file is built once: each case gives its scan `paths` slanted beams (paths and
// outlines) with the sample axis from origin over 100, and takes a grid of three lines of
// 10 samples naming the file, the scan and the view, and an image at 0.5 x units and 2
// depth units per pixel, shown from pixel (4, 3).
struct Setup
{
    // Rewrites the beams of the scene passed in, which the cases share, so a case does not depend
    // on what the previous one left there. Create it before changing the scan or the grid further.
    Setup(Scene& scene, int paths = 3, double origin = 0.0)
        : scene(scene)
    {
        slantedbeams::setSlantedBeams(scene, paths, origin);
        grid.fileId = scene.file->objectName();
        grid.scanId = scene.scan->entry()->objectName();
        grid.viewId = scene.view->objectName();
        grid.lineCount = 3;
        grid.samplesPerLine = 10;
        // The distance along each beam at which sectorRange takes its two ends: with an angle of
        // 0.5 it moves the end sideways by sin(0.5) * 20, about 9.59.
        grid.sampleStart = 20.0f;
        grid.lineAngles = {-0.5f, 0.0f, 0.5f};
        image.horizontalScale = 0.5;
        image.verticalScale = 2.0;
        image.offsetX = 4;
        image.offsetY = 3;
        image.lastLine = 2;
    }
    // A reference: the nodes belong to the caller's scene, which must outlive the setup. The grid
    // only names them by id, so a case can break a lookup by changing one string.
    Scene& scene;
    DataGrid grid;
    ViewImage image;
};

// A gate cursor of that many points in the file's cursor list, followed by the scene's view.
hmi::model::CursorNode* followedCursor(Scene& scene, int points)
{
    // Each call adds one more cursor to the shared file. The view finds its cursor by name, so
    // older ones left in the list do not matter once the name is set again.
    hmi::model::CursorNode* cursor = cursortest::addCursor(scene, hmi::model::CursorNode::GateKind, points);
    hmi::model::ViewItemWriteLock lock(scene.view);
    scene.view->followedCursor.setChildName(cursor->objectName());
    return cursor;
}

} // namespace

// Each test builds a Setup from its row, breaks at most one thing in it, presets the output,
// captures stderr around a single call and then compares both the output and whether anything was
// logged.
class tst_ScanReads : public QObject
{
    Q_OBJECT

    Scene m_scene;

private slots:
    // Runs once before the cases. The level is set to errors first, so that lesser messages do not
    // reach the captured stderr, where a case expecting silence would fail on them.
    void initTestCase()
    {
        hmi::setLogLevel(hmi::LogError);
        documenttest::startModel();
        hmi::param::initParamSys();
        m_scene = cursortest::makeScene();
    }

    // Tears down in the reverse order of the set-up: the file built on the parameter system is
    // closed before that system goes.
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    void beamPointToPixel_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<double>("origin");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("sample");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("logs");
        // Halfway along line 1: (40, 40) in the part.
        QTest::newRow("halfway") << 3 << 0.0 << 10 << 1 << 5 << QPoint(76, 17) << false;
        // (0, 0): -3.5 and -2.5 truncate toward zero.
        QTest::newRow("sample 0 of line 0") << 3 << 0.0 << 10 << 0 << 0 << QPoint(-3, -2) << false;
        // Sample 10 of 10 is the full way, one past the last index, and still gets a pixel. The
        // point is (80, 80): 80 / 0.5 + 0.5 - 4 = 156.5 and 80 / 2 + 0.5 - 3 = 37.5, cut to 156
        // and 37.
        QTest::newRow("sample S of line 2") << 3 << 0.0 << 10 << 2 << 10 << QPoint(156, 37) << false;
        // The axis from 50 to 150: the outline runs straight on past the path's end, (90, 120).
        QTest::newRow("axis start halfway") << 3 << 50.0 << 10 << 0 << 0 << QPoint(56, 17) << false;
        // The end lies at 150 on a path of length 100, so 1.5 times (60, 80): 90 / 0.5 + 0.5 - 4 =
        // 176.5 and 120 / 2 + 0.5 - 3 = 57.5. The share is not held to the path.
        QTest::newRow("axis end beyond the path") << 3 << 50.0 << 10 << 0 << 10 << QPoint(176, 57) << false;
        // The axis from -100 to 0 lies before the exit point: sample 5 at (-30, -40).
        QTest::newRow("axis before the path") << 3 << -100.0 << 10 << 0 << 5 << QPoint(-63, -22) << false;
        // An outline that is no number places nothing.
        QTest::newRow("outline no number") << 3 << qQNaN() << 10 << 1 << 5 << QPoint(0, 0) << true;
        // Outside the grid nothing is looked up, so a list that does not match goes unnoticed.
        QTest::newRow("line -1") << 2 << 0.0 << 10 << -1 << 5 << QPoint(0, 0) << false;
        QTest::newRow("line N") << 2 << 0.0 << 10 << 3 << 5 << QPoint(0, 0) << false;
        QTest::newRow("fewer outlines than lines") << 2 << 0.0 << 10 << 1 << 5 << QPoint(0, 0) << true;
        QTest::newRow("more outlines than lines") << 4 << 0.0 << 10 << 1 << 5 << QPoint(0, 0) << true;
        QTest::newRow("no outlines") << 0 << 0.0 << 10 << 1 << 5 << QPoint(0, 0) << true;
        // No samples per line: no share of the way, no pixel.
        QTest::newRow("no samples, sample 5") << 3 << 0.0 << 0 << 1 << 5 << QPoint(0, 0) << false;
        // Zero of zero samples must not count as the start of the beam: that would be the point
        // (10, 0) and the pixel (16, -2), not (0, 0).
        QTest::newRow("no samples, sample 0") << 3 << 0.0 << 0 << 1 << 0 << QPoint(0, 0) << false;
    }

    void beamPointToPixel()
    {
        QFETCH(int, paths);
        QFETCH(double, origin);
        QFETCH(int, samples);
        QFETCH(int, line);
        QFETCH(int, sample);
        QFETCH(QPoint, pixel);
        QFETCH(bool, logs);
        Setup setup(m_scene, paths, origin);
        setup.grid.samplesPerLine = samples;
        // Preset to a pixel no row expects, so the rows with (0, 0) prove that the function writes
        // it itself when it cannot place the sample.
        QPoint out(99, 99);
        CaptureStream errors(stderr);
        hmi::views2d::beamPointToPixel(out, setup.grid, setup.image, line, sample);
        const QByteArray log = errors.text();
        QCOMPARE(out, pixel);
        // Holds when exactly one is true: an empty log, or a row that expects an error. A missing
        // message fails as much as an unexpected one.
        QVERIFY2(log.isEmpty() != logs, log.constData());
    }

    // A scan the file does not hold is the lookup's exception, for the caller.
    void beamPointToPixelOfAMissingScan()
    {
        Setup setup(m_scene);
        setup.grid.scanId = QStringLiteral("gone");
        QPoint out(99, 99);
        QVERIFY_EXCEPTION_THROWN(hmi::views2d::beamPointToPixel(out, setup.grid, setup.image, 1, 5), hmi::Exception);
        // The output is already cleared when the lookup throws, so a caller that catches the
        // exception finds (0, 0) and not its old value.
        QCOMPARE(out, QPoint(0, 0));
    }

    void sectorRange_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("lastLine");
        QTest::addColumn<QString>("change");
        QTest::addColumn<Range>("range");
        QTest::addColumn<bool>("logs");
        // Exit points 0 and 20; 20 along the beams at -0.5, 0 and 0.5 radians.
        const float low = float(std::sin(-0.5) * 20.0);
        // About 29.59, against -9.59 for the low end. Comparing pairs of floats is exact, without
        // the tolerance QCOMPARE has for a single float, so the sum is made in double and rounded
        // once.
        const float high = float(std::sin(0.5) * 20.0 + 20.0);
        QTest::newRow("all lines") << 3 << 2 << QString() << Range(low, high) << false;
        QTest::newRow("last line beyond the paths") << 3 << 7 << QString() << Range(low, high) << false;
        // The last line chooses only the angle of the high end. The exit point stays that of the
        // last beam: 20 + sin(0) * 20 = 20, where beam 1's own exit point would give 10.
        QTest::newRow("middle line last") << 3 << 1 << QString() << Range(low, 20.0f) << false;
        QTest::newRow("last line negative") << 3 << -3 << QString() << Range(low, low + 20.0f) << false;
        QTest::newRow("fewer paths than lines") << 2 << 2 << QString() << untouched << true;
        QTest::newRow("no paths") << 0 << 2 << QString() << untouched << true;
        QTest::newRow("too few angles") << 3 << 2 << "angles" << untouched << true;
        // Unlike beamPointToPixel, which lets the lookup's exception through, the range function
        // logs the failure and leaves the range alone.
        QTest::newRow("unknown scan") << 3 << 2 << "scan" << untouched << true;
        QTest::newRow("unknown file") << 3 << 2 << "file" << untouched << true;
    }

    void sectorRange()
    {
        QFETCH(int, paths);
        QFETCH(int, lastLine);
        QFETCH(QString, change);
        QFETCH(Range, range);
        QFETCH(bool, logs);
        Setup setup(m_scene, paths);
        setup.image.lastLine = lastLine;
        if (change == QLatin1String("angles"))
            setup.grid.lineAngles.removeLast();
        else if (change == QLatin1String("scan"))
            setup.grid.scanId = QStringLiteral("gone");
        else if (change == QLatin1String("file"))
            setup.grid.fileId = QStringLiteral("gone");
        Range out = untouched;
        CaptureStream errors(stderr);
        hmi::views2d::sectorRange(setup.grid, setup.image, out.first, out.second);
        const QByteArray log = errors.text();
        QCOMPARE(out, range);
        QVERIFY2(log.isEmpty() != logs, log.constData());
    }

    void cursorPointRange_data()
    {
        QTest::addColumn<AxisRange>("member");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("change");
        QTest::addColumn<Range>("range");
        QTest::addColumn<bool>("logs");
        const AxisRange x = cursorPointRangeX;
        const AxisRange y = cursorPointRangeY;
        // The two axes read different corners: x takes the x values of points 0 and 2, here 1 and
        // 5, and y the y values of points 0 and 1, here 2 and 4.
        QTest::newRow("x: points 0 and 2") << x << 3 << QString() << Range(1.0f, 5.0f) << false;
        QTest::newRow("y: points 0 and 1") << y << 3 << QString() << Range(2.0f, 4.0f) << false;
        // The x range gives up silently and the y range logs an error. The same difference holds
        // in the rows below for a missing cursor or view.
        QTest::newRow("x: no point 2") << x << 2 << QString() << untouched << false;
        QTest::newRow("y: no point 2 needed") << y << 2 << QString() << Range(2.0f, 4.0f) << false;
        QTest::newRow("y: no point 1") << y << 1 << QString() << untouched << true;
        QTest::newRow("x: no cursor followed") << x << 3 << "unfollow" << untouched << false;
        QTest::newRow("y: no cursor followed") << y << 3 << "unfollow" << untouched << true;
        QTest::newRow("x: cursor gone") << x << 3 << "gone" << untouched << false;
        QTest::newRow("y: cursor gone") << y << 3 << "gone" << untouched << true;
        QTest::newRow("x: unknown view") << x << 3 << "view" << untouched << false;
        QTest::newRow("y: unknown view") << y << 3 << "view" << untouched << true;
    }

    void cursorPointRange()
    {
        QFETCH(AxisRange, member);
        QFETCH(int, points);
        QFETCH(QString, change);
        QFETCH(Range, range);
        QFETCH(bool, logs);
        Setup setup(m_scene);
        hmi::model::CursorNode* cursor = followedCursor(setup.scene, points);
        {
            ParamSysLocker locker;
            // Six different numbers, so a wrong point or a swapped coordinate cannot give the
            // expected range by chance.
            const double places[3][2] = {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}};
            for (int i = 0; i < points; ++i)
                cursor->point(i)->setPosition(places[i][0], places[i][1], 0.0);
        }
        if (change == QLatin1String("unfollow")) {
            hmi::model::ViewItemWriteLock lock(setup.scene.view);
            setup.scene.view->followedCursor.setChildName(QString());
        } else if (change == QLatin1String("gone")) {
            hmi::model::ViewItemWriteLock lock(setup.scene.view);
            // The view still names a cursor, but none in the list has that name: a different path
            // from the empty name above, with the same outcome expected.
            setup.scene.view->followedCursor.setChildName(QStringLiteral("gone"));
        } else if (change == QLatin1String("view")) {
            setup.grid.viewId = QStringLiteral("gone");
        }
        Range out = untouched;
        CaptureStream errors(stderr);
        member(setup.grid, setup.image, out.first, out.second);
        const QByteArray log = errors.text();
        QCOMPARE(out, range);
        QVERIFY2(log.isEmpty() != logs, log.constData());
    }

    void valueSourceRange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Range>("range");
        QTest::addColumn<bool>("logs");
        QTest::newRow("line scan: its start and end") << QString() << Range(5.0f, 45.0f) << false;
        QTest::newRow("unknown scan") << "scan" << untouched << true;
        QTest::newRow("unknown file") << "file" << untouched << true;
    }

    void valueSourceRange()
    {
        QFETCH(QString, change);
        QFETCH(Range, range);
        QFETCH(bool, logs);
        Setup setup(m_scene);
        ScanValuesRecord* values = setup.scene.values;
        int kind = 0;
        {
            ParamSysLocker locker;
            // The kind is kept because the record belongs to the shared file and this case
            // overwrites it.
            kind = values->intMember(ScanValuesRecord::Kind).value();
            setup.scene.values->intMember(ScanValuesRecord::Kind).setValue(3);
            setup.scene.values->doubleMember(ScanValuesRecord::LineStart).setValue(5.0);
            setup.scene.values->doubleMember(ScanValuesRecord::LineEnd).setValue(45.0);
        }
        if (change == QLatin1String("scan"))
            setup.grid.scanId = QStringLiteral("gone");
        else if (change == QLatin1String("file"))
            setup.grid.fileId = QStringLiteral("gone");
        Range out = untouched;
        CaptureStream errors(stderr);
        hmi::views2d::valueSourceRange(setup.grid, setup.image, out.first, out.second);
        const QByteArray log = errors.text();
        {
            // Put back before the checks, since a failing QCOMPARE returns from the function at
            // once and would leave the changed kind to later cases.
            ParamSysLocker locker;
            values->intMember(ScanValuesRecord::Kind).setValue(kind);
        }
        QCOMPARE(out, range);
        QVERIFY2(log.isEmpty() != logs, log.constData());
    }
};

QTEST_GUILESS_MAIN(tst_ScanReads)
#include "tst_scanreads.moc"
