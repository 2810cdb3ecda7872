/*
 * Checks that the one UnitMonitor window shows the two integer values of a started KdlUnit and
 * that changes pass both ways. What a unit tells the monitor is queued, so the tests call
 * deliverMonitorCalls() before they look at the window; what the user changes in a control is in
 * the unit at once. Window and settings outlive a single test, so init() clears both before the
 * next one. The library is started once in initTestCase() and ended in cleanupTestCase().
 */
#include "base/unitmonitor.h"

#include "base/baselibrary.h"
#include "base/kdlunit.h"
#include "base/logger.h"
#include "base/unitmonitorwindow.h"

#include "unitfixtures.h"

#include <QtTest>
#include <QApplication>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include <memory>

using namespace hmi;

namespace {

// Longest wait for a frame; a QTRY macro goes on as soon as its condition holds.
const int timeoutMs = 3000;

// Queued monitor calls, then the deletions they schedule.
void deliverMonitorCalls()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletions have to be asked for by type, as a plain sendPostedEvents() holds them
    // back when no event loop runs. They come second because the calls delivered above may queue
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Null while no window is open. Fetched anew at each use, since the monitor can drop its window
// between two calls.
UnitMonitorWindow* monitorWindow()
{
    return UnitMonitor::instance()->window();
}

// Builds a unit that is not started yet, so that a test can still change its values first. The two
// initial values differ in size and sign, which shows up a mix-up of A and B.
std::unique_ptr<KdlUnit> makeUnit(bool valueAEditable, bool valueBEditable)
{
    auto unit = std::make_unique<KdlUnit>(QStringLiteral("kdl:monitored.kdu"), QStringLiteral("monitored.kdu"));
    unit->addStream(makeStream(4, 1));
    unit->recomputeFrameSize();
    unit->setRingSize(4);
    UnitConfig config;
    config.valueAEditable = valueAEditable;
    config.valueBEditable = valueBEditable;
    config.valueAInitial = 150;
    config.valueBInitial = -250;
    unit->setConfig(config);
    return unit;
}

} // namespace

class TestUnitMonitor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // QSettings() finds its storage by these two names, so they are set before init() first
        // clears it; the clearing then touches this test's settings and not those of the
        // application.
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_unitmonitor"));
        setLogLevel(LogError);
        QVERIFY(m_directory.isValid());
        kdlInit(m_directory.path());
        QVERIFY(writeBytes(kdlUnitDataFile(), unitData(8, 16, 2)));
    }

    // Runs before each test and each data row. The queued calls go first: delivered after
    // destroyWindow(), one of them could open a window in the next test. The settings go last, so
    // that nothing the window stores while closing is left.
    void init()
    {
        deliverMonitorCalls(); // left by the previous test's units
        UnitMonitor::instance()->destroyWindow();
        QSettings().clear();
    }

    void cleanupTestCase() { kdlDeinit(); }

    void startShowsTheExposedValues_data()
    {
        QTest::addColumn<bool>("valueAEditable");
        QTest::addColumn<bool>("valueBEditable");
        QTest::newRow("A") << true << false;
        QTest::newRow("B") << false << true;
        QTest::newRow("both") << true << true;
        // With no value to show, the start has to close the window that is already open.
        QTest::newRow("neither") << false << false;
    }

    void startShowsTheExposedValues()
    {
        QFETCH(bool, valueAEditable);
        QFETCH(bool, valueBEditable);
        UnitMonitor::instance()->showWindow(); // open from an earlier unit
        auto unit = makeUnit(valueAEditable, valueBEditable);
        unit->start();
        deliverMonitorCalls();
        if (!valueAEditable && !valueBEditable) {
            QVERIFY(!monitorWindow());
            return;
        }
        QVERIFY(monitorWindow());
        QVERIFY(monitorWindow()->isVisible());
        // Qt::Tool consists of several bits and testFlag() asks for all of them, so a plain
        // Qt::Window does not pass.
        QVERIFY(monitorWindow()->windowFlags().testFlag(Qt::Tool));
        const UnitMonitorForm& form = monitorWindow()->form();
        QCOMPARE(form.sliderA->isEnabled(), valueAEditable);
        QCOMPARE(form.spinBoxA->isEnabled(), valueAEditable);
        QCOMPARE(form.sliderB->isEnabled(), valueBEditable);
        if (valueAEditable)
            QCOMPARE(form.spinBoxA->value(), 150);
        if (valueBEditable)
            QCOMPARE(form.spinBoxB->value(), -250);
    }

    void changesReachTheRunningUnitsFrames()
    {
        auto unit = makeUnit(true, false);
        unit->start();
        deliverMonitorCalls();
        const UnitMonitorForm& form = monitorWindow()->form();
        form.spinBoxA->setValue(1234);
        // The slider and the spin box of one value follow each other.
        QCOMPARE(form.sliderA->value(), 1234);
        form.sliderB->setValue(77); // not exposed: dropped
        int a = 0;
        int b = 0;
        unit->values(&a, &b);
        QCOMPARE(a, 1234);
        QCOMPARE(b, -250);

        unit->trigger();
        // The frame is made after trigger() has returned, so the count is polled. The first frame
        // has number 1, not 0.
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 1, timeoutMs);
        const FramePointer frame = unit->frame(1);
        QVERIFY(frame);
        // Value A lies in the frame's data at byte 8, as a little-endian 32-bit integer.
        QCOMPARE(qFromLittleEndian<qint32>(frame.data + 8), 1234);
        unit->releaseFramesUpTo(0);
    }

    void unitValueChangesRefreshTheWindow()
    {
        auto unit = makeUnit(true, true);
        unit->start();
        deliverMonitorCalls();
        const int value = -4321;
        // A null pointer leaves that value alone: B keeps its initial -250.
        unit->setValues(&value, nullptr);
        deliverMonitorCalls();
        QCOMPARE(monitorWindow()->form().sliderA->value(), value);
        QCOMPARE(monitorWindow()->form().sliderB->value(), -250);
    }

    // A refresh must not write back what it shows. A control clamps 5000000 to its maximum and
    // signals the change; if that signal got through to the unit, looking at a value would alter
    // it.
    void refreshLeavesValuesBeyondTheRange()
    {
        auto unit = makeUnit(true, true);
        const int beyondA = 5000000;
        const int beyondB = -5000000;
        unit->setValues(&beyondA, &beyondB);
        unit->start();
        deliverMonitorCalls();
        QVERIFY(monitorWindow());
        // Refreshed once more on purpose: the controls already hold the clamped values now.
        monitorWindow()->refresh();
        const UnitMonitorForm& form = monitorWindow()->form();
        QCOMPARE(form.spinBoxA->value(), form.spinBoxA->maximum()); // shown clamped
        QCOMPARE(form.sliderB->value(), form.sliderB->minimum());
        int a = 0;
        int b = 0;
        unit->values(&a, &b);
        QCOMPARE(a, beyondA);
        QCOMPARE(b, beyondB);

        form.sliderA->setValue(300); // the user's change still reaches the unit
        unit->values(&a, nullptr);
        QCOMPARE(a, 300);
    }

    // Deleting the unit clears the monitor's value pointers at once, but the window closes only
    // with the queued calls. In between it is still there and can be used, which is the stretch
    // tested here.
    void deletingAUnitDetachesTheMonitor()
    {
        auto unit = makeUnit(true, true);
        unit->start();
        deliverMonitorCalls();
        // A QPointer turns null when the window is deleted, so the last check reads no dangling
        // pointer.
        QPointer<UnitMonitorWindow> window = monitorWindow();
        unit.reset();
        QVERIFY(!UnitMonitor::valueAPointer() && !UnitMonitor::valueBPointer());
        window->refresh();
        QVERIFY(!window->form().sliderA->isEnabled());
        window->form().sliderA->setValue(99); // must reach no deleted unit
        deliverMonitorCalls();
        QVERIFY(!window); // closed
    }

    void showingAVisibleWindowChangesNothing()
    {
        UnitMonitor::instance()->showWindow();
        QPointer<UnitMonitorWindow> window = monitorWindow();
        QVERIFY(window && window->isVisible());
        UnitMonitor::instance()->showWindow();
        QCOMPARE(monitorWindow(), window.data());

        window->hide();
        UnitMonitor::instance()->showWindow();
        // A hidden window is shown again, not replaced by a new one.
        QCOMPARE(monitorWindow(), window.data());
        QVERIFY(window->isVisible());
    }

    void closingTwiceDeletesOnce()
    {
        UnitMonitor::instance()->showWindow();
        QSignalSpy destroyed(monitorWindow(), &QObject::destroyed);
        UnitMonitor::instance()->closeWindow();
        UnitMonitor::instance()->closeWindow();
        // window() is null right after closeWindow(), while the object itself lives on until the
        // deferred deletion is delivered.
        QVERIFY(!monitorWindow());
        deliverMonitorCalls();
        QCOMPARE(destroyed.count(), 1);
    }

    void windowRemembersGeometryAndVisibility_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("closed while visible") << true;
        QTest::newRow("closed while hidden") << false;
    }

    void windowRemembersGeometryAndVisibility()
    {
        QFETCH(bool, visible);
        UnitMonitor::instance()->showWindow();
        const QRect geometry(40, 50, 480, 200);
        monitorWindow()->setGeometry(geometry);
        monitorWindow()->setVisible(visible);
        UnitMonitor::instance()->closeWindow();
        deliverMonitorCalls();

        // Made directly and not through the monitor: a new window has to restore the saved
        // geometry and visibility by itself.
        UnitMonitorWindow window;
        QCOMPARE(window.isVisible(), visible);
        // Only the size is compared, since a window manager may move a window.
        QCOMPARE(window.geometry().size(), geometry.size());
    }

private:
    // Holds the library's files. It is removed with the test object, after cleanupTestCase() has
    // ended the library.
    QTemporaryDir m_directory;
};

QTEST_MAIN(TestUnitMonitor)
#include "tst_unitmonitor.moc"
