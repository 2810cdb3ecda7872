// The two-point line cursor on a view of the sample recording, 200 x 100 pixels, one unit
// a pixel: where a new one goes, the band and end squares that grab it, how it is drawn,
// its label and the length it publishes under its name.

#include "viewtestsupport.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/freehandcursor.h"
#include "views2d/cursors/positionlabel.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/tests/cursortestsupport.h"
#include "param/listparam.h"
#include "param/noderef.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::StyleKind;

Q_DECLARE_METATYPE(QPolygon)

namespace {

constexpr QRgb white = qRgb(255, 255, 255);

// Depths and lateral positions that the recording's beams all reach: the point model
// keeps a point on the beams, which would move an end placed outside them.
void depthRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = 100.0f;
    upper = 140.0f;
}

void lateralRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = 0.0f;
    upper = 20.0f;
}

FreehandCursor* addFreehand(TestView& view)
{
    const QString id = view.cursors().addFreehandCursor(-1);
    view.cursors().updateCursors();
    return qobject_cast<FreehandCursor*>(view.cursors().at(view.cursors().indexOfId(id)));
}

// The two ends' coordinates along the cursor's two styles: x0, y0, x1, y1.
QVector<double> ends(FreehandCursor* cursor)
{
    ParamSysLocker locker;
    CursorNode* node = cursor->node();
    return {node->styles.first.coordinateOf(node->point(0)), node->styles.second.coordinateOf(node->point(0)),
            node->styles.first.coordinateOf(node->point(1)), node->styles.second.coordinateOf(node->point(1))};
}

void setEnds(FreehandCursor* cursor, double x0, double y0, double x1, double y1)
{
    {
        ParamSysLocker locker(false);
        CursorNode* node = cursor->node();
        node->styles.first.setCoordinate(node->point(0), x0);
        node->styles.second.setCoordinate(node->point(0), y0);
        node->styles.first.setCoordinate(node->point(1), x1);
        node->styles.second.setCoordinate(node->point(1), y1);
    }
    cursor->updatePixelPositions();
}

QImage drawnBy(CursorBase* cursor)
{
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    cursor->draw(&painter);
    return image;
}

// The drawn pixels in the column x between the rows from and to.
int drawnInColumn(const QImage& image, int x, int from, int to)
{
    int n = 0;
    for (int y = from; y <= to; ++y)
        n += image.pixel(x, y) != white ? 1 : 0;
    return n;
}

// The pixels near a point that a grab area takes, as the cursor list tests them: their
// bounding rectangle, and their count.
QPair<QRect, int> coveredNear(const QPolygon& area, const QPoint& p)
{
    QRect covered;
    int count = 0;
    for (int y = p.y() - 10; y <= p.y() + 10; ++y)
        for (int x = p.x() - 10; x <= p.x() + 10; ++x)
            if (area.containsPoint(QPoint(x, y), Qt::OddEvenFill)) {
                covered |= QRect(x, y, 1, 1);
                ++count;
            }
    return {covered, count};
}

} // namespace

class tst_FreehandCursor : public QObject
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

    // A new cursor lies on the diagonal of the view's middle: its first end a quarter
    // along the first axis and three quarters along the second, its second end the other
    // way about. Refreshing it again leaves ends that were moved where they are.
    void newCursorOnTheDiagonal()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::ZAxis, StyleKind::XAxis);
        view->setAxisRanges(&depthRange, &lateralRange);
        FreehandCursor* cursor = addFreehand(*view);
        QVERIFY(cursor);
        QCOMPARE(cursor->kind(), int(FreehandKind));
        QCOMPARE(cursor->endMarkStyle(), int(FreehandCursor::CircleEnds));
        const double a = FreehandCursor::firstPlacementFraction;
        const double b = FreehandCursor::secondPlacementFraction;
        const double fx0 = view->axisValueSource(1)->valueAt(a);
        const double fx1 = view->axisValueSource(1)->valueAt(b);
        const double fy0 = view->axisValueSource(2)->valueAt(b);
        const double fy1 = view->axisValueSource(2)->valueAt(a);
        QVERIFY(fx0 != fx1 && fy0 != fy1);
        QCOMPARE(ends(cursor), (QVector<double>{fx0, fy0, fx1, fy1}));
        {
            ParamSysLocker locker;
            QVERIFY(cursor->node()->placed.value());
            QVERIFY(dynamic_cast<hmi::model::ExtendedCursorNode*>(cursor->node()));
        }
        setEnds(cursor, 110, 5, 120, 10);
        cursor->refreshAll();
        QCOMPARE(ends(cursor), (QVector<double>{110, 5, 120, 10}));
    }

    // The band grabs the whole cursor: 4 pixels across the segment and 4 beyond each end,
    // except on a segment that runs upwards, whose band stops 4 short of each end; each
    // end square (2h + 1 wide) grabs its own end and wins over the band.
    void hitRegions_data()
    {
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        QTest::addColumn<QPolygon>("band");
        QTest::newRow("flat") << QPoint(40, 50) << QPoint(120, 50)
                              << QPolygon({QPoint(36, 54), QPoint(36, 46), QPoint(124, 46), QPoint(124, 54)});
        QTest::newRow("flat, to the left") << QPoint(120, 50) << QPoint(40, 50)
                                           << QPolygon({QPoint(116, 54), QPoint(116, 46), QPoint(44, 46), QPoint(44, 54)});
        QTest::newRow("vertical down") << QPoint(100, 20) << QPoint(100, 80)
                                       << QPolygon({QPoint(96, 16), QPoint(104, 16), QPoint(104, 84), QPoint(96, 84)});
        QTest::newRow("upward") << QPoint(100, 80) << QPoint(100, 20)
                                << QPolygon({QPoint(96, 76), QPoint(104, 76), QPoint(104, 24), QPoint(96, 24)});
        QTest::newRow("diagonal down") << QPoint(50, 20) << QPoint(110, 80)
                                       << QPolygon({QPoint(45, 20), QPoint(50, 15), QPoint(115, 80), QPoint(110, 85)});
    }
    void hitRegions()
    {
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        QFETCH(QPolygon, band);
        QCOMPARE(FreehandCursor::band(p1, p2), band);

        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::ZAxis, StyleKind::XAxis);
        FreehandCursor* cursor = addFreehand(*view);
        QVERIFY(cursor);
        const int h = cursor->handleHalfSize();
        QCOMPARE(h, 4);
        // The points whose pixels are p1 and p2: the view's vertical axis may run either way.
        setEnds(cursor, p1.x(), p1.y(), p2.x(), p2.y());
        if (cursor->pixel(1).y() != p1.y())
            setEnds(cursor, p1.x(), viewHeight - p1.y(), p2.x(), viewHeight - p2.y());
        const QPoint q1 = cursor->pixel(1);
        const QPoint q2 = cursor->pixel(2);
        QCOMPARE(q1, p1);
        QCOMPARE(q2, p2);
        QCOMPARE(cursor->pixel(0), q2 + QPoint(-2, 4));
        {
            QMutexLocker guard(&cursor->mutex());
            const QList<HitRegion>& regions = cursor->hitRegions();
            QCOMPARE(regions.size(), 3);
            QCOMPARE(regions[0].part, 2);
            QCOMPARE(regions[0].area, band);
            QCOMPARE(regions[1].part, 11);
            QCOMPARE(regions[1].pointIndex, 0);
            const int side = 2 * h + 1;
            QCOMPARE(coveredNear(regions[1].area, q1), qMakePair(QRect(q1 - QPoint(h, h), q1 + QPoint(h, h)), side * side));
            QCOMPARE(regions[2].part, 11);
            QCOMPARE(regions[2].pointIndex, 1);
            QCOMPARE(coveredNear(regions[2].area, q2), qMakePair(QRect(q2 - QPoint(h, h), q2 + QPoint(h, h)), side * side));
        }
        const CursorList& list = view->cursors();
        QCOMPARE(list.hoverPartAt((q1 + q2) / 2), 2);
        QCOMPARE(list.hoverPartAt(q1), 11);
        QCOMPARE(list.hoverPartAt(q2), 11);
        QCOMPARE(list.hoverPartAt((q1 + q2) / 2 + QPoint(12, -12)), 0);
        // A second update rebuilds the three regions, never adds to them.
        cursor->updatePixelPositions();
        QMutexLocker guard(&cursor->mutex());
        QCOMPARE(cursor->hitRegions().size(), 3);
    }

    // The segment and a circle around each end, twice the line width while current.
    void drawing()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::ZAxis, StyleKind::XAxis);
        FreehandCursor* cursor = addFreehand(*view);
        QVERIFY(cursor);
        setEnds(cursor, 60, 30, 160, 30);
        const QPoint p1 = cursor->pixel(1);
        const QPoint p2 = cursor->pixel(2);
        QCOMPARE(p1.y(), p2.y());
        const int y = p1.y();
        const int middle = (p1.x() + p2.x()) / 2;
        cursor->setCurrentFlag(false);
        QImage image = drawnBy(cursor);
        QCOMPARE(drawnInColumn(image, middle, y - 3, y + 3), 1);
        // The circles cross the row 4 pixels either side of each end, above and below it.
        for (const QPoint& end : {p1, p2}) {
            QVERIFY(drawnInColumn(image, end.x(), end.y() - 6, end.y() - 2) > 0);
            QVERIFY(drawnInColumn(image, end.x(), end.y() + 2, end.y() + 6) > 0);
        }
        QCOMPARE(drawnInColumn(image, middle, y - 8, y - 2), 0);
        cursor->setCurrentFlag(true);
        image = drawnBy(cursor);
        QCOMPARE(drawnInColumn(image, middle, y - 3, y + 3), 2);
    }

    // One label, beside the second end, bound to the first point: the point reading with
    // the cursor's name.
    void label()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::ZAxis, StyleKind::XAxis);
        FreehandCursor* cursor = addFreehand(*view);
        QVERIFY(cursor);
        QVERIFY(!cursor->positionLabel(0));
        QVERIFY(!cursor->positionLabel(1));
        PositionLabel* label = cursor->positionLabel(2);
        QVERIFY(label);
        QCOMPARE(label->placement(), int(PositionLabel::BesidePoint));
        QCOMPARE(label->quantity(), 9);
        QVERIFY(label->showsName());
        ParamSysLocker locker;
        QCOMPARE(label->record(), static_cast<hmi::param::Param*>(cursor->node()->point(0)));
    }

    // The cursor publishes its length under its display name; renumbered, it publishes it
    // under the new name only, and the file's values stay sorted by name.
    void publishedLength()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::ZAxis, StyleKind::XAxis);
        FreehandCursor* first = addFreehand(*view);
        FreehandCursor* second = addFreehand(*view);
        QVERIFY(first && second);
        setEnds(first, 60, 10, 100, 30);
        const QString name = first->displayName();
        QVERIFY(!name.isEmpty());
        QStringList names = cursortest::poolNames(file);
        QVERIFY2(names.contains(name + QLatin1String("Length")), qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(first->derivedNodes().size(), 1);
        {
            ParamSysLocker locker;
            auto* length = dynamic_cast<hmi::param::NodeRef<double>*>(first->derivedNodes().first().data());
            QVERIFY(length);
            QCOMPARE(length->source(), static_cast<hmi::param::Param*>(&first->node()->length));
            QCOMPARE(length->value(), first->node()->length.value());
            QVERIFY(!length->isEditable());
        }
        first->renumber(9);
        const QString renamed = first->displayName();
        QVERIFY(renamed != name);
        names = cursortest::poolNames(file);
        QVERIFY(!names.contains(name + QLatin1String("Length")));
        QVERIFY(names.contains(renamed + QLatin1String("Length")));
        QVERIFY(names.contains(second->displayName() + QLatin1String("Length")));
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        // The cursor's values go with it.
        const QString id = first->id();
        view->cursors().removeCursorById(id);
        QCOMPARE(view->cursors().indexOfId(id), -1);
        QVERIFY(!cursortest::poolNames(file).contains(renamed + QLatin1String("Length")));
    }
};

QTEST_MAIN(tst_FreehandCursor)
#include "tst_freehandcursor.moc"
