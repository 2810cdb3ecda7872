// The frame extractor and the segment line on a view of the sample recording, 200 x 100
// pixels, one unit a pixel: where the frame extractor's line runs and can be grabbed by
// the axis that shows the frames, its width when current, its steps and first placement;
// the segment line's long line.

#include "viewtestsupport.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/linecursors.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "param/listparam.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;

namespace {


// The view answers its own pair for the axes the recording has (it shows no frames' axis):
// the cursor is given the test's pair after it is made.
CursorBase* addKind(TestView& view, int kind, StyleKind first, StyleKind second)
{
    const QString id = view.cursors().add(kind, -1);
    CursorBase* cursor = view.cursors().at(view.cursors().indexOfId(id));
    if (cursor)
        cursor->setStyles(hmi::model::StylePair(StyleHandle(first), StyleHandle(second), false, false, false));
    view.cursors().updateCursors();
    return cursor;
}

QImage drawnBy(CursorBase* cursor)
{
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    cursor->draw(&painter);
    return image;
}

// The widest run of drawn pixels across the rows (vertical line) near a column.
int lineWidthNear(const QImage& image, int x)
{
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int dx = -4; dx <= 4; ++dx)
            run += image.pixel(x + dx, y) != qRgb(255, 255, 255) ? 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

} // namespace

class tst_LineCursors : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        auto& preferences = hmi::model::DisplayPreferences::instance();
        preferences.targetPixelSize = 4;
        preferences.cursorLineWidth = 1;
        preferences.autoShowPosition = false;
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void cleanup()
    {
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    // The line runs across the axis of style kind 6 and is grabbed within 3 pixels of it;
    // a view without that axis draws nothing and offers nothing to grab.
    void frameExtractorLineAndGrab_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("axis");
        QTest::newRow("frames along x: a vertical line") << int(StyleKind::YAxis) << int(StyleKind::XAxis) << 1;
        QTest::newRow("frames along y: a horizontal line") << int(StyleKind::XAxis) << int(StyleKind::YAxis) << 2;
        QTest::newRow("no frame axis") << int(StyleKind::XAxis) << int(StyleKind::SecondXAxis) << 0;
    }
    void frameExtractorLineAndGrab()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, axis);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind(first), StyleKind(second));
        CursorBase* cursor = addKind(*view, FrameExtractorKind, StyleKind(first), StyleKind(second));
        QVERIFY(qobject_cast<FrameExtractorCursor*>(cursor));
        QVERIFY(cursor->isSingleLine());
        cursor->updatePixelPositions();
        const QPoint at = cursor->pixel(0);
        const QImage image = drawnBy(cursor);
        CursorList& list = view->cursors();
        if (axis == 1) {
            QVERIFY(image.pixel(at.x(), 1) != qRgb(255, 255, 255) || image.pixel(at.x(), 5) != qRgb(255, 255, 255));
            QCOMPARE(list.hoverPartAt(QPoint(at.x() + 3, 50)), 6);
            QCOMPARE(list.hoverPartAt(QPoint(at.x() - 3, 90)), 6);
            QCOMPARE(list.hoverPartAt(QPoint(at.x() + 4, 50)), 0);
        } else if (axis == 2) {
            QCOMPARE(list.hoverPartAt(QPoint(100, at.y() - 3)), 5);
            QCOMPARE(list.hoverPartAt(QPoint(100, at.y() + 4)), 0);
        } else {
            for (int y = 0; y < viewHeight; ++y)
                for (int x = 0; x < viewWidth; ++x)
                    QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
            QVERIFY(cursor->hitRegions().isEmpty());
        }
    }

    // The current cursor's line is twice the preference width.
    void frameExtractorCurrentLineIsWider()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::YAxis, StyleKind::XAxis);
        CursorBase* cursor = addKind(*view, FrameExtractorKind, StyleKind::YAxis, StyleKind::XAxis);
        QVERIFY(cursor);
        cursor->updatePixelPositions();
        const int x = cursor->pixel(0).x();
        QVERIFY(x > 5 && x < viewWidth - 5);
        cursor->setCurrentFlag(false);
        QCOMPARE(lineWidthNear(drawnBy(cursor), x), 1);
        cursor->setCurrentFlag(true);
        QCOMPARE(lineWidthNear(drawnBy(cursor), x), 2);
    }

    // A step moves the cursor one step along the frames' axis, the axis the view shows it on.
    void frameExtractorStepsAlongTheFrames_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("frames along x") << int(StyleKind::YAxis) << int(StyleKind::XAxis);
        QTest::newRow("frames along y") << int(StyleKind::XAxis) << int(StyleKind::YAxis);
    }
    void frameExtractorStepsAlongTheFrames()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind(first), StyleKind(second));
        CursorBase* cursor = addKind(*view, FrameExtractorKind, StyleKind(first), StyleKind(second));
        QVERIFY(cursor);
        const StyleHandle frames(StyleKind::YAxis);
        const auto position = [&] {
            ParamSysLocker locker;
            return frames.coordinateOf(cursor->node()->point(0));
        };
        const double before = position();
        cursor->stepAlongScan(true);
        const double forward = position();
        QVERIFY2(forward != before, qPrintable(QString::number(before)));
        cursor->stepAlongScan(false);
        QCOMPARE(position(), before);
    }

    // An unplaced cursor starts on the step nearest halfway between the first encoder
    // axis' start and end; its node keeps its point in the scan (the points are moved back
    // into the scan's region).
    void frameExtractorFirstPlacement()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::YAxis, StyleKind::XAxis);
        CursorBase* cursor = addKind(*view, FrameExtractorKind, StyleKind::YAxis, StyleKind::XAxis);
        QVERIFY(cursor);
        ParamSysLocker locker;
        QVERIFY(cursor->node()->repositionFlag.value());
        const hmi::model::EncoderAxisNode* axis = file->config()->encoderSetup()->axis(0);
        const double start = axis->start()->value();
        const double end = axis->end()->value();
        QVERIFY(end != start);
        const double placed = StyleHandle(StyleKind::YAxis).coordinateOf(cursor->node()->point(0));
        QVERIFY2(std::abs(placed - (start + FrameExtractorCursor::initialFraction * (end - start)))
                     <= std::abs(axis->step()->value()),
                 qPrintable(QString("%1 %2 %3").arg(placed).arg(start).arg(end)));
    }

    // The segment line (made for a saved layout) draws its long line across its point's row
    // and offers nothing to grab.
    void segmentLineDrawsItsLongLine()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::XAxis, StyleKind::SecondXAxis);
        CursorBase* cursor = addKind(*view, SegmentLineKind, StyleKind::XAxis, StyleKind::SecondXAxis);
        QVERIFY(qobject_cast<SegmentLineCursor*>(cursor));
        const int y = cursor->pixel(0).y();
        const QImage image = drawnBy(cursor);
        QVERIFY(image.pixel(150, y) != qRgb(255, 255, 255));
        QVERIFY(image.pixel(150, y + 10) == qRgb(255, 255, 255));
        QVERIFY(cursor->hitRegions().isEmpty());
    }
};

QTEST_MAIN(tst_LineCursors)
#include "tst_linecursors.moc"
