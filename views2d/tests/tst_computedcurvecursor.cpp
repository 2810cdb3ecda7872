// The computed reference curve on an A-scan of the sample configuration: the level change
// between takes (the decibel arithmetic, the rounding that keeps the sign), a recording that
// never reaches the window (nine level changes, then the third message, status 2 and no
// attempts), an echo of no amplitude (status 2, the level kept, no retry), one recording at a
// time, the refusals without a gate, and the view without point marks.

#include "curvetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/computedcurvecursor.h"
#include "views2d/cursors/cursorlist.h"

#include "model/config/scannode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/scanlevels.h"
#include "model/curves/sizingsettings.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "param/noderef.h"

#include <QtTest>

#include <cmath>

using namespace viewtest;

namespace {

constexpr int law = 1;


struct ComputingScene : HostedView
{
    explicit ComputingScene(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        followLaw(*view, law);
        {
            ParamSysLocker locker(false);
            ComputedCurveCursor::settingsOf(*view->viewNode()->scan())
                ->settingsKind.setValue(ComputedCurveCursor::computedCurveKindValue);
        }
        showCurveGroup(*view, hmi::model::ComputedCurveGroup);
        id = view->cursors().addComputedCurveCursor();
        curve = qobject_cast<ComputedCurveCursor*>(view->cursors().findByKind(ComputedCurveKind));
    }
    double level() const
    {
        ParamSysLocker locker;
        return hmi::model::scanCurrentLevel(*view->viewNode()->scan());
    }
    void setLevel(double value)
    {
        ParamSysLocker locker(false);
        hmi::model::setScanCurrentLevel(*view->viewNode()->scan(), value);
    }
    // A gate at level 0 (a trace of zeros reads an amplitude of 0) whose reading is the
    // trace's peak at sample.
    void gateReads(int sample, qint16 code)
    {
        gateCursor = gateReading(*view, law, sample, code, 0.0);
        QVERIFY(gateCursor && gateCursor->keptSample(false).valid);
    }

    double calibratedOffset() const
    {
        ParamSysLocker locker;
        return ComputedCurveCursor::settingsOf(*view->viewNode()->scan())->calibratedOffset.value();
    }
    int curvePoints() const
    {
        ParamSysLocker locker;
        hmi::model::ItemMapParam* map = curve->curveMap();
        return map->contains(law) ? int(map->item(law)->points().size()) : 0;
    }

    QString id;
    ComputedCurveCursor* curve = nullptr;
    CursorBase* gateCursor = nullptr;
};

} // namespace

class TestComputedCurveCursor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vlcfg")), "the SampleData fixture's configuration is missing");
        m_unit = setUpViewTests();
        ComputedCurveCursor::setRetryIntervalMs(1);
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

    // The level of the next take: an echo at 40 % with target 80 % is 6.02 dB short; at or
    // above saturation one step down; inside the window none; an echo of no amplitude has no
    // level.
    void nextLevel_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("expected");
        QTest::newRow("40 % below the window") << 10.0 << 40.0 << 10.0 + 6.0206;
        QTest::newRow("160 % saturated") << 10.0 << 160.0 << 4.0;
        QTest::newRow("100 % saturated") << -3.0 << 100.0 << -9.0;
        QTest::newRow("97 % above the window") << 0.0 << 97.0 << -1.6736;
        QTest::newRow("70 % inside the window") << 12.5 << 70.0 << 12.5;
        QTest::newRow("a negative level stays negative") << -20.0 << 40.0 << -13.9794;
    }
    void nextLevel()
    {
        QFETCH(double, level);
        QFETCH(double, amplitude);
        QFETCH(double, expected);
        QVERIFY(std::abs(ComputedCurveCursor::nextLevel(level, amplitude) - expected) < 0.0005);
    }

    void noEchoHasNoLevel_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::newRow("0") << 0.0;
        QTest::newRow("below 0") << -5.0;
    }
    void noEchoHasNoLevel()
    {
        QFETCH(double, amplitude);
        QVERIFY(!std::isfinite(ComputedCurveCursor::nextLevel(3.0, amplitude)));
    }

    // The magnitude is put on 0.1 dB steps, half up; the sign stays.
    void rounding_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("expected");
        QTest::newRow("16.0206") << 16.0206 << 16.0;
        QTest::newRow("6.07") << 6.07 << 6.1;
        QTest::newRow("-13.9794") << -13.9794 << -14.0;
        QTest::newRow("-6.07") << -6.07 << -6.1;
        QTest::newRow("-0.02") << -0.02 << 0.0;
    }
    void rounding()
    {
        QFETCH(double, level);
        QFETCH(double, expected);
        QVERIFY(std::abs(ComputedCurveCursor::roundedLevel(level) - expected) < 1e-9);
        QVERIFY(std::abs(ComputedCurveCursor::roundedLevel(level)) <= std::abs(level) + 0.05 + 1e-9);
    }

    // The factory makes the curve while the sizing settings apply, once; its view shows no
    // point marks.
    void madeOnceWithoutPointMarks()
    {
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        QVERIFY(scene.curve);
        QVERIFY(scene.view->cursors().addComputedCurveCursor().isNull());
        QVERIFY(!qobject_cast<AScanView*>(scene.view.get())->showsPoints());
        scene.curve->modelChanged();
        QVERIFY(scene.curve->vertexPixels().isEmpty());
        QCOMPARE(scene.curve->selectedVertex(), 0);
        scene.curve->selectNextVertex();
        QCOMPARE(scene.curve->selectedVertex(), -1);
    }

    // Without a gate: the first message, status 2, the level kept, no retry.
    void noGate()
    {
        ShownMessages messages;
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setLevel(12.0);
        scene.curve->recordReference();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts.size(), 1);
        QCOMPARE(scene.curve->status(), 2);
        QCOMPARE(scene.level(), 12.0);
        QVERIFY(!scene.curve->isRetryPending());
    }

    // An echo of no amplitude is no echo: status 2, the level kept, no retry.
    void echoOfNoAmplitude()
    {
        ShownMessages messages;
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setLevel(12.0);
        scene.gateReads(150, 0);
        QCOMPARE(scene.gateCursor->keptSample(false).value, 0.0);
        scene.curve->recordReference();
        QCOMPARE(scene.curve->status(), 2);
        QCOMPARE(scene.level(), 12.0);
        QVERIFY(!scene.curve->isRetryPending());
        QCOMPARE(scene.curve->attempts(), 0);
    }

    // An echo that never comes into the set's window: nine level changes, then the third
    // message, status 2 and no attempts left.
    void echoAlwaysOutside()
    {
        ShownMessages messages;
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setLevel(0.0);
        // Far above full scale: every change is one step down.
        scene.gateReads(150, 32000);
        QVector<double> levels;
        scene.curve->recordReference();
        QVERIFY(scene.curve->isRetryPending());
        QCOMPARE(scene.curve->attempts(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!scene.curve->isRetryPending() && !messages.texts.isEmpty(), flowTimeoutMs);
        QCOMPARE(messages.texts.size(), 1);
        QCOMPARE(scene.curve->status(), 2);
        QCOMPARE(scene.curve->attempts(), 0);
        QVERIFY(std::abs(scene.level() - (-9 * ComputedCurveCursor::saturationStep)) < 1e-9);
    }

    // A reading the set refuses (the sample configuration's family does not reach the
    // gate's sample): the set's own message, status 2, the level kept, no retry.
    void refusedBySet()
    {
        ShownMessages messages;
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setLevel(12.0);
        scene.gateReads(150, qint16(scene.view->grid().fullScaleCode / 2));
        scene.curve->recordReference();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts, QStringList{hmi::model::SizingCurve::outOfRangeText()});
        QCOMPARE(scene.curve->status(), 2);
        QCOMPARE(scene.curve->attempts(), 0);
        QVERIFY(!scene.curve->isRetryPending());
        QCOMPARE(scene.level(), 12.0);
    }

    // A request while a retry waits starts the recording again: one chain, its attempts
    // counted from the start.
    void oneRecordingAtATime()
    {
        ShownMessages messages;
        ComputedCurveCursor::setRetryIntervalMs(60000);
        ComputingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setLevel(0.0);
        scene.gateReads(150, 32000);
        scene.curve->recordReference();
        QCOMPARE(scene.curve->attempts(), 1);
        scene.curve->recordReference();
        QCOMPARE(scene.curve->attempts(), 1);
        QVERIFY(scene.curve->isRetryPending());
        ComputedCurveCursor::setRetryIntervalMs(1);
    }

    // A take the set accepts at once, the echo half of full scale inside a family that covers
    // its sample: the set's information box, status 1, no attempts, no retry, the level kept,
    // the offset calibrated; the curve computed again in a configuration file only.
    void acceptedTake_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("configuration") << QStringLiteral("vlcfg") << true;
        QTest::newRow("recording") << QStringLiteral("vldata") << false;
    }
    void acceptedTake()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, rebuilt);
        ShownMessages messages;
        ComputingScene scene(m_rows.open(runFile(qPrintable(suffix))));
        QVERIFY(scene.curve);
        scene.setLevel(12.0);
        coverSample(*scene.view, 150);
        scene.gateReads(150, qint16(scene.view->grid().fullScaleCode / 2));
        const int before = scene.curvePoints();
        scene.curve->recordReference();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts, QStringList{hmi::model::SizingCurve::calibratedText()});
        QCOMPARE(scene.curve->status(), 1);
        QCOMPARE(scene.curve->attempts(), 0);
        QVERIFY(!scene.curve->isRetryPending());
        QCOMPARE(scene.level(), 12.0);
        QVERIFY(scene.calibratedOffset() != -9.0);
        if (rebuilt)
            QVERIFY2(scene.curvePoints() >= 3, qPrintable(QString::number(scene.curvePoints())));
        else
            QCOMPARE(scene.curvePoints(), before);
    }

    // Besides the values of every reference curve, the computed curve publishes its node's
    // scan number.
    void publishesItsScanNumber()
    {
        FileNode* file = m_rows.open(runFile("vlcfg"));
        ComputingScene scene(file);
        QVERIFY(scene.curve);
        ParamSysLocker locker;
        auto* node = dynamic_cast<hmi::model::ExtendedCursorNode*>(scene.curve->node());
        QVERIFY(node);
        const QString name = node->primaryTextLeaf.value();
        auto* number = dynamic_cast<hmi::param::NodeRef<qint32>*>(file->measurementPool()->elementNamed(name + "_N"));
        QVERIFY(number);
        QCOMPARE(number->source(), &node->scanIntValue);
        QVERIFY(scene.curve->derivedNodes().contains(number));
        QVERIFY(file->measurementPool()->elementNamed(name + "_A"));
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestComputedCurveCursor)
#include "tst_computedcurvecursor.moc"
