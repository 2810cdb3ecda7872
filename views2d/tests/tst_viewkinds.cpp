// The view kinds on the sample recording: the makers by type code and what each class
// hands its base, the catalogue's buffer rules on a real view, the scan image views'
// navigation (position under a pixel, scrolling, zooming, dragging, the wheel) through
// the view node, and the CSV exports that must tell the user when nothing was written.

#include "viewtestsupport.h"

#include "views2d/viewkinds.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "model/state/viewrolesettings.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace viewtest;
using hmi::model::ViewBufferRule;
using hmi::model::ViewNode;

namespace {

// A kind's view as the factory makes it, started at 64 x 48.
struct Hosted : HostedView
{
    Hosted(FileNode* file, int code) : HostedView(file, code) {}
    // Null when the maker built nothing and when it built a view of another class, so tests that
    // call through the result host codes whose rows in makersByCode are marked as scan image
    // views.
    ScanImageView* scanView() const { return dynamic_cast<ScanImageView*>(view.get()); }
};

// The view node's zoom (rangeInput), shown count (rangeInputIndex) and first shown
// position (rangeInputRef), and the file's position count.
struct Window
{
    double zoom = 0.0;
    int shown = 0;
    int first = 0;
    int count = 0;
};

// Reads the window back from the node rather than from the picture, under one lock so that the
// four values belong together. The values fill Window in the order its fields are declared: shown
// and first are both int, so swapping those two fields would swap them here without a compile
// error.
Window windowOf(ViewBase& view)
{
    ParamSysLocker locker;
    ViewNode* node = view.viewNode();
    return {node->settings.rangeInput.value(), node->settings.rangeInputIndex.value(),
            node->settings.rangeInputRef.value(), hmi::model::viewrange::positionCount(node)};
}

// Writes the zoom and the first position but leaves the shown count alone. Tests that need that
// count read it back through windowOf afterwards instead of assuming a number.
void setWindow(ViewBase& view, double zoom, int first)
{
    ParamSysLocker locker;
    ViewNode* node = view.viewNode();
    // Taken after the ParamSysLocker and, as the later local, released before it. setZoomSwitch
    // keeps the same order.
    hmi::model::ViewItemWriteLock write(node);
    node->settings.rangeInput.setValue(zoom);
    node->settings.rangeInputRef.setValue(first);
}

// Turns the node's zoom switch on or off ahead of zoomAt. It has to return void, because a failing
// QVERIFY leaves the function with a plain return.
void setZoomSwitch(ViewBase& view, bool on)
{
    ParamSysLocker locker;
    ViewNode* node = view.viewNode();
    hmi::model::ViewItemWriteLock write(node);
    auto* zoom = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::ZoomEnabled);
    // The lookup gives a pointer, checked here so that a missing setting is reported as a failure
    // instead of being dereferenced.
    QVERIFY(zoom);
    zoom->setValue(on);
}

// The picture's geometry as positionAtPixel reads it.
void setPicture(ViewBase& view, int orientation, int width, int height, int first, int shown)
{
    // These fields belong to the view and are written under its own lock; the node is not touched.
    // Tests that scroll therefore set both sides with matching numbers, as drag does with first
    // position 5 in setWindow and in here.
    ViewLocker locker(&view);
    view.image().orientation = orientation;
    view.image().width = width;
    view.image().height = height;
    view.grid().lineAxisPixelOffset = first;
    view.grid().count0 = shown;
}

} // namespace

// A data row typically opens the recording, hosts a fresh view on it, sets the node's window and
// the picture by hand, sends one action and compares the node afterwards. Nothing is carried from
// row to row except the set-up of initTestCase, since init and cleanup run around each row.
class TestViewKinds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Checked before anything is set up: Qt Test runs no test function once initTestCase has
        // failed, so a missing recording gives this one message instead of a failure per row.
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        // Stands in for the dialogue: the text is kept for the export tests and Ok is returned at
        // once, so no box waits for a click during the run.
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void cleanupTestCase()
    {
        // The presenter captured this object, so it is taken out before the object goes.
        hmi::setMessageBoxPresenter({});
        // Files are closed while the parameter system is still up, because their nodes keep their
        // settings in it; deinitParamSys has to come last.
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init()
    {
        // Qt Test calls init before each data row, so the export tests can expect exactly one box
        // or none without counting what an earlier row showed.
        m_boxes.clear();
        // A new folder per row, so a view.csv written by one row cannot satisfy or spoil the
        // existence check of the next. Replacing the pointer deletes the previous folder with its
        // contents.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup()
    {
        // The row's Hosted was a local of the test function and is already destroyed here, so the
        // view goes before the file it shows.
        hmi::model::closeAllFiles();
        // Handles the events still queued from the row and from the closing, so that they do not
        // arrive in the middle of the next row.
        QCoreApplication::processEvents();
    }

    // Each maker builds the class of its code, which hands its base the catalogue's
    // axes, flags and rule; only the scan image views zoom. Codes without a class
    // built make nothing.
    void makersByCode_data()
    {
        // The columns after "made" are compared only for codes that make a view; the other rows
        // fill them with zeros that are not looked at.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("firstAxis");
        QTest::addColumn<int>("secondAxis");
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("scanImage");
        QTest::addColumn<bool>("zooms");
        QTest::addColumn<QList<int>>("measurements");
        using S = hmi::model::StyleKind;
        using R = BufferSizeRule;
        QTest::newRow("A-scan") << 1 << true << int(S::MetalPathAxis) << int(S::AmplitudeAxis)
                                << int(R::SamplesPerLine) << false << false << QList<int>{3, 6, 7};
        QTest::newRow("B-scan") << 2 << true << int(S::SecondXAxis) << int(S::MetalPathAxis)
                                << int(R::FrameSamples) << true << true << QList<int>{3, 7};
        QTest::newRow("C-scan") << 7 << true << int(S::YAxis) << int(S::XAxis) << int(R::LinesAxis0) << true
                                << true << QList<int>{7};
        QTest::newRow("metal path") << 8 << true << int(S::YAxis) << int(S::MetalPathAxis) << int(R::SamplesAxis0)
                                    << true << true << QList<int>{3, 7};
        QTest::newRow("top") << 14 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineAxis0) << true
                             << true << QList<int>{5, 7};
        QTest::newRow("end") << 16 << true << int(S::YAxis) << int(S::ZAxis) << int(R::ViewLineAxis0) << true
                             << true << QList<int>{5, 7};
        // Being a scan image view does not imply zooming: the slice views have scanImage true and
        // zooms false, which is why these are two columns.
        QTest::newRow("slice top") << 28 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineCount)
                                   << true << false << QList<int>{5, 7};
        QTest::newRow("slice end") << 29 << true << int(S::YAxis) << int(S::ZAxis) << int(R::ViewLineCount)
                                   << true << false << QList<int>{5, 7};
        QTest::newRow("line top") << 21 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineByLines)
                                  << false << false << QList<int>{};
        QTest::newRow("line end") << 20 << true << int(S::YAxis) << int(S::ZAxis) << int(R::ViewLineByLines)
                                  << false << false << QList<int>{};
        QTest::newRow("line C-scan") << 19 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineByLines)
                                     << false << false << QList<int>{};
        // The codes of this pair share all their expectations, and the code in the row name keeps
        // the two rows apart in the output.
        for (int code : {43, 44})
            QTest::addRow("law amplitude %d", code) << code << true << int(S::FocalLawAxis) << int(S::AmplitudeAxis)
                                                    << int(R::BytesFromLines) << false << false << QList<int>{};
        for (int code : {45, 46})
            QTest::addRow("law metal path %d", code) << code << true << int(S::FocalLawAxis) << int(S::MetalPathAxis)
                                                     << int(R::BytesFromLines) << false << false << QList<int>{};
        QTest::newRow("thickness B-scan") << 4 << true << int(S::YAxis) << int(S::MetalPathAxis)
                                          << int(R::SamplesAxis0) << true << true << QList<int>{3, 7};
        // Codes 5 and 6 have the same axes but differ in rule and class: 5 sizes by ScanLines and
        // is a scan image view, 6 sizes by SamplesPerLine and is not.
        QTest::newRow("gated 5") << 5 << true << int(S::YAxis) << int(S::MetalPathAxis) << int(R::ScanLines) << true
                                 << false << QList<int>{};
        QTest::newRow("gated 6") << 6 << true << int(S::YAxis) << int(S::MetalPathAxis) << int(R::SamplesPerLine)
                                 << false << false << QList<int>{};
        QTest::newRow("scaled") << 26 << true << int(S::YAxis) << int(S::MetalPathAxis) << int(R::ScanLines) << true
                                << false << QList<int>{3, 7};
        QTest::newRow("depth band") << 31 << true << int(S::YAxis) << int(S::ZAxis) << int(R::SamplesAxis0) << true
                                    << true << QList<int>{7};
        QTest::newRow("filled depth") << 27 << true << int(S::YAxis) << int(S::ZAxis) << int(R::ScanLines) << true
                                      << false << QList<int>{3, 7};
        // The metal path is the first axis here, where the neighbouring rows have it second. The
        // view zooms although it binds no measurements.
        QTest::newRow("focal law frame") << 17 << true << int(S::MetalPathAxis) << int(S::FocalLawAxis)
                                         << int(R::AllSamples) << true << true << QList<int>{};
        QTest::newRow("line trace") << 18 << true << int(S::YAxis) << int(S::MetalPathAxis) << int(R::SamplesPerLine)
                                    << false << false << QList<int>{3, 7};
        QTest::newRow("line depth trace") << 23 << true << int(S::YAxis) << int(S::ZAxis) << int(R::SamplesPerLine)
                                          << false << false << QList<int>{};
        QTest::newRow("slice C-scan") << 25 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineCount)
                                      << true << false << QList<int>{7};
        QTest::newRow("element index") << 40 << true << int(S::YAxis) << int(S::XAxis) << int(R::ViewLineCount)
                                       << true << false << QList<int>{};
        QTest::newRow("no class") << 3 << false << 0 << 0 << 0 << false << false << QList<int>{};
        // Code 0 is a real kind, so 0 must not be taken to mean "no view". It is made, but not as
        // a scan image view.
        QTest::newRow("true geometry") << 0 << true << int(S::XAxis) << int(S::ZAxis) << int(R::AllSamples) << false
                                       << false << QList<int>{6, 7};
        QTest::newRow("beyond the codes") << 47 << false << 0 << 0 << 0 << false << false << QList<int>{};
    }
    void makersByCode()
    {
        QFETCH(int, code);
        QFETCH(bool, made);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code);
        QCOMPARE(bool(hosted.view), made);
        // Nothing below may run without a view, as it is dereferenced from here on.
        if (!made)
            return;
        QFETCH(int, firstAxis);
        QFETCH(int, secondAxis);
        QFETCH(int, rule);
        QCOMPARE(hosted.view->typeCode(), code);
        QCOMPARE(hosted.view->horizontalStyle().kind(), firstAxis);
        QCOMPARE(hosted.view->verticalStyle().kind(), secondAxis);
        QCOMPARE(int(hosted.view->bufferSizeRule()), rule);
        // Only the scan image views zoom, and not those that lay out one image per
        // position.
        QFETCH(bool, scanImage);
        QFETCH(bool, zooms);
        QCOMPARE(hosted.view->isZoomCapable(), zooms);
        // The cast tests the class itself, so a view that answers isZoomCapable correctly but
        // derives from the wrong base still fails.
        QCOMPARE(bool(hosted.scanView()), scanImage);
        // Every binding is of the view's file and followed cursor, inactive.
        QFETCH(QList<int>, measurements);
        const QList<MeasurementBinding> bindings = hosted.view->boundMeasurements();
        // Comes before the loop because measurements is indexed by the position in bindings; a
        // difference in length ends the test here.
        QCOMPARE(bindings.size(), measurements.size());
        for (int i = 0; i < bindings.size(); ++i) {
            QCOMPARE(bindings[i].code, measurements[i]);
            QVERIFY(!bindings[i].active);
            QCOMPARE(bindings[i].fileId, file->objectName());
            QCOMPARE(bindings[i].cursorId, hosted.view->boundCursorId());
        }
        // The node's settings are read under this lock, as in windowOf. The stored type must be
        // the code asked for, so the node and the view agree on the kind.
        ParamSysLocker locker;
        QCOMPARE(hosted.view->viewNode()->viewType.value(), code);
    }

    // The catalogue's rules sized on a real view: N lines, S samples, P positions shown,
    // F frames; the count of pixel values and the bytes of one block.
    void catalogueRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bytes");
        // Four different counts whose products also differ (n * s = 15, p * s = 20, f * s = 10, p
        // * n = 12), so a rule that multiplies the wrong pair cannot pass. The value 7 equals none
        // of these products.
        constexpr int n = 3, s = 5, p = 4, f = 2, unchanged = 7;
        // 5 samples on 3 lines give 15 values, while a block holds one line of 5 values at two
        // bytes each, 10 bytes.
        QTest::newRow("trace") << int(ViewBufferRule::Trace) << s * n << 2 * s;
        QTest::newRow("frame") << int(ViewBufferRule::Frame) << n * s << 2 * n * s;
        QTest::newRow("depth section") << int(ViewBufferRule::DepthSection) << p * s << 2 * p * s;
        // Has the same 20 values as the depth section, but its block is a single line of 5
        // samples, 10 bytes, where the depth section's block takes all 20 values, 40 bytes.
        QTest::newRow("filled depth section") << int(ViewBufferRule::FilledDepthSection) << p * s << 2 * s;
        QTest::newRow("B-scan") << int(ViewBufferRule::BScan) << f * s << 2 * f * s;
        QTest::newRow("plan") << int(ViewBufferRule::Plan) << p * n << 2 * p * n;
        // This rule sets the block to 2 * 3 = 6 bytes and leaves the value count as it found it.
        QTest::newRow("line values") << int(ViewBufferRule::LineValues) << unchanged << 2 * n;
    }
    void catalogueRules()
    {
        QFETCH(int, rule);
        QFETCH(int, count);
        QFETCH(int, bytes);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 7);
        ViewBase& view = *hosted.view;
        // Replaces the rule that code 7 brought with it, so one kind of view serves all the rows.
        view.setBufferSizeRule(bufferSizeRuleOf(ViewBufferRule(rule)));
        {
            ViewLocker locker(&view);
            // The expected products contain no divisor and hold only while this is 1.
            QCOMPARE(view.grid().sampleDivisor, 1);
            view.grid().lineCount = 3;
            view.grid().samplesPerLine = 5;
            view.grid().count0 = 4;
            view.grid().count1 = 2;
            // Written in advance so that a rule that leaves the count alone shows 7, and one that
            // sets it has to overwrite the 7.
            view.image().lineColourCount = 7;
        }
        QVERIFY(view.applyBufferSizeRule());
        // Taken again for reading; the first lock ended with its block, before the rule was
        // applied.
        ViewLocker locker(&view);
        QCOMPARE(view.image().lineColourCount, count);
        QCOMPARE(view.bytesPerLine(), bytes);
    }

    // The position under a pixel: mirrored by orientation, the offset rounded half up,
    // never before the first shown position nor beyond the last; -1 for an orientation
    // outside 0 to 3. The picture is 100 x 50, the window 10 to 30 (2 positions shown in
    // the rounding rows).
    void positionAtPixel_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0 << 20 << QPoint(0, 0) << 10;
        // 100 of 100 pixels across 20 positions is an offset of 20, and 10 + 20 = 30. The far edge
        // thus gives first plus shown, one more than the last of 20 positions counted from 10.
        QTest::newRow("far edge") << 0 << 20 << QPoint(100, 0) << 30;
        // 170 pixels would be an offset of 34; it is held to 20.
        QTest::newRow("beyond the edge") << 0 << 20 << QPoint(170, 0) << 30;
        QTest::newRow("before the start") << 0 << 20 << QPoint(-30, 0) << 10;
        // 25 * 2 / 100 = 0.5, which rounds to 1 and gives 11. The next row's 24 pixels make 0.48
        // and stay at 10.
        QTest::newRow("half rounds up") << 0 << 2 << QPoint(25, 0) << 11;
        QTest::newRow("below half") << 0 << 2 << QPoint(24, 0) << 10;
        // Mirrored, so pixel 0 lies a full 100 pixels from the start: offset 20, position 30.
        QTest::newRow("mirrored x") << 1 << 20 << QPoint(0, 0) << 30;
        // Only y counts here: 25 * 20 / 50 = 10, position 20. The x of 99 would give 30 if it were
        // used by mistake.
        QTest::newRow("along y") << 2 << 20 << QPoint(99, 25) << 20;
        QTest::newRow("along y, far edge") << 2 << 20 << QPoint(0, 50) << 30;
        QTest::newRow("mirrored y") << 3 << 20 << QPoint(0, 0) << 30;
        QTest::newRow("orientation 4") << 4 << 20 << QPoint(10, 10) << -1;
        QTest::newRow("orientation -1") << -1 << 20 << QPoint(10, 10) << -1;
    }
    void positionAtPixel()
    {
        QFETCH(int, orientation);
        QFETCH(int, shown);
        QFETCH(QPoint, pixel);
        QFETCH(int, position);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 2);
        // The window comes from the picture's own fields, so this test does not need setWindow.
        setPicture(*hosted.view, orientation, 100, 50, 10, shown);
        QCOMPARE(hosted.scanView()->positionAtPixel(pixel.x(), pixel.y()), position);
    }

    // Scrolling moves the node's first shown position, held to 0 and to the positions
    // the window leaves at the end.
    void scrollBy_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected"); // "n", "max" or "max-n"
        QTest::newRow("forward") << 0 << 3 << QStringLiteral("3");
        QTest::newRow("back") << 5 << -2 << QStringLiteral("3");
        QTest::newRow("below 0") << 2 << -5 << QStringLiteral("0");
        QTest::newRow("beyond the end") << 0 << 1000000 << QStringLiteral("max");
        // 3 plus the largest int does not fit an int, so the sum has to be limited without
        // wrapping to a negative position, which would end at 0.
        QTest::newRow("largest delta") << 3 << std::numeric_limits<int>::max() << QStringLiteral("max");
        // Guards the other end: the smallest int has no positive counterpart, so code that negates
        // the delta would overflow.
        QTest::newRow("smallest delta") << 3 << std::numeric_limits<int>::min() << QStringLiteral("0");
    }
    void scrollBy()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 7);
        // A zoom of 2 shows part of the recording, which leaves positions to scroll through.
        setWindow(*hosted.view, 2.0, start);
        const Window before = windowOf(*hosted.view);
        QVERIFY2(before.count >= 20, "the recording is too short to scroll");
        QCOMPARE(before.first, start);
        // The last start that still fills the window: with 100 positions and 40 shown it would be
        // 60.
        const int highest = before.count - before.shown;
        // The small rows expect 3, so the upper limit must lie well above that, or a clamped
        // result could pass for a scrolled one.
        QVERIFY(highest > 10);
        hosted.scanView()->scrollBy(delta);
        const int wanted = expected == QLatin1String("max") ? highest : expected.toInt();
        QCOMPARE(windowOf(*hosted.view).first, wanted);
    }

    // One zoom step in or out by the side of 1 of the factor, the position keeping its
    // place in the window; nothing while the node's zoom switch is off.
    void zoomAt_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("zoom");
        // 1.01 and 40.0 both go from 3 to 4: the size of the factor does not matter, only whether
        // it is above 1.
        QTest::newRow("in") << true << 1.01 << 4.0;
        QTest::newRow("in, large factor") << true << 40.0 << 4.0;
        QTest::newRow("out") << true << 0.5 << 2.0;
        // Exactly 1 falls on the zooming out side, so the call is not a no-op at that value.
        QTest::newRow("factor 1 zooms out") << true << 1.0 << 2.0;
        // The factor would zoom in to 4 with the switch on, so a result of 3 shows that the switch
        // was obeyed.
        QTest::newRow("switched off") << false << 2.0 << 3.0;
    }
    void zoomAt()
    {
        QFETCH(bool, enabled);
        QFETCH(double, factor);
        QFETCH(double, zoom);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 7);
        // Starting at 20 leaves positions before the window, which it can take in when zooming
        // out.
        setWindow(*hosted.view, 3.0, 20);
        setZoomSwitch(*hosted.view, enabled);
        const Window before = windowOf(*hosted.view);
        QCOMPARE(before.zoom, 3.0);
        // Near the middle of the window, so that keeping its share makes the first position move;
        // a position at the start would hardly show it.
        const int position = before.first + before.shown / 2;
        hosted.scanView()->zoomAt(position, factor);
        const Window after = windowOf(*hosted.view);
        QCOMPARE(after.zoom, zoom);
        if (!enabled) {
            QCOMPARE(after.first, before.first);
            return;
        }
        // Without a change in the shown count, an untouched window would pass the share check
        // below.
        QVERIFY(after.shown != before.shown);
        // The position stays at its share of the window (within one position).
        const double shareBefore = double(position - before.first) / before.shown;
        const double shareAfter = double(position - after.first) / after.shown;
        // Multiplying by the shown count turns the difference in share into positions. For
        // example, 15 of 31 is 0.484 and 11 of 23 is 0.478, which is about 0.13 of a position.
        // Whole positions rarely give the exact share, hence the tolerance of one.
        QVERIFY2(std::abs(shareBefore - shareAfter) * after.shown <= 1.0,
                 qPrintable(QStringLiteral("%1 -> %2").arg(shareBefore).arg(shareAfter)));
    }

    // A Control + left drag scrolls by the positions passed; a drag without Control, or
    // one that started on nothing the base pans with (the right button), does not.
    void drag_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("control left") << int(Qt::LeftButton) << int(Qt::ControlModifier) << true;
        QTest::newRow("left alone") << int(Qt::LeftButton) << int(Qt::NoModifier) << false;
        // Control has to be the sole modifier; adding Shift is enough to stop the drag.
        QTest::newRow("control shift left") << int(Qt::LeftButton) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                            << false;
        QTest::newRow("control right") << int(Qt::RightButton) << int(Qt::ControlModifier) << false;
    }
    void drag()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, scrolls);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 7);
        setWindow(*hosted.view, 2.0, 5);
        ScanImageView& view = *hosted.scanView();
        // Matches the node's first position and puts 20 positions on 100 pixels, 5 pixels to a
        // position.
        setPicture(view, 0, 100, 50, 5, 20);
        // Sends the events straight to the view's handlers. On release the held buttons are empty,
        // because Qt no longer counts the button that was just let go.
        const auto mouse = [&](QEvent::Type type, int x) {
            QMouseEvent event(type, QPointF(x, 10), Qt::MouseButton(button),
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                              Qt::KeyboardModifiers(modifiers));
            if (type == QEvent::MouseButtonPress)
                view.pointerPressed(&hosted.widget, &event);
            else if (type == QEvent::MouseMove)
                view.pointerMoved(&hosted.widget, &event);
            else
                view.pointerReleased(&hosted.widget, &event);
        };
        mouse(QEvent::MouseButtonPress, 50);
        QCOMPARE(view.isDragging(), scrolls);
        // 15 pixels to the left: 3 positions of the 20 shown on 100 pixels.
        mouse(QEvent::MouseMove, 35);
        // Released where the last move ended, so the release itself adds no distance.
        mouse(QEvent::MouseButtonRelease, 35);
        QVERIFY(!view.isDragging());
        // Pixel 50 lies at position 15 and pixel 35 at 12, so dragging left by those 3 moves the
        // first position forward, from 5 to 8.
        QCOMPARE(windowOf(view).first, scrolls ? 8 : 5);
        // A cursor set for the drag must be taken off again, since an override cursor applies to
        // the whole application and would outlast the view.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A wheel turn of less than one step (120 units) does not zoom; a step zooms in or
    // out by its sign.
    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("zoom");
        QTest::newRow("one step in") << 120 << 3.0;
        QTest::newRow("one step out") << -120 << 1.0;
        // One unit short of a step. The view is new for each row, so no remainder of an earlier
        // turn can complete it.
        QTest::newRow("below a step") << 119 << 2.0;
        QTest::newRow("below a step back") << -119 << 2.0;
    }
    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(double, zoom);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 2);
        setWindow(*hosted.view, 2.0, 0);
        ScanImageView& view = *hosted.scanView();
        setPicture(view, 0, 100, 50, 0, 20);
        // The pixel delta is left empty and the turn is given as the vertical angle delta, with no
        // modifier held.
        QWheelEvent event(QPointF(50, 10), QPointF(50, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        view.wheelTurned(&hosted.widget, &event);
        QCOMPARE(windowOf(view).zoom, zoom);
    }

    // The step keys scroll along the scan axis only: the vertical step on orientations
    // 2 and 3, the horizontal one on 0 and 1, by the amount truncated.
    void steps_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("first");
        // 4.9 is cut to 4, and 5 + 4 = 9; rounding would give 10.
        QTest::newRow("horizontal on 0") << 0 << false << 9;
        // A step across the scan axis is ignored, so the first position stays at 5.
        QTest::newRow("vertical on 0") << 0 << true << 5;
        QTest::newRow("vertical on 3") << 3 << true << 9;
        QTest::newRow("horizontal on 2") << 2 << false << 5;
    }
    void steps()
    {
        QFETCH(int, orientation);
        QFETCH(bool, vertical);
        QFETCH(int, first);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 8);
        setWindow(*hosted.view, 2.0, 5);
        ScanImageView& view = *hosted.scanView();
        setPicture(view, orientation, 100, 50, 5, 20);
        if (vertical)
            view.stepVertical(4.9);
        else
            view.stepHorizontal(4.9);
        QCOMPARE(windowOf(view).first, first);
    }

    // Only the pixel values of the picture, all 0.
    void pixelValues()
    {
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 2);
        ScanImageView& view = *hosted.scanView();
        // 7 by 3 pixels must give 21 values; the unequal sides show that both are used.
        setPicture(view, 0, 7, 3, 0, 1);
        view.clearPixelValues();
        QCOMPARE(view.pixelValues(), QVector<int>(21, 0));
    }

    // An export that writes its file answers true and tells nobody; one that cannot write
    // it answers false and tells the user, naming the file.
    void exportsTellFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("depthMode");
        QTest::addColumn<bool>("writable");
        QTest::newRow("C-scan") << 7 << 0 << true;
        QTest::newRow("C-scan, no folder") << 7 << 0 << false;
        QTest::newRow("C-scan depth") << 7 << 1 << true;
        QTest::newRow("C-scan depth, no folder") << 7 << 1 << false;
        QTest::newRow("metal path") << 8 << 0 << true;
        QTest::newRow("metal path, no folder") << 8 << 0 << false;
        QTest::newRow("top") << 14 << 0 << true;
        QTest::newRow("top, no folder") << 14 << 0 << false;
        QTest::newRow("top depth") << 14 << 1 << true;
        QTest::newRow("top depth, no folder") << 14 << 1 << false;
        QTest::newRow("end") << 16 << 0 << true;
        QTest::newRow("end depth, no folder") << 16 << 1 << false;
        QTest::newRow("thickness") << 4 << 0 << true;
        QTest::newRow("thickness, no folder") << 4 << 0 << false;
    }
    void exportsTellFailures()
    {
        QFETCH(int, code);
        QFETCH(int, depthMode);
        QFETCH(bool, writable);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code);
        hosted.view->setDisplayModeA(depthMode);
        // The folder "missing" is never created, so opening the file fails in the same way on any
        // platform and without changing access rights.
        const QString path = m_folder->filePath(writable ? QStringLiteral("view.csv")
                                                         : QStringLiteral("missing/view.csv"));
        QCOMPARE(hosted.view->exportToCsv(path), writable);
        // A failed export must not leave a file behind either.
        QCOMPARE(QFileInfo::exists(path), writable);
        if (writable) {
            QVERIFY(m_boxes.isEmpty());
        } else {
            QCOMPARE(m_boxes.size(), 1);
            // The message shows the path with the platform's separators, so the search text is
            // converted the same way. The size check above has already ended the test if the list
            // is empty.
            QVERIFY2(m_boxes.first().contains(QDir::toNativeSeparators(path)), qPrintable(m_boxes.first()));
        }
    }

    // A view kind without an export writes nothing and tells nobody.
    void noExport()
    {
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, 2);
        // The path can be written to, so the refusal comes from the view kind and not from the
        // folder.
        const QString path = m_folder->filePath(QStringLiteral("view.csv"));
        QVERIFY(!hosted.view->exportToCsv(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(m_boxes.isEmpty());
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Texts of the boxes shown since init, filled by the presenter set in initTestCase.
    QStringList m_boxes;
};

QTEST_MAIN(TestViewKinds)
#include "tst_viewkinds.moc"
