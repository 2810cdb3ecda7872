// The items over the true-geometry view's beams, in a graphics view offscreen: labels
// that keep their size and hide behind the label before them, the part's outline
// following the configuration of a file's scan, the groove of its part feature painted in
// every layer of a plate and over the sample recording (pictures saved to GRAB_DIR), and
// the beam-angle labels of the sample recording's sectorial scan.

#include "views2d/scenelabelitem.h"
#include "views2d/sceneoverlays.h"

#include "base/logger.h"
#include "model/config/overlayoutline.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/quadfeatures.h"
#include "model/config/scanlistnode.h"
#include "model/config/tests/groovetestsupport.h"
#include "model/document/confignode.h"
#include "model/document/modeltypes.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/tests/cursortestsupport.h"
#include "param/paramsys.h"

#include "viewtestsupport.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace hmi::views2d;
using hmi::param::ParamSysLocker;

namespace {

// A scene shown 1:1 in a 300 x 200 viewport whose scene origin is the viewport's centre.
struct Stage
{
    Stage()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        scene.setSceneRect(-150, -100, 300, 200);
    }
    // Paints the scene once, as the screen would.
    QImage paint() { return view.grab().toImage(); }

    QGraphicsScene scene;
    QGraphicsView view{&scene};
};

// The pixels of the outline's blue within a viewport rectangle.
int outlinePixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0x0080FF)
                ++count;
    return count;
}

// The scene's source rectangle painted into a 300 x 200 image on white; the source keeps
// that aspect (3:2), so a scene point p lands at (p - source's top left) x 300 / width.
QImage renderRect(QGraphicsScene& scene, const QRectF& source)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
    return image;
}

void saveGrab(const QImage& image, const QString& name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
    QVERIFY(image.save(QStringLiteral(GRAB_DIR "/") + name));
}

} // namespace

class TestSceneOverlays : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    cursortest::Scene m_file;

    hmi::model::PartNode* part() const { return m_file.file->config()->part(); }

    void setPart(int shape, double thickness)
    {
        ParamSysLocker locker;
        static_cast<hmi::param::DoubleLeaf*>(part()->definition(hmi::model::PartDefinitions::Diameter))->setValue(180.0);
        part()->thickness()->setValue(thickness);
        part()->shape()->setValue(hmi::param::PartEnum(shape));
        // A window that stays within the first thickness: one layer of the part.
        m_file.scan->rangeStart().setValue(0.0);
        m_file.scan->range().setValue(15.0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(viewtest::runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = viewtest::setUpViewTests();
        m_file = cursortest::makeScene(true, 0);
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    // The text stands centred on the label's position and keeps its pixel size under zoom.
    void labelKeepsItsSize()
    {
        Stage stage;
        auto* label = new SceneLabelItem(QStringLiteral("45°"));
        stage.scene.addItem(label);
        const QRectF rect = label->boundingRect();
        QVERIFY(rect.width() > 0 && rect.height() > 0);
        QCOMPARE(rect.center(), QPointF(0, 0));
        stage.paint();
        const QRectF before = label->screenRect();
        stage.view.scale(4, 4);
        stage.paint();
        QCOMPARE(label->screenRect().size(), before.size());
        QVERIFY(label->contains(rect.center()));
        QVERIFY(!label->contains(rect.topLeft() - QPointF(1, 1)));
        label->setText(QString());
        QCOMPARE(label->boundingRect(), QRectF());
    }

    // A chain of three labels, the third at a given distance (scene units) right of the
    // first, the second on the first: the second always hides; the third hides while it
    // overlaps the first and shows again once a zoom moves it clear.
    void labelsHideBehindTheShownOne_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("thirdShown");
        QTest::newRow("apart") << 80.0 << 1.0 << true;
        QTest::newRow("overlapping") << 5.0 << 1.0 << false;
        QTest::newRow("overlapping, zoomed apart") << 5.0 << 20.0 << true;
        QTest::newRow("apart, zoomed together") << 80.0 << 0.05 << false;
    }
    void labelsHideBehindTheShownOne()
    {
        QFETCH(double, distance);
        QFETCH(double, zoom);
        QFETCH(bool, thirdShown);
        Stage stage;
        auto* first = new SceneLabelItem(QStringLiteral("10°"));
        stage.scene.addItem(first);
        auto* second = new SceneLabelItem(QStringLiteral("15°"), nullptr, first);
        stage.scene.addItem(second);
        auto* third = new SceneLabelItem(QStringLiteral("20°"), nullptr, second);
        stage.scene.addItem(third);
        third->setPos(distance, 0);
        stage.paint();
        stage.view.scale(zoom, zoom);
        stage.paint();
        QVERIFY(first->shown());
        QVERIFY(!second->shown());
        QCOMPARE(third->shown(), thirdShown);
    }

    // The outline's item reaches a content size beyond the content on every side.
    void outlineAreaSurroundsTheContent()
    {
        GeometryOverlayItem item;
        item.setArea(QRectF(10, 20, 100, 50));
        QCOMPARE(item.boundingRect(), QRectF(-90, -30, 300, 150));
    }

    // Configured on the file's scan, the outline draws the part and follows its changes
    // through the event loop.
    void outlineFollowsThePart()
    {
        setPart(0, 20.0);
        Stage stage;
        auto* item = new GeometryOverlayItem;
        stage.scene.addItem(item);
        item->configure(m_file.file->objectName(), m_file.scan->entry()->objectName(), m_file.view->objectName());
        item->setArea(QRectF(0, 0, 100, 40));
        QTRY_COMPARE(item->lines(), (QVector<QLineF>{QLineF(-100, 0, 200, 0), QLineF(-100, 20, 200, 20)}));
        QVERIFY(item->isVisible());
        setPart(0, 30.0);
        QTRY_COMPARE(item->lines().value(1), QLineF(-100, 30, 200, 30));
        setPart(1, 30.0);
        QTRY_COMPARE(item->arcCount(), 2);
        QVERIFY(item->lines().isEmpty());
        QVERIFY(item->isVisible());
        stage.paint();
    }

    // A plate 20 thick under a window reaching 50: three layers, the groove painted in
    // each (between the surfaces, where a plain part paints nothing), and a kind change
    // followed through the event loop.
    void grooveInEveryLayerOfAPlate()
    {
        setPart(0, 20.0);
        {
            ParamSysLocker locker;
            m_file.scan->range().setValue(50.0);
        }
        Stage stage;
        auto* item = new GeometryOverlayItem;
        stage.scene.addItem(item);
        item->configure(m_file.file->objectName(), m_file.scan->entry()->objectName(), m_file.view->objectName());
        item->setArea(QRectF(-40, 0, 80, 60));
        QTRY_COMPARE(item->lines().size(), 4);
        QCOMPARE(item->arcCount(), 0);
        // The first layer's groove region, clear of both surfaces: x -10..10, z 3..17 of the
        // source (-30, -5) 60 x 40, five pixels a unit.
        const QRectF source(-30, -5, 60, 40);
        const QRect groove(100, 40, 100, 70);
        QCOMPARE(outlinePixels(renderRect(stage.scene, source), groove), 0);
        groovetest::setArcGroove(part(), 5);
        QTRY_COMPARE(item->arcCount(), 4 * 3);
        QVERIFY(item->isVisible());
        const QImage painted = renderRect(stage.scene, source);
        saveGrab(painted, QStringLiteral("plate-arc-groove.png"));
        QVERIFY2(outlinePixels(painted, groove) > 40, qPrintable(QString::number(outlinePixels(painted, groove))));
        ParamSysLocker locker;
        part()->currentItem()->kind.setValue(hmi::param::PartFeatureKind(0));
    }

    // The sample recording's part with a family-A groove: the outline of its scan draws
    // the groove in each layer its window reaches, over the recording's own beams' area.
    void grooveOverTheSample()
    {
        hmi::model::FileNode* file = viewtest::openFile(viewtest::runFile("vldata"));
        const QString scanId = viewtest::firstScanId(file);
        hmi::model::PartNode* samplePart = file->config()->part();
        int layers = 0;
        double thickness = 0.0;
        {
            ParamSysLocker locker;
            samplePart->shape()->setValue(hmi::param::PartEnum(0));
            samplePart->currentItem()->kind.setValue(hmi::param::PartFeatureKind(2));
            auto* feature = static_cast<hmi::model::QuadFeatureBase*>(samplePart->currentItem());
            feature->width.setValue(16.0);
            thickness = samplePart->thickness()->value();
            hmi::model::ScanNode* scan = hmi::model::scanOf(file->config()->scans()->tryChild(scanId));
            layers = hmi::model::unfoldedLayerCount(scan->rangeStart().value() + scan->range().value(), thickness);
        }
        QVERIFY(thickness > 0.0);
        Stage stage;
        auto* item = new GeometryOverlayItem;
        stage.scene.addItem(item);
        item->configure(file->objectName(), scanId, QString());
        const QRectF content(-2.0 * thickness, 0.0, 4.0 * thickness, layers * thickness);
        item->setArea(content);
        // Surface lines at every layer boundary, and each layer's four flanks of a face and
        // a root line each.
        QTRY_COMPARE(item->lines().size(), layers + 1 + layers * 8);
        QCOMPARE(item->arcCount(), 0);
        const QRectF source(content.center().x() - 0.75 * content.height() - 5.0, -5.0, 1.5 * content.height() + 10.0,
                            content.height() + 10.0 / 1.5);
        const QImage painted = renderRect(stage.scene, source);
        saveGrab(painted, QStringLiteral("sample-straight-groove.png"));
        QVERIFY(outlinePixels(painted, painted.rect()) > 0);
    }

    // The true-geometry view's node can switch the outline off; the item follows it.
    void outlineFollowsTheViewsOption()
    {
        setPart(0, 20.0);
        hmi::model::TrueGeometryViewNode* node = nullptr;
        {
            ParamSysLocker locker;
            node = new hmi::model::TrueGeometryViewNode(m_file.worker->itemsC, QStringLiteral("trueGeometry"));
        }
        GeometryOverlayItem item;
        item.configure(m_file.file->objectName(), m_file.scan->entry()->objectName(), node->objectName());
        item.setArea(QRectF(0, 0, 100, 40));
        QTRY_COMPARE(item.lines().size(), 2);
        const auto setShown = [node](bool shown) {
            ParamSysLocker locker;
            hmi::model::ViewItemWriteLock write(node);
            node->showOverlay.setValue(shown);
        };
        setShown(false);
        QTRY_VERIFY(!item.isVisible());
        QVERIFY(item.lines().isEmpty());
        setShown(true);
        QTRY_VERIFY(item.isVisible());
        QCOMPARE(item.lines().size(), 2);
        ParamSysLocker locker;
        m_file.worker->itemsC->removeElement(node);
    }

    // A configuration without the scan hides the outline.
    void outlineOfNoScanIsHidden()
    {
        GeometryOverlayItem item;
        item.configure(m_file.file->objectName(), QStringLiteral("noSuchScan"), QString());
        item.setArea(QRectF(0, 0, 100, 40));
        item.refresh();
        QVERIFY(!item.isVisible());
        QVERIFY(item.lines().isEmpty());
    }

    // The recording's seven laws run from 40 to 70 degrees by 5 (the first one's angle a
    // hair above 40): labels 40, 45, ... 70 in a chain, each beyond the far end of its
    // law's beam by the gap in pixels; none while the scale is 0, nor on a scan that is not
    // sectorial.
    void labelsEveryFiveDegrees()
    {
        hmi::model::FileNode* file = viewtest::openFile(viewtest::runFile("vldata"));
        const QString scanId = viewtest::firstScanId(file);
        LabelOverlayItem overlay;
        QSignalSpy rebuilt(&overlay, &LabelOverlayItem::labelsRebuilt);
        overlay.configure(file->objectName(), scanId, QString());
        QVERIFY(overlay.childItems().isEmpty());
        QVERIFY(!overlay.isVisible());
        QCOMPARE(overlay.labelsRect(), QRectF());
        overlay.setSceneScale(0.5);
        QCOMPARE(rebuilt.count(), 2);
        QVERIFY(overlay.isVisible());
        const QList<QGraphicsItem*> labels = overlay.childItems();
        QVector<hmi::model::LawRecord> laws;
        double reach = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = hmi::model::scanOf(file->config()->scans()->tryChild(scanId));
            laws = scan->lawTable().records();
            reach = scan->rangeStart().value() + scan->range().value();
        }
        QCOMPARE(laws.size(), 7);
        QCOMPARE(labels.size(), 7);
        SceneLabelItem* previous = nullptr;
        for (int i = 0; i < labels.size(); ++i) {
            const int angle = 40 + 5 * i;
            auto* label = dynamic_cast<SceneLabelItem*>(labels[i]);
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("%1°").arg(angle));
            QCOMPARE(label->previous(), previous);
            previous = label;
            const hmi::model::LawRecord& law = laws[i];
            QVERIFY(std::fabs(law.beamAngle - angle) < 1e-6);
            const double radians = qDegreesToRadians(law.beamAngle);
            const double along = reach + LabelOverlayItem::labelGapPixels * 0.5;
            QVERIFY(std::fabs(label->pos().x() - (law.exitPoint[0] + along * std::sin(radians))) < 1e-6);
            QVERIFY(std::fabs(label->pos().y() - (law.exitPoint[2] + along * std::cos(radians))) < 1e-6);
        }
        QCOMPARE(overlay.labelsRect(), QRectF(labels.first()->pos(), labels.last()->pos()).normalized());
        overlay.setSceneScale(0.0);
        QVERIFY(overlay.childItems().isEmpty());
        QVERIFY(!overlay.isVisible());

        hmi::model::ScanNode* linear = scantest::addScan(m_file.file->config(), 1);
        LabelOverlayItem ofAnotherKind;
        ofAnotherKind.configure(m_file.file->objectName(), linear->entry()->objectName(), QString());
        ofAnotherKind.setSceneScale(0.5);
        QVERIFY(ofAnotherKind.childItems().isEmpty());
        QVERIFY(!ofAnotherKind.isVisible());
    }
};

QTEST_MAIN(TestSceneOverlays)
#include "tst_sceneoverlays.moc"
