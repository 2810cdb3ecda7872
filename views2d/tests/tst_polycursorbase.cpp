// The curve cursors' base on an A-scan of the sample configuration: stepping through the
// vertices, what a curve draws (nothing while disabled, a lone vertex's square, no marks on
// the image's border), the echo its samples are read from, the gate of its own view, and
// the law that keys its curve. The curve cursors' own classes add the curve map; the base's
// operations are exercised through a cursor whose vertices the test lays out.

#include "curvetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/polycursorbase.h"
#include "views2d/echowindow.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace viewtest;

namespace {

// The base with the vertices a test lays out: no curve map, never editable.
class LaidOutCurve : public PolyCursorBase
{
public:
    LaidOutCurve(ViewBase* view)
        : PolyCursorBase(-1, view, *view->cursors().stylePair(), CorrectionCurveKind)
    {
    }
    bool canEdit() override { return false; }
    hmi::model::ItemMapParam* curveMap() override { return nullptr; }

    void layOut(const QVector<QPoint>& vertices, int selected)
    {
        m_curvePixels = vertices;
        m_vertexPixels = vertices;
        m_selectedVertex = selected;
    }
    void clearDirty() { m_dirty = false; }
};

constexpr QRgb curveColour = 0xFF00FFFF;

// What the cursor draws on a transparent image of the view's size.
QImage drawn(LaidOutCurve& curve, const QVector<QPoint>* polyline = nullptr)
{
    QImage image(curve.view()->image().width, curve.view()->image().height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (polyline)
        curve.drawCurve(&painter, curve.vertexPixels(), curve.isCurrent(), QColor::fromRgba(curveColour), polyline);
    else
        curve.drawCurve(&painter, curve.vertexPixels(), curve.isCurrent(), QColor::fromRgba(curveColour), nullptr);
    return image;
}

int paintedPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.valid(x, y) && qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
    return n;
}

struct CurveScene : HostedView
{
    explicit CurveScene(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(200, 100), 0)
    {
        // The A-scan keeps a cursor of the correction curve's kind while its group asks.
        showCurveGroup(*view, hmi::model::CorrectionCurveGroup);
        curve = new LaidOutCurve(view.get());
        view->cursors().append(curve);
    }
    AScanView* ascan() const { return qobject_cast<AScanView*>(view.get()); }
    LaidOutCurve* curve = nullptr;
};

// Sets the view's synchronisation settings (the window the echo is looked for in).
void setEchoSearch(ViewBase& view, bool on, double start, double length, double threshold, bool plainSamples)
{
    ParamSysLocker locker(false);
    hmi::model::ViewNode* node = view.viewNode();
    hmi::model::ViewItemWriteLock write(node);
    using Roles = hmi::model::ViewRoleDefinitions;
    auto* search = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings, Roles::Synchronisation);
    search->setValue(on);
    hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::SynchronisationStart)
        ->setValue(start);
    hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::SynchronisationLength)
        ->setValue(length);
    hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::SynchronisationThreshold)
        ->setValue(threshold);
    node->dataOffsetFlag.setValue(plainSamples);
}

EchoWindow echoWindow(ViewBase& view)
{
    ParamSysLocker locker;
    EchoWindow window;
    hmi::model::ViewNode* node = view.viewNode();
    echoWindowOf(*node, *node->scan(), window);
    return window;
}

} // namespace

class TestPolyCursorBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vlcfg")), "the SampleData fixture's configuration is missing");
        m_unit = setUpViewTests();
        hmi::model::DisplayPreferences::instance().targetPixelSize = 5;
        hmi::model::DisplayPreferences::instance().cursorLineWidth = 1;
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    void vertexSelection_data()
    {
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("next after the last wraps") << 3 << 2 << true << 0;
        QTest::newRow("next from none") << 3 << -1 << true << 0;
        QTest::newRow("next in the middle") << 3 << 0 << true << 1;
        QTest::newRow("next without vertices") << 0 << 1 << true << -1;
        QTest::newRow("previous of the first wraps") << 4 << 0 << false << 3;
        QTest::newRow("previous in the middle") << 4 << 2 << false << 1;
        QTest::newRow("previous without vertices") << 0 << 0 << false << -1;
    }
    void vertexSelection()
    {
        QFETCH(int, vertices);
        QFETCH(int, selected);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        QVector<QPoint> points;
        for (int i = 0; i < vertices; ++i)
            points.append(QPoint(20 + 30 * i, 50));
        scene.curve->layOut(points, selected);
        if (forward)
            scene.curve->selectNextVertex();
        else
            scene.curve->selectPreviousVertex();
        QCOMPARE(scene.curve->selectedVertex(), expected);
    }

    // Pressing a vertex selects it; the list's last-point toggle steps to the next one.
    void pressAndToggleSelect()
    {
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        scene.curve->layOut({QPoint(20, 50), QPoint(60, 40), QPoint(120, 30)}, -1);
        scene.curve->beginDrag(60, 40, 1);
        QCOMPARE(scene.curve->selectedVertex(), 1);
        scene.view->cursors().setCurrent(scene.view->cursors().indexOfId(scene.curve->id()));
        scene.view->cursors().toggleLastPointActive();
        QCOMPARE(scene.curve->selectedVertex(), 2);
        scene.view->cursors().toggleLastPointActive();
        QCOMPARE(scene.curve->selectedVertex(), 0);
    }

    // Painted pixels in the square of half side h (the handle) around a lone vertex, the
    // marks of vertices strictly inside the image and nothing at all while disabled.
    void drawing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("showsPoints");
        QTest::addColumn<QVector<QPoint>>("vertices");
        QTest::addColumn<QVector<QRect>>("painted");
        QTest::addColumn<QVector<QRect>>("clear");
        const QRect wholeView(0, 0, 200, 100);
        // h = 5: the square's outline runs from (x - 5, y - 5) to (x + 4, y + 4).
        QTest::newRow("disabled and current: nothing")
            << false << true << true << QVector<QPoint>{QPoint(50, 30), QPoint(90, 60)} << QVector<QRect>{}
            << QVector<QRect>{wholeView};
        QTest::newRow("a lone vertex, current: its square")
            << true << true << false << QVector<QPoint>{QPoint(50, 30)}
            << QVector<QRect>{QRect(45, 25, 1, 10), QRect(54, 25, 1, 10), QRect(45, 25, 10, 1)}
            << QVector<QRect>{QRect(47, 27, 2, 2), QRect(60, 0, 140, 100)};
        QTest::newRow("a lone vertex, not current: no square")
            << true << false << false << QVector<QPoint>{QPoint(50, 30)} << QVector<QRect>{}
            << QVector<QRect>{QRect(40, 20, 8, 20), QRect(54, 25, 1, 10)};
    }
    void drawing()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, current);
        QFETCH(bool, showsPoints);
        QFETCH(QVector<QPoint>, vertices);
        QFETCH(QVector<QRect>, painted);
        QFETCH(QVector<QRect>, clear);
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        scene.ascan()->setShowsPoints(showsPoints);
        scene.curve->setEnabled(enabled);
        scene.curve->setCurrentFlag(current);
        scene.curve->layOut(vertices, 0);
        const QImage image = drawn(*scene.curve);
        for (const QRect& area : painted)
            QVERIFY2(paintedPixels(image, area) == area.width() * area.height(),
                     qPrintable(QStringLiteral("(%1, %2) %3 x %4 not painted")
                                    .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        for (const QRect& area : clear)
            QVERIFY2(paintedPixels(image, area) == 0,
                     qPrintable(QStringLiteral("(%1, %2) %3 x %4 painted")
                                    .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
    }

    // Point marks (without a polyline) at vertices strictly inside the image only; none
    // while the view shows no points.
    void pointMarks_data()
    {
        QTest::addColumn<bool>("showsPoints");
        QTest::addColumn<QPoint>("vertex");
        QTest::addColumn<bool>("marked");
        QTest::newRow("inside") << true << QPoint(40, 50) << true;
        QTest::newRow("on the left border") << true << QPoint(0, 50) << false;
        QTest::newRow("on the right border") << true << QPoint(199, 50) << false;
        QTest::newRow("on the top border") << true << QPoint(40, 0) << false;
        QTest::newRow("one inside the right border") << true << QPoint(198, 50) << true;
        QTest::newRow("inside, the view shows no points") << false << QPoint(40, 50) << false;
    }
    void pointMarks()
    {
        QFETCH(bool, showsPoints);
        QFETCH(QPoint, vertex);
        QFETCH(bool, marked);
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        scene.ascan()->setShowsPoints(showsPoints);
        scene.curve->setEnabled(true);
        // Two vertices: a lone one would draw its square.
        scene.curve->layOut({vertex, QPoint(100, 90)}, -1);
        const QVector<QPoint> noPolyline;
        const QImage image = drawn(*scene.curve, &noPolyline);
        QCOMPARE(paintedPixels(image, QRect(vertex - QPoint(1, 1), QSize(3, 3))) > 0, marked);
    }

    // The echo inside the view's synchronisation window is the sample offset; without one
    // it is the window's end; no buffer or no search leave it at 0. The view's data offset
    // flag is copied while the view searches.
    void sampleOffset_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("echoAfterStart"); // -1: none crosses
        QTest::addColumn<bool>("withBuffer");
        QTest::addColumn<bool>("plainSamples");
        QTest::newRow("an echo in the window") << true << 3 << true << false;
        QTest::newRow("an echo at the window's start") << true << 0 << true << true;
        QTest::newRow("no crossing: the window's end") << true << -1 << true << false;
        QTest::newRow("no search") << false << 3 << true << true;
        QTest::newRow("no buffer") << true << 3 << false << true;
    }
    void sampleOffset()
    {
        QFETCH(bool, search);
        QFETCH(int, echoAfterStart);
        QFETCH(bool, withBuffer);
        QFETCH(bool, plainSamples);
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        setEchoSearch(*scene.view, true, 2.0, 3.0, 50.0, plainSamples);
        const EchoWindow window = echoWindow(*scene.view);
        QVERIFY(window.first > 0 && window.last > window.first + 4);
        setEchoSearch(*scene.view, search, 2.0, 3.0, 50.0, plainSamples);
        // Echoes everywhere but in the window, one at the chosen place inside it.
        SampleBuffer trace = SampleBuffer::zeros(quint32(window.last + 20));
        trace.set(quint32(window.first - 1), 30000);
        trace.set(quint32(window.last + 1), 30000);
        if (echoAfterStart >= 0)
            trace.set(quint32(window.first + echoAfterStart), 20000);
        QList<SampleBuffer> buffers;
        if (withBuffer)
            buffers << trace;
        scene.curve->clearDirty();
        scene.curve->viewNotification(buffers, 1, 1);
        const bool searched = search && withBuffer;
        const int expected = !searched ? 0 : echoAfterStart >= 0 ? window.first + echoAfterStart : window.last;
        QCOMPARE(scene.curve->sampleOffset(), expected);
        QCOMPARE(scene.curve->readsPlainSamples(), searched && plainSamples);
        QCOMPARE(scene.curve->isDirty(), searched);
    }

    // The gate found is the first gate of the file shown on the curve's view: not a gate of
    // another view, nor a cursor of another kind.
    void gateOfTheView()
    {
        FileNode* file = m_rows.open(runFile("vlcfg"));
        CurveScene scene(file);
        HostedView other(file, AScanView::typeCode, QSize(200, 100), 0);
        QVERIFY(!scene.curve->findGateCursorNode());
        QVERIFY(!other.view->cursors().addGateCursor(-1).isNull());
        QVERIFY(!scene.view->cursors().addCartesianCursor(-1).isNull());
        QVERIFY(!scene.curve->findGateCursorNode());
        const QString first = scene.view->cursors().addGateCursor(-1);
        QVERIFY(!scene.view->cursors().addGateCursor(-1).isNull());
        hmi::model::CursorNode* found = scene.curve->findGateCursorNode();
        QVERIFY(found);
        QCOMPARE(found->objectName(), first);
    }

    // The curve's key is the followed cursor's law; a change of it marks the curve dirty.
    void keyFollowsTheLaw()
    {
        CurveScene scene(m_rows.open(runFile("vlcfg")));
        const int law = 2;
        QVERIFY(law < lawCount());
        scene.curve->clearDirty();
        followLaw(*scene.view, law);
        QCOMPARE(scene.curve->frameIndex(), law);
        QTRY_VERIFY(scene.curve->isDirty());
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestPolyCursorBase)
#include "tst_polycursorbase.moc"
