// The merged views on the sample recording: what they read into their merged layout, the
// grid merge's settings from it, the Merged C-Scan's picture against the stored frames
// under its followed gate and, without one, the holes where the plate puts them, and its
// CSV export on a thread of its own (progress dialog,
// the result written or the user told, a view closed while it runs). Pictures go to
// GRAB_DIR.

#include "cellcompare.h"
#include "gatetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/mergedviews.h"
#include "views2d/paintercontext.h"

#include "base/appmessagebox.h"
#include "ui/currentfileid.h"
#include "base/messagebox.h"
#include "model/config/encoderaxisnode.h"
#include "model/state/cursornode.h"
#include "model/state/viewrolesettings.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace viewtest;

namespace {

// The recording's scan positions run from 0 in steps of 1 (mm); each frame's first
// attribute is its position in thousandths.
int positionOf(FileNode* file, qint64 key)
{
    QByteArray bytes;
    {
        ParamSysLocker locker;
        bytes = file->store()->readBlock(key);
    }
    const BlockChain chain{bytes.constData(), bytes.size()};
    return chain.hasValidHead() ? int(std::lround(qint32(chain.head().attributeA) / 1000.0)) : -1;
}

// The strongest magnitude of a law's samples in [first, last].
int strongestInGate(const QVector<qint16>& frame, int law, int first, int last)
{
    const int samples = plate().samples;
    int best = 0;
    for (int s = first; s <= last; ++s)
        best = std::max(best, std::abs(int(frame[law * samples + s])));
    return best;
}

// The magnitudes a merged grid of lines x length shows for the recording: each stored
// frame on the line of its position, across it one law per band of cells, each cell the
// law's strongest magnitude in [first, last] when it reaches the threshold; the no-result
// code elsewhere. Empty when a frame lies off the grid.
QVector<int> expectedGrid(FileNode* file, int lines, int length, int first, int last, int threshold)
{
    QList<qint64> keys;
    {
        ParamSysLocker locker;
        keys = file->store()->blockIds();
    }
    const int laws = lawCount();
    QVector<int> expected(lines * length, int(noResultSample));
    for (qint64 key : keys) {
        const int line = positionOf(file, key);
        const QVector<qint16> frame = storedFrame(file, int(key));
        if (line < 0 || line >= lines || frame.size() != laws * plate().samples)
            return {};
        for (int i = 0; i < length; ++i) {
            const int law = int(std::lround(double(i) / length * (laws - 1)));
            const int strongest = strongestInGate(frame, law, first, last);
            if (strongest >= threshold)
                expected[line * length + i] = strongest;
        }
    }
    return expected;
}

struct Merged : HostedView
{
    Merged(FileNode* file, int code, QSize size = QSize(160, 120), int orientation = -1)
        : HostedView(file, code, size, orientation)
    {
        if (view)
            view->applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
    }
    MergedCScanView* cscan() const { return dynamic_cast<MergedCScanView*>(view.get()); }
    QVector<qint16> held()
    {
        ViewLocker locker(view.get());
        const QList<SampleBuffer>& results = view->worker()->heldResults();
        if (results.isEmpty())
            return {};
        const SampleBuffer& first = results.constFirst();
        return QVector<qint16>(first.constData(), first.constData() + first.count());
    }
    // The magnitudes of the held grid; the no-result code stays itself.
    QVector<int> heldMagnitudes()
    {
        const QVector<qint16> grid = held();
        QVector<int> shown(grid.size());
        for (int i = 0; i < grid.size(); ++i)
            shown[i] = grid[i] == noResultSample ? int(noResultSample) : std::abs(int(grid[i]));
        return shown;
    }
    void saveGrab(const QString& name)
    {
        ViewLocker locker(view.get());
        PainterContext* context = view->image().painter.get();
        QVERIFY(context);
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        context->lock();
        const QImage grab = context->frontImage()->copy();
        context->unlock();
        QVERIFY(grab.save(QStringLiteral(GRAB_DIR "/%1.png").arg(name)));
    }
};

} // namespace

class TestMergedViews : public QObject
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
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init()
    {
        m_boxes.clear();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup()
    {
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    // The grid merge takes the merged layout field for field; a field put into the wrong
    // setting shows here (every value differs).
    void gridSettingsFollowTheLayout()
    {
        MergedLayout m;
        m.lineCount = 81;
        m.positionCount = 40;
        m.scanStep = 360.0;
        m.scanFlag = true;
        m.param1 = 1.5;
        m.param2 = 2.5;
        m.bandPixels = 96.0;
        m.param3 = -3.5;
        m.param4 = 0.25;
        m.elementSpan = 19.2;
        m.indexExtent = 40.0;
        m.gateSync = true;
        m.multiLine = false;
        const AccumulatorSettings s = gridSettingsOf(m);
        QCOMPARE(s.limit, 81);
        QCOMPARE(s.lineCountMinusOne, 40);
        QCOMPARE(s.wrapPeriod, 360.0);
        QCOMPARE(s.wrap, true);
        QCOMPARE(s.firstOrigin, 1.5);
        QCOMPARE(s.firstStep, 2.5);
        QCOMPARE(s.lineLength, 96.0);
        QCOMPARE(s.secondOrigin, -3.5);
        QCOMPARE(s.secondStep, 0.25);
        QCOMPARE(s.secondExtentA, 19.2);
        QCOMPARE(s.secondExtentB, 40.0);
        QCOMPARE(s.selectBySideValue, true);
        QCOMPARE(s.handOnWithValue, false);
    }

    // One aperture position's share of the pixels across: its span over the whole index
    // axis, rounded; nothing for a span of 0 or an axis of no length.
    void bandLines_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("extent");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lines");
        QTest::newRow("no index travel: all of it") << 3.67 << 0.0 << 100 << 100;
        QTest::newRow("a quarter") << 10.0 << 30.0 << 100 << 25;
        QTest::newRow("rounded") << 1.0 << 2.0 << 100 << 33;
        QTest::newRow("half rounds up") << 1.0 << 7.0 << 4 << 1;
        QTest::newRow("span 0") << 0.0 << 30.0 << 100 << 0;
        QTest::newRow("span and extent 0") << 0.0 << 0.0 << 100 << 0;
        QTest::newRow("no pixels") << 10.0 << 30.0 << 0 << 0;
        QTest::newRow("negative size") << 10.0 << 30.0 << -8 << 0;
        QTest::newRow("extent cancels the span") << 5.0 << -5.0 << 100 << 0;
        QTest::newRow("not a number") << std::nan("") << 1.0 << 100 << 0;
    }
    void bandLines()
    {
        QFETCH(double, span);
        QFETCH(double, extent);
        QFETCH(int, size);
        QFETCH(int, lines);
        QCOMPARE(mergedBandLines(span, extent, size), lines);
    }

    // On the recording: the counts and axes of the encoder setup, the element span of
    // the scan, the band by orientation (the Merged Top View none), the export's band of
    // every element record, and a gate in first-crossing mode asking for the side-value
    // selection only with the view's alternative mode.
    void layoutOfTheRecording_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("exportVariant");
        QTest::addColumn<int>("gateMode");
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<double>("band");
        QTest::addColumn<bool>("gateSync");
        QTest::addColumn<bool>("multiLine");
        // The view is 160 x 120; the recording has one index position and 7 element records.
        QTest::newRow("C-scan, orientation 0: the height") << 36 << 0 << false << -1 << 0 << 120.0 << false << true;
        QTest::newRow("C-scan, orientation 2: the width") << 36 << 2 << false << -1 << 0 << 160.0 << false << true;
        QTest::newRow("C-scan, export") << 36 << 0 << true << -1 << 0 << 7.0 << false << false;
        QTest::newRow("crossing gate, alternative mode") << 36 << 0 << false << 1 << 1 << 120.0 << true << true;
        QTest::newRow("crossing gate, plain mode") << 36 << 0 << false << 1 << 0 << 120.0 << false << true;
        QTest::newRow("peak gate, alternative mode") << 36 << 0 << false << 0 << 1 << 120.0 << false << true;
        QTest::newRow("top view: no band") << 37 << 0 << false << -1 << 0 << 0.0 << false << true;
    }
    void layoutOfTheRecording()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        QFETCH(bool, exportVariant);
        QFETCH(int, gateMode);
        QFETCH(int, displayMode);
        QFETCH(double, band);
        QFETCH(bool, gateSync);
        QFETCH(bool, multiLine);

        FileNode* file = openFile(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        Merged hosted(file, code, QSize(160, 120), orientation);
        QVERIFY(hosted.view);
        if (gateMode >= 0) {
            ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{10, 50, 20.0, gateMode, false});
            QVERIFY(gate);
            refer(*hosted.view, nullptr, gate, true);
        }
        hosted.view->setDisplayModeA(displayMode);
        MergedLayout m;
        if (code == 36)
            m = hosted.cscan()->readMergedLayout(exportVariant);
        else
            m = dynamic_cast<MergedTopView*>(hosted.view.get())->readMergedLayout(exportVariant);

        ParamSysLocker locker;
        hmi::model::EncoderSetupNode* setup = file->config()->encoderSetup();
        QCOMPARE(m.lineCount, setup->frameCount()->value());
        QCOMPARE(m.positionCount, setup->axis(0)->count()->value());
        QCOMPARE(m.param1, setup->axis(0)->origin()->value());
        QCOMPARE(m.param2, setup->axis(0)->step()->value());
        QCOMPARE(m.param3, setup->axis(1)->origin()->value());
        QCOMPARE(m.param4, setup->axis(1)->step()->value());
        QCOMPARE(m.indexExtent, setup->axis(1)->end()->value() - setup->axis(1)->start()->value());
        const QVector<hmi::model::BeamOutlineRecord> records = hosted.view->viewNode()->scan()->beamTable().first();
        QCOMPARE(records.size(), 7);
        QVERIFY(m.elementSpan > 0.0);
        QCOMPARE(m.elementSpan, hmi::model::vectorExtentMax(records) - hmi::model::vectorExtentMin(records));
        QCOMPARE(m.bandPixels, band);
        QCOMPARE(m.gateSync, gateSync);
        QCOMPARE(m.multiLine, multiLine);
    }

    // A scan of kind 2 or 3 (the configuration alone: the recording's data fix its kind)
    // merges one line: one pixel line per scan line, the band the index axis's count
    // (Merged C-Scan), no multi-line merge; the export's band too.
    void singleLineScans_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exportVariant");
        for (int code : {36, 37})
            for (int kind : {2, 3})
                QTest::addRow("%d, kind %d", code, kind) << code << kind << false;
        QTest::newRow("36, kind 2, export") << 36 << 2 << true;
    }
    void singleLineScans()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(bool, exportVariant);
        FileNode* file = openFile(runFile("vlcfg"));
        int indexCount = 0;
        {
            ParamSysLocker locker(false);
            auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
            QVERIFY(entry && entry->scanObject());
            QVERIFY(entry->scanObject()->kind().setValue(hmi::param::ScanKind(kind)));
            indexCount = file->config()->encoderSetup()->axis(1)->count()->value();
        }
        Merged hosted(file, code, QSize(160, 120));
        QVERIFY(hosted.view);
        MergedLayout m;
        DataLayoutRecord record;
        if (code == 36) {
            m = hosted.cscan()->readMergedLayout(exportVariant);
            hosted.cscan()->readDataLayout(record);
        } else {
            auto* top = dynamic_cast<MergedTopView*>(hosted.view.get());
            m = top->readMergedLayout(exportVariant);
            top->readDataLayout(record);
        }
        QVERIFY(!m.multiLine);
        QCOMPARE(m.bandPixels, code == 36 ? double(indexCount) : 0.0);
        QVERIFY(record.resampledLine);
        QCOMPARE(int(record.resampledLength), 1);
    }

    // The Merged C-Scan's picture: one grid line per scan position, the frame of each
    // position on its line, across it the laws' strongest samples inside the followed
    // gate, one law per band of pixels; lines without a frame stay empty.
    void pictureOfTheGate()
    {
        FileNode* file = openFile(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        Merged hosted(file, 36, QSize(160, 120));
        MergedCScanView* view = hosted.cscan();
        QVERIFY(view);
        const int samples = plate().samples;
        const int first = samples / 4;
        const int last = samples * 3 / 4;
        ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{first, last, 0.0, 0, true});
        QVERIFY(gate);
        refer(*view, nullptr, gate, true);

        const MergedLayout m = view->readMergedLayout(false);
        const int lines = m.positionCount + 1;
        const int length = int(m.bandPixels);
        QCOMPARE(length, 120);

        // The magnitudes the grid must show, from the stored frames.
        const QVector<int> expected = expectedGrid(file, lines, length, first, last, 0);
        QVERIFY(!expected.isEmpty());
        // Results asked for before the view followed the gate may come first.
        view->refresh();
        if (QTest::qWaitFor([&] { return hosted.heldMagnitudes() == expected; }, flowTimeoutMs))
            return saveGrab(hosted);
        compareCells(hosted.heldMagnitudes(), expected, length);
    }

    // Without a gate cursor to follow, the Merged C-Scan shows each law's strongest sample
    // of the whole trace, as the C-scan does: each hole where the law's own ray passes
    // through its centre, within one scan step, wherever its echo stands above the wedge
    // interface's. The truth from the plate: the ray leaves the array's middle (h above the
    // part, c along it from the probe's position) at the incidence sin α = (cw / cS)·sin β,
    // enters c + h·tan α ahead of the probe's position and crosses the
    // hole's depth d·tan β further on; the hole's echo spreads as exp(−αL)/√L over the path
    // L to the hole's surface, the interface's is half of 1/√(the wedge path).
    void holesWithoutAGate()
    {
        const sampledata::PlateSetup setup = plate();
        FileNode* file = openFile(runFile("vldata"));
        Merged hosted(file, 36, QSize(320, 240));
        MergedCScanView* view = hosted.cscan();
        QVERIFY(view);
        view->refresh();
        // The grid is handed on while it fills: wait for a frame on the line of every position.
        QVector<int> grid;
        QVERIFY(QTest::qWaitFor(
            [&] {
                grid = hosted.heldMagnitudes();
                const int length = view->shapeLineLength();
                if (length <= 0 || grid.size() != view->shapeLines() * length || view->shapeLines() < setup.positions)
                    return false;
                for (int line = 0; line < setup.positions; ++line)
                    for (int i = 0; i < length; ++i)
                        if (grid[line * length + i] == int(noResultSample))
                            return false;
                return true;
            },
            flowTimeoutMs));
        // The picture of it for a look, once the view has drawn the whole grid.
        QTest::qWait(3000);
        hosted.saveGrab(QStringLiteral("merged-cscan-no-gate"));
        const int length = view->shapeLineLength();
        const int laws = lawCount();
        QVERIFY(length >= laws);
        const double radians = M_PI / 180.0;
        int checked = 0;
        for (int l = 0; l < laws; ++l) {
            const double beta = (setup.firstAngle + l * setup.angleStep) * radians;
            const double alpha = std::asin(setup.wedgeVelocity / setup.shearVelocity * std::sin(beta));
            const double entry = setup.arrayCentreX + setup.wedgeHeight * std::tan(alpha);
            const double wedgePath = setup.wedgeHeight / std::cos(alpha);
            const double interface = 0.5 / std::sqrt(wedgePath);
            // The law's cells: the band across the line the law is resampled to.
            int cell = 0;
            while (cell < length && std::lround(double(cell) / length * (laws - 1)) < l)
                ++cell;
            for (const sampledata::SideDrilledHole& hole : setup.holes) {
                const double expected = (hole.x - entry - hole.depth * std::tan(beta)) / setup.positionStep;
                const double path = hole.depth / std::cos(beta) - setup.holeDiameter / 2.0;
                const double echo = std::exp(-setup.attenuation * path) / std::sqrt(path);
                const int nearest = int(std::lround(expected));
                if (echo < 1.5 * interface || nearest < 3 || nearest + 3 >= setup.positions)
                    continue;
                int found = nearest - 3;
                for (int line = nearest - 3; line <= nearest + 3; ++line)
                    if (grid[line * length + cell] > grid[found * length + cell])
                        found = line;
                qInfo("law %d, hole at %.0f: expected position %.2f, strongest at %d (%d)", l, hole.x, expected, found,
                      grid[found * length + cell]);
                QVERIFY2(std::fabs(found - expected) <= 1.0,
                         qPrintable(QStringLiteral("law %1, hole at %2: %3 for %4").arg(l).arg(hole.x).arg(found).arg(expected)));
                ++checked;
            }
        }
        // The shallow holes stand above the interface for several laws each.
        QVERIFY2(checked >= int(setup.holes.size()), qPrintable(QString::number(checked)));
    }

    // The Merged Top View: each line across the laws' strongest samples of the whole trace
    // that reach the threshold of its cursor's level (percent of full scale); a new level
    // of the cursor's first point reaches the picture from the event loop.
    void topViewThreshold_data()
    {
        QTest::addColumn<double>("level");
        QTest::newRow("level 0: every law") << 0.0;
        QTest::newRow("level 20") << 20.0;
        QTest::newRow("level 25") << 25.0;
    }
    void topViewThreshold()
    {
        QFETCH(double, level);
        FileNode* file = openFile(runFile("vldata"));
        Merged hosted(file, 37, QSize(160, 120));
        auto* view = dynamic_cast<MergedTopView*>(hosted.view.get());
        QVERIFY(view);
        const QList<MeasurementBinding> bindings = view->boundMeasurements();
        QCOMPARE(bindings.size(), 1);
        QCOMPARE(bindings.first().code, 5);
        QCOMPARE(bindings.first().cursorId, view->boundCursorId());
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = view->boundCursorNode()->point(0);
            hmi::model::ViewItemWriteLock write(view->viewNode());
            point->extractionLevel->setValue(level);
        }
        const qint16 threshold = LineLayoutHelper::levelCode(level);
        QTRY_COMPARE(view->threshold(), threshold);

        const MergedLayout m = view->readMergedLayout(false);
        QCOMPARE(m.bandPixels, 0.0);
        const int lines = m.positionCount + 1;
        int length = 0;
        {
            ViewLocker locker(view);
            length = view->image().viewLineLength;
        }
        QCOMPARE(length, 120);
        const QVector<int> expected = expectedGrid(file, lines, length, 0, plate().samples - 1, threshold);
        QVERIFY(!expected.isEmpty());
        const QVector<int> all = expectedGrid(file, lines, length, 0, plate().samples - 1, 0);
        const int below = int(std::count(expected.cbegin(), expected.cend(), int(noResultSample))
                              - std::count(all.cbegin(), all.cend(), int(noResultSample)));
        // The rows pick levels that leave some laws out and keep others.
        QCOMPARE(below > 0, level > 0.0);
        QVERIFY(std::count(expected.cbegin(), expected.cend(), int(noResultSample)) < expected.size());
        QVERIFY(QTest::qWaitFor([&] { return hosted.heldMagnitudes() == expected; }, flowTimeoutMs));
    }

    // The export runs beside the event loop: a window-modal progress dialog over the
    // view, the file written once the grid arrives (one row per scan position, every
    // element record of the index position across), the dialog gone.
    void exportWritesTheGrid()
    {
        FileNode* file = openFile(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        Merged hosted(file, 36);
        MergedCScanView* view = hosted.cscan();
        QVERIFY(view);
        ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{10, plate().samples - 10, 0.0, 0, true});
        refer(*view, nullptr, gate, true);
        // The export's header names the window's file.
        hosted.item.setProperty(hmi::ui::currentFileIdProperty, file->objectName());
        const QString path = m_folder->filePath(QStringLiteral("merged.csv"));
        QVERIFY(view->exportToCsv(path));
        QVERIFY(view->isExporting());
        QVERIFY(view->progressDialog());
        QCOMPARE(view->progressDialog()->windowModality(), Qt::WindowModal);
        QCOMPARE(view->progressDialog()->maximum(), view->sampleIndices().size());
        QVERIFY(!view->exportToCsv(path)); // one at a time
        // A progress step processes no events: the export's end, queued meanwhile, would
        // delete the dialog under the step.
        bool delivered = false;
        QMetaObject::invokeMethod(
            view, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        for (int step : {1, 2})
            QVERIFY(QMetaObject::invokeMethod(view, "slotExportProgress", Qt::DirectConnection, Q_ARG(int, step)));
        QVERIFY(!delivered);
        QCOMPARE(view->progressDialog()->value(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isExporting(), flowTimeoutMs);
        QVERIFY(!view->progressDialog());
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int gridLines = view->readMergedLayout(true).positionCount + 1;
        int dataRows = 0;
        int filledRows = 0;
        for (const QString& row : rows) {
            const QStringList cells = row.split(QRegularExpression(QStringLiteral("[;,\\t]")));
            bool isNumber = false;
            cells.first().toInt(&isNumber);
            if (!isNumber || cells.size() != 1 + 7)
                continue;
            ++dataRows;
            if (!cells.at(1).contains(QLatin1String(CsvViewDataExporter::placeholderText)))
                ++filledRows;
        }
        QCOMPARE(dataRows, gridLines);
        QCOMPARE(filledRows, int(file->store()->blockIds().size()));
    }

    // In the alternative mode the export's table is headed by the view's export setting,
    // once it is set; otherwise the table stands alone.
    void exportHeading_data()
    {
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("headed");
        const QString text = QStringLiteral("Weld 7, root pass");
        QTest::newRow("alternative mode, set") << 1 << text << true;
        QTest::newRow("alternative mode, default") << 1 << QString() << false;
        QTest::newRow("plain mode, set") << 0 << text << false;
    }
    void exportHeading()
    {
        QFETCH(int, displayMode);
        QFETCH(QString, setting);
        QFETCH(bool, headed);
        FileNode* file = openFile(runFile("vldata"));
        Merged hosted(file, 36);
        MergedCScanView* view = hosted.cscan();
        QVERIFY(view);
        hosted.item.setProperty(hmi::ui::currentFileIdProperty, file->objectName());
        view->setDisplayModeA(displayMode);
        {
            ParamSysLocker locker(false);
            hmi::model::ViewItemWriteLock write(view->viewNode());
            auto* leaf = hmi::model::viewRoleSetting<hmi::model::SwitchableTextLeaf>(
                view->viewNode()->settings, hmi::model::ViewRoleDefinitions::ExportSetting);
            QVERIFY(leaf);
            leaf->setValue(setting);
            QCOMPARE(leaf->value(), setting);
        }
        const QString path = m_folder->filePath(QStringLiteral("headed.csv"));
        QVERIFY(view->exportToCsv(path));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isExporting(), flowTimeoutMs);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString content = QString::fromUtf8(csv.readAll());
        // The header block's rows begin with '#'; the heading is the first row after it.
        const QStringList rows = content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int first = 0;
        while (first < rows.size() && rows.at(first).startsWith(QLatin1Char('#')))
            ++first;
        QVERIFY(first > 0 && first < rows.size());
        const QString quoted = hmi::ui::CsvDocument::quoted(QStringLiteral("Weld 7, root pass"));
        QCOMPARE(rows.at(first) == quoted, headed);
        QCOMPARE(content.count(QStringLiteral("Weld 7")), headed ? 1 : 0);
    }

    // What the user hears: a file that cannot be written, a grid that never came (the
    // dialog closes, nothing is written).
    void exportTellsTheUser()
    {
        FileNode* file = openFile(runFile("vldata"));
        Merged hosted(file, 36);
        MergedCScanView* view = hosted.cscan();
        QVERIFY(view);
        const QString unwritable = m_folder->filePath(QStringLiteral("missing/merged.csv"));
        QVERIFY(view->exportToCsv(unwritable));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isExporting(), flowTimeoutMs);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains(QDir::toNativeSeparators(unwritable)), qPrintable(m_boxes.first()));
        m_boxes.clear();

        // A wrapped scan axis of period 0 places no line: the grid stays empty.
        {
            ParamSysLocker locker(false);
            QVERIFY(file->config()->encoderSetup()->wrapFlag()->setFromVariant(true));
            QVERIFY(file->config()->encoderSetup()->wrapPeriod()->setFromVariant(0.0));
        }
        const QString path = m_folder->filePath(QStringLiteral("empty.csv"));
        QVERIFY(view->exportToCsv(path));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isExporting(), flowTimeoutMs);
        QVERIFY(!view->progressDialog());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains(QDir::toNativeSeparators(path)), qPrintable(m_boxes.first()));
    }

    // A view closed while its export runs stops it and waits for it: nothing is written
    // and nothing reaches the gone view.
    void closingTheViewEndsTheExport()
    {
        FileNode* file = openFile(runFile("vldata"));
        const QString path = m_folder->filePath(QStringLiteral("closed.csv"));
        {
            Merged hosted(file, 36);
            QVERIFY(hosted.cscan());
            QVERIFY(hosted.cscan()->exportToCsv(path));
        }
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(m_boxes.isEmpty());
    }

private:
    void saveGrab(Merged& hosted)
    {
        QTRY_VERIFY(hosted.view->image().painter);
        hosted.saveGrab(QStringLiteral("merged-cscan"));
    }

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_boxes;
};

QTEST_MAIN(TestMergedViews)
#include "tst_mergedviews.moc"
