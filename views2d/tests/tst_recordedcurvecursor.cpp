// The recorded reference curve on an A-scan of the sample configuration: made with its
// setting, points recorded from the view's gate (the scan's level change shifting the stored
// curves first), refusals that change nothing, deleting a vertex, the colours of the offset
// curves by level, points outside the view dropped, editing only in configuration files and
// the trace measured against the curve.

#include "curvetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/recordedcurvecursor.h"

#include "model/config/curvesettingsnode.h"
#include "model/config/scannode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/scanlevels.h"
#include "model/curves/sampledcurve.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "param/noderef.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace viewtest;
using hmi::model::CurveSettingsNode;
using hmi::model::SampledCurve;

namespace {

using Echoes = QVector<QPair<int, double>>; // sample, percent of full scale
using CurvePoints = QVector<QPair<int, double>>; // sample, value

constexpr int law = 1;

CurveSettingsNode* curveSettings(ViewBase& view)
{
    return RecordedCurveCursor::settingsOf(*view.viewNode()->scan());
}

void enableCurve(ViewBase& view, bool on, int offsetCurves = 0)
{
    ParamSysLocker locker(false);
    CurveSettingsNode* settings = curveSettings(view);
    settings->curveKind.setValue(on ? RecordedCurveCursor::recordedCurveKindValue : 0);
    settings->curveParameterD.setValue(offsetCurves);
}

struct RecordingScene : HostedView
{
    explicit RecordingScene(FileNode* file, bool enabled = true)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        followLaw(*view, law);
        enableCurve(*view, enabled);
        if (enabled)
            showCurveGroup(*view, hmi::model::RecordedCurveGroup);
        id = view->cursors().addRecordedCurveCursor();
        curve = qobject_cast<RecordedCurveCursor*>(view->cursors().findByKind(RecordedCurveKind));
    }
    // The shown curve's points as (sample, value).
    QVector<QPair<int, double>> points()
    {
        ParamSysLocker locker;
        QVector<QPair<int, double>> out;
        hmi::model::ItemMapParam* map = curve->curveMap();
        if (!map->contains(law))
            return out;
        for (const hmi::model::AxisPoint& p : map->item(law)->points())
            out.append({p.index, p.value});
        return out;
    }
    void setPoints(const QVector<QPair<int, double>>& values)
    {
        hmi::model::MapItemHandle item = curve->addCurveSet(law);
        ParamSysLocker locker(false);
        for (const auto& p : values)
            item->insertAtIndex(p.first, p.second);

    }
    void setLevels(double current, double reference)
    {
        ParamSysLocker locker(false);
        hmi::model::ScanNode* scan = view->viewNode()->scan();
        hmi::model::scanCurrentLevelLeaf(*scan)->setValue(current);
        curvelevel::parametersOf(*scan)->referenceLevel.setValue(reference);
    }
    // A gate at 10 % whose reading is the peak of a trace (code at sample), or no reading
    // when code is 0.
    void gateReads(int sample, qint16 code) { QVERIFY(gateReading(*view, law, sample, code, 10.0)); }

    QString id;
    RecordedCurveCursor* curve = nullptr;
};

// The leaf a published value of the curve must refer to: the record's (0 the peak, 1 the
// reach) or the node's (2) member named field.
hmi::param::Param* expectedSource(hmi::model::ExtendedCursorNode& node, int record, const QString& field)
{
    hmi::model::CursorMeasurements& m = record == 1 ? node.measurementB : node.measurementA;
    if (field == QLatin1String("amplitude"))
        return m.sizingAmplitude;
    if (field == QLatin1String("depth"))
        return m.referencePoint->source(2);
    if (field == QLatin1String("lateral"))
        return m.referencePoint->source(0);
    if (field == QLatin1String("text"))
        return m.legText;
    if (field == QLatin1String("path"))
        return m.pathDistance;
    if (field == QLatin1String("level"))
        return &node.extraValue;
    if (field == QLatin1String("scan value"))
        return &node.scanValueCopy;
    return nullptr;
}

} // namespace

class TestRecordedCurveCursor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vlcfg")), "the SampleData fixture's configuration is missing");
        m_unit = setUpViewTests();
        hmi::model::DisplayPreferences::instance().targetPixelSize = 5;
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

    // The factory makes the curve while the setting enables it, and only once.
    void madeWithItsSetting()
    {
        FileNode* file = m_rows.open(runFile("vlcfg"));
        {
            RecordingScene off(file, false);
            QVERIFY(off.id.isNull());
            QVERIFY(!off.curve);
        }
        RecordingScene on(file, true);
        QVERIFY(!on.id.isNull());
        QVERIFY(on.curve);
        QVERIFY(on.view->cursors().addRecordedCurveCursor().isNull());
        int made = 0;
        for (int i = 0; i < on.view->cursors().count(); ++i)
            made += on.view->cursors().at(i)->kind() == RecordedCurveKind ? 1 : 0;
        QCOMPARE(made, 1);
    }

    // A recording adds the gate's peak at its sample, selected; at equal levels the points
    // there stay; after a level change the stored points move by the level's factor first
    // and the reference level follows.
    void recording_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("reference");
        QTest::newRow("equal levels") << 12.0 << 12.0;
        QTest::newRow("the level raised by 6 dB") << 18.0 << 12.0;
        QTest::newRow("the level lowered by 20 dB") << -8.0 << 12.0;
    }
    void recording()
    {
        QFETCH(double, current);
        QFETCH(double, reference);
        ShownMessages messages;
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        QVERIFY(scene.curve);
        scene.setPoints({{40, 50.0}, {300, 20.0}});
        scene.setLevels(current, reference);
        scene.gateReads(150, qint16(scene.view->grid().fullScaleCode / 2));
        scene.curve->recordGatePoint();
        QCoreApplication::processEvents();
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('|'))));
        const double shift = std::pow(10.0, (current - reference) / 20.0);
        const QVector<QPair<int, double>> points = scene.points();
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[0].first, 40);
        QVERIFY(qFuzzyCompare(points[0].second, 50.0 * shift));
        QCOMPARE(points[2].first, 300);
        QVERIFY(qFuzzyCompare(points[2].second, 20.0 * shift));
        QCOMPARE(points[1].first, 150);
        // Half the gate's full scale: 50 %.
        QVERIFY(qAbs(points[1].second - 50.0) < 0.01);
        QCOMPARE(scene.curve->selectedVertex(), 1);
        ParamSysLocker locker;
        QCOMPARE(curvelevel::parametersOf(*scene.view->viewNode()->scan())->referenceLevel.value(), current);
    }

    // Each refusal shows its own message and changes neither the points nor the levels.
    void refusals_data()
    {
        QTest::addColumn<bool>("withGate");
        QTest::addColumn<int>("code"); // the gate's peak; 0: no reading
        QTest::addColumn<QString>("message");
        QTest::newRow("no gate") << false << 0 << QStringLiteral("There is no gate on this A-scan to record from.");
        QTest::newRow("no reading") << true << 0 << QStringLiteral("The gate has no valid reading to record.");
        QTest::newRow("above full scale") << true << 32000 << QStringLiteral("The gate's amplitude is above full scale.");
    }
    void refusals()
    {
        QFETCH(bool, withGate);
        QFETCH(int, code);
        QFETCH(QString, message);
        ShownMessages messages;
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        scene.setPoints({{40, 50.0}});
        scene.setLevels(18.0, 12.0);
        if (withGate)
            scene.gateReads(150, qint16(code));
        scene.curve->recordGatePoint();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts, QStringList{message});
        QCOMPARE(scene.points(), (QVector<QPair<int, double>>{{40, 50.0}}));
        ParamSysLocker locker;
        QCOMPARE(curvelevel::parametersOf(*scene.view->viewNode()->scan())->referenceLevel.value(), 12.0);
    }

    // Deleting vertex 0 of three (the list's delete command) leaves two and selects the new
    // last; nothing is deleted
    // with the view's edit flag off or without a selection.
    void deletingAVertex_data()
    {
        QTest::addColumn<bool>("editFlag");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("vertex 0 of 3") << true << 0 << 2 << 1;
        QTest::newRow("vertex 2 of 3") << true << 2 << 2 << 1;
        QTest::newRow("edit flag off") << false << 0 << 3 << 0;
    }
    void deletingAVertex()
    {
        QFETCH(bool, editFlag);
        QFETCH(int, selected);
        QFETCH(int, left);
        QFETCH(int, selectedAfter);
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        {
            ParamSysLocker locker(false);
            hmi::model::ViewItemWriteLock write(scene.view->viewNode());
            scene.view->viewNode()->editFlag.setValue(editFlag);
        }
        QCoreApplication::processEvents();
        scene.setPoints({{40, 50.0}, {150, 40.0}, {300, 20.0}});
        scene.curve->modelChanged();
        QCOMPARE(scene.curve->vertexPixels().size(), 3);
        CursorList& list = scene.view->cursors();
        list.setCurrent(list.indexOfId(scene.id));
        scene.curve->beginDrag(0, 0, selected);
        // The list's delete command deletes the curve's selected point, not the curve.
        list.deleteSelected();
        QVERIFY(list.findByKind(RecordedCurveKind));
        QCOMPARE(scene.points().size(), left);
        QCOMPARE(scene.curve->selectedVertex(), selectedAfter);
    }

    // Offset curves take red, orange and yellow by rising level, whatever their order.
    void coloursByLevel()
    {
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        {
            ParamSysLocker locker(false);
            CurveSettingsNode* settings = curveSettings(*scene.view);
            settings->curveParameterD.setValue(2);
            settings->furtherCurve(0)->factor.setValue(0.5);
            settings->furtherCurve(1)->factor.setValue(0.25);
        }
        QCoreApplication::processEvents();
        scene.setPoints({{40, 50.0}, {300, 20.0}});
        QImage image(400, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        scene.curve->draw(&painter);
        QCOMPARE(scene.curve->curveCount(), quint8(2));
        QCOMPARE(scene.curve->curveColours().size(), 2);
        QCOMPARE(scene.curve->curveColours()[1], QColor(Qt::red));
        QCOMPARE(scene.curve->curveColours()[0], QColor(255, 128, 0));
    }

    // A point beyond the trace or above full scale is dropped from the polyline, not put
    // on the edge.
    void outsidePointsDropped()
    {
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        const int length = qobject_cast<AScanView*>(scene.view.get())->traceLength();
        QVERIFY(length > 300);
        scene.setPoints({{40, 50.0}, {200, 150.0}, {300, 20.0}, {length + 10, 30.0}});
        scene.curve->modelChanged();
        const QVector<QPoint> pixels = scene.curve->curvePixels();
        QCOMPARE(pixels.size(), 2);
        // At 50 % of full scale, and 20 %.
        const int fullScale = scene.curve->fullScaleCode();
        auto* ascan = qobject_cast<AScanView*>(scene.view.get());
        // Half of an odd full scale lies between two codes: a pixel either way.
        const auto near = [](const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 1; };
        QVERIFY(near(pixels[0], ascan->pixelOfTracePoint(int(std::nearbyint(0.5 * fullScale)), 40)));
        QVERIFY(near(pixels[1], ascan->pixelOfTracePoint(int(std::nearbyint(0.2 * fullScale)), 300)));
    }

    // Curves are edited in configuration files only.
    void editingOnlyInConfigurations_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("edits");
        QTest::newRow("configuration") << QStringLiteral("vlcfg") << true;
        QTest::newRow("recording") << QStringLiteral("vldata") << false;
    }
    void editingOnlyInConfigurations()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, edits);
        RecordingScene scene(m_rows.open(runFile(qPrintable(suffix))));
        QVERIFY(scene.curve);
        scene.setPoints({{40, 50.0}, {300, 20.0}});
        QCOMPARE(scene.curve->canEdit(), edits);
        scene.curve->clearCurveSet();
        QCOMPARE(scene.points().isEmpty(), edits);
    }

    // The trace measured against the curve: the sample most above it and the first to reach
    // it; a trace below the curve everywhere leaves both readings invalid.
    void measuredAgainstTheCurve_data()
    {
        QTest::addColumn<Echoes>("echoes");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("first");
        // The curve is flat at 50 %.
        QTest::newRow("below everywhere") << Echoes{{100, 49.0}, {200, 30.0}} << -1 << -1;
        QTest::newRow("two above") << Echoes{{100, 52.0}, {200, 90.0}} << 200 << 100;
        QTest::newRow("equal ratios: the first") << Echoes{{120, 60.0}, {220, 60.0}} << 120 << 120;
    }
    void measuredAgainstTheCurve()
    {
        QFETCH(Echoes, echoes);
        QFETCH(int, peak);
        QFETCH(int, first);
        RecordingScene scene(m_rows.open(runFile("vlcfg")));
        {
            ParamSysLocker locker(false);
            // Joined linearly, without gain steps: flat between two equal points.
            curveSettings(*scene.view)->curveEnabled.setValue(true);
            curveSettings(*scene.view)->curveParameterB.setValue(false);
        }
        scene.setPoints({{50, 50.0}, {400, 50.0}});
        SampleBuffer trace = SampleBuffer::zeros(600);
        const int fullScale = scene.curve->fullScaleCode();
        QVERIFY(fullScale > 0);
        for (const auto& echo : echoes)
            trace.set(quint32(echo.first), qint16(std::lround(echo.second / 100.0 * fullScale)));
        scene.curve->viewNotification({trace}, 1, 1);
        const MeasurementSample& most = scene.curve->keptSample(false);
        const MeasurementSample& reach = scene.curve->keptSample(true);
        QCOMPARE(most.valid, peak >= 0);
        QCOMPARE(reach.valid, first >= 0);
        if (peak >= 0) {
            QCOMPARE(most.firstIndex, peak);
            QCOMPARE(reach.firstIndex, first);
        }
    }

    // What the curve publishes: each value named by its display name, described by its path,
    // a reference to its record's or node's leaf, reading what the evaluation measured: the
    // peak over the curve (90 % at sample 200, 180 % of the curve) and the first reach (52 %).
    void publishedValues_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("pathTail");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected"); // NaN: not a figure of the evaluation
        const double any = qQNaN();
        QTest::newRow("peak amplitude") << "_A" << "[C] amplitude" << 0 << "amplitude" << 90.0;
        QTest::newRow("peak depth") << "_Z" << QString::fromUtf8("[C]\u21D3") << 0 << "depth" << any;
        QTest::newRow("peak text") << "_T" << QString::fromUtf8("[C]\u21D3\u22BB") << 0 << "text" << any;
        QTest::newRow("peak path") << "_S" << QString::fromUtf8("[C]\u21D8") << 0 << "path" << any;
        QTest::newRow("peak lateral") << "_X" << QString::fromUtf8("[C]\u21D2") << 0 << "lateral" << any;
        QTest::newRow("scan value") << "_V" << "[C] scan value" << 2 << "scan value" << any;
        QTest::newRow("peak level") << "_M_L" << " peak level" << 2 << "level" << 180.0;
        QTest::newRow("reach amplitude") << "_R_A" << " reach amplitude" << 1 << "amplitude" << 52.0;
        QTest::newRow("reach path") << "_R_S" << QString::fromUtf8(" reach\u21D8") << 1 << "path" << any;
        QTest::newRow("reach depth") << "_R_Z" << QString::fromUtf8(" reach\u21D3") << 1 << "depth" << any;
    }
    void publishedValues()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, pathTail);
        QFETCH(int, record);
        QFETCH(QString, field);
        QFETCH(double, expected);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        RecordingScene scene(file);
        {
            ParamSysLocker locker(false);
            curveSettings(*scene.view)->curveEnabled.setValue(true);
            curveSettings(*scene.view)->curveParameterB.setValue(false);
        }
        scene.setPoints({{50, 50.0}, {400, 50.0}});
        SampleBuffer trace = SampleBuffer::zeros(600);
        const int fullScale = scene.curve->fullScaleCode();
        trace.set(100, qint16(std::lround(0.52 * fullScale)));
        trace.set(200, qint16(std::lround(0.90 * fullScale)));
        scene.curve->viewNotification({trace}, 1, 1);
        QVERIFY(scene.curve->keptSample(false).valid && scene.curve->keptSample(true).valid);

        ParamSysLocker locker;
        auto* node = dynamic_cast<hmi::model::ExtendedCursorNode*>(scene.curve->node());
        QVERIFY(node);
        const QString name = node->primaryTextLeaf.value();
        hmi::param::Param* value = file->measurementPool()->elementNamed(name + suffix);
        QVERIFY2(value, qPrintable(name + suffix));
        QVERIFY(scene.curve->derivedNodes().contains(value));
        auto* leaf = dynamic_cast<hmi::param::Leaf*>(value);
        QVERIFY(leaf);
        QCOMPARE(leaf->label(), name + pathTail);
        hmi::param::Param* source = nullptr;
        if (auto* number = dynamic_cast<hmi::param::NodeRef<double>*>(value))
            source = number->source();
        else if (auto* text = dynamic_cast<hmi::param::NodeRef<QString>*>(value))
            source = text->source();
        QCOMPARE(source, expectedSource(*node, record, field));
        if (!qIsNaN(expected))
            QVERIFY2(std::abs(value->toVariant().toDouble() - expected) < 0.01 * expected,
                     qPrintable(value->toVariant().toString()));
    }

    // A new name replaces every published value; the cursor's end takes them all out of the
    // pool.
    void publishedValuesFollowTheName()
    {
        FileNode* file = m_rows.open(runFile("vlcfg"));
        RecordingScene scene(file);
        QString old;
        {
            ParamSysLocker locker;
            old = scene.curve->node()->primaryTextLeaf.value();
        }
        const auto namedAfter = [file](const QString& prefix) {
            ParamSysLocker locker;
            QStringList names;
            for (hmi::param::Param* value : file->measurementPool()->children())
                if (value->objectName().startsWith(prefix + QLatin1Char('_')))
                    names.append(value->objectName().mid(prefix.size()));
            names.sort();
            return names;
        };
        const QStringList suffixes = namedAfter(old);
        QVERIFY(suffixes.contains(QStringLiteral("_A")) && suffixes.contains(QStringLiteral("_R_A")));
        scene.curve->renumber(7);
        QVERIFY(namedAfter(old).isEmpty());
        const QString renamed = scene.curve->displayName();
        QCOMPARE(namedAfter(renamed), suffixes);
        scene.view->cursors().removeCursorById(scene.id);
        QVERIFY(namedAfter(renamed).isEmpty());
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestRecordedCurveCursor)
#include "tst_recordedcurvecursor.moc"
