// The axis styles of the views and cursors: the kinds' defaults, the handles' deep copies,
// clamping, moving, linking two cursors' points along a kind, the gate-and-box link of a
// file's cursors, and the view's offset in the depth write.

#include "cursortestsupport.h"

#include "model/state/cursorlinking.h"
#include "model/state/displaypreferences.h"
#include "model/state/stylecoordinates.h"
#include "model/state/viewoffsetsource.h"

#include "base/tests/capturestream.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <limits>

using namespace cursortest;

namespace {

// Nothing in the model shows a view yet: a view object that answers an offset per scan
// coordinate, standing in for the views' own.
class OffsetView : public QObject, public ViewOffsetSource
{
public:
    double viewOffsetAt(int scanCoordinate) const override
    {
        asked = scanCoordinate;
        return 3.0;
    }
    mutable int asked = -1;
};

using LinkedLeafOf = std::function<Param*(CursorMeasurements*)>;

int errorLinesOf(const std::function<void()>& action)
{
    setLogLevel(LogError);
    CaptureStream errors(stderr);
    action();
    const QByteArray logged = errors.text();
    setLogLevel(LogCritical + 1);
    return int(logged.count('\n'));
}

template <typename T>
bool chained(Param* a, Param* b)
{
    auto* leaf = dynamic_cast<LinkableLeaf<T>*>(a);
    return leaf && leaf->chain().contains(dynamic_cast<LinkableLeaf<T>*>(b));
}

bool chained(Param* a, Param* b)
{
    return chained<double>(a, b) || chained<qint32>(a, b);
}

double valueOf(Param* leaf)
{
    if (auto* real = dynamic_cast<LinkableDoubleLeaf*>(leaf))
        return real->value();
    return dynamic_cast<LinkableIntLeaf&>(*leaf).value();
}

void setValueOf(Param* leaf, double value)
{
    if (auto* real = dynamic_cast<LinkableDoubleLeaf*>(leaf))
        real->setValue(value);
    else
        dynamic_cast<LinkableIntLeaf&>(*leaf).setValue(qint32(value));
}

} // namespace

Q_DECLARE_METATYPE(LinkedLeafOf)
Q_DECLARE_METATYPE(hmi::model::CursorPairLink)

class TestStyles : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::Fixture::initTestCase();
        m_savedPreferences = DisplayPreferences::instance();
        DisplayPreferences::instance().loadDisplayPreferences(QString::fromLatin1(viewAppearanceResource));
    }
    void cleanupTestCase() { DisplayPreferences::instance() = m_savedPreferences; }

    // Every kind's colour, unit, step and bound set (-1: none); 1 and
    // kinds beyond 0 to 8 give no style, and a handle refuses them.
    void kindDefaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("made");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("bound");
        const int none = -1;
        QTest::newRow("x") << 0 << true << 0xffc452d3u << 2 << 0.0 << int(CoordinateSet::A);
        QTest::newRow("1") << 1 << false << 0u << 0 << 0.0 << none;
        QTest::newRow("z") << 2 << true << 0xff1a2addu << 2 << 0.0 << int(CoordinateSet::B);
        QTest::newRow("focal law") << 3 << true << 0xffe2d431u << 46 << 1.0 << int(CoordinateSet::C);
        QTest::newRow("metal path") << 4 << true << 0xff4fb520u << 21 << 0.0 << int(CoordinateSet::D);
        QTest::newRow("amplitude") << 5 << true << 0xff525dd3u << 26 << 1.0 << int(CoordinateSet::E);
        QTest::newRow("y") << 6 << true << 0xffdd6b1au << 2 << 0.0 << int(CoordinateSet::F);
        QTest::newRow("second x") << 7 << true << 0xffc452d3u << 2 << 0.0 << int(CoordinateSet::H);
        QTest::newRow("plain") << 8 << true << 0xff000000u << 44 << 1.0 << int(CoordinateSet::I);
        QTest::newRow("-1") << -1 << false << 0u << 0 << 0.0 << none;
        QTest::newRow("9") << 9 << false << 0u << 0 << 0.0 << none;
    }
    void kindDefaults()
    {
        QFETCH(int, kind);
        QFETCH(bool, made);
        QFETCH(quint32, colour);
        QFETCH(int, unit);
        QFETCH(double, step);
        QFETCH(int, bound);
        const std::unique_ptr<Style> style = createStyle(kind);
        QCOMPARE(bool(style), made);
        if (!made) {
            try {
                StyleHandle handle(kind);
                QFAIL("a handle of no kind was made");
            } catch (const Exception& e) {
                QCOMPARE(e.code(), int(ValueError));
            }
            return;
        }
        const StyleHandle handle(kind);
        QCOMPARE(handle.kind(), kind);
        QCOMPARE(handle.color().rgba(), colour);
        QCOMPARE(handle.unit(), unit);
        QCOMPARE(handle.style().stepSize, step);
        QCOMPARE(style->rangeMin, 0.0);
        QCOMPARE(style->rangeMax, 0.0);
        QVERIFY(!style->clampToRange);
        QVERIFY(handle.isVisible());
        QVERIFY(!handle.viewFlag());
        const auto* coordinates = dynamic_cast<const CoordinateStyle*>(style.get());
        QCOMPARE(bool(coordinates), bound != -1);
        if (coordinates)
            QCOMPARE(int(coordinates->coordinateSet()), bound);
    }

    // A style keeps the colour the preferences held when it was made; the plain axis is
    // black whatever they say; the dark colour is the same hue at half the value.
    void colours()
    {
        DisplayPreferences& preferences = DisplayPreferences::instance();
        const DisplayPreferences loaded = preferences;
        const StyleHandle amplitude(StyleKind::AmplitudeAxis);
        preferences.amplitudeAxisBackgroundColor = 0xffffff;
        preferences.xAxisBackgroundColor = 0xffffff;
        const StyleHandle plain(StyleKind::PlainAxis);
        const StyleHandle later(StyleKind::AmplitudeAxis);
        preferences = loaded;
        QCOMPARE(amplitude.color(), QColor(0x52, 0x5d, 0xd3));
        QCOMPARE(later.color(), QColor(Qt::white));
        QCOMPARE(plain.color(), QColor(Qt::black));
        const QColor dark = amplitude.darkColor();
        QCOMPARE(dark.hsvHue(), amplitude.color().hsvHue());
        QCOMPARE(dark.value(), amplitude.color().value() / 2);
    }

    // Copies and assignments have styles of their own; a copy keeps the range and its
    // switch; self-assignment keeps the style.
    void handlesCopyDeep_data()
    {
        QTest::addColumn<bool>("assigned");
        QTest::newRow("copy") << false;
        QTest::newRow("assignment") << true;
    }
    void handlesCopyDeep()
    {
        QFETCH(bool, assigned);
        StyleHandle source(StyleKind::FocalLawAxis);
        source.setRange(5.0, 2.0);
        StyleHandle other(StyleKind::PlainAxis);
        if (assigned)
            other = source;
        StyleHandle copy = assigned ? other : StyleHandle(source);
        QCOMPARE(copy.kind(), source.kind());
        QCOMPARE(copy.color(), source.color());
        QCOMPARE(copy.unit(), source.unit());
        QCOMPARE(copy.style().stepSize, source.style().stepSize);
        QVERIFY(copy.style().clampToRange);
        QCOMPARE(copy.style().rangeMin, 2.0);
        QCOMPARE(copy.style().rangeMax, 5.0);
        QVERIFY(dynamic_cast<const CoordinateStyle*>(&copy.style()));

        copy.setViewFlag(true);
        copy.setRange(-1.0, 1.0);
        QVERIFY(!source.viewFlag());
        QCOMPARE(source.style().rangeMin, 2.0);
        QCOMPARE(source.style().rangeMax, 5.0);
        QVERIFY(&copy.style() != &source.style());

        StyleHandle& self = source;
        source = self;
        QCOMPARE(source.kind(), 3);
        QCOMPARE(source.style().rangeMax, 5.0);
    }

    // A bound that is no number is refused and the range stays.
    void rangeRefusesNoNumber()
    {
        StyleHandle handle(StyleKind::XAxis);
        handle.setRange(1.0, 4.0);
        QVERIFY_EXCEPTION_THROWN(handle.setRange(std::numeric_limits<double>::quiet_NaN(), 2.0), Exception);
        QCOMPARE(handle.style().rangeMin, 1.0);
        QCOMPARE(handle.style().rangeMax, 4.0);
    }

    // Clamping on a point's amplitude (the unit-scaled value of a cursor's auxiliary
    // point, which no unit bounds): within [2, 5] once the range is set; a value on a
    // bound or inside is not written; without a range nothing is.
    void clamping_data()
    {
        QTest::addColumn<bool>("ranged");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("written");
        QTest::newRow("above") << true << 7.0 << 5.0 << true;
        QTest::newRow("below") << true << 1.0 << 2.0 << true;
        QTest::newRow("on the lower bound") << true << 2.0 << 2.0 << false;
        QTest::newRow("on the upper bound") << true << 5.0 << 5.0 << false;
        QTest::newRow("inside") << true << 3.0 << 3.0 << false;
        QTest::newRow("no range") << false << 7.0 << 7.0 << false;
    }
    void clamping()
    {
        QFETCH(bool, ranged);
        QFETCH(double, given);
        QFETCH(double, expected);
        QFETCH(bool, written);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = &cursor->auxiliaryPointA;
        StyleHandle handle(StyleKind::AmplitudeAxis);
        if (ranged)
            handle.setRange(5.0, 2.0);
        handle.setCoordinate(point, given);
        QCOMPARE(handle.coordinateOf(point), given);
        const quint64 serial = point->unitScaledValue->serial();
        handle.clampCoordinate(point);
        QCOMPARE(handle.coordinateOf(point), expected);
        QCOMPARE(point->unitScaledValue->serial() != serial, written);
    }

    // Moves through a handle: a zero delta (either sign) leaves the point alone, where the
    // amplitude axis's own move would round the value; the focal-law axis rounds to its
    // step, the amplitude axis to the nearest integer, the metal-path axis moves by the
    // delta as it is (a scan of steps 0.1 apart); the plain axis, the view's y in frames
    // while the scan is not encoded, to whole frames.
    void moving_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expected");
        QTest::newRow("zero") << 5 << 0.2 << 0.0 << 0.2;
        QTest::newRow("negative zero") << 5 << 0.2 << -0.0 << 0.2;
        QTest::newRow("amplitude, to the nearest integer") << 5 << 0.2 << 0.6 << 1.0;
        QTest::newRow("focal law, to its step") << 3 << 3.0 << 0.6 << 4.0;
        QTest::newRow("metal path, as it is") << 4 << 3.0 << 0.6 << 3.6;
        QTest::newRow("plain, to the next frame") << 8 << 3.0 << 0.6 << 4.0;
        QTest::newRow("plain, one frame back") << 8 << 3.0 << -1.0 << 2.0;
    }
    void moving()
    {
        QFETCH(int, kind);
        QFETCH(double, start);
        QFETCH(double, delta);
        QFETCH(double, expected);
        Scene scene = makeScene();
        setGeometry(scene, {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, false);
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(100);
        scene.file->config()->inspection()->entryCount()->setValue(100);
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(10.0);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 0);
        StyleHandle handle(kind);
        // The amplitude axis writes whole values: a start between them is the leaf's own.
        if (kind == int(StyleKind::AmplitudeAxis))
            point->unitScaledValue->setValue(start);
        else
            handle.setCoordinate(point, start);
        QCOMPARE(handle.coordinateOf(point), start);
        handle.shiftCoordinate(point, delta);
        QCOMPARE(handle.coordinateOf(point), expected);
    }

    // A write of an integer coordinate stores the nearest integer, halves away from zero
    // (the focal-law axis writes the path index, the second x axis the scan position);
    // what is no number or beyond the int range leaves the point's value.
    void integerWritesRoundToNearest_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("expected");
        QTest::newRow("path, half up") << 3 << 1.5 << 2;
        QTest::newRow("path, below the half") << 3 << 1.4 << 1;
        QTest::newRow("path, half of the first") << 3 << 0.5 << 1;
        QTest::newRow("path, just below the first") << 3 << -0.4 << 0;
        QTest::newRow("scan position, 41.5") << 7 << 41.5 << 42;
        QTest::newRow("scan position, 41.49") << 7 << 41.49 << 41;
        QTest::newRow("scan position, 6.7") << 7 << 6.7 << 7;
        QTest::newRow("scan position, beyond the ints") << 7 << 3e9 << 5;
        QTest::newRow("scan position, no number") << 7 << std::numeric_limits<double>::quiet_NaN() << 5;
    }
    void integerWritesRoundToNearest()
    {
        QFETCH(int, kind);
        QFETCH(double, given);
        QFETCH(int, expected);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(100);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 0);
        point->yIndex->setValue(5);
        QCOMPARE(point->yIndex->value(), 5);
        StyleHandle handle(kind);
        handle.setCoordinate(point, given);
        QCOMPARE(handle.coordinateOf(point), double(expected));
    }

    // The amplitude axis writes the nearest whole value, halves away from zero, into the
    // unit-scaled value, which keeps what it is given (the auxiliary point, which no unit
    // bounds, shows values beyond 1); a point of a locked cursor takes no writes: its value
    // stays and the refusal is logged, a write of the value it holds is no refusal.
    void wholeAmplitudeWrites_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("errors");
        QTest::newRow("41.5") << false << 7.0 << 41.5 << 42.0 << 0;
        QTest::newRow("41.49") << false << 7.0 << 41.49 << 41.0 << 0;
        QTest::newRow("0.5") << false << 7.0 << 0.5 << 1.0 << 0;
        QTest::newRow("no number") << false << 7.0 << std::numeric_limits<double>::quiet_NaN() << 7.0 << 0;
        QTest::newRow("locked") << true << 1.0 << 0.0 << 1.0 << 1;
        QTest::newRow("locked, the value it holds") << true << 1.0 << 0.9 << 1.0 << 0;
    }
    void wholeAmplitudeWrites()
    {
        QFETCH(bool, locked);
        QFETCH(double, start);
        QFETCH(double, given);
        QFETCH(double, expected);
        QFETCH(int, errors);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        // A listed point of a locked cursor does not move; the auxiliary point always does.
        CursorMeasurements* point = locked ? cursor->point(0) : &cursor->auxiliaryPointA;
        point->unitScaledValue->setValue(start);
        QCOMPARE(point->unitScaledValue->value(), start);
        cursor->locked.setValue(locked);
        const StyleHandle handle(StyleKind::AmplitudeAxis);
        QCOMPARE(errorLinesOf([&] { handle.setCoordinate(point, given); }), errors);
        QCOMPARE(handle.coordinateOf(point), expected);
    }

    // linkCursors joins b's value of the kind to a's chain and gives it a's value; points
    // on different scans are not linked (logged).
    void linking_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<LinkedLeafOf>("leafOf");
        QTest::addColumn<double>("given");
        const LinkedLeafOf depth = [](CursorMeasurements* p) { return p->scanPoint->source(2); };
        QTest::newRow("x") << 0 << LinkedLeafOf([](CursorMeasurements* p) { return p->scanPoint->source(0); })
                           << 1.5;
        QTest::newRow("z") << 2 << depth << 1.5;
        QTest::newRow("focal law, as z") << 3 << depth << 1.5;
        QTest::newRow("metal path")
            << 4 << LinkedLeafOf([](CursorMeasurements* p) -> Param* { return p->pathDistance; }) << 30.0;
        QTest::newRow("amplitude")
            << 5 << LinkedLeafOf([](CursorMeasurements* p) -> Param* { return p->unitScaledValue; }) << 0.5;
        QTest::newRow("y, its index") << 6 << LinkedLeafOf([](CursorMeasurements* p) -> Param* { return p->xIndex; })
                                      << 1.0;
        QTest::newRow("second x") << 7 << LinkedLeafOf([](CursorMeasurements* p) -> Param* { return p->yIndex; })
                                  << 1.0;
        QTest::newRow("plain, the y in frames")
            << 8 << LinkedLeafOf([](CursorMeasurements* p) -> Param* { return p->pointY; }) << 3.0;
    }
    void linking()
    {
        QFETCH(int, kind);
        QFETCH(LinkedLeafOf, leafOf);
        QFETCH(double, given);
        Scene scene = makeScene();
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorNode* first = addCursor(scene, 1, 1);
        CursorNode* second = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        first->point(0)->setPositionFromView(5, 0);
        second->point(0)->setPositionFromView(5, 0);
        ScanNode* otherScan = scantest::addScan(scene.file->config(), 2);
        ScanValuesRecord::attach(otherScan);
        auto* otherView = new ViewNode(scene.worker->itemsC, QStringLiteral("view2"));
        otherView->setScan(otherScan->entry());
        CursorNode* elsewhere = addCursor(scene, 1, 1, -1, QStringLiteral("view2"));
        CursorMeasurements* a = first->point(0);
        CursorMeasurements* b = second->point(0);
        const StyleHandle handle(kind);

        QCOMPARE(errorLinesOf([&] { handle.linkCursors(a, elsewhere->point(0)); }), 1);
        QVERIFY(!chained(leafOf(elsewhere->point(0)), leafOf(a)));

        setValueOf(leafOf(a), given);
        QCOMPARE(valueOf(leafOf(a)), given);
        QVERIFY(valueOf(leafOf(b)) != given);
        handle.linkCursors(a, b);
        QVERIFY(chained(leafOf(b), leafOf(a)));
        QCOMPARE(valueOf(leafOf(b)), valueOf(leafOf(a)));
    }

    // A gate (kind 5) and a box (kind 6) are linked in either order; a point count a file
    // can hold but the link cannot use is logged and nothing is linked.
    void gateWithBox_data()
    {
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("firstPoints");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<int>("secondPoints");
        QTest::addColumn<CursorPairLink>("expected");
        QTest::newRow("gate, box") << 5 << 2 << 6 << 4 << CursorPairLink::Linked;
        QTest::newRow("box, gate") << 6 << 4 << 5 << 2 << CursorPairLink::Linked;
        QTest::newRow("gate of three points") << 5 << 3 << 6 << 4 << CursorPairLink::Refused;
        QTest::newRow("gate of one point") << 5 << 1 << 6 << 4 << CursorPairLink::Refused;
        QTest::newRow("box of three points") << 5 << 2 << 6 << 3 << CursorPairLink::Refused;
        QTest::newRow("box of no point") << 6 << 0 << 5 << 2 << CursorPairLink::Refused;
        QTest::newRow("box of five points") << 5 << 2 << 6 << 5 << CursorPairLink::Refused;
        QTest::newRow("two gates") << 5 << 2 << 5 << 2 << CursorPairLink::NotGateAndBox;
        QTest::newRow("other kinds") << 1 << 4 << 6 << 4 << CursorPairLink::NotGateAndBox;
    }
    void gateWithBox()
    {
        QFETCH(int, firstKind);
        QFETCH(int, firstPoints);
        QFETCH(int, secondKind);
        QFETCH(int, secondPoints);
        QFETCH(CursorPairLink, expected);
        Scene scene = makeScene();
        CursorNode* first = addCursor(scene, firstKind, firstPoints);
        CursorNode* second = addCursor(scene, secondKind, secondPoints);
        ParamSysLocker locker;
        CursorPairLink outcome = CursorPairLink::NotGateAndBox;
        const int logged = errorLinesOf([&] { outcome = linkGateWithBox(first, second); });
        QCOMPARE(outcome, expected);
        QCOMPARE(logged, expected == CursorPairLink::Refused ? 1 : 0);
        CursorNode* gate = firstKind == 5 ? first : second;
        CursorNode* box = gate == first ? second : first;
        const bool linked = expected == CursorPairLink::Linked;
        for (int i = 0; i < box->points->elementCount(); ++i) {
            CursorMeasurements* point = box->point(i);
            QCOMPARE(point->pathDistance->chain().size(), linked && (i == 0 || i == 3) ? 2 : 1);
            QCOMPARE(point->unitScaledValue->chain().size(), linked && i == 0 ? 2 : 1);
        }
        if (linked) {
            QVERIFY(chained(box->point(0)->pathDistance, gate->point(0)->pathDistance));
            QVERIFY(chained(box->point(3)->pathDistance, gate->point(1)->pathDistance));
            QVERIFY(chained(box->point(0)->unitScaledValue, gate->point(0)->unitScaledValue));
        }
    }

    // The depth write with the view flag adds start + step × offset of the point's view at
    // its y index: 0 without a view object or from one that answers none.
    void depthWriteAsksTheView_data()
    {
        QTest::addColumn<int>("viewObject");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<double>("expected");
        // value 1, start 5, step 2: 1 + 2 × (5 / 2 + offset)
        QTest::newRow("flag off") << 2 << false << 1.0;
        QTest::newRow("no view object") << 0 << true << 6.0;
        QTest::newRow("a view that answers none") << 1 << true << 6.0;
        QTest::newRow("a view with an offset") << 2 << true << 12.0;
    }
    void depthWriteAsksTheView()
    {
        QFETCH(int, viewObject);
        QFETCH(bool, flag);
        QFETCH(double, expected);
        Scene scene = makeScene();
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 0);
        point->yIndex->setValue(4);
        scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(5.0);
        scene.values->doubleMember(ScanValuesRecord::SampleStep).setValue(2.0);
        QObject plainObject;
        OffsetView offsetView;
        if (viewObject == 1)
            scene.view->view = &plainObject;
        else if (viewObject == 2)
            scene.view->view = &offsetView;
        StyleHandle depth(StyleKind::ZAxis);
        depth.setViewFlag(flag);
        depth.setCoordinate(point, 1.0);
        scene.view->view = nullptr;
        QCOMPARE(point->position().value5, expected);
        if (viewObject == 2 && flag)
            QCOMPARE(offsetView.asked, point->yIndex->value());
    }

private:
    DisplayPreferences m_savedPreferences;
};

QTEST_GUILESS_MAIN(TestStyles)
#include "tst_styles.moc"
