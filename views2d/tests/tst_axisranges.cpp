// The axis value ranges over one small fixture, the members that depend on the
// orientation in orientations 0 to 3 and one outside, and the zero divisors that leave
// both outputs as they were.

#include "views2d/axisranges.h"

#include "base/unitlabels.h"

#include <QtTest>

using namespace hmi::views2d;

using Range = QPair<float, float>;
// QtTest data columns need a registered metatype, and the macro has to stand at global scope,
// ahead of the anonymous namespace and of the first addColumn<AxisRange>.
Q_DECLARE_METATYPE(AxisRange)

namespace {

// Starting value for both outputs. No expected range in the tables uses either number, so a member
// that writes even one output no longer compares equal to it.
const Range untouched(-777.0f, 777.0f);

// Axis 0 from 10 to 20 in steps of 2; axis 1 from 100 in steps of 4 with K x v = 4 and
// the position at 40; 5 lines of 10 samples over 0 to 50; full scale 200 codes. The image
// shows lines 1 to 3, samples 2 to 8, codes -100 to 99, 40 x 20 pixels from (5, 2) at 0.5
// and 0.25 units per pixel; the line-grid layout starts at line 2 and sample 1 and holds
// 3 lines.
struct Fixture
{
    explicit Fixture(int orientation = 0)
    {
        grid.first0 = 10.0;
        grid.last0 = 20.0;
        grid.step0 = 2.0;
        grid.count0 = 6;
        grid.first1 = 100.0;
        grid.step1 = 4.0;
        grid.velocity = 8.0;
        grid.position1 = 40.0;
        grid.lineCount = 5;
        grid.samplesPerLine = 10;
        grid.sampleStart = 0.0f;
        grid.sampleEnd = 50.0f;
        grid.fullScaleCode = 200;
        // Three values for five lines, unevenly spaced. The list's ends give the line axis, while
        // the band width in members_data comes out of the line count.
        grid.lineValues = {3.0f, 7.0f, 9.0f};
        image.orientation = orientation;
        image.firstLine = 1;
        image.lastLine = 3;
        image.firstSample = 2;
        image.lastSample = 8;
        image.firstCode = -100;
        // The last code is inclusive: the amplitude ranges count up to its upper edge, 99 + 1 =
        // 100, which makes them symmetric around zero.
        image.lastCode = 99;
        image.width = 40;
        image.height = 20;
        image.offsetX = 5;
        image.offsetY = 2;
        image.horizontalScale = 0.5;
        image.verticalScale = 0.25;
        auto layout = std::make_unique<LineGridLayout>();
        layout->firstLine = 2;
        layout->totalLineCount = 3;
        layout->firstSample = 1;
        layout->pixelsPerLine = 4.0f;
        // The image takes over the layout here, and the local pointer is empty afterwards. Tests
        // that change the layout later reach it through layoutOf with the matching layout type.
        image.layout = std::move(layout);
    }
    // Calls a member on the fixture's own grid and image, not on copies, so what the member writes
    // there stays visible after the call. followingWindow relies on this to read back the layout's
    // first line.
    Range run(AxisRange member)
    {
        // Starting afresh on every call keeps a range written by an earlier member from passing
        // for a result of this one.
        Range range = untouched;
        member(grid, image, range.first, range.second);
        return range;
    }

    DataGrid grid;
    ViewImage image;
};

} // namespace

// QtTest runs the private slots as tests and calls a slot with the suffix _data first to fill the
// table of the test it is named after. The tests build their own fixture or grid, so no state
// passes from one row or slot to the next.
class TestAxisRanges : public QObject
{
    Q_OBJECT

private slots:
    void members_data()
    {
        QTest::addColumn<AxisRange>("member");
        QTest::addColumn<Range>("range");
        // Half a step is added beyond both end points: 10 - 2 / 2 = 9 and 20 + 2 / 2 = 21. The
        // explicit AxisRange(...) gives the value the column's type, which QtTest checks when a
        // row is filled.
        QTest::newRow("axis value range") << AxisRange(axisValueRange) << Range(9, 21);
        QTest::newRow("layout line times") << AxisRange(layoutLineTimeRange) << Range(27, 30);
        QTest::newRow("visible line times") << AxisRange(visibleLineTimeRange) << Range(26, 28);
        QTest::newRow("line end time") << AxisRange(lineEndTime) << Range(28, 28);
        QTest::newRow("visible lines") << AxisRange(visibleLineRange) << Range(1, 3);
        // Codes are divided by the full scale of 200: -100 / 200 and (99 + 1) / 200 give -0.5 and
        // 0.5, here times 100 and in the next row as they are.
        QTest::newRow("amplitudes scaled") << AxisRange(amplitudeRangeScaled) << Range(-50, 50);
        QTest::newRow("amplitudes in units") << AxisRange(amplitudeRangeInUnits) << Range(-0.5f, 0.5f);
        QTest::newRow("line values") << AxisRange(lineAxisRange) << Range(3, 9);
        QTest::newRow("line values reversed") << AxisRange(lineAxisRangeReversed) << Range(9, 3);
        // Each line's value at its band's middle.
        QTest::newRow("line bands") << AxisRange(lineBandRange) << Range(2.25f, 9.75f);
        // At 5 units per sample, 5 and 35 belong to samples 1 and 7, one below the image's first
        // and last samples 2 and 8.
        QTest::newRow("visible sample values") << AxisRange(visibleSampleValueRange) << Range(5, 35);
        QTest::newRow("sample axis") << AxisRange(sampleAxisRange) << Range(5, 50);
        // Offset and far edge are both scaled: 5 x 0.5 = 2.5 and (5 + 40) x 0.5 = 22.5. The
        // vertical row works alike, with 2 x 0.25 = 0.5 and 22 x 0.25 = 5.5.
        QTest::newRow("horizontal pixels") << AxisRange(horizontalPixelRange) << Range(2.5f, 22.5f);
        QTest::newRow("horizontal pixels, exact") << AxisRange(horizontalPixelRangeExact) << Range(2.5f, 22.5f);
        // The shift is the position divided by K x v, 40 / 4 = 10, so this member depends on the
        // velocity. The row after it adds the position itself, 40, and needs no division.
        QTest::newRow("horizontal pixels, shifted") << AxisRange(horizontalPixelRangeShifted) << Range(12.5f, 32.5f);
        QTest::newRow("horizontal pixels at the position")
            << AxisRange(horizontalPixelRangeAtPosition) << Range(42.5f, 62.5f);
        QTest::newRow("vertical pixels") << AxisRange(verticalPixelRange) << Range(0.5f, 5.5f);
    }
    // These do not depend on the orientation.
    void members()
    {
        QFETCH(AxisRange, member);
        QFETCH(Range, range);
        for (int orientation = 0; orientation <= 4; ++orientation) {
            // A new fixture for each orientation, including 4, which lies outside the known ones,
            // and the same expected range every time.
            Fixture f(orientation);
            QCOMPARE(f.run(member), range);
        }
    }

    // A zero divisor (velocity, full scale, samples per line), numbered lines without
    // values, or a missing layout leave both outputs.
    void zeroDivisors_data()
    {
        // A row names a member and the field to clear, as text, because the fields differ in type:
        // numbers, a list and an owned layout.
        QTest::addColumn<AxisRange>("member");
        QTest::addColumn<QString>("zeroed");
        QTest::newRow("layout line times, no velocity") << AxisRange(layoutLineTimeRange) << "velocity";
        QTest::newRow("visible line times, no velocity") << AxisRange(visibleLineTimeRange) << "velocity";
        QTest::newRow("line end time, no velocity") << AxisRange(lineEndTime) << "velocity";
        QTest::newRow("shifted pixels, no velocity") << AxisRange(horizontalPixelRangeShifted) << "velocity";
        QTest::newRow("amplitudes scaled, no full scale") << AxisRange(amplitudeRangeScaled) << "fullScale";
        QTest::newRow("amplitudes in units, no full scale") << AxisRange(amplitudeRangeInUnits) << "fullScale";
        QTest::newRow("visible sample values, no samples") << AxisRange(visibleSampleValueRange) << "samples";
        QTest::newRow("sample axis, no samples") << AxisRange(sampleAxisRange) << "samples";
        QTest::newRow("line values, none") << AxisRange(lineAxisRange) << "lineValues";
        QTest::newRow("line values reversed, none") << AxisRange(lineAxisRangeReversed) << "lineValues";
        QTest::newRow("line bands, none") << AxisRange(lineBandRange) << "lineValues";
        QTest::newRow("layout line times, no layout") << AxisRange(layoutLineTimeRange) << "layout";
        QTest::newRow("following window, no layout") << AxisRange(followingWindowRange) << "layout";
        QTest::newRow("following window, no grid points") << AxisRange(followingWindowRange) << "count0";
        QTest::newRow("following window, no pixels per line") << AxisRange(followingWindowRange) << "pixelsPerLine";
        QTest::newRow("following window, no step") << AxisRange(followingWindowRange) << "step0";
    }
    void zeroDivisors()
    {
        QFETCH(AxisRange, member);
        QFETCH(QString, zeroed);
        Fixture f;
        // A name missing from this chain changes nothing, and its row would then run on the intact
        // fixture. A new name in the table needs a branch here.
        if (zeroed == QLatin1String("velocity"))
            f.grid.velocity = 0.0;
        else if (zeroed == QLatin1String("fullScale"))
            f.grid.fullScaleCode = 0;
        else if (zeroed == QLatin1String("samples"))
            f.grid.samplesPerLine = 0;
        else if (zeroed == QLatin1String("lineValues"))
            f.grid.lineValues.clear();
        else if (zeroed == QLatin1String("layout"))
            f.image.layout.reset();
        else if (zeroed == QLatin1String("count0"))
            f.grid.count0 = 0;
        else if (zeroed == QLatin1String("pixelsPerLine"))
            layoutOf<LineGridLayout>(f.image)->pixelsPerLine = 0.0f;
        else if (zeroed == QLatin1String("step0"))
            f.grid.step0 = 0.0;
        // Both outputs have to keep their values: a member that sets the first one before it
        // checks its divisor fails here.
        QCOMPARE(f.run(member), untouched);
    }

    void numberedLines()
    {
        Fixture f;
        // With scan kind 1 an empty value list is no obstacle: the lines are numbered from 1 to
        // the line count, 5. The spacing is then 1, so the bands reach half a line further, 0.5 to
        // 5.5.
        f.grid.scanKind = 1;
        f.grid.lineValues.clear();
        QCOMPARE(f.run(lineAxisRange), Range(1, 5));
        QCOMPARE(f.run(lineAxisRangeReversed), Range(5, 1));
        QCOMPARE(f.run(lineBandRange), Range(0.5f, 5.5f));
    }

    void byMode_data()
    {
        // The flag decides what a mode means: with it, modes 1 and 2 both give the axis range;
        // without it, mode 2 gives the layout's line times and mode 1 writes nothing.
        QTest::addColumn<int>("axisMode");
        QTest::addColumn<int>("modeFlag");
        QTest::addColumn<Range>("range");
        QTest::newRow("flag, mode 1: the axis") << 1 << 1 << Range(9, 21);
        QTest::newRow("flag, mode 2: the axis") << 2 << 1 << Range(9, 21);
        QTest::newRow("no flag, mode 2: the layout's line times") << 2 << 0 << Range(27, 30);
        QTest::newRow("no flag, mode 1: nothing") << 1 << 0 << untouched;
        QTest::newRow("flag, mode 0: nothing") << 0 << 1 << untouched;
    }
    void byMode()
    {
        QFETCH(int, axisMode);
        QFETCH(int, modeFlag);
        QFETCH(Range, range);
        Fixture f;
        f.grid.axisMode = axisMode;
        f.grid.modeFlag = quint16(modeFlag);
        QCOMPARE(f.run(axisValueRangeByMode), range);
    }

    void layoutPair()
    {
        Fixture f;
        auto layout = std::make_unique<RangeLayout>();
        layout->pairOne[0] = 1.0;
        layout->pairOne[1] = 2.0;
        layout->pairTwo[0] = 3.0;
        layout->pairTwo[1] = 4.0;
        layout->mode = 1;
        // Replaces the fixture's line-grid layout, which is destroyed by the assignment. From here
        // on layoutOf has to be asked for a RangeLayout.
        f.image.layout = std::move(layout);
        QCOMPARE(f.run(layoutPairRange), Range(1, 2));
        // Mode 1 reads pairOne and mode 0 reads pairTwo; the pairs share no number, so a mix-up
        // shows.
        layoutOf<RangeLayout>(f.image)->mode = 0;
        QCOMPARE(f.run(layoutPairRange), Range(3, 4));
    }

    void pixelRangeToValues()
    {
        Fixture f;
        auto layout = std::make_unique<AScanLayout>();
        layout->sampleOffset = 1;
        layout->extraSampleOffset = 1;
        f.image.layout = std::move(layout);
        Range range = untouched;
        // Called directly because of its fifth argument, which the signature used by run has no
        // place for. With false both sample offsets are taken off: (2 - 1 - 1) x 5 = 0 and (8 - 1
        // - 1) x 5 = 30.
        pixelRangeToValueRange(f.grid, f.image, range.first, range.second, false);
        QCOMPARE(range, Range(0, 30));
        // With true one offset of the two is left out, which moves the range up by one sample, 5
        // units, to 5 and 35.
        pixelRangeToValueRange(f.grid, f.image, range.first, range.second, true);
        QCOMPARE(range, Range(5, 35));
        f.grid.samplesPerLine = 0;
        // The range still holds the previous result, so it is reset before the call that is
        // expected to write nothing.
        range = untouched;
        pixelRangeToValueRange(f.grid, f.image, range.first, range.second, true);
        QCOMPARE(range, untouched);
    }

    void imageExtent_data()
    {
        // Orientations 0 and 1 run along the width of 40 pixels, 2 and 3 along the height of 20.
        // The extent starts at 0 and uses neither the image's offset nor its scale.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Range>("range");
        QTest::newRow("0") << 0 << Range(0, 40);
        QTest::newRow("1") << 1 << Range(0, 40);
        QTest::newRow("2") << 2 << Range(0, 20);
        QTest::newRow("3") << 3 << Range(0, 20);
        QTest::newRow("outside") << 4 << untouched;
    }
    void imageExtent()
    {
        QFETCH(int, orientation);
        QFETCH(Range, range);
        Fixture f(orientation);
        QCOMPARE(f.run(imageExtentRange), range);
    }

    // Axis 0 from 0 to 98 in steps of 2 (50 points), 4 pixels per line: the window is 20
    // wide on 40 pixels (orientations 0 and 1) and 10 wide on 20 (2 and 3).
    void followingWindow_data()
    {
        // The window's width is pixels / 4 per line x step 2: 40 pixels give 20, and 20 pixels
        // give 10. The range is then moved down by half a step, 1, which is why a window from 0 to
        // 20 reads as -1 to 19.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("last0");
        QTest::addColumn<int>("count0");
        QTest::addColumn<double>("position0");
        QTest::addColumn<Range>("range");
        QTest::addColumn<int>("firstLine");
        QTest::newRow("near the start stays at the start") << 0 << 98.0 << 50 << 5.0 << Range(-1, 19) << 0;
        // Half the window before the position: 50 - 10 = 40, less the half step 39. The first line
        // is 40 / 2 = 20.
        QTest::newRow("in the middle the position holds half the window")
            << 0 << 98.0 << 50 << 50.0 << Range(39, 59) << 20;
        QTest::newRow("near the end the window ends at the last point")
            << 1 << 98.0 << 50 << 95.0 << Range(77, 97) << 39;
        QTest::newRow("a grid shorter than the window starts at 0") << 0 << 10.0 << 6 << 10.5 << Range(-1, 19) << 0;
        QTest::newRow("2, in the middle") << 2 << 98.0 << 50 << 50.0 << Range(44, 54) << 22;
        QTest::newRow("3, in the middle") << 3 << 98.0 << 50 << 50.0 << Range(44, 54) << 22;
        QTest::newRow("outside") << 4 << 98.0 << 50 << 50.0 << untouched << -5;
    }
    void followingWindow()
    {
        QFETCH(int, orientation);
        QFETCH(double, last0);
        QFETCH(int, count0);
        QFETCH(double, position0);
        QFETCH(Range, range);
        QFETCH(int, firstLine);
        Fixture f(orientation);
        f.grid.first0 = 0.0;
        f.grid.last0 = last0;
        f.grid.count0 = count0;
        f.grid.position0 = position0;
        // A first line that no window yields, so the check below tells whether the member wrote to
        // the layout. For the outside orientation it has to remain -5.
        layoutOf<LineGridLayout>(f.image)->firstLine = -5;
        QCOMPARE(f.run(followingWindowRange), range);
        QCOMPARE(layoutOf<LineGridLayout>(f.image)->firstLine, firstLine);
    }

    // A one-point axis covers one cell.
    void onePointAxis()
    {
        // The point count stays at 6 although the ends now coincide: the range comes from the ends
        // and the step, 10 - 1 and 10 + 1.
        Fixture f;
        f.grid.last0 = f.grid.first0;
        QCOMPARE(f.run(axisValueRange), Range(9, 11));
    }

    // The laws' axis reads beam angles for a scan of kind 0, law numbers otherwise.
    void lineAxisUnits()
    {
        Fixture f;
        f.grid.scanKind = 0;
        QCOMPARE(lineAxisUnit(f.grid), int(hmi::Degrees));
        f.grid.scanKind = 1;
        QCOMPARE(hmi::labelTableText(lineAxisUnit(f.grid), false), QStringLiteral("laws"));
    }

    // The sample axis of a recording of shear waves (3240 m/s) from 6.5 µs on: its sound
    // path (the time there and back at half the velocity) reads as the time again, as one
    // way's time, or as the path there and back.
    void sampleAxisValues_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<double>("expected");
        const double v = 3240.0;
        // Velocity in m/s divided by 1000 is mm/µs: 6.5 x 3.24 / 2 = 10.53 mm. Settings 0 to 3
        // then give 21.06, 10.53, 6.5 and 3.25.
        const double path = 6.5 * (v / 1000.0) / 2.0;
        QTest::newRow("path there and back") << 0 << v << true << 2.0 * path;
        QTest::newRow("path") << 1 << v << true << path;
        QTest::newRow("time there and back") << 2 << v << true << 6.5;
        QTest::newRow("time one way") << 3 << v << true << 6.5 / 2.0;
        // The time settings divide by the velocity. With zero or a NaN the call returns false and
        // the value stays the path it was.
        QTest::newRow("no velocity") << 2 << 0.0 << false << path;
        QTest::newRow("velocity no number") << 3 << qQNaN() << false << path;
    }

    void sampleAxisValues()
    {
        QFETCH(int, setting);
        QFETCH(double, velocity);
        QFETCH(bool, converted);
        QFETCH(double, expected);
        DataGrid grid;
        grid.axisStepSetting = setting;
        grid.velocity = velocity;
        // The same path as in the table, written out again; the value is converted in place, so
        // the two have to agree for the rows that expect no change.
        double value = 6.5 * 3.24 / 2.0;
        QCOMPARE(sampleAxisValue(grid, value), converted);
        // A tolerance, because multiplying and dividing by the velocity need not return the exact
        // double.
        QVERIFY(std::abs(value - expected) < 1e-9);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The class is defined in this source file, so
// its meta-object code has to be included below it.
QTEST_GUILESS_MAIN(TestAxisRanges)
#include "tst_axisranges.moc"
