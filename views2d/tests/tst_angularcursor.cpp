// The angular cursor on views of the sample recording whose grid points map to pixels in
// three ways: lines as columns (vertical rays), lines as rows (horizontal rays) and lines
// fanned out from a point at the top (oblique rays, a true arc). The views are 200 x 100
// pixels; the cursors draw into an image. Then on the recording's B-scan as the view
// factory makes it, in every orientation: the cursor stands on the pixels that show its
// law and sample, and the arrow keys step it. Those pictures are saved to GRAB_DIR.

#include "viewtestsupport.h"

#include "views2d/cursors/angularboxcursor.h"
#include "views2d/cursors/angularcursor.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/positionlabel.h"

#include "base/tests/capturestream.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/scanvaluesrecord.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/gatecolours.h"
#include "model/palettes/palettestore.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;
using hmi::model::StylePair;

namespace {

constexpr double pi = 3.14159265358979323846;

enum class Mapping { Columns, Rows, Fan };

// A view kind whose grid points land where the mapping puts them.
class GridView : public TestView
{
public:
    GridView(const QString& fileId, const QString& scanId, Mapping mapping, const QString& cursorId = QString())
        : TestView(fileId, scanId, cursorId)
        , mapping(mapping)
    {
    }
    // The worker maps grid points through this kind: it stops before the kind goes.
    ~GridView() override { shutdown(); }

    QPoint pixelOfGridPoint(const int& line, const int& sample) override
    {
        switch (mapping) {
        case Mapping::Columns: return QPoint(20 + 2 * line, 10 + sample);
        case Mapping::Rows: return QPoint(10 + sample, 5 + 2 * line);
        case Mapping::Fan: break;
        }
        // From -50 to +50 degrees about a point at the top, 80 pixels long.
        const int lines = std::max(2, grid().lineCount);
        const int samples = std::max(2, grid().samplesPerLine);
        const double angle = (-50.0 + 100.0 * line / (lines - 1)) * pi / 180.0;
        const double radius = 5.0 + 80.0 * sample / (samples - 1);
        return QPoint(int(std::lround(100.0 + radius * std::sin(angle))),
                      int(std::lround(5.0 + radius * std::cos(angle))));
    }

    Mapping mapping;
};

std::unique_ptr<GridView> makeGridView(FileNode* file, Mapping mapping, int lines = 40, int samples = 60,
                                       const QString& cursorId = QString())
{
    auto view = makeView<GridView>(file, nullptr, mapping, cursorId);
    view->resize(viewWidth, viewHeight, nullptr);
    view->hostWidget.setView(view.get());
    view->grid().lineCount = lines;
    view->grid().samplesPerLine = samples;
    // The recording's scan has no index geometry of its own: its points get one record
    // per line, one step per sample, a unit of sound path per step.
    ParamSysLocker locker(false);
    auto* values = hmi::model::ScanValuesRecord::of(view->viewNode()->scan());
    const int steps = std::max(samples, 60);
    values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(steps);
    values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(steps));
    values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lines);
    QVector<double> edges;
    for (int i = 0; i <= lines; ++i)
        edges.append(double(i));
    values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
    return view;
}

hmi::model::CursorMeasurements* pointOf(CursorBase* cursor, int index = 0)
{
    ParamSysLocker locker;
    return cursor->node()->point(index);
}

void setGridPoint(hmi::model::CursorMeasurements* point, int line, int sample)
{
    ParamSysLocker locker(false);
    point->setPositionFromView(sample, line);
}

QPoint gridPointOf(CursorBase* cursor)
{
    ParamSysLocker locker;
    hmi::model::CursorMeasurements* point = cursor->node()->point(0);
    return QPoint(point->pathIndex->value(), point->stepIndex->value());
}

AngularCursor* addAngular(GridView& view, bool annotation = false, int line = 20, int sample = 30)
{
    const QString id = view.cursors().add(AngularKind, -1, annotation);
    auto* cursor = qobject_cast<AngularCursor*>(view.cursors().at(view.cursors().indexOfId(id)));
    if (cursor) {
        setGridPoint(pointOf(cursor), line, sample);
        cursor->updatePixelPositions();
    }
    return cursor;
}

AngularBoxCursor* addAngularBox(GridView& view)
{
    const QString id = view.cursors().addAngularBoxCursor(-1);
    view.cursors().updateCursors();
    return qobject_cast<AngularBoxCursor*>(view.cursors().at(view.cursors().indexOfId(id)));
}

int beamOf(CursorBase* cursor, int point)
{
    ParamSysLocker locker;
    return cursor->node()->point(point)->pathIndex->value();
}

void setBeamOf(CursorBase* cursor, int point, int beam)
{
    ParamSysLocker locker(false);
    CursorNode* node = cursor->node();
    node->styles.first.setCoordinate(node->point(point), double(beam));
}

QImage drawn(CursorList& list, QColor background = Qt::white)
{
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    list.drawCursors(&painter);
    return image;
}

bool isWhite(const QImage& image, QPoint at)
{
    return image.pixel(at) == qRgb(255, 255, 255);
}

// How many pixels of a line from a to b (one pixel apart at most) are drawn.
int drawnAlong(const QImage& image, QPoint a, QPoint b)
{
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    int count = 0;
    for (int i = 0; i <= steps; ++i) {
        const QPoint at(a.x() + (b.x() - a.x()) * i / std::max(steps, 1), a.y() + (b.y() - a.y()) * i / std::max(steps, 1));
        if (image.rect().contains(at) && !isWhite(image, at))
            ++count;
    }
    return count;
}

// How many of the pixels of a line from a to b hold the colour.
int inColourAlong(const QImage& image, QPoint a, QPoint b, QRgb colour)
{
    const int steps = std::max({std::abs(b.x() - a.x()), std::abs(b.y() - a.y()), 1});
    int count = 0;
    for (int i = 0; i <= steps; ++i) {
        const QPoint at(a.x() + (b.x() - a.x()) * i / steps, a.y() + (b.y() - a.y()) * i / steps);
        if (image.rect().contains(at) && (image.pixel(at) & 0xFFFFFF) == (colour & 0xFFFFFF))
            ++count;
    }
    return count;
}

// The B-scan as a sheet shows it, with its first picture drawn.
struct HostedBScan : HostedView
{
    HostedBScan(FileNode* file, QSize size, int orientation)
        : HostedView(file, BScanView::typeCode, size, orientation)
    {
        if (!view)
            return;
        view->applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
        // Its layout item hands the widget its view: the keys reach the view.
        widget.setView(view.get());
    }
    ~HostedBScan() { widget.setView(nullptr); }
    ScanImageView* scanView() const { return dynamic_cast<ScanImageView*>(view.get()); }
    bool pictureDrawn()
    {
        return QTest::qWaitFor(
            [this] {
                ViewLocker locker(view.get());
                const ViewImage& im = view->image();
                return scanView()->shapeLines() > 0 && !view->worker()->heldResults().isEmpty()
                       && im.indexMap.size() == im.width * im.height;
            },
            flowTimeoutMs);
    }
    // The composed line and value the picture shows at a screen pixel, unmirrored as the
    // painter context mirrors the picture; false where it shows none.
    bool shownAt(QPoint pixel, int& line, int& value)
    {
        ViewLocker locker(view.get());
        const ViewImage& im = view->image();
        const int x = view->mirrorsX() ? im.width - 1 - pixel.x() : pixel.x();
        const int y = view->mirrorsY() ? im.height - 1 - pixel.y() : pixel.y();
        if (x < 0 || y < 0 || x >= im.width || y >= im.height)
            return false;
        const int index = im.indexMap.at(y * im.width + x);
        const int length = scanView()->shapeLineLength();
        if (index < 0 || length <= 0)
            return false;
        line = index / length;
        value = index % length;
        return true;
    }
    QImage painted(bool labels)
    {
        auto& preferences = hmi::model::DisplayPreferences::instance();
        const bool before = preferences.autoShowPosition;
        preferences.autoShowPosition = labels;
        QImage image(view->image().width, view->image().height, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            view->paint(&painter);
        }
        preferences.autoShowPosition = before;
        return image;
    }
};

QMouseEvent pressAt(QPoint position)
{
    return QMouseEvent(QEvent::MouseButtonPress, position, position, position, Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
}

} // namespace

class TestAngularCursor : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
        auto& preferences = hmi::model::DisplayPreferences::instance();
        preferences.targetPixelSize = 4;
        preferences.cursorLineWidth = 1;
        preferences.autoShowPosition = true;
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
        QCOMPARE(ViewLocker::takenUnderTreeLock(), 0);
    }

    void cleanup()
    {
        hmi::model::DisplayPreferences::instance().autoShowPosition = true;
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    // On the recording's B-scan (the laws across, 40 pixels each, and four samples a
    // pixel along) a new cursor stands on the middle law at the middle of the window: its
    // target on the pixel that shows that law and sample, its ray along the law's band
    // from the first sample to the last, its arc through the same sample of every law.
    // The arrow keys step it from law to law.
    void onTheRecordingsBScan_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 0; orientation < 4; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void onTheRecordingsBScan()
    {
        QFETCH(int, orientation);
        const int laws = lawCount();
        const int samples = plate().samples;
        const bool alongX = orientation < 2;
        const int across = 40 * laws;
        const int along = samples / 4;
        const QSize size = alongX ? QSize(across, along) : QSize(along, across);
        FileNode* file = openFile(runFile("vldata"));
        HostedBScan hosted(file, size, orientation);
        QVERIFY(hosted.view);
        QVERIFY(hosted.pictureDrawn());
        QCOMPARE(hosted.scanView()->shapeLines(), laws);
        QCOMPARE(hosted.scanView()->shapeLineLength(), samples);
        const QImage bare = hosted.painted(false);

        const QString id = hosted.view->addAngularCursor(-1);
        QVERIFY(!id.isEmpty());
        auto* cursor = qobject_cast<AngularCursor*>(hosted.view->cursors().at(hosted.view->cursors().indexOfId(id)));
        QVERIFY(cursor);
        const QPoint point = gridPointOf(cursor);
        // The middle law, and the sample nearest the middle of the recording's window.
        QCOMPARE(point.x(), laws / 2);
        QVERIFY2(std::abs(2 * point.y() - (samples - 1)) <= 2, qPrintable(QString::number(point.y())));
        cursor->updatePixelPositions();

        // Where the law and a sample lie on the screen: the law's band middle across, a
        // pixel of four samples along, mirrored as the view mirrors.
        auto expected = [&](int law, int sample) {
            int x = alongX ? 40 * law + 20 : sample / 4;
            int y = alongX ? sample / 4 : 40 * law + 20;
            if (orientation == 1)
                x = size.width() - x;
            if (orientation == 3)
                y = size.height() - y;
            return QPoint(x, y);
        };
        QCOMPARE(cursor->targetPixel(), expected(point.x(), point.y()));
        QCOMPARE(cursor->rayStart(), expected(point.x(), 0));
        QCOMPARE(cursor->rayEnd(), expected(point.x(), samples - 1));
        QVector<QPoint> arc;
        for (int law : AngularCursor::arcLines(laws))
            arc.append(expected(law, point.y()));
        QCOMPARE(cursor->arcPixels(), arc);
        // The picture agrees: under the target it shows the cursor's law and sample.
        int line = -1;
        int value = -1;
        QVERIFY(hosted.shownAt(cursor->targetPixel(), line, value));
        QCOMPARE(line, point.x());
        QVERIFY2(std::abs(value - point.y()) < 4, qPrintable(QStringLiteral("sample %1 shown at the target").arg(value)));

        // Drawn over the picture: the ray's and the arc's pixels in the cursor's colour,
        // which the picture alone does not hold along them.
        const QImage image = hosted.painted(false);
        const QRgb colour = cursor->color();
        const QPoint p = cursor->rayStart();
        const QPoint q = cursor->rayEnd();
        const int rayLength = std::max(std::abs(q.x() - p.x()), std::abs(q.y() - p.y())) + 1;
        QCOMPARE(inColourAlong(image, p, q, colour), rayLength);
        QVERIFY(inColourAlong(bare, p, q, colour) < rayLength);
        for (int i = 1; i < arc.size(); ++i) {
            const int length = std::max(std::abs(arc[i].x() - arc[i - 1].x()), std::abs(arc[i].y() - arc[i - 1].y())) + 1;
            QCOMPARE(inColourAlong(image, arc[i - 1], arc[i], colour), length);
        }
        const int s = int(hmi::model::DisplayPreferences::instance().targetPixelSize);
        const QPoint t = cursor->targetPixel();
        QCOMPARE(inColourAlong(image, t + QPoint(-s, -s), t + QPoint(s - 1, -s), colour), 2 * s);
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        QVERIFY(hosted.painted(true).save(QStringLiteral(GRAB_DIR "/bscan-orientation%1.png").arg(orientation)));

        // The arrow keys on the view's widget step the current cursor along the laws.
        hosted.view->cursors().setCurrent(hosted.view->cursors().indexOfId(id));
        QTest::keyClick(&hosted.widget, Qt::Key_Right);
        QCOMPARE(gridPointOf(cursor), point + QPoint(1, 0));
        cursor->updatePixelPositions();
        QCOMPARE(cursor->targetPixel(), expected(point.x() + 1, point.y()));
        QTest::keyClick(&hosted.widget, Qt::Key_Left);
        QTest::keyClick(&hosted.widget, Qt::Key_Left);
        QCOMPARE(gridPointOf(cursor), point - QPoint(1, 0));
        QTest::keyClick(&hosted.widget, Qt::Key_Down);
        QCOMPARE(gridPointOf(cursor), point + QPoint(-1, 1));
    }

    // A new cursor stands on the middle line at the middle of the scan's sound-path
    // window; one already placed stays where it is.
    void placement_data()
    {
        QTest::addColumn<bool>("placedBefore");
        QTest::newRow("new") << false;
        QTest::newRow("placed") << true;
    }
    void placement()
    {
        QFETCH(bool, placedBefore);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        const QString id = view->cursors().addAngularCursor(-1);
        QVERIFY(!id.isEmpty());
        auto* cursor = qobject_cast<AngularCursor*>(view->cursors().at(0));
        QVERIFY(cursor);
        int lines = 0;
        double start = 0.0;
        double range = 0.0;
        {
            ParamSysLocker locker;
            CursorNode* node = cursor->node();
            QVERIFY(node->placed.value());
            hmi::model::ScanNode* scan = node->scan();
            lines = scan->beamCount();
            start = scan->rangeStart().value();
            range = scan->range().value();
        }
        QVERIFY(lines > 1);
        QVERIFY(range > 0.0);
        const StyleHandle path(StyleKind::MetalPathAxis);
        if (placedBefore) {
            {
                ParamSysLocker locker(false);
                StyleHandle(StyleKind::FocalLawAxis).setCoordinate(pointOf(cursor), 1.0);
                path.setCoordinate(pointOf(cursor), start + 0.25 * range);
            }
            cursor->prepareRefresh();
        }
        ParamSysLocker locker;
        QCOMPARE(gridPointOf(cursor).x(), placedBefore ? 1 : lines / 2);
        // The point stands on the step nearest the sound path: one unit a step here.
        QVERIFY(std::abs(path.coordinateOf(pointOf(cursor)) - (start + (placedBefore ? 0.25 : 0.5) * range)) <= 0.5);
    }

    // Every line up to 99 lines, then the step of the formula; the arc ends on the last line.
    void arcLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("step");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("one line") << 1 << 1 << QVector<int>{0};
        QTest::newRow("two lines") << 2 << 1 << QVector<int>{1};
        QTest::newRow("five lines jump to the last") << 5 << 1 << QVector<int>{0, 1, 2, 4};
        QVector<int> ninetyNine;
        for (int line = 0; line <= 96; ++line)
            ninetyNine.append(line);
        ninetyNine.append(98);
        QTest::newRow("99 lines, every line") << 99 << 1 << ninetyNine;
        QVector<int> hundred;
        for (int k = 1; k <= 48; ++k)
            hundred.append(2 * k - 1);
        hundred.append(99);
        QTest::newRow("100 lines, the formula") << 100 << 2 << hundred;
        QVector<int> thousand;
        for (int k = 1; k <= 48; ++k)
            thousand.append(20 * k - 1);
        thousand.append(999);
        QTest::newRow("1000 lines") << 1000 << 20 << thousand;
    }
    void arcLines()
    {
        QFETCH(int, lines);
        QFETCH(int, step);
        QCOMPARE(AngularCursor::arcStep(lines), step);
        QTEST(AngularCursor::arcLines(lines), "expected");
    }

    // The hit band lies 4 pixels around the ray whatever its direction, and a press in
    // it grabs the cursor's point.
    void hitBand_data()
    {
        QTest::addColumn<int>("mapping");
        QTest::addColumn<int>("line");
        QTest::newRow("horizontal") << int(Mapping::Rows) << 20;
        QTest::newRow("vertical") << int(Mapping::Columns) << 20;
        QTest::newRow("oblique, left") << int(Mapping::Fan) << 5;
        QTest::newRow("oblique, right") << int(Mapping::Fan) << 33;
    }
    void hitBand()
    {
        QFETCH(int, mapping);
        QFETCH(int, line);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping(mapping));
        AngularCursor* cursor = addAngular(*view, false, line, 50);
        QVERIFY(cursor);
        const QPoint p = cursor->rayStart();
        const QPoint q = cursor->rayEnd();
        QCOMPARE(p, view->pixelOfGridPoint(line, 0));
        QCOMPARE(q, view->pixelOfGridPoint(line, 59));
        QCOMPARE(cursor->hitRegions().size(), 1);
        const HitRegion region = cursor->hitRegions().first();
        QCOMPARE(region.part, 11);
        QCOMPARE(region.pointIndex, 0);
        const QPolygon band = region.area;
        QCOMPARE(band.size(), 4);
        const QPointF along = QPointF(q - p) / std::hypot(q.x() - p.x(), q.y() - p.y());
        const QPointF across(-along.y(), along.x());
        auto at = [&](double share, double aside, double beyond) {
            const QPointF point = QPointF(p) + QPointF(q - p) * share + across * aside + along * beyond;
            return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
        };
        for (double aside : {-3.0, 0.0, 3.0}) {
            QVERIFY(band.containsPoint(at(0.5, aside, 0.0), Qt::OddEvenFill));
            QVERIFY(band.containsPoint(at(0.0, aside, -2.0), Qt::OddEvenFill));
            QVERIFY(band.containsPoint(at(1.0, aside, 2.0), Qt::OddEvenFill));
        }
        for (double aside : {-6.5, 6.5})
            QVERIFY(!band.containsPoint(at(0.5, aside, 0.0), Qt::OddEvenFill));
        QVERIFY(!band.containsPoint(at(0.0, 0.0, -7.0), Qt::OddEvenFill));
        QVERIFY(!band.containsPoint(at(1.0, 0.0, 7.0), Qt::OddEvenFill));
        if (Mapping(mapping) != Mapping::Fan)
            QCOMPARE(band.boundingRect(), QRect(QPoint(std::min(p.x(), q.x()) - 4, std::min(p.y(), q.y()) - 4),
                                                QPoint(std::max(p.x(), q.x()) + 4, std::max(p.y(), q.y()) + 4)));

        CursorList& list = view->cursors();
        QMouseEvent away = pressAt(at(0.3, 9.0, 0.0));
        list.mousePress(&view->hostWidget, &away);
        QCOMPARE(list.grabbed(), nullptr);
        QMouseEvent beside = pressAt(at(0.3, 2.0, 0.0));
        list.mousePress(&view->hostWidget, &beside);
        QCOMPARE(list.grabbed(), cursor);
    }

    // Ray, arc and target as each form draws them; the ray is cut to the window.
    void drawing_data()
    {
        QTest::addColumn<bool>("annotation");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("samples");
        QTest::newRow("plain") << false << false << 60;
        QTest::newRow("current") << false << true << 60;
        QTest::newRow("annotation") << true << false << 60;
        QTest::newRow("ray beyond the window") << false << false << 400;
    }
    void drawing()
    {
        QFETCH(bool, annotation);
        QFETCH(bool, current);
        QFETCH(int, samples);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 40, samples);
        AngularCursor* cursor = addAngular(*view, annotation, 20, 30);
        QVERIFY(cursor);
        // A new cursor is its list's current one.
        cursor->setCurrentFlag(current);
        const QImage image = drawn(view->cursors());
        // The ray: x 60, from y 10 to the last sample or the window's edge.
        const int rayEnd = std::min(10 + samples - 1, viewHeight - 1);
        const int rayPixels = rayEnd - 10 + 1;
        const int onRay = drawnAlong(image, QPoint(60, 10), QPoint(60, rayEnd));
        if (annotation) {
            QVERIFY(onRay > rayPixels / 3);
            QVERIFY(onRay < rayPixels - 10);
        } else {
            QCOMPARE(onRay, rayPixels);
        }
        const int beside = drawnAlong(image, QPoint(59, 12), QPoint(59, 20)) + drawnAlong(image, QPoint(61, 12), QPoint(61, 20));
        QCOMPARE(beside > 0, current);
        QVERIFY(isWhite(image, QPoint(60, 7)));
        // The arc through sample 30 of every line: x 20 to 98 at y 40.
        QCOMPARE(drawnAlong(image, QPoint(20, 40), QPoint(50, 40)), annotation ? 0 : 31);
        // The target square, 2 x 4 pixels wide, solid in every form.
        QCOMPARE(drawnAlong(image, QPoint(56, 36), QPoint(56, 43)), 8);
        QCOMPARE(drawnAlong(image, QPoint(56, 36), QPoint(63, 36)), 8);
        QVERIFY(isWhite(image, QPoint(64, 44)));
    }

    // The arc of a fanned view crosses every line at the same distance from the apex.
    void theArcOfAFannedViewIsAnArc()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Fan);
        AngularCursor* cursor = addAngular(*view, false, 20, 30);
        QVERIFY(cursor);
        const QVector<QPoint>& arc = cursor->arcPixels();
        QCOMPARE(arc.size(), 39);
        for (const QPoint& pixel : arc)
            QVERIFY(std::abs(std::hypot(pixel.x() - 100.0, pixel.y() - 5.0) - (5.0 + 80.0 * 30 / 59)) < 1.0);
        const QImage image = drawn(view->cursors());
        QVERIFY(!isWhite(image, arc.first()));
        QVERIFY(!isWhite(image, arc.last()));
        QVERIFY(!isWhite(image, arc.at(10)));
    }

    // Labels A, B and C only on the current cursor with the preference on; an annotation
    // has no B.
    void labels_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("autoShow");
        QTest::addColumn<bool>("annotation");
        QTest::addColumn<QVector<bool>>("shown");
        QTest::newRow("current") << true << true << false << QVector<bool>{true, true, true};
        QTest::newRow("preference off") << true << false << false << QVector<bool>{false, false, false};
        QTest::newRow("not current") << false << true << false << QVector<bool>{false, false, false};
        QTest::newRow("annotation") << true << true << true << QVector<bool>{true, false, true};
    }
    void labels()
    {
        QFETCH(bool, current);
        QFETCH(bool, autoShow);
        QFETCH(bool, annotation);
        QFETCH(QVector<bool>, shown);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        // Target (60, 30), ray end (60, 69): A below the ray's end, B on the left edge
        // below the target, C beside the target.
        AngularCursor* cursor = addAngular(*view, annotation, 20, 20);
        QVERIFY(cursor);
        cursor->setCurrentFlag(current);
        auto& preferences = hmi::model::DisplayPreferences::instance();
        preferences.autoShowPosition = false;
        const QImage without = drawn(view->cursors(), Qt::gray);
        preferences.autoShowPosition = autoShow;
        const QImage with = drawn(view->cursors(), Qt::gray);
        for (int index = 0; index < 3; ++index) {
            PositionLabel* label = cursor->label(index);
            QVERIFY(label);
            QString text;
            int x = 0;
            int y = 0;
            QVERIFY(label->compute(text, x, y));
            const QRect area = QRect(x, y - 18, 60, 16).intersected(with.rect());
            bool differs = false;
            for (int py = area.top(); py <= area.bottom(); ++py)
                for (int px = area.left(); px <= area.right(); ++px)
                    differs = differs || with.pixel(px, py) != without.pixel(px, py);
            QVERIFY2(differs == shown.at(index), qPrintable(QStringLiteral("label %1").arg(index)));
        }
    }

    // The annotation look follows the node's annotation flag, which an annotation's node
    // carries from its creation; label C reads the amplitude the cursor measured.
    void theNodeDecidesTheAnnotationLook_data()
    {
        QTest::addColumn<bool>("annotation");
        QTest::addColumn<bool>("flagSet");
        QTest::addColumn<bool>("looksAnnotated");
        QTest::newRow("cursor") << false << false << false;
        QTest::newRow("cursor with the flag set") << false << true << true;
        QTest::newRow("annotation") << true << false << true;
    }
    void theNodeDecidesTheAnnotationLook()
    {
        QFETCH(bool, annotation);
        QFETCH(bool, flagSet);
        QFETCH(bool, looksAnnotated);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        AngularCursor* cursor = addAngular(*view, annotation, 20, 30);
        QVERIFY(cursor);
        {
            ParamSysLocker locker(false);
            CursorNode* node = cursor->node();
            QCOMPARE(node->annotationType.value(), annotation);
            if (flagSet)
                node->annotationType.setValue(true);
            QVERIFY(cursor->label(2));
            QCOMPARE(cursor->label(2)->record(), static_cast<hmi::param::Param*>(node->thirdAxisNode()));
        }
        cursor->updatePixelPositions();
        const QImage image = drawn(view->cursors());
        // The arc through sample 30 of every line: x 20 to 98 at y 40.
        QCOMPARE(drawnAlong(image, QPoint(20, 40), QPoint(50, 40)), looksAnnotated ? 0 : 31);
        QCOMPARE(cursor->arcPixels().isEmpty(), looksAnnotated);
    }

    // Whatever pair it is given, the cursor keeps the line and sound-path kinds and takes
    // the pair's mirror flags.
    void restyleKeepsItsKinds_data()
    {
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        QTest::newRow("none") << false << false;
        QTest::newRow("both") << true << true;
        QTest::newRow("x only") << true << false;
    }
    void restyleKeepsItsKinds()
    {
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        AngularCursor* cursor = addAngular(*view);
        QVERIFY(cursor);
        cursor->setStyles(StylePair(StyleHandle(StyleKind::XAxis), StyleHandle(StyleKind::YAxis), false, mirrorX, mirrorY));
        ParamSysLocker locker;
        const StylePair& styles = cursor->node()->styles;
        QCOMPARE(styles.first.kind(), int(StyleKind::FocalLawAxis));
        QCOMPARE(styles.second.kind(), int(StyleKind::MetalPathAxis));
        QVERIFY(styles.flag1);
        QCOMPARE(styles.flag2, mirrorX);
        QCOMPARE(styles.flag3, mirrorY);
    }

    // A step moves the cursor one line, by the plus and minus keys or the arrow keys.
    void aStepMovesOneLine_data()
    {
        QTest::addColumn<bool>("arrowKey");
        QTest::addColumn<bool>("forward");
        QTest::newRow("plus") << false << true;
        QTest::newRow("minus") << false << false;
        QTest::newRow("right arrow") << true << true;
        QTest::newRow("left arrow") << true << false;
    }
    void aStepMovesOneLine()
    {
        QFETCH(bool, arrowKey);
        QFETCH(bool, forward);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        AngularCursor* cursor = addAngular(*view, false, 10, 30);
        QVERIFY(cursor);
        CursorList& list = view->cursors();
        list.setCurrent(0);
        if (arrowKey)
            list.keyStep(forward ? 1 : -1, int(Qt::Horizontal));
        else
            list.plusMinusStep(forward);
        QCOMPARE(gridPointOf(cursor), QPoint(forward ? 11 : 9, 30));
    }

    // With no samples per line only the target mark is left: no ray, no arc, nothing to hit.
    void withoutSamplesOnlyTheTargetIsDrawn()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 40, 0);
        AngularCursor* cursor = addAngular(*view, false, 20, 30);
        QVERIFY(cursor);
        cursor->setCurrentFlag(false);
        QVERIFY(cursor->hitRegions().isEmpty());
        QVERIFY(!cursor->hasRay());
        QVERIFY(cursor->arcPixels().isEmpty());
        const QImage image = drawn(view->cursors());
        QCOMPARE(drawnAlong(image, QPoint(60, 0), QPoint(60, 35)), 0);
        QCOMPARE(drawnAlong(image, QPoint(20, 40), QPoint(50, 40)), 0);
        QCOMPARE(drawnAlong(image, QPoint(56, 36), QPoint(56, 43)), 8);
    }

    // A point that is not valid is reported once while it stays so, again after it was
    // valid in between; the cursor is drawn from the stored values meanwhile.
    void anInvalidPointIsReportedOncePerSpell()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        AngularCursor* cursor = addAngular(*view, false, 20, 30);
        QVERIFY(cursor);
        auto invalidate = [cursor] {
            ParamSysLocker locker;
            cursor->node()->point(0)->clearValidFlag();
        };
        CaptureStream capture(stderr);
        invalidate();
        for (int i = 0; i < 3; ++i)
            cursor->updatePixelPositions();
        QCOMPARE(cursor->targetPixel(), QPoint(60, 40));
        setGridPoint(pointOf(cursor), 21, 30);
        cursor->updatePixelPositions();
        invalidate();
        cursor->updatePixelPositions();
        cursor->updatePixelPositions();
        const QByteArray log = capture.text();
        QCOMPARE(log.count("its point is not valid"), 2);
    }

    // An annotation draws, as lines, the gates of the views that follow it, in their gate
    // colours and half see-through; a change of a gate's colour marks the cursor changed.
    void anAnnotationDrawsTheGatesOfItsFollowers()
    {
        // The colour leaf keeps codes within 0 to 15; black beyond is the table's.
        const int colourCode = 3;
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns);
        AngularCursor* cursor = addAngular(*view, true, 5, 80);
        QVERIFY(cursor);
        auto follower = makeGridView(file, Mapping::Columns);
        {
            // A view follows an annotation by its id.
            hmi::model::ViewItemWriteLock locker(follower->viewNode());
            follower->viewNode()->followedCursor.setValue(cursor->id());
        }
        CursorNode* gate = nullptr;
        {
            ParamSysLocker locker(false);
            hmi::param::ListParam* list = file->worker()->itemsA;
            list->snapshotElements();
            gate = hmi::model::createCursorNode(hmi::model::cursorNodeClass(GateKind, false), list,
                                                QStringLiteral("gate1"), -1, GateKind,
                                                StylePair(StyleHandle(3), StyleHandle(4), true, false, false),
                                                follower->viewId());
            list->commitElements();
            gate->pointCount.setCount(2);
        }
        {
            ParamSysLocker locker(false);
            gate->point(0)->pathIndex->setValue(25);
            gate->point(0)->stepIndex->setValue(20);
            gate->point(1)->pathIndex->setValue(35);
            gate->point(1)->stepIndex->setValue(20);
            gate->color.setValue(colourCode);
        }
        // From (70, 30) to (90, 30).
        const QImage image = drawn(view->cursors());
        const QColor expected = QColor::fromRgba(hmi::model::gateColour(colourCode));
        const QColor seen(image.pixel(80, 30));
        auto blended = [](int channel) { return int(std::lround(255 + (channel - 255) * AngularCursor::gateLineOpacity)); };
        QVERIFY2(std::abs(seen.red() - blended(expected.red())) <= 2, qPrintable(seen.name()));
        QVERIFY2(std::abs(seen.green() - blended(expected.green())) <= 2, qPrintable(seen.name()));
        QVERIFY2(std::abs(seen.blue() - blended(expected.blue())) <= 2, qPrintable(seen.name()));
        // The gate's colour is among what the changed flag follows once the gate is drawn.
        QSignalSpy marked(cursor->changedFlag(), &hmi::param::Param::signalChanged);
        {
            ParamSysLocker locker(false);
            gate->color.setValue(4);
        }
        QVERIFY(marked.count() > 0);
        // The gate goes before the view it belongs to.
        ParamSysLocker locker(false);
        QVERIFY(hmi::model::removeCursorNode(file->worker()->itemsA, QStringLiteral("gate1")));
    }

    // A new angular box spans every beam of the scan: points 0 and 1 on the first, points 2
    // and 3 on the last.
    void anAngularBoxSpansEveryBeam()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 61, 60);
        AngularBoxCursor* box = addAngularBox(*view);
        QVERIFY(box);
        QCOMPARE(beamOf(box, 0), 0);
        QCOMPARE(beamOf(box, 1), 0);
        QCOMPARE(beamOf(box, 2), 60);
        QCOMPARE(beamOf(box, 3), 60);
    }

    // The near arc holds the corner pixel of point 0 and one pixel per beam from the beam of
    // point 0 to that of point 2 (which follows point 3), at point 0's sample; only the
    // elements after the corner are joined. The box is current: its lines are 2 pixels wide.
    void angularBoxArcs_data()
    {
        QTest::addColumn<int>("startBeam");
        QTest::addColumn<int>("endBeam");
        QTest::addColumn<int>("drawnSegments");
        QTest::newRow("10 to 12") << 10 << 12 << 2;
        QTest::newRow("one beam: no arc segment") << 12 << 12 << 0;
    }
    void angularBoxArcs()
    {
        QFETCH(int, startBeam);
        QFETCH(int, endBeam);
        QFETCH(int, drawnSegments);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 40, 60);
        AngularBoxCursor* box = addAngularBox(*view);
        QVERIFY(box);
        setBeamOf(box, 0, startBeam);
        setBeamOf(box, 3, endBeam);
        view->cursors().updateCursors();
        box->updatePixelPositions();
        QCOMPARE(beamOf(box, 2), endBeam);
        int sample = 0;
        {
            ParamSysLocker locker;
            sample = box->node()->point(0)->stepIndex->value();
        }
        const QVector<QPoint>& arc = box->nearArc();
        const int low = std::min(startBeam, endBeam);
        QCOMPARE(arc.size(), std::abs(endBeam - startBeam) + 2);
        QCOMPARE(arc.first(), view->pixelOfGridPoint(startBeam, sample));
        for (int i = 1; i < arc.size(); ++i)
            QCOMPARE(arc[i], view->pixelOfGridPoint(low + i - 1, sample));
        // Columns: beam b at x = 20 + 2b, so the joined part of the arc covers 2 pixels a
        // segment along its row, and nothing is drawn left of the lower beam.
        const QImage image = drawn(view->cursors());
        const int y = arc[1].y();
        if (drawnSegments == 0)
            QVERIFY(isWhite(image, QPoint(20 + 2 * low + 1, y)));
        else
            QCOMPARE(drawnAlong(image, QPoint(20 + 2 * low + 1, y), QPoint(20 + 2 * low + 2 * drawnSegments - 1, y)),
                     2 * drawnSegments - 1);
        QVERIFY(isWhite(image, QPoint(20 + 2 * low - 3, y)));
    }

    // An arc whose end beam lies below its start beam (a drag can leave it so) runs between
    // the lower and the higher beam, its corner first.
    void angularBoxArcBetweenLowerAndHigherBeam_data()
    {
        QTest::addColumn<int>("startBeam");
        QTest::addColumn<int>("endBeam");
        QTest::newRow("end one below the start") << 12 << 11;
        QTest::newRow("end three below the start") << 12 << 9;
        QTest::newRow("end above the start") << 9 << 12;
    }
    void angularBoxArcBetweenLowerAndHigherBeam()
    {
        QFETCH(int, startBeam);
        QFETCH(int, endBeam);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 40, 60);
        const QPoint corner(3, 4);
        const QVector<QPoint> arc = AngularBoxCursor::arcPixels(view.get(), corner, startBeam, endBeam, 30);
        QCOMPARE(arc.size(), std::abs(endBeam - startBeam) + 2);
        QCOMPARE(arc.first(), corner);
        for (int i = 1; i < arc.size(); ++i)
            QCOMPARE(arc[i], view->pixelOfGridPoint(std::min(startBeam, endBeam) + i - 1, 30));
    }

    // A click does not place an angular box: one error line, the box unchanged; a restyle
    // keeps its own kinds.
    void anAngularBoxIgnoresClicksAndKeepsItsStyles()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeGridView(file, Mapping::Columns, 40, 60);
        AngularBoxCursor* box = addAngularBox(*view);
        QVERIFY(box);
        const int before = beamOf(box, 3);
        {
            CaptureStream capture(stderr);
            box->setPositionFromPixel(30, 30);
            QVERIFY(capture.text().contains("not placed by a click"));
        }
        QCOMPARE(beamOf(box, 3), before);
        box->setStyles(StylePair(StyleHandle(StyleKind::XAxis), StyleHandle(StyleKind::ZAxis), false, true, false));
        ParamSysLocker locker;
        const StylePair& styles = box->node()->styles;
        QCOMPARE(styles.first.kind(), int(StyleKind::FocalLawAxis));
        QCOMPARE(styles.second.kind(), int(StyleKind::MetalPathAxis));
        QVERIFY(styles.flag2);
        QVERIFY(!styles.flag3);
    }
};

QTEST_MAIN(TestAngularCursor)
#include "tst_angularcursor.moc"
