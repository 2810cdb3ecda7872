// The hyperbolic cursor: where new cursors start on a view of the sample recording, the
// curve of path lengths to a reflector under the apex (columns near the edges, rotated
// views, d = 0).

#include "viewtestsupport.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/hyperboliccursor.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "param/listparam.h"

#include <QTest>

#include <cmath>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;

namespace {

constexpr int N = HyperbolicCursor::halfWidth;

HyperbolicCursor* addHyperbolic(TestView& view)
{
    const QString id = view.cursors().addHyperbolicCursor(-1);
    view.cursors().updateCursors();
    return qobject_cast<HyperbolicCursor*>(view.cursors().at(view.cursors().indexOfId(id)));
}

} // namespace

class tst_HyperbolicCursor : public QObject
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

    // The first hyperbolic cursor of a view starts at half of both ranges, the second at two
    // thirds, the third at three quarters; a cursor of another kind does not count.
    void newCursorsStepAlongTheDiagonal()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeRangedView(file, StyleKind::XAxis, StyleKind::SecondXAxis);
        QVERIFY(!view->cursors().addCartesianCursor(-1).isEmpty());
        const double fractions[3] = {1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0};
        for (double f : fractions) {
            HyperbolicCursor* cursor = addHyperbolic(*view);
            QVERIFY(cursor);
            cursor->updatePixelPositions();
            QVERIFY2(std::abs(cursor->pixel(0).x() - f * viewWidth) <= 1.0, qPrintable(QString::number(f)));
        }
    }

    // Columns outside the view are not computed: an apex 20 pixels from the left edge
    // computes the offsets -20 to 60, and the leftmost stroke joins column 1 to column 0.
    void curveNearTheEdge()
    {
        QVector<int> curve(2 * N + 1, -7);
        const auto linear = [](double r) { return r / 100.0; };
        HyperbolicCursor::computeCurve(curve, 20, viewWidth, viewHeight, 1.0, 10.0, linear);
        for (int i = -N; i <= N; ++i)
            QCOMPARE(curve[N + i] == -7, i < -20);
        const QVector<QLine> strokes = HyperbolicCursor::curveStrokes(curve, 20, viewWidth, false);
        QCOMPARE(strokes.size(), N + 20);
        QCOMPARE(strokes.last(), QLine(1, curve[N - 19], 1, curve[N - 20]));
        for (const QLine& line : strokes) {
            QVERIFY(line.x1() == line.x2());
            QVERIFY(line.x1() >= 0 && line.x1() < viewWidth);
        }
        // A rotated view draws the same strokes along rows.
        for (const QLine& line : HyperbolicCursor::curveStrokes(curve, 20, viewHeight, true))
            QVERIFY(line.y1() == line.y2() && line.y1() >= 0 && line.y1() < viewHeight);
    }

    // The curve is r = sqrt((i s)^2 + d^2) on the path axis: with d = 0 a V meeting at 0
    // under the apex.
    void curveFollowsThePathLength_data()
    {
        QTest::addColumn<double>("apexPath");
        QTest::addColumn<double>("scale");
        QTest::newRow("d = 0: a V") << 0.0 << 0.5;
        QTest::newRow("d = 30") << 30.0 << 0.5;
        QTest::newRow("d = 30, wide columns") << 30.0 << 2.0;
    }
    void curveFollowsThePathLength()
    {
        QFETCH(double, apexPath);
        QFETCH(double, scale);
        QVector<int> curve;
        HyperbolicCursor::computeCurve(curve, 100, viewWidth, viewHeight, scale, apexPath,
                                       [](double r) { return r / 200.0; });
        for (int i = -N; i <= N; ++i) {
            // The reflector lies apexPath under the apex, i columns of scale units away.
            const double distance = std::hypot(i * scale, apexPath);
            QVERIFY(std::abs(curve[N + i] - viewHeight * distance / 200.0) < 1.0);
        }
        if (apexPath == 0.0) {
            QCOMPARE(curve[N], 0);
            QCOMPARE(curve[N - 10], curve[N + 10]);
        }
    }
};

QTEST_MAIN(tst_HyperbolicCursor)
#include "tst_hyperboliccursor.moc"
