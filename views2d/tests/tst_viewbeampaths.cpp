// The view base's beam-path wrappers on the sample recording's configuration (a flat
// plate, a sectorial scan) and the view's own cursor: the back-wall path and leg count
// from the cursor's beam angle and the view's leg count, the skip lines painted over a
// real view, and the box extraction into a data-layout record.

#include "views2d/layers/beampaths.h"
#include "views2d/tests/viewtestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/style.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <set>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::ViewNode;
using hmi::param::ParamSysLocker;

namespace {

// A view kind of any type code whose first stage reads the sample image, sized by its
// view line; not started.
class BoxView : public ViewBase
{
public:
    static QList<StageFactory*> stages()
    {
        static NamedStageFactory image(QStringLiteral("FrameDecoder"), 3);
        return {&image};
    }
    BoxView(const QString& fileId, const QString& scanId, int typeCode)
        : ViewBase(typeCode, fileId, scanId, false, false, baseStyle(), baseStyle(), QString(), stages())
    {
        setBufferSizeRule(BufferSizeRule::ViewLineCount);
    }
    ~BoxView() override { shutdown(); }
};

// 0 to 100 on either screen axis.
void fixedRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = 0.0f;
    upper = 100.0f;
}

CursorNode* cursorOf(ViewBase& view, FileNode* file)
{
    return dynamic_cast<CursorNode*>(file->worker()->itemsA->child(view.boundCursorId()));
}

// Lays the view's three-point cursor over the box (point 0 at (x0, z0), point 1's z at
// z1, point 2's x at x2), as a person lays it corner by corner; the box's coordinates
// read back as laid. The caller holds the tree lock.
void placeBox(CursorNode* cursor, const ExtractionBox& box)
{
    const hmi::model::StyleHandle x(hmi::model::StyleKind::XAxis);
    const hmi::model::StyleHandle z(hmi::model::StyleKind::ZAxis);
    x.setCoordinate(cursor->point(0), box.x0);
    z.setCoordinate(cursor->point(0), box.z0);
    z.setCoordinate(cursor->point(1), box.z1);
    x.setCoordinate(cursor->point(2), box.x2);
    QCOMPARE(ViewBase::boxPointCoordinate(cursor, 0, 0), box.x0);
    QCOMPARE(ViewBase::boxPointCoordinate(cursor, 2, 0), box.x2);
    QCOMPARE(ViewBase::boxPointCoordinate(cursor, 0, 2), box.z0);
    QCOMPARE(ViewBase::boxPointCoordinate(cursor, 1, 2), box.z1);
}

// Thickness of the file's part, beam angle of the view's cursor, leg count of its node.
void setBeam(ViewBase& view, FileNode* file, double thickness, double angle, int legCount)
{
    ParamSysLocker locker;
    file->config()->part()->thickness()->setValue(thickness);
    cursorOf(view, file)->point(0)->beamAngle->setValue(angle);
    ViewNode* node = view.viewNode();
    hmi::model::ViewItemWriteLock write(node);
    auto* legs = hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(node->settings,
                                                                           hmi::model::ViewRoleDefinitions::LegCount);
    QVERIFY(legs);
    legs->setValue(legCount);
}

} // namespace

class TestViewBeamPaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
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

    // Through a flat wall the path is t / cos(a) (the end views 16 and 20: t whatever the
    // angle), and the legs one more than the view's leg count; a new view node's count
    // gives three legs.
    void backWallPath_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("legCount");
        QTest::addColumn<double>("path");
        QTest::addColumn<int>("legs");
        QTest::newRow("60 degrees") << 1 << 60.0 << 2 << 20.0 << 3;
        QTest::newRow("-60 degrees") << 3 << -60.0 << 0 << 20.0 << 1;
        QTest::newRow("normal") << 8 << 0.0 << 5 << 10.0 << 6;
        QTest::newRow("end view 16") << 16 << 60.0 << 2 << 10.0 << 3;
        QTest::newRow("end view 20") << 20 << 45.0 << 1 << 10.0 << 2;
        QTest::newRow("top view 14") << 14 << 45.0 << 1 << 10.0 * std::sqrt(2.0) << 2;
    }

    void backWallPath()
    {
        QFETCH(int, typeCode);
        QFETCH(double, angle);
        QFETCH(int, legCount);
        QFETCH(double, path);
        QFETCH(int, legs);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        BoxView view(file->objectName(), firstScanId(file), typeCode);
        {
            ParamSysLocker locker;
            QVERIFY(!file->config()->part()->shape()->isValue1or2());
            auto* setting = hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
                view.viewNode()->settings, hmi::model::ViewRoleDefinitions::LegCount);
            QVERIFY(setting);
            QCOMPARE(setting->value(), 2);
        }
        setBeam(view, file, 10.0, angle, legCount);
        double computed = -1.0;
        int computedLegs = -1;
        view.backWallPath(computed, computedLegs);
        QVERIFY2(std::abs(computed - path) < 1e-9, qPrintable(QString::number(computed, 'g', 17)));
        QCOMPARE(computedLegs, legs);
    }

    // The skip lines of a view over 0 to 100 on both screen axes, a path of 20 (10 at 60
    // degrees): the surface and each multiple while below the extent, at most legs lines;
    // reversed from the far edge for orientations 1 and 3; vertical lines for 2 and 3;
    // none on a type that draws none, or for an orientation outside 0 to 3.
    void skipLines_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("legCount");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<double>("thickness");
        // 48 rows: 0.48 pixels per unit.
        QTest::newRow("three legs") << 1 << 0 << 2 << QList<int>{0, 9, 19} << 10.0;
        QTest::newRow("one leg") << 1 << 0 << 0 << QList<int>{0} << 10.0;
        // A path of 22: 0, 10.56, 21.12, 31.68, 42.24; 52.8 is past the extent.
        QTest::newRow("cut by the extent") << 3 << 0 << 20 << QList<int>{0, 10, 21, 31, 42} << 11.0;
        // Reversed: 48 - 9.6, 48 - 19.2; the surface falls on row 48, outside.
        QTest::newRow("reversed") << 8 << 1 << 2 << QList<int>{28, 38} << 10.0;
        // 64 columns: 0.64 pixels per unit.
        QTest::newRow("lines along y") << 18 << 2 << 2 << QList<int>{0, 12, 25} << 10.0;
        QTest::newRow("lines along y, reversed") << 26 << 3 << 1 << QList<int>{51} << 10.0;
        QTest::newRow("a type without skip lines") << 2 << 0 << 2 << QList<int>{} << 10.0;
        QTest::newRow("orientation 4") << 1 << 4 << 2 << QList<int>{} << 10.0;
    }

    void skipLines()
    {
        QFETCH(int, typeCode);
        QFETCH(int, orientation);
        QFETCH(int, legCount);
        QFETCH(QList<int>, lines);
        QFETCH(double, thickness);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        auto view = makeView(file, nullptr, QString(), typeCode);
        QVERIFY(view->image().painter);
        setBeam(*view, file, thickness, 60.0, legCount);
        view->setAxisRanges(&fixedRange, &fixedRange);
        {
            ViewLocker locker(view.get());
            view->image().orientation = orientation;
        }
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            QPainter painter(&picture);
            ViewLocker locker(view.get());
            view->paintOverlay(&painter);
        }
        const bool vertical = orientation == 2 || orientation == 3;
        const int across = vertical ? 64 : 48;
        const int along = vertical ? 48 : 64;
        QList<int> drawn;
        for (int q = 0; q < across; ++q) {
            int marked = 0;
            for (int p = 0; p < along; ++p) {
                const QRgb pixel = vertical ? picture.pixel(q, p) : picture.pixel(p, q);
                if (pixel == qRgb(0, 128, 255))
                    ++marked;
                else
                    QCOMPARE(pixel, qRgb(0, 0, 0));
            }
            if (marked > 0) {
                // Dashed: part of the line is drawn, not all of it.
                QVERIFY(marked < along);
                drawn << q;
            }
        }
        QCOMPARE(drawn, lines);
    }

    // The box extraction on the recording's sectorial scan, a box around the middle law's
    // middle: the level from the cursor's first point in sample codes, rounded half up,
    // and the flag from the cursor's extraction switch;
    // one column per unit of the box's width (top views) or height (end views); every
    // listed sample inside the box (within one step) and every sample well inside it listed.
    void extraction_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("switchedOn");
        QTest::newRow("top view") << 14 << 50.0 << 16384 << true;
        QTest::newRow("end view") << 16 << 12.5 << 4096 << false;
        QTest::newRow("top view 28, full scale") << 28 << 100.0 << 32767 << false;
        QTest::newRow("end view 29, beyond full scale") << 29 << 250.0 << 32767 << true;
    }

    void extraction()
    {
        QFETCH(int, typeCode);
        QFETCH(double, level);
        QFETCH(int, code);
        QFETCH(bool, switchedOn);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        BoxView view(file->objectName(), firstScanId(file), typeCode);
        view.image().width = 64;
        view.image().height = 48;
        QVector<PathSegment> paths;
        int samples = 0;
        ExtractionBox box;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = view.viewNode()->scan();
            auto* values = hmi::model::ScanValuesRecord::of(scan);
            values->pathList().refresh();
            QVERIFY(!values->pathList().records().isEmpty());
            QVERIFY(sampleAxisSegments(*values, paths));
            QCOMPARE(paths.size(), scan->beamCount());
            samples = scan->childAs<hmi::model::PointCountLeaf>(40)->value();
            const PathSegment& middle = paths.at(paths.size() / 2);
            const QPointF centre = (middle.start + middle.end) / 2.0;
            box = ExtractionBox{centre.x() - 6.0, centre.x() + 6.0, centre.y() - 4.0, centre.y() + 4.0};
            CursorNode* cursor = cursorOf(view, file);
            cursor->pointCount.setCount(3u);
            cursor->point(0)->extractionLevel->setValue(level);
            QVERIFY(!cursor->extractionSwitch().value());
            cursor->extractionSwitch().setValue(switchedOn);
            placeBox(cursor, box);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(samples > 0);
        DataLayoutRecord record;
        record.gateTables = {{-1}};
        record.extractionFlag = !switchedOn;
        view.buildExtractionLayout(record);
        QCOMPARE(int(record.extractionLevel), code);
        QCOMPARE(record.extractionFlag, switchedOn);
        const bool alongZ = typeCode == 16 || typeCode == 29;
        QCOMPARE(record.gateTables.size(), alongZ ? 8 : 12);
        QCOMPARE(view.extent(), record.gateTables.size());
        QCOMPARE(view.image().valueWindowStart, alongZ ? box.x0 : box.z0);
        QCOMPARE(view.image().valueWindowExtent, alongZ ? 12.0 : 8.0);
        std::set<int> listed;
        for (const QVector<int>& column : record.gateTables)
            for (int index : column)
                listed.insert(index);
        QVERIFY(!listed.empty());
        for (int law = 0; law < paths.size(); ++law) {
            const QPointF step = (paths.at(law).end - paths.at(law).start) / samples;
            const double reach = std::hypot(step.x(), step.y());
            for (int k = 0; k < samples; ++k) {
                const QPointF p = paths.at(law).start + k * step;
                const bool inside = p.x() >= box.x0 && p.x() <= box.x2 && p.y() >= box.z0 && p.y() <= box.z1;
                const bool wellInside = p.x() > box.x0 + reach && p.x() < box.x2 - reach && p.y() > box.z0 + reach
                                        && p.y() < box.z1 - reach;
                const bool isListed = listed.count(law * samples + k) > 0;
                if (wellInside)
                    QVERIFY2(isListed, qPrintable(QStringLiteral("law %1 sample %2").arg(law).arg(k)));
                if (isListed)
                    QVERIFY2(inside || (p.x() > box.x0 - reach && p.x() < box.x2 + reach && p.y() > box.z0 - reach
                                        && p.y() < box.z1 + reach),
                             qPrintable(QStringLiteral("law %1 sample %2").arg(law).arg(k)));
            }
        }
    }

    // A box over a side-drilled hole, laid as a person lays it over the recording: the
    // samples it lists hold the hole's echo at the position where a law's ray passes the
    // hole's centre, and a box as large beside the hole holds noise only.
    void boxOverAHoleFindsItsEcho_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<int>("hole");
        QTest::addColumn<double>("shift");
        QTest::addColumn<bool>("echo");
        QTest::newRow("law 3 over the hole at 10") << 3 << 1 << 0.0 << true;
        QTest::newRow("law 1 over the hole at 15") << 1 << 2 << 0.0 << true;
        QTest::newRow("law 3, 7 mm before the hole") << 3 << 1 << -7.0 << false;
    }
    void boxOverAHoleFindsItsEcho()
    {
        QFETCH(int, law);
        QFETCH(int, hole);
        QFETCH(double, shift);
        QFETCH(bool, echo);
        const sampledata::PlateSetup setup = plate();
        const sampledata::FocalLaw focal = sampledata::focalLaws(setup).at(size_t(law));
        const sampledata::SideDrilledHole target = setup.holes.at(size_t(hole));
        const double tangent = std::tan(focal.angle * M_PI / 180.0);
        const sampledata::LawRay ray = sampledata::lawRay(setup, focal);
        // The recorded position nearest to the one where the law's ray meets the centre.
        const int frame = int(std::lround((target.x - ray.entryX - target.depth * tangent) / setup.positionStep));
        QVERIFY(frame >= 0 && frame < setup.positions);

        FileNode* file = m_rows.open(runFile("vldata"));
        BoxView view(file->objectName(), firstScanId(file), 14);
        view.image().width = 64;
        view.image().height = 48;
        ExtractionBox box;
        int samples = 0;
        {
            ParamSysLocker locker;
            const QVector<hmi::model::LawRecord> laws = view.viewNode()->scan()->lawTable().records();
            QCOMPARE(laws.size(), int(sampledata::focalLaws(setup).size()));
            samples = view.viewNode()->scan()->childAs<hmi::model::PointCountLeaf>(40)->value();
            // The scan's frame puts the law's exit point where the recording's ray enters.
            const double x = target.x - setup.positionOf(frame) + laws.at(law).exitPoint[0] - ray.entryX + shift;
            box = ExtractionBox{x - 3.0, x + 3.0, target.depth - 3.0, target.depth + 3.0};
            CursorNode* cursor = cursorOf(view, file);
            cursor->pointCount.setCount(3u);
            placeBox(cursor, box);
            if (QTest::currentTestFailed())
                return;
        }
        DataLayoutRecord record;
        view.buildExtractionLayout(record);
        std::set<int> listed;
        for (const QVector<int>& column : record.gateTables)
            for (int index : column)
                listed.insert(index);
        QVERIFY(!listed.empty());

        const QByteArray block = file->store()->readBlock(frame);
        const int laws = int(sampledata::focalLaws(setup).size());
        const int first = 256 + 16 * laws;
        QCOMPARE(block.size(), first + 2 * laws * samples);
        int peak = 0;
        for (int index : listed) {
            const qint16 value = qFromLittleEndian<qint16>(block.constData() + first + 2 * index);
            peak = std::max(peak, std::abs(int(value)));
        }
        // A hole's echo stands far above the noise (0.005 of full scale).
        const int noiseBound = int(0.05 * sampledata::fullScaleCounts);
        QVERIFY2(echo ? peak > 2 * noiseBound : peak < noiseBound,
                 qPrintable(QStringLiteral("peak %1 in %2 samples").arg(peak).arg(listed.size())));
    }

    // A box of no width or height leaves the column lists the record had; the level and
    // the extraction switch are read all the same.
    void emptyBoxKeepsTheColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("no width") << 0.0 << 5.0;
        QTest::newRow("no height") << 5.0 << 0.0;
        QTest::newRow("drawn backwards") << -5.0 << 5.0;
    }

    void emptyBoxKeepsTheColumns()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        BoxView view(file->objectName(), firstScanId(file), 14);
        view.image().width = 64;
        view.image().height = 48;
        {
            ParamSysLocker locker;
            CursorNode* cursor = cursorOf(view, file);
            cursor->pointCount.setCount(3u);
            cursor->point(0)->extractionLevel->setValue(10.0);
            cursor->extractionSwitch().setValue(true);
            const hmi::model::StyleHandle x(hmi::model::StyleKind::XAxis);
            const hmi::model::StyleHandle z(hmi::model::StyleKind::ZAxis);
            x.setCoordinate(cursor->point(0), 0.0);
            z.setCoordinate(cursor->point(0), 10.0);
            z.setCoordinate(cursor->point(1), 10.0 + height);
            x.setCoordinate(cursor->point(2), width);
        }
        DataLayoutRecord record;
        record.gateTables = {{7, 8}, {9}};
        view.buildExtractionLayout(record);
        QCOMPARE(record.gateTables, (QVector<QVector<int>>{{7, 8}, {9}}));
        QCOMPARE(int(record.extractionLevel), 3277);
        QVERIFY(record.extractionFlag);
    }
};

QTEST_MAIN(TestViewBeamPaths)
#include "tst_viewbeampaths.moc"
