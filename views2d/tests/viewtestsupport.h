#pragma once
// What the view tests share: the sample recording of a sectorial plate, a view kind of
// their own with one fill routine, and a view built as the view factory builds one.

#include "views2d/samples/decodersettings.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/viewbase.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"
#include "views2d/viewwidget.h"

#include "tools/sampledata/platemodel.h"

#include "base/logger.h"
#include "base/valuestore.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "model/worker/framelayout.h"
#include "model/worker/replayunit.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QStandardPaths>
#include <QtEndian>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>

namespace viewtest {

using namespace hmi::views2d;
using hmi::model::FileNode;
using hmi::param::ParamSysLocker;

inline constexpr int flowTimeoutMs = 20000;

inline QString runFile(const char* suffix)
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.") + QLatin1String(suffix);
}

inline sampledata::PlateSetup plate()
{
    return sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
}

inline int lawCount()
{
    return int(sampledata::focalLaws(plate()).size());
}

// The fill routine of the test kind: counts the results it draws and keeps the size of
// the last one.
inline bool fillRoutine(const DataGrid&, ViewImage& image, const void* input, int count, const void** output,
                 int* outputCount, void*)
{
    image.reservedCount1 = input ? count : -1;
    ++image.reservedCount2;
    *output = nullptr;
    *outputCount = 0;
    return true;
}

inline hmi::model::StyleHandle baseStyle()
{
    return hmi::model::StyleHandle(hmi::model::Style(0, 0xff00ff00u, 1, 1.0));
}

// The layout item a view widget sits in, until the view's layout item exists: it answers
// its view slot and carries the closing mark.
class TestLayoutItem : public QWidget, public ViewHostItem
{
public:
    int viewSlot() const override { return slot; }
    int slot = 0;
};

// A view kind of its own: one frame decoder, the image-sized buffer rule and the fill
// routine; the decoder's record is the first stage's.
class TestView : public ViewBase
{
public:
    static QList<StageFactory*> stages()
    {
        static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 7);
        return {&decoder};
    }

    TestView(const QString& fileId, const QString& scanId, const QString& cursorId = QString(), int typeCode = 2,
             const hmi::model::StyleHandle& horizontal = baseStyle(),
             const hmi::model::StyleHandle& vertical = baseStyle())
        : ViewBase(typeCode, fileId, scanId, false, false, horizontal, vertical, cursorId, stages())
    {
        setBufferSizeRule(BufferSizeRule::ImageSamples);
        connect(worker(), &ViewWorkerThread::resultApplied, worker(), [this] { ++applied; }, Qt::DirectConnection);
    }
    ~TestView() override { shutdown(); }

    void addDataRoutines(RenderPlan& plan) override { plan.layers.append(&fillRoutine); }
    void fillCursorBuffer2(StageRecord& record) override
    {
        DecoderSettings settings;
        settings.maxBeams = quint32(lawCount());
        settings.expectedSamples = quint32(lawCount() * plate().samples);
        record = QVariant::fromValue(settings);
    }

    // A view kind that offsets the depth of its cursors' points answers its own offset.
    double viewOffsetAt(int scanCoordinate) const override
    {
        askedOffsetAt = scanCoordinate;
        return kindOffset ? *kindOffset : ViewBase::viewOffsetAt(scanCoordinate);
    }
    std::optional<double> kindOffset;
    mutable int askedOffsetAt = -1;

    // Each view its own host: a shut-down view leaves its host's item marked closing.
    TestLayoutItem hostItem;
    ViewWidget hostWidget{&hostItem};

    int drawnSamples()
    {
        ViewLocker locker(this);
        return image().reservedCount1;
    }

    std::atomic<int> applied{0};
};

inline QString firstScanId(FileNode* file)
{
    ParamSysLocker locker;
    return file->config()->scans()->children().first()->objectName();
}

inline FileNode* openFile(const QString& path)
{
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(hmi::model::FilesSection::instance()->appendElement(QString()));
    }
    file->load(path, false);
    return file;
}

// The recording's configuration opened once for all rows of a data-driven test function
// whose rows leave the file as they found it (each row's views remove their own nodes):
// opening it is most of such a row's cost under the sanitizers. The next function, and
// the row after a failed one, start from files opened afresh.
class RowFile
{
public:
    // In the test's init(): closes the file another function kept.
    void beginRow()
    {
        if (m_file && QTest::currentTestFunction() != m_function)
            release();
    }
    // The file of this function's rows, opened at its first row.
    FileNode* open(const QString& path)
    {
        if (m_file && path != m_path)
            release();
        if (!m_file) {
            m_file = openFile(path);
            m_path = path;
            m_function = QTest::currentTestFunction();
        }
        return m_file;
    }
    // In the test's cleanup(): keeps the file for the next row of a row that passed;
    // closes every other file.
    void endRow()
    {
        if (!m_file || QTest::currentTestFailed() || QTest::currentTestFunction() != m_function)
            release();
    }

private:
    void release()
    {
        m_file = nullptr;
        hmi::model::closeAllFiles();
    }

    FileNode* m_file = nullptr;
    QString m_path;
    QByteArray m_function;
};

// Every law of a recorded frame, as stored, read apart from the views through the model's
// frame reader.
inline QVector<qint16> storedFrame(FileNode* file, int position)
{
    QByteArray frame;
    {
        ParamSysLocker locker;
        frame = file->store()->readBlock(position);
    }
    const hmi::model::FrameBlock block = hmi::model::findFrameBlock(frame.constData(), frame.size(), 0);
    if (!block.isValid())
        return {};
    const qint64 count = block.header.points() * block.header.channelCount;
    if (block.offset + block.header.sampleOffset() + 2 * count > frame.size())
        return {};
    QVector<qint16> samples(static_cast<int>(count));
    qFromLittleEndian<qint16>(frame.constData() + block.offset + block.header.sampleOffset(), count, samples.data());
    return samples;
}

inline void setRunState(FileNode* file, int state)
{
    ParamSysLocker locker(false);
    file->worker()->runState()->setValue(state);
}

// Built as the view factory builds a view: configured while initialising, then hosted,
// sized, started and its image routines resumed.
template <typename View = TestView, typename... Arguments>
std::unique_ptr<View> makeView(FileNode* file, QList<int>* codes = nullptr, Arguments... arguments)
{
    auto view = std::make_unique<View>(file->objectName(), firstScanId(file), arguments...);
    if (codes)
        view->setHostNotifier([codes](int code) { codes->append(code); });
    view->setInitialising(true);
    view->registerDependencies();
    view->applyConfiguration();
    view->setInitialising(false);
    view->setHost(&view->hostWidget);
    view->resize(64, 48, nullptr);
    view->resumeRenderPlan();
    view->start();
    return view;
}

// The cursor tests' view: 200 x 100 pixels whose axes span its pixels, so that a cursor's
// coordinate is its pixel.
constexpr int viewWidth = 200;
constexpr int viewHeight = 100;

inline void horizontalRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = 0.0f;
    upper = float(viewWidth);
}

inline void verticalRange(const DataGrid&, const ViewImage&, float& lower, float& upper)
{
    lower = 0.0f;
    upper = float(viewHeight);
}

// A test view of that size on the given axes, hosted.
inline std::unique_ptr<TestView> makeRangedView(FileNode* file, hmi::model::StyleKind first,
                                                hmi::model::StyleKind second, int typeCode = 2)
{
    auto view = makeView<TestView>(file, nullptr, QString(), typeCode, hmi::model::StyleHandle(first),
                                   hmi::model::StyleHandle(second));
    view->setAxisRanges(&horizontalRange, &verticalRange);
    view->resize(viewWidth, viewHeight, nullptr);
    view->hostWidget.setView(view.get());
    return view;
}

// A view of the code made as the view factory makes it, hosted offscreen in a test layout
// item's widget, sized and started; null for a code whose class is not built. An
// orientation of -1 keeps the view's own.
struct HostedView
{
    // An empty cursor id makes the view its own cursor (a box for the box kinds).
    HostedView(FileNode* file, int code, QSize size = QSize(64, 48), int orientation = -1,
               const QString& cursorId = QString())
        : view(createView(code, file->objectName(), firstScanId(file), cursorId))
    {
        if (!view)
            return;
        view->setInitialising(true);
        view->registerDependencies();
        view->applyConfiguration();
        if (orientation >= 0)
            view->setOrientation(orientation, true);
        view->setInitialising(false);
        view->setHost(&widget);
        view->resize(size.width(), size.height(), nullptr);
        view->resumeRenderPlan();
        view->start();
    }
    ~HostedView()
    {
        if (view)
            view->shutdown();
    }

    TestLayoutItem item;
    ViewWidget widget{&item};
    std::unique_ptr<ViewBase> view;
};

// The parameter system with the model's types and the replay unit the recording's
// configuration names as its device, which must outlive the parameter system.
inline std::unique_ptr<hmi::model::ReplayUnit> setUpViewTests()
{
    QStandardPaths::setTestModeEnabled(true);
    hmi::setLogLevel(hmi::LogWarning);
    auto unit = std::make_unique<hmi::model::ReplayUnit>(QStringLiteral("sampleReplay"), runFile("kdu"));
    unit->setPaceMs(2);
    hmi::param::registerParamCore();
    hmi::model::installFilesSection();
    hmi::model::installRootSection();
    hmi::param::initParamSys();
    hmi::model::registerModelTypes();
    ParamSysLocker locker(false);
    if (auto* entry = dynamic_cast<hmi::param::DevEntry*>(
            hmi::param::devSection()->addElement(QStringLiteral("sampleReplay"), QString())))
        entry->offline.setValue(false);
    return unit;
}

// A kind's view as the factory makes it, started, over the default palette's whole window
// as a sheet shows it, with what the picture tests read of it (GRAB_DIR: where saveGrab
// writes).
struct DrawnView : HostedView
{
    DrawnView(FileNode* file, int code, int width, int height, int orientation = -1)
        : HostedView(file, code, QSize(width, height), orientation)
    {
        if (view)
            view->applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
    }
    ScanImageView* scanView() const { return dynamic_cast<ScanImageView*>(view.get()); }

    // Shows `shown` positions from `first` (the node's zoom gives the count; it shows
    // at least a tenth of the positions).
    bool showWindow(int first, int shown)
    {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = view->viewNode();
        {
            hmi::model::ViewItemWriteLock write(node);
            const int count = hmi::model::viewrange::positionCount(node);
            if (count <= 0 || shown <= 0)
                return false;
            node->settings.rangeInput.setValue(double(count) / double(shown));
            node->settings.rangeInputRef.setValue(first);
        }
        return node->settings.rangeInputIndex.value() == shown && node->settings.rangeInputRef.value() == first;
    }

    // Puts the cursor the view follows on a scan position, as a step along the scan does.
    bool standCursorOn(int frame)
    {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = view->boundCursorNode();
        hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
        if (!point)
            return false;
        point->yIndex->setValue(frame);
        return point->yIndex->value() == frame;
    }

    // Asks for the picture again and waits for a result of the expected size (an earlier
    // request's may come first); the composed buffer, empty when none came.
    QVector<qint16> draw(int expectedSize)
    {
        view->refresh();
        QVector<qint16> composed;
        const bool arrived = QTest::qWaitFor(
            [&] {
                composed = held();
                return composed.size() == expectedSize;
            },
            flowTimeoutMs);
        return arrived ? composed : QVector<qint16>();
    }
    // Asks for the picture again and waits until the composed result is `expected`:
    // results asked for before a window change may still arrive first.
    bool drawUntil(const QVector<qint16>& expected)
    {
        view->refresh();
        return QTest::qWaitFor([&] { return held() == expected; }, flowTimeoutMs);
    }
    QVector<qint16> held()
    {
        ViewLocker locker(view.get());
        const QList<SampleBuffer>& results = view->worker()->heldResults();
        if (results.isEmpty())
            return {};
        const SampleBuffer& first = results.constFirst();
        return QVector<qint16>(first.constData(), first.constData() + first.count());
    }
    QVector<int> pixelValues()
    {
        ViewLocker locker(view.get());
        return scanView()->pixelValues();
    }
#ifdef GRAB_DIR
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
#endif
};

// The composed line and value the picture lays out under a view pixel: the view's pixels
// are the picture's mirrored as the view mirrors them.
inline QPoint laidOutAt(ViewBase& view, int x, int y, int lineLength)
{
    ViewLocker locker(&view);
    view.mirrorPixel(x, y);
    const ViewImage& image = view.image();
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || lineLength <= 0)
        return QPoint(-1, -1);
    const int index = image.indexMap.value(y * image.width + x, -1);
    return index < 0 ? QPoint(-1, -1) : QPoint(index / lineLength, index % lineLength);
}

// The frames the view asks its worker for.
inline QList<qint64> askedFrames(ViewBase& view)
{
    StageRecord record;
    view.fillCursorBuffer1(record);
    return record.value<SourceSettings>().keys;
}

} // namespace viewtest
