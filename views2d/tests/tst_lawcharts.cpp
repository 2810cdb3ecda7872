// The law charts on the sample recording of a sectorial plate, made by their codes as the
// view factory makes them: per law, the strongest sample of the law's samples in the
// scan's interval (the whole A-scan, or the data window while it is in use) and where it
// lies, read apart from the views from the stored frame; the trace and the position curve
// through those points; the markers of the data window; nothing but the background across
// the laws' other orientations. Each picture is saved to GRAB_DIR.

#include "viewtestsupport.h"

#include "views2d/lawamplitudeviews.h"
#include "views2d/lawmetalpathview.h"

#include "model/config/scannode.h"
#include "model/palettes/palettestore.h"
#include "model/state/viewnode.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>

using namespace viewtest;

namespace {

// The data window the rows turn on: a third of the A-scan from its third, detection level
// 3000 counts.
struct Window
{
    bool on = false;
    int start = 0;
    int width = 0;
    int level = 3000;
};

Window windowOf(bool on)
{
    const int n = plate().samples;
    return Window{on, n / 3, n / 3, 3000};
}

// The scan's data window as given; false when the scan took another.
bool setDataWindow(FileNode* file, const Window& window)
{
    ParamSysLocker locker;
    auto* scan = dynamic_cast<hmi::model::ScanNode*>(file->config()->scans()->children().first());
    if (!scan)
        return false;
    scan->dataWindowStart().setValue(window.start);
    scan->dataWindowWidth().setValue(window.width);
    scan->dataWindowCentre().setValue(window.start + window.width / 2);
    scan->dataWindowLevel().setValue(window.level);
    scan->dataWindowFlag().setValue(window.on);
    return scan->dataWindowStart().value() == window.start && scan->dataWindowWidth().value() == window.width
        && scan->dataWindowCentre().value() == window.start + window.width / 2
        && scan->dataWindowLevel().value() == window.level && scan->dataWindowFlag().value() == window.on;
}

struct Chart : HostedView
{
    Chart(FileNode* file, int code, int orientation = -1)
        : HostedView(file, code, QSize(8 * lawCount() + 1, 121), orientation)
    {
    }
    LineChartViewBase* chart() const { return dynamic_cast<LineChartViewBase*>(view.get()); }

    // Asks for the picture and waits until a result of one value per law was drawn.
    bool drawn()
    {
        view->refresh();
        return QTest::qWaitFor(
            [&] {
                ViewLocker locker(view.get());
                const LineChartLayout* layout = chart()->chartLayout();
                return layout && layout->values.size() == lawCount() && !view->worker()->heldResults().isEmpty();
            },
            flowTimeoutMs);
    }
    LineChartLayout layout()
    {
        ViewLocker locker(view.get());
        return *chart()->chartLayout();
    }
    QImage picture()
    {
        ViewLocker locker(view.get());
        PainterContext* context = view->image().painter.get();
        context->lock();
        const QImage front = context->frontImage()->copy();
        context->unlock();
        return front;
    }
    void saveGrab(const QString& name)
    {
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        QVERIFY(picture().save(QStringLiteral(GRAB_DIR "/%1.png").arg(name)));
    }
};

QRgb opaque(QRgb colour)
{
    return colour | 0xff000000u;
}

} // namespace

class TestLawCharts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_file.beginRow(); }
    void cleanup()
    {
        m_file.endRow();
        QCoreApplication::processEvents();
    }

    // Each law's value is the strongest sample of its samples in the interval (by
    // magnitude), at the position the chart keeps; the amplitude charts draw their trace
    // through each law's value, the metal-path charts their curve through each position.
    void peaksOfTheFrame_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("windowOn");
        for (int code : {43, 44, 45, 46})
            for (bool on : {false, true})
                QTest::addRow("%d, data window %s", code, on ? "on" : "off") << code << on;
    }
    void peaksOfTheFrame()
    {
        QFETCH(int, code);
        QFETCH(bool, windowOn);
        FileNode* file = m_file.open(runFile("vldata"));
        const Window window = windowOf(windowOn);
        QVERIFY(setDataWindow(file, window));
        Chart hosted(file, code);
        QVERIFY(hosted.chart());
        QVERIFY(hosted.drawn());
        hosted.saveGrab(QStringLiteral("lawchart-%1-window-%2").arg(code).arg(windowOn ? "on" : "off"));

        const int laws = lawCount();
        const int n = plate().samples;
        const int first = windowOn ? window.start : 0;
        const int last = windowOn ? window.start + window.width - 1 : n - 1;
        const QVector<qint16> frame = storedFrame(file, 0);
        QCOMPARE(frame.size(), laws * n);
        const LineChartLayout layout = hosted.layout();
        QCOMPARE(layout.positions.size(), laws);
        for (int law = 0; law < laws; ++law) {
            int strongest = 0;
            for (int s = first; s <= last; ++s)
                if (frame[law * n + s] != -32768)
                    strongest = std::max(strongest, std::abs(int(frame[law * n + s])));
            const int value = layout.values[law];
            const int position = layout.positions[law];
            const QString where =
                QStringLiteral("law %1: %2 at %3, strongest %4").arg(law).arg(value).arg(position).arg(strongest);
            QVERIFY2(position >= law * n + first && position <= law * n + last, qPrintable(where));
            QVERIFY2(frame[position] == value && std::abs(value) == strongest, qPrintable(where));
        }

        const QImage picture = hosted.picture();
        ViewImage& image = hosted.view->image();
        if (auto* amplitude = dynamic_cast<LawAmplitudeView*>(hosted.view.get())) {
            const LawAmplitudeRecord record = amplitude->record();
            QCOMPARE(record.valuePixels.size(), image.lastCode - image.firstCode + 1);
            const int levelRow = record.valuePixels[record.stepOf(window.level)];
            for (int law = 0; law < laws; ++law) {
                const int row = record.valuePixels[record.stepOf(layout.values[law])];
                // The level line of the type-44 chart is drawn over the trace.
                if (windowOn && code == LawAmplitudeViewB::typeCode && row == levelRow)
                    continue;
                QCOMPARE(opaque(picture.pixel(layout.lawColumn(law), row)), opaque(image.aScanColour));
            }
        } else {
            auto* path = dynamic_cast<LawMetalPathView*>(hosted.view.get());
            QVERIFY(path);
            const LawPathRecord record = path->record();
            QCOMPARE(record.firstSamples, QList<int>(QVector<int>(laws, first).toList()));
            QCOMPARE(record.lastSamples, QList<int>(QVector<int>(laws, last).toList()));
            const QList<QPolygon> curves =
                lawPositionCurves(layout, record.firstSamples, record.lastSamples, picture.height());
            QCOMPARE(curves.size(), 1);
            QCOMPARE(curves.first().size(), laws);
            for (const QPoint& point : curves.first())
                QCOMPARE(opaque(picture.pixel(point)), opaque(image.envelopeColour));
        }
    }

    // The markers of the data window: the amplitude charts' window at its detection level
    // (and the level line of the type-44 chart), the metal-path chart's start, end and
    // centre over the interval; none for the type-46 chart or with the window off. A
    // change of the window reaches the record.
    void windowMarkers_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {43, 44, 45, 46})
            QTest::addRow("%d", code) << code;
    }
    void windowMarkers()
    {
        QFETCH(int, code);
        FileNode* file = m_file.open(runFile("vldata"));
        const Window window = windowOf(true);
        QVERIFY(setDataWindow(file, window));
        Chart hosted(file, code);
        QVERIFY(hosted.drawn());
        const QImage picture = hosted.picture();
        const int laws = lawCount();
        const LineChartLayout layout = hosted.layout();
        const int right = layout.lawColumn(laws - 1);
        // A marker row: every column from the left edge to the last law's in its colour,
        // dashes leaving gaps.
        auto marked = [&](int row, QRgb colour) {
            int hits = 0;
            for (int x = 0; x <= right; ++x)
                hits += opaque(picture.pixel(x, row)) == opaque(colour);
            return hits > (right + 1) / 3;
        };
        if (auto* amplitude = dynamic_cast<LawAmplitudeView*>(hosted.view.get())) {
            const LawAmplitudeRecord record = amplitude->record();
            QVERIFY(record.windowPresent);
            QCOMPARE(record.windowCentre, window.level - hosted.view->image().firstCode);
            const int row = record.valuePixels[record.windowCentre];
            const bool onBlack = (hosted.view->image().background & 0x00FFFFFFu) == 0;
            if (code == LawAmplitudeViewB::typeCode)
                QVERIFY(marked(row, onBlack ? chartLevelColourOnBlack : chartLevelColour));
            else
                QVERIFY(marked(row, chartWindowColour));
        } else {
            auto* path = dynamic_cast<LawMetalPathView*>(hosted.view.get());
            LawPathRecord record = path->record();
            QCOMPARE(record.pathLow, double(window.start));
            QCOMPARE(record.pathHigh, double(window.start + window.width - 1));
            QCOMPARE(record.windowStart, double(window.start));
            QCOMPARE(record.windowCentre, double(window.start + window.width / 2));
            const int h = picture.height() - 1;
            const double centre = (record.windowCentre - record.pathLow) / (record.pathHigh - record.pathLow);
            const int centreRow = int(std::lround(centre * h));
            for (int row : {0, h, centreRow})
                QCOMPARE(marked(row, chartWindowColour), code == LawMetalPathView::typeCode);

            // A narrower window reaches the record without another view.
            Window narrower = window;
            narrower.width = window.width / 2;
            QVERIFY(setDataWindow(file, narrower));
            const double narrowerHigh = narrower.start + narrower.width - 1;
            QVERIFY(QTest::qWaitFor([&] { return path->record().pathHigh == narrowerHigh; }, flowTimeoutMs));
        }
        hosted.saveGrab(QStringLiteral("lawchart-%1-markers").arg(code));
    }

    // With the envelope on, a picture's values and positions are held where they are not
    // below the held ones (0 at first); switched off, the held ones start again.
    void envelopeHoldsThePeaks_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {43, 45})
            QTest::addRow("%d", code) << code;
    }
    void envelopeHoldsThePeaks()
    {
        QFETCH(int, code);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setDataWindow(file, windowOf(false)));
        Chart hosted(file, code);
        hosted.chart()->setEnvelope(true);
        QVERIFY(hosted.chart()->isEnvelopeOn());
        QVERIFY(hosted.drawn());
        QVERIFY(QTest::qWaitFor([&] { return hosted.layout().heldMaxima != QVector<qint16>(lawCount(), 0); },
                                flowTimeoutMs));
        const LineChartLayout layout = hosted.layout();
        for (int law = 0; law < lawCount(); ++law) {
            const bool held = layout.values[law] >= 0;
            QCOMPARE(layout.heldMaxima[law], held ? layout.values[law] : qint16(0));
            QCOMPARE(layout.heldPositions[law], held ? layout.positions[law] : 0);
        }
        hosted.saveGrab(QStringLiteral("lawchart-%1-envelope").arg(code));
        hosted.chart()->setEnvelope(false);
        QVERIFY(!hosted.chart()->isEnvelopeOn());
        QCOMPARE(hosted.layout().heldMaxima, QVector<qint16>(lawCount(), 0));
    }

    // With the laws along y the charts draw their background only.
    void otherOrientationsShowTheBackground_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        for (int code : {43, 45})
            for (int orientation : {2, 3})
                QTest::addRow("%d, orientation %d", code, orientation) << code << orientation;
    }
    void otherOrientationsShowTheBackground()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setDataWindow(file, windowOf(true)));
        Chart hosted(file, code, orientation);
        QVERIFY(hosted.drawn());
        const QImage picture = hosted.picture();
        const QRgb background = opaque(picture.pixel(0, 0));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(opaque(picture.pixel(x, y)), background);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_file;
};

QTEST_MAIN(TestLawCharts)
#include "tst_lawcharts.moc"
