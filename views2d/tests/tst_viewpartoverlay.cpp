// The part an end view draws over its picture, on a plate with a groove the model's
// writers make: the reference line and the groove of every leg land on the pixels the
// view's axes give them, in the profile's colours, with no leg line drawn over the skip
// lines; a new thickness moves them through the event loop. The pictures go to GRAB_DIR.

#include "views2d/partoverlay.h"
#include "views2d/viewbase.h"
#include "views2d/viewworkerthread.h"
#include "views2d/viewlocker.h"
#include "views2d/viewpartoverlay.h"
#include "views2d/viewwidget.h"

#include "model/config/tests/groovetestsupport.h"
#include "model/state/tests/cursortestsupport.h"

#include "base/logger.h"
#include "model/config/partnode.h"
#include "model/document/fileworkernode.h"
#include "model/state/style.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace hmi::views2d;
using namespace hmi::model;
using hmi::param::ParamSysLocker;

namespace {

constexpr int viewWidth = 200;
constexpr int viewHeight = 100;

// The part's position along -40 .. 60, its depth along -5 .. 70: two legs of 30.
void positionRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = -40.0f;
    upper = 60.0f;
}
void depthRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = -5.0f;
    upper = 70.0f;
}

class HostItem : public QWidget, public ViewHostItem
{
public:
    int viewSlot() const override { return 0; }
};

// The view base as an end view (type code 16: scan positions across, depth along) builds
// it, over the ranges above: the end view class takes its ranges from a box cursor, which a
// file without a recording cannot lay out.
class EndKindView : public ViewBase
{
public:
    static QList<StageFactory*> stages()
    {
        static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 3);
        return {&decoder};
    }
    EndKindView(const QString& fileId, const QString& scanId)
        : ViewBase(16, fileId, scanId, false, false, StyleHandle(StyleKind::YAxis), StyleHandle(StyleKind::ZAxis),
                   QString(), stages())
    {
    }
    ~EndKindView() override { shutdown(); }
};

// Where a point of the part (x along it, y its depth) falls in the view, worked from the
// ranges above: depth on the vertical axis for orientations 0 and 1, from the bottom for
// 1 (as the skip lines run); the part along the other axis, mirrored where the picture is.
struct Placement
{
    bool depthAcross = false;
    bool depthReversed = false;
    bool positionReversed = false;

    QPointF pixel(const QPointF& p) const
    {
        const int depthExtent = depthAcross ? viewWidth : viewHeight;
        const int positionExtent = depthAcross ? viewHeight : viewWidth;
        double depth = (p.y() + 5.0) * depthExtent / 75.0;
        double position = (p.x() + 40.0) * positionExtent / 100.0;
        if (depthReversed)
            depth = depthExtent - depth;
        if (positionReversed)
            position = positionExtent - position;
        return depthAcross ? QPointF(depth, position) : QPointF(position, depth);
    }
};

double distanceToSegment(const QPointF& p, const QLineF& line)
{
    const QPointF d = line.p2() - line.p1();
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - line.p1(), d) / length2, 0.0, 1.0) : 0.0;
    const QPointF q = line.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

bool nearAny(const QPointF& p, const QVector<QLineF>& lines, double tolerance)
{
    for (const QLineF& line : lines)
        if (distanceToSegment(p, line) <= tolerance)
            return true;
    return false;
}

// Whether the colour is drawn within a pixel of the point.
bool drawnNear(const QImage& picture, const QPointF& p, QRgb colour)
{
    const int cx = int(std::floor(p.x()));
    const int cy = int(std::floor(p.y()));
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (picture.valid(x, y) && picture.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestViewPartOverlay : public QObject
{
    Q_OBJECT

    cursortest::Scene m_file;

    PartNode* part() const { return m_file.file->config()->part(); }

    void setPlate(double thickness)
    {
        ParamSysLocker locker;
        part()->shape()->setValue(hmi::param::PartEnum(0));
        part()->thickness()->setValue(thickness);
    }

    // The end view's overlay pass on a black picture of the view's size.
    static QImage overlayPass(ViewBase& view)
    {
        QImage picture(viewWidth, viewHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        ViewLocker locker(&view);
        view.paintOverlay(&painter);
        return picture;
    }

    // The overlay's reference line and groove in pixels, as the placement puts them.
    static void expectedPixels(const PartOverlay& overlay, const Placement& placement, QVector<QLineF>& reference,
                               QVector<QLineF>& groove)
    {
        reference.clear();
        groove.clear();
        const QVector<QLineF>& lines = overlay.lines();
        for (int i = 0; i < lines.size(); ++i) {
            if (overlay.isLegLine(i))
                continue;
            const QLineF pixels(placement.pixel(lines[i].p1()), placement.pixel(lines[i].p2()));
            (i == 0 ? reference : groove) << pixels;
        }
    }

    // Every line's middle drawn in its colour, and every pixel of either colour on a line
    // of its own: nothing else (no leg line) is drawn in them.
    static void verifyDrawn(const QImage& picture, const QVector<QLineF>& reference, const QVector<QLineF>& groove)
    {
        QVERIFY(!reference.isEmpty());
        QVERIFY(!groove.isEmpty());
        for (const QLineF& line : reference)
            QVERIFY2(drawnNear(picture, line.center(), partReferenceRed), qPrintable(QStringLiteral("reference")));
        for (const QLineF& line : groove)
            QVERIFY2(drawnNear(picture, line.center(), partProfileGrey),
                     qPrintable(QStringLiteral("flank at %1,%2").arg(line.center().x()).arg(line.center().y())));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                const QPointF centre(x + 0.5, y + 0.5);
                if (pixel == partProfileGrey)
                    QVERIFY2(nearAny(centre, groove, 1.5), qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
                else if (pixel == partReferenceRed)
                    QVERIFY2(nearAny(centre, reference, 1.5), qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
            }
    }

    static void saveGrab(const QImage& picture, const QString& name)
    {
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        QVERIFY(picture.save(QStringLiteral(GRAB_DIR "/%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        hmi::setLogLevel(hmi::LogCritical + 1);
        documenttest::startModel();
        hmi::param::initParamSys();
        m_file = cursortest::makeScene(true, 2);
        // A file with data: the view lays its picture out.
        ParamSysLocker locker;
        m_file.file->worker()->dataState()->setValue(1);
    }

    void cleanupTestCase()
    {
        closeAllFiles();
        hmi::param::deinitParamSys();
    }

    // Only the kinds that draw skip lines down the part's depth draw the part.
    void kindsThatDrawThePart()
    {
        for (int code = 0; code < viewTypeCodeCount; ++code)
            QCOMPARE(drawsPartOverlay(code), code == 16 || code == 20 || code == 29);
    }

    // A plate 20 thick, two legs, the straight groove: the groove upright in the first leg
    // and upside down in the second, then the thickness 30 through the event loop.
    void endViewDrawsThePart_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("depthAcross");
        QTest::addColumn<bool>("depthReversed");
        QTest::addColumn<bool>("positionReversed");
        QTest::newRow("orientation 0") << 0 << false << false << false;
        QTest::newRow("orientation 1") << 1 << false << true << true;
        QTest::newRow("orientation 2") << 2 << true << false << false;
    }
    void endViewDrawsThePart()
    {
        QFETCH(int, orientation);
        QFETCH(bool, depthAcross);
        QFETCH(bool, depthReversed);
        QFETCH(bool, positionReversed);
        setPlate(20.0);
        groovetest::setStraightGroove(part());

        HostItem item;
        ViewWidget widget(&item);
        auto view = std::make_unique<EndKindView>(m_file.file->objectName(), m_file.scan->entry()->objectName());
        view->setInitialising(true);
        view->registerDependencies();
        view->applyConfiguration();
        view->setOrientation(orientation, true);
        view->setInitialising(false);
        view->setHost(&widget);
        view->resize(viewWidth, viewHeight, nullptr);
        view->resumeRenderPlan();
        view->start();
        if (depthAcross)
            view->setAxisRanges(&depthRange, &positionRange);
        else
            view->setAxisRanges(&positionRange, &depthRange);
        groovetest::setLegCount(view->viewNode(), 2);
        auto* overlay = view->findChild<PartOverlay*>();
        QVERIFY(overlay);
        // The first pass gives the overlay the axes' rectangle; the leg count arrives queued.
        overlayPass(*view);
        QTRY_COMPARE(overlay->lines().size(), 1 + 3 + 2 * 8);

        const Placement placement{depthAcross, depthReversed, positionReversed};
        QVector<QLineF> reference;
        QVector<QLineF> groove;
        QImage before = overlayPass(*view);
        expectedPixels(*overlay, placement, reference, groove);
        QCOMPARE(overlay->viewRect(), QRectF(-40, -5, 100, 75));
        verifyDrawn(before, reference, groove);
        const QString name = QStringLiteral("tst_viewpartoverlay_end_%1").arg(orientation);
        saveGrab(before, name);

        {
            ParamSysLocker locker;
            part()->thickness()->setValue(30.0);
        }
        QTRY_COMPARE(overlay->lines().last().y1(), 60.0);
        const QImage after = overlayPass(*view);
        expectedPixels(*overlay, placement, reference, groove);
        verifyDrawn(after, reference, groove);
        // The second leg's groove moved with the wall between the legs.
        QVERIFY(after != before);
        saveGrab(after, name + QStringLiteral("_thicker"));
        view->shutdown();
    }
};

QTEST_MAIN(TestViewPartOverlay)
#include "tst_viewpartoverlay.moc"
