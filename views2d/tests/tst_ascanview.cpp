// The A-scan view on the sample recording: the trace at the followed cursor's frame and
// law is the recorded beam (read apart through the model's frame reader and the unit data
// the recording was made from), drawn green where its samples are along x and along y;
// the reads that must leave the trace alone; the data window as the view's state and the
// synchronisation search; the envelope resets; the exports.

#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/indexmaps.h"
#include "views2d/viewkinds.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "base/valuestore.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/curvegroups.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "model/worker/framelayout.h"
#include "ui/currentfileid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace viewtest;

namespace {

// An A-scan made as the view factory makes it, in the given orientation, hosted
// offscreen and started.
struct HostedAScan : HostedView
{
    HostedAScan(FileNode* file, int orientation = 0, QSize size = QSize(64, 48))
        : HostedView(file, AScanView::typeCode, size, orientation)
    {
        // The window the view sits in shows the view's file.
        widget.setProperty(hmi::ui::currentFileIdProperty, file->objectName());
    }
    AScanView* ascan() const { return static_cast<AScanView*>(view.get()); }

    // Puts the followed cursor on a scan position and a law.
    void follow(int position, int law)
    {
        ParamSysLocker locker(false);
        // The recording's scan has no index geometry of its own yet: its points get one
        // record per law and one beyond them, one step per sample.
        auto* values = hmi::model::ScanValuesRecord::of(view->viewNode()->scan());
        values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(plate().samples);
        values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
        values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(plate().samples));
        QVector<double> edges;
        for (int i = 0; i <= lawCount() + 1; ++i)
            edges.append(double(i));
        values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
        hmi::model::CursorMeasurements* point = view->boundCursorNode()->point(0);
        // A new point is on no record yet: onto the first, then to the law.
        point->setPositionFromView(0, 0);
        point->xIndex->setValue(0);
        point->yIndex->setValue(position);
        point->pathIndex->setValue(law);
    }

    QVector<qint16> heldTrace()
    {
        ViewLocker locker(view.get());
        const QList<SampleBuffer>& held = view->worker()->heldResults();
        if (held.isEmpty())
            return {};
        const SampleBuffer& first = held.constFirst();
        return QVector<qint16>(first.constData(), first.constData() + first.count());
    }

};

// The recorded beam of a position and law, read apart from the view: the stored frame cut
// by the model's frame reader.
QVector<qint16> storedBeam(FileNode* file, int position, int law)
{
    QByteArray frame;
    {
        ParamSysLocker locker;
        frame = file->store()->readBlock(position);
    }
    const hmi::model::FrameBlock block = hmi::model::findFrameBlock(frame.constData(), frame.size(), 0);
    if (!block.isValid() || quint32(law) >= block.header.channelCount)
        return {};
    const qint64 points = block.header.points();
    const char* first = frame.constData() + block.offset + block.header.sampleOffset() + 2 * points * law;
    QVector<qint16> beam(static_cast<int>(points));
    qFromLittleEndian<qint16>(first, points, beam.data());
    return beam;
}

// The same beam as the unit played it when the recording was made.
QVector<qint16> unitBeam(int position, int law)
{
    QFile unit(runFile("kdu"));
    if (!unit.open(QIODevice::ReadOnly) || !unit.seek(sampledata::unitDataOffset(plate(), position, law)))
        return {};
    const QByteArray bytes = unit.read(2 * plate().samples);
    QVector<qint16> beam(plate().samples);
    qFromLittleEndian<qint16>(bytes.constData(), beam.size(), beam.data());
    return beam;
}

bool isTraceGreen(QRgb pixel)
{
    return qGreen(pixel) >= 160 && qRed(pixel) < 128 && qBlue(pixel) < 128;
}

// Whether the trace's colour lies within one pixel of p.
bool greenNear(const QImage& picture, const QPoint& p)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint q = p + QPoint(dx, dy);
            if (picture.rect().contains(q) && isTraceGreen(picture.pixel(q)))
                return true;
        }
    return false;
}

void setDataWindow(FileNode* file, bool on, int start, int width, int level)
{
    ParamSysLocker locker(false);
    auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
    QVERIFY(entry && entry->scanObject());
    hmi::model::ScanNode* scan = entry->scanObject();
    scan->dataWindowFlag().setValue(on);
    scan->dataWindowStart().setValue(start);
    scan->dataWindowWidth().setValue(width);
    scan->dataWindowLevel().setValue(level);
}

// Puts the view's cursor on a recorded beam and waits until the view holds it and has
// drawn it; the beam as stored, empty when it did not arrive.
QVector<qint16> showRecordedBeam(HostedAScan& hosted, FileNode* file, int position, int law)
{
    const QVector<qint16> recorded = storedBeam(file, position, law);
    if (recorded.isEmpty())
        return {};
    hosted.follow(position, law);
    hosted.view->requestCursorData();
    const bool drawn = QTest::qWaitFor(
        [&] { return hosted.heldTrace() == recorded && hosted.view->worker()->pendingRecomputes() == 0; },
        flowTimeoutMs);
    return drawn ? recorded : QVector<qint16>();
}

hmi::model::ScanNode* firstScan(FileNode* file)
{
    ParamSysLocker locker;
    auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
    return entry ? entry->scanObject() : nullptr;
}

void setSynchronised(ViewBase* view, bool on)
{
    ParamSysLocker locker(false);
    hmi::model::ViewNode* node = view->viewNode();
    hmi::model::ViewItemWriteLock write(node);
    auto* mode = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::Synchronised);
    QVERIFY(mode);
    mode->setValue(on);
}

template <typename Leaf, typename Value>
void setRole(ViewBase* view, hmi::model::ViewRoleDefinitions::Row row, Value value)
{
    ParamSysLocker locker(false);
    hmi::model::ViewNode* node = view->viewNode();
    hmi::model::ViewItemWriteLock write(node);
    auto* leaf = hmi::model::viewRoleSetting<Leaf>(node->settings, row);
    QVERIFY(leaf);
    leaf->setValue(value);
    QCOMPARE(leaf->value(), value);
}

// The view's trace samples per microsecond: the scan's rate over its divisor.
double samplesPerMicrosecond(FileNode* file)
{
    hmi::model::ScanNode* scan = firstScan(file);
    ParamSysLocker locker;
    return scan->child(12)->toVariant().toDouble() / scan->sampleDivisor().value();
}

// Where the A-scan looks for its synchronisation echo: from the first to the last sample
// (whole microseconds at the scan's rate), the threshold in percent of full scale.
struct SyncSearch
{
    int first = 0;
    int last = 0;
};

SyncSearch setSynchronisation(FileNode* file, ViewBase* view, bool on, double startUs, double lengthUs,
                              double thresholdPercent)
{
    using Roles = hmi::model::ViewRoleDefinitions;
    setRole<hmi::model::SwitchableBoolLeaf>(view, Roles::Synchronisation, on);
    setRole<hmi::model::SwitchableDoubleLeaf>(view, Roles::SynchronisationStart, startUs);
    setRole<hmi::model::SwitchableDoubleLeaf>(view, Roles::SynchronisationLength, lengthUs);
    setRole<hmi::model::SwitchableDoubleLeaf>(view, Roles::SynchronisationThreshold, thresholdPercent);
    const double rate = samplesPerMicrosecond(file);
    SyncSearch search;
    search.first = int(startUs * rate + 0.5);
    search.last = search.first + int(lengthUs * rate + 0.5);
    return search;
}

// The settings the A-scan's state and synchronisation read; a change of any of them
// reaches the view.
enum class AScanSetting { WindowSwitch, WindowStart, WindowWidth, WindowCentre, WindowLevel, SampleDivisor,
                          PartThickness, SynchronisedMode, Synchronisation, SynchronisationStart,
                          SynchronisationLength, SynchronisationThreshold };

void changeSetting(FileNode* file, ViewBase* view, AScanSetting setting)
{
    hmi::model::ScanNode* scan = firstScan(file);
    QVERIFY(scan);
    using Roles = hmi::model::ViewRoleDefinitions;
    using Double = hmi::model::SwitchableDoubleLeaf;
    switch (setting) {
    case AScanSetting::SynchronisedMode: setSynchronised(view, true); return;
    case AScanSetting::Synchronisation:
        setRole<hmi::model::SwitchableBoolLeaf>(view, Roles::Synchronisation, false);
        return;
    case AScanSetting::SynchronisationStart: setRole<Double>(view, Roles::SynchronisationStart, 2.5); return;
    case AScanSetting::SynchronisationLength: setRole<Double>(view, Roles::SynchronisationLength, 4.5); return;
    case AScanSetting::SynchronisationThreshold: setRole<Double>(view, Roles::SynchronisationThreshold, -20.0); return;
    default: break;
    }
    ParamSysLocker locker(false);
    switch (setting) {
    case AScanSetting::WindowSwitch: scan->dataWindowFlag().setValue(false); break;
    case AScanSetting::WindowStart: scan->dataWindowStart().setValue(120); break;
    case AScanSetting::WindowWidth: scan->dataWindowWidth().setValue(260); break;
    case AScanSetting::WindowCentre: scan->dataWindowCentre().setValue(210); break;
    case AScanSetting::WindowLevel: scan->dataWindowLevel().setValue(-100); break;
    case AScanSetting::SampleDivisor: scan->sampleDivisor().setValue(2); break;
    case AScanSetting::PartThickness:
        file->config()->part()->thickness()->setValue(file->config()->part()->thickness()->value() + 1.0);
        break;
    default: break;
    }
}

} // namespace

class TestAScanView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void cleanupTestCase()
    {
        hmi::setMessageBoxPresenter({});
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init()
    {
        m_boxes.clear();
        m_rows.beginRow();
    }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // The trace the view reads at its cursor is the stored beam of the cursor's frame and
    // law, sample for sample, and that is what the unit played.
    void traceIsTheRecordedBeam_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("law");
        QTest::newRow("first position, first law") << 0 << 0;
        QTest::newRow("middle") << plate().positions / 2 << lawCount() / 2;
        QTest::newRow("last position, last law") << plate().positions - 1 << lawCount() - 1;
    }
    void traceIsTheRecordedBeam()
    {
        QFETCH(int, position);
        QFETCH(int, law);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        hosted.follow(position, law);
        QCOMPARE(hosted.ascan()->boundFrameNumber(), qint64(position));
        QVector<qint16> trace;
        QVERIFY(hosted.ascan()->readTrace(trace));
        const QVector<qint16> stored = storedBeam(file, position, law);
        QCOMPARE(trace.size(), plate().samples);
        QCOMPARE(trace, stored);
        QCOMPARE(trace, unitBeam(position, law));
    }

    // A read that finds no beam leaves the caller's trace as it was.
    void readsWithoutABeamLeaveTheTrace_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("law");
        QTest::newRow("law past the block's beams") << 3 << lawCount();
        QTest::newRow("frame past the recording") << plate().positions << 0;
    }
    void readsWithoutABeamLeaveTheTrace()
    {
        QFETCH(int, position);
        QFETCH(int, law);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        hosted.follow(position, law);
        {
            // The leaves may hold a value off the recording; the test is meaningless if not.
            ParamSysLocker locker;
            hmi::model::CursorMeasurements* point = hosted.view->boundCursorNode()->point(0);
            if (point->yIndex->value() != position || point->pathIndex->value() != law)
                QSKIP("the cursor's point refuses a position off the recording");
        }
        QVector<qint16> trace{1, 2, 3};
        QVERIFY(!hosted.ascan()->readTrace(trace));
        QCOMPARE(trace, (QVector<qint16>{1, 2, 3}));
    }

    // Hosted and started, the view's worker brings the cursor's beam and the trace layers
    // draw it green through the pixel of every sample, along x and along y. The pictures
    // are saved beside the test program.
    void drawsTheRecordedTrace_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("metal path along x") << 0 << QSize(320, 160);
        QTest::newRow("metal path along y") << 2 << QSize(160, 320);
    }
    void drawsTheRecordedTrace()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file, orientation, size);
        const QVector<qint16> recorded = showRecordedBeam(hosted, file, plate().positions / 4, lawCount() / 3);
        QVERIFY(!recorded.isEmpty());

        QImage picture;
        QVector<int> columns;
        QVector<int> rows;
        {
            ViewLocker locker(hosted.view.get());
            ViewImage& image = hosted.view->image();
            QCOMPARE(image.indexMap.size(), recorded.size());
            image.painter->lock();
            picture = image.painter->frontImage()->copy();
            image.painter->unlock();
            columns = image.indexMap;
            rows = image.coordMap;
        }
        QVERIFY(picture.save(QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("ascan-orientation-%1.png").arg(orientation))));
        int missed = 0;
        int shown = 0;
        for (int i = 0; i < recorded.size(); ++i) {
            const int along = columns.at(i);
            const int across = rows.at(int(quint16(recorded.at(i))));
            const QPoint p = orientation < 2 ? QPoint(along, across) : QPoint(across, along);
            // An amplitude off the amplitude axis (below zero when it starts at zero) is
            // not shown.
            if (!picture.rect().contains(p))
                continue;
            ++shown;
            if (!greenNear(picture, p))
                ++missed;
        }
        QVERIFY2(shown > recorded.size() / 4, qPrintable(QStringLiteral("%1 samples shown").arg(shown)));
        // The surface and back-wall lines cross the trace at two places.
        QVERIFY2(missed <= 4, qPrintable(QStringLiteral("%1 of %2 samples are not on the trace").arg(missed).arg(recorded.size())));
        // The trace spans the image along the metal path axis.
        const int span = orientation < 2 ? picture.width() : picture.height();
        QVERIFY(columns.first() <= 1);
        QVERIFY(columns.last() >= span - 2);
    }

    // A reference trace set on the view is drawn grey over the trace, through the pixel
    // of each of its samples.
    void referenceTraceIsDrawn()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        const int position = plate().positions / 2;
        const QVector<qint16> recorded = storedBeam(file, position, 1);
        const QVector<qint16> reference = storedBeam(file, position, lawCount() - 1);
        QVERIFY(!recorded.isEmpty() && recorded != reference);
        HostedAScan hosted(file, 0, QSize(320, 160));
        hosted.follow(position, 1);
        hosted.view->requestCursorData();
        QTRY_COMPARE_WITH_TIMEOUT(hosted.heldTrace(), recorded, flowTimeoutMs);
        hosted.ascan()->setReferenceTrace(reference);
        const auto greyMissed = [&] {
            ViewLocker locker(hosted.view.get());
            ViewImage& image = hosted.view->image();
            image.painter->lock();
            const QImage picture = image.painter->frontImage()->copy();
            image.painter->unlock();
            int missed = 0;
            for (int i = 0; i < reference.size(); ++i) {
                const QPoint p(image.indexMap.at(i), image.coordMap.at(int(quint16(reference.at(i)))));
                if (!picture.rect().contains(p))
                    continue;
                bool grey = false;
                for (int dx = -1; dx <= 1 && !grey; ++dx)
                    for (int dy = -1; dy <= 1 && !grey; ++dy) {
                        const QPoint q = p + QPoint(dx, dy);
                        grey = picture.rect().contains(q) && picture.pixel(q) == 0xFF808080;
                    }
                missed += grey ? 0 : 1;
            }
            return missed;
        };
        QTRY_VERIFY_WITH_TIMEOUT(greyMissed() <= 4, flowTimeoutMs);
        {
            ViewLocker locker(hosted.view.get());
            QCOMPARE(hosted.view->image().referenceAScan, reference);
        }
        hosted.ascan()->resetReference();
        ViewLocker locker(hosted.view.get());
        QCOMPARE(hosted.view->image().referenceAScan, QVector<qint16>(hosted.ascan()->traceLength(), 0));
    }

    // The scan's data window is the window the view draws and hands its decoder; a
    // negative level finds its echo below it.
    void dataWindowState_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("level");
        QTest::newRow("off") << false << 100;
        QTest::newRow("positive level") << true << 100;
        QTest::newRow("negative level") << true << -100;
    }
    void dataWindowState()
    {
        QFETCH(bool, on);
        QFETCH(int, level);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        setDataWindow(file, on, 100, 200, level);
        hosted.ascan()->configurationChanged();
        const int n = hosted.ascan()->traceLength();
        QVERIFY(n > 300);
        AScanState state;
        {
            ViewLocker locker(hosted.view.get());
            state = hosted.ascan()->state();
        }
        QCOMPARE(state.windowValid, on);
        QCOMPARE(state.windowPositive, !on || level >= 0);
        QCOMPARE(state.windowStart, on ? 100.0 / n : 0.0);
        QCOMPARE(state.windowEnd, on ? 300.0 / n : 0.0);
        QVERIFY(!state.bandValid);

        hosted.follow(2, 5);
        DataLayoutRecord record;
        hosted.view->readDataLayout(record);
        QCOMPARE(record.selectedBeam, 5u);
        QCOMPARE(record.requestedBlock, 0u);
        QCOMPARE(record.window.present, on);
        if (on) {
            QCOMPARE(record.window.start, 100);
            QCOMPARE(record.window.end, 300);
            QCOMPARE(record.window.level, qint16(level));
        }
    }

    // The view shows the law of the cursor it follows while the view node's lawOverride is
    // on and the first law while it is off; each change of the switch brings that beam.
    void lawOverrideChoosesTheBeam()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        const int position = plate().positions / 2;
        const QVector<qint16> followed = showRecordedBeam(hosted, file, position, lawCount() - 2);
        const QVector<qint16> first = storedBeam(file, position, 0);
        QVERIFY(!followed.isEmpty() && !first.isEmpty() && followed != first);
        using Roles = hmi::model::ViewRoleDefinitions;
        setRole<hmi::model::SwitchableBoolLeaf>(hosted.view.get(), Roles::LawOverride, false);
        QTRY_COMPARE_WITH_TIMEOUT(hosted.heldTrace(), first, flowTimeoutMs);
        DataLayoutRecord record;
        hosted.view->readDataLayout(record);
        QCOMPARE(record.selectedBeam, 0u);
        setRole<hmi::model::SwitchableBoolLeaf>(hosted.view.get(), Roles::LawOverride, true);
        QTRY_COMPARE_WITH_TIMEOUT(hosted.heldTrace(), followed, flowTimeoutMs);
    }

    // The view node's band is marked over the trace from its start to start + width (whole
    // microseconds at the scan's rate), tinted orange, and goes when switched off; the
    // scan's window keeps its own tint beside it.
    void bandIsMarked()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file, 0, QSize(320, 160));
        const int n = hosted.ascan()->traceLength();
        setDataWindow(file, true, n / 2, n / 8, 100);
        hosted.ascan()->configurationChanged();
        // The window aligns the trace on its echo: any trace drawn will do.
        hosted.follow(plate().positions / 2, 1);
        hosted.view->requestCursorData();
        QTRY_VERIFY_WITH_TIMEOUT(
            !hosted.heldTrace().isEmpty() && hosted.view->worker()->pendingRecomputes() == 0, flowTimeoutMs);
        const double rate = samplesPerMicrosecond(file);
        const int bandFirst = int(1.0 * rate + 0.5);
        const int bandLast = int(3.0 * rate + 0.5);
        QVERIFY(bandFirst > 0 && bandLast < n / 2);
        // The top row, away from the trace: the band's middle, the window's middle.
        const auto pixels = [&] {
            ViewLocker locker(hosted.view.get());
            ViewImage& image = hosted.view->image();
            image.painter->lock();
            const QImage picture = image.painter->frontImage()->copy();
            image.painter->unlock();
            return std::make_pair(picture.pixel(image.indexMap.at((bandFirst + bandLast) / 2), 1),
                                  picture.pixel(image.indexMap.at(n / 2 + n / 16), 1));
        };
        // The window's tint comes with the picture drawn after the trace is held.
        QTRY_VERIFY_WITH_TIMEOUT(pixels().first != pixels().second, flowTimeoutMs);
        const auto [plain, window] = pixels();
        using Roles = hmi::model::ViewRoleDefinitions;
        setRole<hmi::model::SwitchableDoubleLeaf>(hosted.view.get(), Roles::BandStart, 1.0);
        setRole<hmi::model::SwitchableDoubleLeaf>(hosted.view.get(), Roles::BandWidth, 2.0);
        setRole<hmi::model::SwitchableBoolLeaf>(hosted.view.get(), Roles::Band, true);
        QTRY_VERIFY_WITH_TIMEOUT(pixels().first != plain, flowTimeoutMs);
        const auto [tinted, windowWithBand] = pixels();
        QVERIFY2(qRed(tinted) > qBlue(tinted) + 40, qPrintable(QString::number(tinted, 16)));
        QCOMPARE(windowWithBand, window);
        AScanState state;
        {
            ViewLocker locker(hosted.view.get());
            state = hosted.ascan()->state();
        }
        QVERIFY(state.bandValid);
        QCOMPARE(state.bandStart, double(bandFirst) / n);
        QCOMPARE(state.bandEnd, double(bandLast) / n);
        setRole<hmi::model::SwitchableBoolLeaf>(hosted.view.get(), Roles::Band, false);
        QTRY_COMPARE_WITH_TIMEOUT(pixels().first, plain, flowTimeoutMs);
    }

    // The synchronisation echo is the first crossing of the threshold between the search's
    // start and its end; none found puts it at the end; with the search off nothing is
    // looked for and the whole trace is shown. A change of the search's settings moves the
    // echo the view finds in the trace it holds.
    // In the view node's synchronised mode the trace is shown up to its last acquired
    // sample instead, and no echo is looked for.
    void synchronisationSearch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("synchronised");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("lastSample");
        // The trace: 150 at first + 30, -150 at first + 40, 900 before the search, no
        // acquired value from 1000 on. 0.3 % of full scale is 98.
        QTest::newRow("threshold above zero") << true << false << 0.3 << 30 << -1;
        QTest::newRow("threshold below zero") << true << false << -0.3 << 40 << -1;
        QTest::newRow("no crossing") << true << false << 3.0 << -2 << -1;
        QTest::newRow("search off") << false << false << 0.3 << -3 << -1;
        QTest::newRow("synchronised mode") << true << true << 0.3 << -3 << 999;
    }
    void synchronisationSearch()
    {
        QFETCH(bool, on);
        QFETCH(bool, synchronised);
        QFETCH(double, threshold);
        QFETCH(int, expected);
        QFETCH(int, lastSample);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        const SyncSearch search = setSynchronisation(file, hosted.view.get(), on, 1.0, 2.0, threshold);
        setSynchronised(hosted.view.get(), synchronised);
        hosted.ascan()->configurationChanged();
        const int n = hosted.ascan()->traceLength();
        QVERIFY(n > 1000);
        // The rate the microseconds are read at is the recording's.
        QCOMPARE(samplesPerMicrosecond(file), plate().samplingRate);
        QVERIFY(search.first > 0 && search.last > search.first + 40 && search.last < 1000);
        SampleBuffer trace = SampleBuffer::zeros(quint32(n));
        trace.data()[search.first - 1] = 900;
        trace.data()[search.first + 30] = 150;
        trace.data()[search.first + 40] = -150;
        for (int i = 1000; i < n; ++i)
            trace.data()[i] = 32760;
        // -2: the search's end; -3: no search.
        const int found = expected == -2 ? search.last : expected == -3 ? 0 : search.first + expected;
        {
            ViewLocker locker(hosted.view.get());
            hosted.ascan()->updateSyncSample({trace});
            QCOMPARE(hosted.ascan()->state().syncSampleIndex, found);
            QCOMPARE(hosted.ascan()->lastSampleIndex(), lastSample < 0 ? n - 1 : lastSample);
        }
        if (!on || synchronised)
            return;
        // A later start passes the first echo by: the positive threshold finds nothing,
        // the negative one the same echo.
        const double rate = samplesPerMicrosecond(file);
        const SyncSearch later = setSynchronisation(file, hosted.view.get(), true, (search.first + 35) / rate, 2.0, threshold);
        QCOMPARE(later.first, search.first + 35);
        ViewLocker locker(hosted.view.get());
        hosted.ascan()->updateSyncSample({trace});
        QCOMPARE(hosted.ascan()->state().syncSampleIndex, threshold > 0 ? later.last : search.first + 40);
    }

    // Every setting the view's state and synchronisation read reaches the view: after a
    // change of any of them the view reads its configuration again and, with no echo
    // looked for (no search, or the synchronised mode), tells its owner that the trace
    // starts at 0.
    void eachSettingReachesTheView_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("searchOn");
        QTest::addColumn<bool>("synchronised");
        QTest::newRow("window switch") << int(AScanSetting::WindowSwitch) << true << true;
        QTest::newRow("window start") << int(AScanSetting::WindowStart) << true << true;
        QTest::newRow("window width") << int(AScanSetting::WindowWidth) << true << true;
        QTest::newRow("window centre") << int(AScanSetting::WindowCentre) << true << true;
        QTest::newRow("window level") << int(AScanSetting::WindowLevel) << true << true;
        QTest::newRow("sample divisor") << int(AScanSetting::SampleDivisor) << true << true;
        QTest::newRow("part thickness") << int(AScanSetting::PartThickness) << false << false;
        QTest::newRow("synchronised mode") << int(AScanSetting::SynchronisedMode) << false << false;
        QTest::newRow("synchronisation switch") << int(AScanSetting::Synchronisation) << true << false;
        QTest::newRow("synchronisation start") << int(AScanSetting::SynchronisationStart) << true << true;
        QTest::newRow("synchronisation length") << int(AScanSetting::SynchronisationLength) << true << true;
        QTest::newRow("synchronisation threshold") << int(AScanSetting::SynchronisationThreshold) << true << true;
    }
    void eachSettingReachesTheView()
    {
        QFETCH(int, setting);
        QFETCH(bool, searchOn);
        QFETCH(bool, synchronised);
        // Each row changes the file's settings: a file of its own, closed after the row.
        FileNode* file = openFile(runFile("vldata"));
        std::atomic<int> told{0};
        {
            HostedAScan hosted(file);
            setDataWindow(file, searchOn, 100, 200, 100);
            setSynchronisation(file, hosted.view.get(), searchOn, 1.0, 2.0, 0.3);
            setSynchronised(hosted.view.get(), synchronised);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // The worker's echo searches tell the owner too: only the changes are counted.
            hosted.view->setChangeCallback([&told](int, int) {
                if (QThread::currentThread() == qApp->thread())
                    ++told;
            });
            QCoreApplication::processEvents();
            QCOMPARE(told.load(), 0);
            changeSetting(file, hosted.view.get(), AScanSetting(setting));
            QTRY_VERIFY_WITH_TIMEOUT(told.load() > 0, 2000);
            hosted.view->setChangeCallback({});
        }
        hmi::model::closeAllFiles();
    }

    // The synchronisation update's side effects: the search of the echo tells the owner
    // (once per update) and the cursors, which may then take every sample of the trace;
    // the synchronised mode and a view whose search is off look for nothing, tell no one
    // and leave the cursors' sample limit alone.
    void synchronisationTellsTheOwner_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("synchronised");
        QTest::addColumn<int>("told");
        QTest::newRow("echo searched") << true << false << 1;
        QTest::newRow("synchronised mode") << true << true << 0;
        QTest::newRow("search off") << false << false << 0;
    }
    void synchronisationTellsTheOwner()
    {
        QFETCH(bool, on);
        QFETCH(bool, synchronised);
        QFETCH(int, told);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        const SyncSearch search = setSynchronisation(file, hosted.view.get(), on, 1.0, 2.0, 0.3);
        setSynchronised(hosted.view.get(), synchronised);
        hosted.ascan()->configurationChanged();
        std::atomic<int> count{0};
        // The worker's own searches of what arrives are not this update's.
        hosted.view->setChangeCallback([&count](int first, int second) {
            if (QThread::currentThread() != qApp->thread())
                return;
            QCOMPARE(first, 0);
            QCOMPARE(second, 0);
            ++count;
        });
        const int n = hosted.ascan()->traceLength();
        SampleBuffer trace = SampleBuffer::zeros(quint32(n));
        trace.data()[search.first + 50] = 400;
        {
            ViewLocker locker(hosted.view.get());
            hosted.view->cursors().setSampleLimit(-1);
            hosted.ascan()->updateSyncSample({trace});
            QCOMPARE(hosted.ascan()->state().syncSampleIndex, on && !synchronised ? search.first + 50 : 0);
        }
        QCOMPARE(count.load(), told);
        QCOMPARE(hosted.view->cursors().sampleLimit(), told > 0 ? n - 1 : -1);
        hosted.view->setChangeCallback({});
    }

    // The screen axes by orientation: the metal path mirrored along x for 1 and along y
    // for 3; the amplitude turned upwards along y (0 and 1); the cursors take the same
    // mirrors. Outside 0 to 3 nothing is mirrored.
    void mirrorsByOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("mirrorsX");
        QTest::addColumn<bool>("mirrorsY");
        QTest::newRow("0") << 0 << false << true;
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << false << false;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
    }
    void mirrorsByOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, mirrorsX);
        QFETCH(bool, mirrorsY);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file, orientation);
        QCOMPARE(hosted.view->mirrorsX(), mirrorsX);
        QCOMPARE(hosted.view->mirrorsY(), mirrorsY);
        QCOMPARE(hosted.view->cursors().mirrorsX(), mirrorsX);
        QCOMPARE(hosted.view->cursors().mirrorsY(), mirrorsY);
    }

    // A trace point's pixel is where the view shows it on the screen (the picture as the
    // view paints it, mirrored as the orientation says), and the pixel leads back to a
    // sample and an amplitude shown at that pixel.
    void tracePointPixels_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("0") << 0 << QSize(320, 160);
        QTest::newRow("1, mirrored along x") << 1 << QSize(320, 160);
        QTest::newRow("2") << 2 << QSize(160, 320);
        QTest::newRow("3, mirrored along y") << 3 << QSize(160, 320);
    }
    void tracePointPixels()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file, orientation, size);
        const QVector<qint16> recorded = showRecordedBeam(hosted, file, plate().positions / 3, lawCount() / 2);
        QVERIFY(!recorded.isEmpty());
        QImage screen(size, QImage::Format_ARGB32);
        screen.fill(Qt::black);
        {
            QPainter painter(&screen);
            hosted.view->paint(&painter);
        }
        QVERIFY(screen.save(QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("ascan-screen-%1.png").arg(orientation))));
        ViewLocker locker(hosted.view.get());
        int shown = 0;
        int missed = 0;
        for (int i = 0; i < recorded.size(); ++i) {
            const QPoint p = hosted.ascan()->pixelOfTracePoint(recorded.at(i), i);
            if (!screen.rect().contains(p))
                continue;
            ++shown;
            if (!greenNear(screen, p))
                ++missed;
            int amplitude = 0;
            int sample = -1;
            QVERIFY(hosted.ascan()->tracePointAtPixel(p, amplitude, sample));
            const QPoint back = hosted.ascan()->pixelOfTracePoint(amplitude, sample);
            QVERIFY2((back - p).manhattanLength() <= 1,
                     qPrintable(QStringLiteral("sample %1 at (%2, %3) leads to (%4, %5)")
                                    .arg(i).arg(p.x()).arg(p.y()).arg(back.x()).arg(back.y())));
        }
        QVERIFY2(shown > recorded.size() / 4, qPrintable(QStringLiteral("%1 samples shown").arg(shown)));
        // The surface and back-wall lines and the view's own cursor cross the trace.
        QVERIFY2(missed <= 8, qPrintable(QStringLiteral("%1 of %2 samples are not on the trace").arg(missed).arg(shown)));
        int amplitude = 0;
        int sample = 0;
        QVERIFY(!hosted.ascan()->tracePointAtPixel(QPoint(size.width(), 0), amplitude, sample));

        // A measurement at the highest sample below full scale, with its amplitude in the
        // display unit (a point's amplitude is not below 0), lies on the trace where the
        // view shows that sample.
        const int fullScale = hosted.ascan()->grid().fullScaleCode;
        int strongest = -1;
        // Away from the trace's ends, where the first and last pixel column hold the edges.
        for (int i = recorded.size() / 10; i < recorded.size() * 9 / 10; ++i)
            if (recorded.at(i) < fullScale && (strongest < 0 || recorded.at(i) > recorded.at(strongest)))
                strongest = i;
        QVERIFY(strongest >= 0);
        hmi::model::CursorMeasurements* point = nullptr;
        {
            ParamSysLocker treeLocker(false);
            point = hosted.view->boundCursorNode()->point(0);
            point->setPositionFromView(strongest, lawCount() / 2);
            // In percent of the display unit's full scale (unit factor 1).
            const double measured = double(recorded.at(strongest)) * 100.0 / fullScale;
            point->unitScaledValue->setValue(measured);
            QCOMPARE(point->unitScaledValue->value(), measured);
            QCOMPARE(point->stepIndex->value(), strongest);
            QVERIFY(point->hasData->value());
        }
        int x = -1;
        int y = -1;
        hosted.ascan()->measurementToPixel(*point, x, y, true);
        const QPoint onTrace = hosted.ascan()->pixelOfTracePoint(recorded.at(strongest), strongest);
        QVERIFY2((QPoint(x, y) - onTrace).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("sample %1 at (%2, %3), its trace point at (%4, %5)")
                                .arg(strongest).arg(x).arg(y).arg(onTrace.x()).arg(onTrace.y())));
        QVERIFY2(greenNear(screen, QPoint(x, y)), qPrintable(QStringLiteral("sample %1 of %2 at (%3, %4)")
                                                                .arg(strongest).arg(recorded.at(strongest)).arg(x).arg(y)));
    }

    // The envelope starts over with a maximum of zeros and, two-sided, a minimum every
    // amplitude lowers; one-sided, the minimum is left alone. The copies take the
    // envelope's length.
    void envelopeReset_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("two-sided") << int(AScanView::twoSidedEnvelope);
        QTest::newRow("maximum only") << int(AScanView::maximumEnvelope);
    }
    void envelopeReset()
    {
        QFETCH(int, mode);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        const int n = hosted.ascan()->traceLength();
        const QVector<qint16> untouched{7, 7};
        {
            ViewLocker locker(hosted.view.get());
            hosted.view->image().envelopeMinimum = untouched;
        }
        hosted.ascan()->setEnvelopeMode(mode);
        hosted.ascan()->resetEnvelope();
        QVector<qint16> maximum{1};
        QVector<qint16> minimum;
        hosted.view->saveEnvelopeToReferenceAScan(&maximum, true);
        hosted.view->saveEnvelopeToReferenceAScan(&minimum, false);
        QCOMPARE(maximum, QVector<qint16>(n, 0));
        if (mode == AScanView::twoSidedEnvelope)
            QCOMPARE(minimum, QVector<qint16>(n, 32752));
        else
            QCOMPARE(minimum, untouched);
    }

    // The reference save writes the cursor's beam in raw samples and hands it back; an
    // export that cannot be written, or not with the cursor's law, tells the user and
    // answers false.
    void exports()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        hosted.follow(6, 2);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVector<short> saved;
        QVERIFY(hosted.ascan()->saveReferenceTrace(folder.filePath(QStringLiteral("refAScan.csv")), &saved));
        const QVector<qint16> beam = storedBeam(file, 6, 2);
        QCOMPARE(QVector<qint16>(saved.cbegin(), saved.cend()), beam);
        QVERIFY(m_boxes.isEmpty());

        QVERIFY(!hosted.view->exportToCsv(folder.filePath(QStringLiteral("missing/ascan.csv"))));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing/ascan.csv"))));

        // On a law the frame does not hold the export is refused and said so, and no file
        // is left: the exporter would write the frame's other laws in its place.
        hosted.follow(6, lawCount());
        QCOMPARE(hosted.ascan()->boundLawIndex(), lawCount());
        QVERIFY(!hosted.view->exportToCsv(folder.filePath(QStringLiteral("beyond.csv"))));
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("beyond.csv"))));
    }

    // Three measurements of the followed cursor, in the order of their codes.
    void measurementBindings()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        const QList<MeasurementBinding> bindings = hosted.ascan()->boundMeasurements();
        QCOMPARE(bindings.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bindings.at(i).code, AScanView::measurementCodes[i]);
            QCOMPARE(bindings.at(i).cursorId, hosted.view->boundCursorId());
            QCOMPARE(bindings.at(i).fileId, file->objectName());
        }
    }


    // The A-scan offers a curve group's display switch exactly while the scan's group asks
    // for its curve (mode 3, and the group active), and keeps the group's curve cursor
    // while the switch is on as well; a group that stops asking takes its cursor away.
    void curveCursorsFollowTheirGroups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("offered");
        using hmi::model::CurveGroup;
        const struct
        {
            const char* name;
            CurveGroup group;
            int kind;
        } groups[] = {{"recorded", hmi::model::RecordedCurveGroup, hmi::views2d::RecordedCurveKind},
                      {"computed", hmi::model::ComputedCurveGroup, hmi::views2d::ComputedCurveKind},
                      {"correction", hmi::model::CorrectionCurveGroup, hmi::views2d::CorrectionCurveKind}};
        for (const auto& g : groups) {
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(g.name), QLatin1String(what))));
            };
            row("asked and shown") << int(g.group) << g.kind << 3 << true << true << true;
            row("asked, not shown") << int(g.group) << g.kind << 3 << true << false << true;
            row("another mode") << int(g.group) << g.kind << 2 << true << true << false;
        }
        // Only the correction curve has an active switch of its own.
        QTest::newRow("correction, not enabled") << int(hmi::model::CorrectionCurveGroup)
                                                 << int(hmi::views2d::CorrectionCurveKind) << 3 << false << true << false;
    }
    void curveCursorsFollowTheirGroups()
    {
        QFETCH(int, group);
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, active);
        QFETCH(bool, display);
        QFETCH(bool, offered);
        HostedAScan hosted(m_rows.open(runFile("vlcfg")));
        const auto curveGroup = hmi::model::CurveGroup(group);
        hmi::model::SwitchableBoolLeaf* switchLeaf = nullptr;
        {
            ParamSysLocker locker(false);
            hmi::model::ViewNode* node = hosted.view->viewNode();
            const hmi::model::CurveGroupLeaves leaves = hmi::model::curveGroupLeaves(*node->scan(), curveGroup);
            QVERIFY(leaves.mode);
            leaves.mode->setValue(mode);
            if (leaves.active)
                leaves.active->setValue(active);
            switchLeaf = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings,
                                                                                    hmi::model::curveGroupDisplaySwitch(curveGroup));
            QVERIFY(switchLeaf);
            hmi::model::ViewItemWriteLock write(node);
            switchLeaf->setValue(display);
        }
        QTRY_COMPARE(switchLeaf->isSwitchedOn(), offered);
        QTRY_COMPARE(hosted.view->cursors().hasKind(kind), offered && display);
        // The other groups' curves stay away.
        for (int other : {int(hmi::views2d::RecordedCurveKind), int(hmi::views2d::ComputedCurveKind),
                          int(hmi::views2d::CorrectionCurveKind)})
            if (other != kind)
                QVERIFY(!hosted.view->cursors().hasKind(other));
        if (!offered || !display)
            return;
        {
            ParamSysLocker locker(false);
            hmi::model::curveGroupLeaves(*hosted.view->viewNode()->scan(), curveGroup).mode->setValue(0);
        }
        QTRY_VERIFY(!hosted.view->cursors().hasKind(kind));
        QVERIFY(!switchLeaf->isSwitchedOn());
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
    QStringList m_boxes;
};

QTEST_MAIN(TestAScanView)
#include "tst_ascanview.moc"
