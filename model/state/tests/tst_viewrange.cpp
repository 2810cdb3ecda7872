// The range side of a view's settings: the range ends and their limits, the range input
// and its position index, the unit factors, the bound leaves' conversions, validation and
// rebinding, and the ends of a view's axis, on a file with one scan and one view.

#include "cursortestsupport.h"

#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/document/rootsection.h"
#include "model/state/viewsettingsnode.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace cursortest;

namespace {

// The range side of a view's settings.
struct RangeSide
{
    ScaleModeLeaf* scaleMode = nullptr;
    ScaleGroupNode* scaleGroup = nullptr;
    RangeInputLeaf* input = nullptr;
    RangeInputIndexLeaf* index = nullptr;
    RangeInputRefLeaf* ref = nullptr;
    RangeEndLeaf* low = nullptr;
    RangeEndLeaf* high = nullptr;
    ViewRangeBoundLeaf* lowA = nullptr;
    ViewRangeBoundLeaf* highA = nullptr;
    ViewRangeLimitLeaf* lowB = nullptr;
    ViewRangeLimitLeaf* highB = nullptr;
    ViewRangeFractionLeaf* lowC = nullptr;
    ViewAxisFractionLeaf* lowD = nullptr;
};

// The bounds rebind to the view's scan once the events of the view's change are processed.
RangeSide rangeSide(ViewNode* view)
{
    QCoreApplication::processEvents();
    ViewSettingsNode& settings = view->settings;
    return RangeSide{&settings.scaleMode,       &settings.scaleGroup,       &settings.rangeInput,
                     &settings.rangeInputIndex, &settings.rangeInputRef,    &settings.rangeLow,
                     &settings.rangeHigh,       settings.lowBoundA.get(),   settings.highBoundA.get(),
                     settings.lowBoundB.get(),  settings.highBoundB.get(),  settings.lowBoundC.get(),
                     settings.lowBoundD.get()};
}

void setPositionCount(const Scene& scene, int count)
{
    ParamSysLocker locker;
    scene.file->config()->inspection()->entryCount()->setValue(count);
}

void setUnitScale(int code)
{
    ParamSysLocker locker;
    rootSectionNode()->unitScale()->setValue(PrefsUnitFactorEnum(code));
}

void setSignMode(const Scene& scene, int mode)
{
    ParamSysLocker locker;
    scene.values->intMember(ScanValuesRecord::UnitBound).setValue(mode);
}

} // namespace

class TestViewRange : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        installRootSection();
        documenttest::startModel();
    }

    // The ends start at 0 and the smallest width and keep that gap between them.
    void rangeEnds()
    {
        Scene scene = makeScene();
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        QCOMPARE(side.low->value(), 0.0);
        QCOMPARE(side.high->value(), rangeUnitMinimum);
        QCOMPARE(side.low->maximum(), rangeUnitMinimum - viewrange::rangeEndGap);
        QVERIFY(side.high->setValue(40.0));
        QCOMPARE(side.low->maximum(), 40.0 - viewrange::rangeEndGap);
        QVERIFY(side.low->setValue(10.0));
        QCOMPARE(side.high->minimum(), 10.0 + viewrange::rangeEndGap);
        QVERIFY(side.high->dependencies().contains(side.low));
    }

    // The position index of the range input: the count at the initial input, scaled by
    // the input, halves rounded up, never above the count; an input below the lower
    // limit (a stored 0, one that is no number) neither divides by zero nor gives an
    // index that is no number.
    void rangeInputIndex_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("initial input") << rangeUnitMinimum << 40 << 40;
        QTest::newRow("half") << 2.0 << 40 << 20;
        QTest::newRow("half rounds up") << 16.0 << 40 << 3;
        QTest::newRow("third") << 3.0 << 40 << 13;
        QTest::newRow("no positions") << 4.0 << 0 << 0;
        QTest::newRow("stored zero") << 0.0 << 40 << 40;
        QTest::newRow("negative") << -2.0 << 40 << 40;
        QTest::newRow("no number") << nan << 40 << 40;
        QTest::newRow("infinite") << infinity << 40 << 0;
    }
    void rangeInputIndex()
    {
        QFETCH(double, input);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(RangeInputIndexLeaf::indexFor(input, count), expected);

        Scene scene = makeScene();
        setPositionCount(scene, count);
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        // Stored unchecked, as a transaction stores it before its validation; what is no
        // number is not stored at all.
        side.input->setValue(input);
        if (!std::isfinite(input)) {
            QVERIFY(std::isfinite(side.input->value()));
            return;
        }
        QCOMPARE(side.index->value(), expected);
        QCOMPARE(side.ref->remainingCount(), count - expected);
    }

    // At the initial input the index is the position count and nothing remains; the
    // counts follow the file's positions, the encoder's frames when it is encoded.
    void positionCounts()
    {
        Scene scene = makeScene();
        setPositionCount(scene, 25);
        RangeSide side = rangeSide(scene.view);
        {
            ViewItemWriteLock locker(scene.view);
            QCOMPARE(side.input->value(), rangeUnitMinimum);
            QCOMPARE(side.index->value(), 25);
            QCOMPARE(side.ref->remainingCount(), 0);
            QVERIFY(side.ref->setValue(5));
            QCOMPARE(side.index->remainingRefCount(), 20);
        }
        ViewItemWriteLock locker(scene.view);
        EncoderSetupNode* setup = scene.file->config()->encoderSetup();
        setup->mode()->setValue(setup->mode()->maximum());
        QCOMPARE(viewrange::positionCount(side.index), setup->frameCount()->value());
        QVERIFY(setup->frameCount()->value() != 25);
        QCOMPARE(side.index->value(), setup->frameCount()->value());
    }

    // The input's upper limit: the count over the divisor, never below the smallest width
    // and never above the ceiling.
    void rangeValueLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        QTest::newRow("none") << 0 << rangeUnitMinimum;
        QTest::newRow("few") << 5 << rangeUnitMinimum;
        QTest::newRow("some") << 40 << 40 / viewrange::rangeInputDivisor;
        QTest::newRow("very many") << std::numeric_limits<int>::max() << viewrange::rangeInputCeiling;
    }
    void rangeValueLimit()
    {
        QFETCH(int, count);
        QFETCH(double, expected);
        Scene scene = makeScene();
        setPositionCount(scene, count);
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        QCOMPARE(side.input->rangeValueLimit(), expected);
        QCOMPARE(side.input->maximum(), expected);
        QCOMPARE(side.input->minimum(), RangeInputLeaf::fixedMinimum());
    }

    // The unit factor is the preferences'; the axis factor is the full scale in scale mode 1.
    void unitFactors()
    {
        Scene scene = makeScene();
        RangeSide side = rangeSide(scene.view);
        setUnitScale(2);
        ViewItemWriteLock locker(scene.view);
        QCOMPARE(side.scaleGroup->unitFactor(), 25.4);
        QCOMPARE(side.scaleGroup->axisUnitFactor(), 25.4);
        side.scaleMode->setValue(1);
        QCOMPARE(side.scaleGroup->axisUnitFactor(), viewrange::axisFullScale);
    }

    // The range fractions: symmetric about zero for sign mode 0, from 0 otherwise, one
    // the inverse of the other.
    void rangeFractions_data()
    {
        QTest::addColumn<int>("unitScale");
        QTest::addColumn<int>("signMode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("symmetric zero") << 0 << 0 << 0.0 << -1.0;
        QTest::newRow("symmetric top") << 0 << 0 << 1.0 << 1.0;
        QTest::newRow("symmetric middle, factor 10") << 1 << 0 << 5.0 << 0.0;
        QTest::newRow("symmetric top, factor 25.4") << 2 << 0 << 25.4 << 25.4;
        QTest::newRow("symmetric zero, factor 25.4") << 2 << 0 << 0.0 << -25.4;
        QTest::newRow("from zero") << 1 << 1 << 3.0 << 3.0;
    }
    void rangeFractions()
    {
        QFETCH(int, unitScale);
        QFETCH(int, signMode);
        QFETCH(double, x);
        QFETCH(double, expected);
        Scene scene = makeScene();
        setUnitScale(unitScale);
        setSignMode(scene, signMode);
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        QVERIFY(qFuzzyCompare(1.0 + side.lowA->fromRangeFraction(x), 1.0 + expected));
        QVERIFY(qFuzzyCompare(1.0 + side.lowA->toRangeFraction(expected), 1.0 + x));
        QVERIFY(qFuzzyCompare(1.0 + side.lowC->convert(side.lowA->convert(x)), 1.0 + x));
    }

    // A bound is the converted range end; it follows the end, and the sign mode of the
    // scan its view names, also after the view changes its scan.
    void boundsFollowTheirSources()
    {
        Scene scene = makeScene();
        setSignMode(scene, 1);
        RangeSide side = rangeSide(scene.view);
        {
            ViewItemWriteLock locker(scene.view);
            QCOMPARE(side.highA->value(), rangeUnitMinimum);
            QCOMPARE(side.lowA->value(), 0.0);
            QVERIFY(side.lowA->dependencies().contains(side.low));
            QVERIFY(side.lowA->dependencies().contains(side.scaleMode));
        }
        setSignMode(scene, 0);
        {
            ViewItemWriteLock locker(scene.view);
            QCOMPARE(side.lowA->value(), -1.0);
        }

        ScanNode* other = nullptr;
        {
            ViewItemWriteLock locker(scene.view);
            other = scantest::addScan(scene.file->config(), 2);
            ScanValuesRecord::attach(other)->intMember(ScanValuesRecord::UnitBound).setValue(1);
        }
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->setScan(other->entry());
        }
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->setScan(scene.scan->entry());
        }
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->setScan(other->entry());
        }
        QCoreApplication::processEvents();
        ViewItemWriteLock locker(scene.view);
        QCOMPARE(side.lowA->value(), 0.0);
        // Bound to the scan of now only: the old scan's sign mode is no source any more.
        scene.values->intMember(ScanValuesRecord::UnitBound).setValue(1);
        QVERIFY(!side.lowA->isDirty());
        ScanValuesRecord::of(other)->intMember(ScanValuesRecord::UnitBound).setValue(0);
        QVERIFY(side.lowA->isDirty());
    }

    // An inactive bound is valid; an active one outside its converted limits is not, and
    // its message names both limits.
    void boundValidation()
    {
        Scene scene = makeScene();
        setSignMode(scene, 1);
        setUnitScale(1);
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        QVERIFY(side.high->setValue(20.0));
        QString message = QStringLiteral("");
        QCOMPARE(side.lowA->validityMode(message), 2);
        // Stored unchecked: the end lies beyond its own maximum until validation.
        side.low->setValue(30.0);
        QCOMPARE(side.lowA->validityMode(message), 0);
        QVERIFY2(message.contains(QStringLiteral("0")) && message.contains(QStringLiteral("19")), qPrintable(message));
        QString noMessage;
        QCOMPARE(side.lowA->validityMode(noMessage), 0);
        QVERIFY(noMessage.isNull());
        side.lowA->setEnabled(false);
        QCOMPARE(side.lowA->validityMode(message), 2);
    }

    // The axis ends by view type: none for type 1 (the part's range leaf above), the
    // scan's range or, with a secondary cursor, its extent; 0 below while the scan's flag
    // is set.
    void axisEnds()
    {
        Scene scene = makeScene();
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        scene.view->viewType.setValue(1);
        QCOMPARE(side.lowB->axisLowSource(), nullptr);
        QCOMPARE(side.lowB->axisLow(), 0.0);
        QCOMPARE(side.lowB->axisHigh(), viewrange::partRangeLeaf(side.lowB)->value());

        scene.view->viewType.setValue(7);
        scene.scan->rangeStart().setValue(2.0);
        QCOMPARE(side.lowB->axisLowSource(), &scene.scan->rangeStart());
        QCOMPARE(side.lowB->axisHighSource(), scene.scan->child(35));
        QCOMPARE(side.lowB->axisLow(), 2.0);
        const double high = side.lowB->axisHigh();
        QCOMPARE(high, viewrange::doubleValueOf(scene.scan->child(35)));
        if (!qFuzzyCompare(high, 2.0)) {
            const double middle = side.lowB->fromAxisFraction(viewrange::axisFullScale / 2);
            QVERIFY(qFuzzyCompare(middle, (2.0 + high) / 2));
            QVERIFY(qFuzzyCompare(side.lowB->toAxisFraction(middle), viewrange::axisFullScale / 2));
        }
        scene.view->secondaryCursor.setValue(QStringLiteral("second"));
        QCOMPARE(side.lowB->axisLowSource(), scene.scan->child(93));

        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        QVERIFY(side.lowB->scanFlag());
        QCOMPARE(side.lowB->axisLow(), 0.0);
        QCOMPARE(side.lowB->axisHigh(), viewrange::partRangeLeaf(side.lowB)->value());
    }

    // An axis whose ends are equal has no place for a value: the fraction is 0, never a
    // division by zero.
    void axisWithoutLength()
    {
        Scene scene = makeScene();
        RangeSide side = rangeSide(scene.view);
        ViewItemWriteLock locker(scene.view);
        scene.view->viewType.setValue(7);
        scene.scan->rangeStart().setValue(3.0);
        scene.scan->range().setValue(0.0);
        QCOMPARE(side.lowB->axisLow(), side.lowB->axisHigh());
        const double fraction = side.lowB->toAxisFraction(5.0);
        QVERIFY(std::isfinite(fraction));
        QCOMPARE(fraction, 0.0);
        QCOMPARE(side.lowD->value(), 0.0);
    }

    // Views that follow a cursor take its first and fourth point's reference point; a
    // cursor with fewer points is an error the caller sees. The bound rebinds to the
    // cursor once the view follows it.
    void axisFromFollowedCursor()
    {
        Scene scene = makeScene();
        RangeSide side = rangeSide(scene.view);
        // The view follows gates on its scan.
        CursorNode* shortCursor = addCursor(scene, 5, 2);
        CursorNode* cursor = addCursor(scene, 5, 4);
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->viewType.setValue(28);
            QCOMPARE(side.lowB->axisLowSource(), nullptr);
            scene.view->followedCursor.setValue(shortCursor->objectName());
            QVERIFY_EXCEPTION_THROWN(side.lowB->axisHighSource(), ParamNotFoundException);
        }
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->followedCursor.setValue(cursor->objectName());
        }
        QCoreApplication::processEvents();
        ViewItemWriteLock locker(scene.view);
        Param* low = cursor->point(0)->referencePoint->source(2);
        Param* high = cursor->point(3)->referencePoint->source(2);
        QCOMPARE(side.lowB->axisLowSource(), low);
        QCOMPARE(side.lowB->axisHighSource(), high);
        QVERIFY(side.lowB->dependencies().contains(low));
        QVERIFY(side.lowB->dependencies().contains(high));
        scene.view->viewType.setValue(20);
        QCOMPARE(side.lowB->axisLowSource(), cursor->point(0)->referencePoint->source(0));
    }
};

QTEST_GUILESS_MAIN(TestViewRange)
#include "tst_viewrange.moc"
