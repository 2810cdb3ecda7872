// The grid merge: lines placed by their two positions, merged cell by cell, handed on
// after the limit; settings that cannot place a line switch it off, and a line that
// reaches past either end of its grid line is cut there.

#include "views2d/samples/gridmergestage.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// Lets Qt's metatype system carry the settings, which addColumn and QFETCH need for the
// refusedSettings table. The macro has to stand at global scope and ahead of its first use.
Q_DECLARE_METATYPE(hmi::views2d::AccumulatorSettings)

using namespace hmi::views2d;

namespace {

// Lines 0..lines-1 at first positions 0, 1, 2, ...; 10 cells over a second extent of 10.
AccumulatorSettings gridSettings(int lines = 3, double length = 10.0)
{
    // The extents A and B add up to 10, so with a second step of 1 a line has cells 0 to 9. The
    // limit of 100 is far above the one or two lines most tests feed; handingOn lowers it to reach
    // the hand-over.
    AccumulatorSettings settings;
    settings.limit = 100;
    settings.lineCountMinusOne = lines - 1;
    settings.firstOrigin = 0.0;
    settings.firstStep = 1.0;
    settings.lineLength = length;
    settings.secondOrigin = 0.0;
    settings.secondStep = 1.0;
    settings.secondExtentA = 6.0;
    settings.secondExtentB = 4.0;
    return settings;
}

// A line acquired at (first, second), in the units of the settings.
SampleBuffer lineAt(double first, double second, const QVector<int>& values, const QVector<int>& fourth = {})
{
    // Positions are scaled by 1000 and pass through qint32 first, because converting a negative
    // double straight to an unsigned type is undefined. So -0.5 becomes -500 and then its 32-bit
    // pattern, and 1e6 becomes 1e9, which still fits.
    SampleBuffer line = SampleBuffer::zeros(quint32(values.size()), quint32(qint32(first * 1000.0)),
                                            quint32(qint32(second * 1000.0)));
    for (int i = 0; i < values.size(); ++i)
        line.set(quint32(i), qint16(values[i]));
    // Side values are added only on request; the third table then gets as many zeros as the fourth
    // has entries.
    if (!fourth.isEmpty()) {
        line.sideForWrite(SampleBuffer::ThirdSide) = QVector<int>(fourth.size(), 0);
        line.sideForWrite(SampleBuffer::FourthSide) = fourth;
    }
    return line;
}

// Copies one grid line out as plain ints for QCOMPARE. For a line number outside the history,
// value() gives a default-constructed buffer, so a missing line shows up as a failed comparison
// and not as a crash.
QVector<int> cells(const GridMergeStage& stage, int line)
{
    QVector<int> values;
    const SampleBuffer& buffer = stage.history().value(line);
    for (quint32 i = 0; i < buffer.count(); ++i)
        values.append(buffer.at(i));
    return values;
}

// What a cell reads as long as no sample has been placed in it.
const int none = noResultSample;

} // namespace

// The tests feed lines through takeBuffer and read the outcome from history() or from the emitted
// signals. A slot ending in _data fills a table first; Qt Test then runs the slot of the same name
// once per row.
class TestGridMerge : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("line");
        QTest::addColumn<QVector<int>>("row");
        QTest::addColumn<double>("wrapPeriod"); // 0: no wrap
        QTest::newRow("line 1, from cell 2") << 1.0 << 2.0 << 1 << QVector<int>{none, none, 1, 2, 3, none, none, none, none, none} << 0.0;
        QTest::newRow("column 0 lands on the last line") << -0.5 << 0.0 << 2 << QVector<int>{1, 2, 3, none, none, none, none, none, none, none} << 0.0;
        QTest::newRow("column beyond the grid lands on the last line") << 9.0 << 0.0 << 2 << QVector<int>{1, 2, 3, none, none, none, none, none, none, none} << 0.0;
        // The samples aim at cells 8, 9 and 10; there is no cell 10, so the 3 is dropped.
        QTest::newRow("cut at the line's end") << 0.0 << 8.0 << 0 << QVector<int>{none, none, none, none, none, none, none, none, 1, 2} << 0.0;
        // Sample 1 aims at cell -1 and is dropped. The others keep their own places, cells 0 and
        // 1; the line is not shifted to fit.
        QTest::newRow("starting before the line: only what falls inside") << 0.0 << -1.0 << 0 << QVector<int>{2, 3, none, none, none, none, none, none, none, none} << 0.0;
        QTest::newRow("far before the line: nothing") << 0.0 << -50.0 << 0 << QVector<int>(10, none) << 0.0;
        QTest::newRow("far beyond the line: nothing") << 0.0 << 1e6 << 0 << QVector<int>(10, none) << 0.0;
        QTest::newRow("first position wrapped") << 4.0 << 0.0 << 1 << QVector<int>{1, 2, 3, none, none, none, none, none, none, none} << 3.0;
    }

    void placement()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, line);
        QFETCH(QVector<int>, row);
        QFETCH(double, wrapPeriod);
        AccumulatorSettings settings = gridSettings();
        // Wrap must stay off for period 0, as the stage refuses settings that wrap with that
        // period.
        settings.wrap = wrapPeriod != 0.0;
        settings.wrapPeriod = wrapPeriod;
        GridMergeStage stage(nullptr, settings);
        stage.takeBuffer(lineAt(first, second, {1, 2, 3}));
        QCOMPARE(stage.history().size(), 3);
        QCOMPARE(cells(stage, line), row);
        // A line counts as input even when none of its samples falls inside the grid, as in the
        // two far rows.
        QCOMPARE(stage.inputCount(), 1);
    }

    // Equal magnitudes keep the cell; a taken sample brings its side values along.
    void strongerSampleWins()
    {
        GridMergeStage stage(nullptr, gridSettings());
        stage.takeBuffer(lineAt(0.0, 2.0, {30, 30, 5}));
        // Against 30, 30, 5 from cell 2 on: -40 wins by magnitude, 32760 is an invalid marker and
        // loses despite its size, and -5 only equals the 5 already there.
        SampleBuffer stronger = lineAt(0.0, 2.0, {-40, 32760, -5});
        setSideValue(stronger, 7, 0);
        setSidePair(stronger, 8, 9, 0);
        stage.takeBuffer(stronger);
        QCOMPARE(cells(stage, 0).mid(2, 3), (QVector<int>{-40, 30, 5}));
        const SampleBuffer& line = stage.history().value(0);
        QCOMPARE(line.side(SampleBuffer::FirstSide).mid(2, 2), (QVector<int>{7, 0}));
        QCOMPARE(line.sidePairs().value(2), qMakePair(8, 9));
        // The fifth side reads 2 in all three cells, whether or not the second line's sample was
        // taken there.
        QCOMPARE(line.side(SampleBuffer::FifthSide).mid(2, 3), (QVector<int>{2, 2, 2}));
        // The other lines share nothing with the written one.
        QCOMPARE(cells(stage, 1), QVector<int>(10, none));
    }

    void smallerSideValueWins()
    {
        AccumulatorSettings settings = gridSettings();
        settings.selectBySideValue = true;
        GridMergeStage stage(nullptr, settings);
        stage.takeBuffer(lineAt(0.0, 0.0, {32760, 7, 7}, {0, 5, 5}));
        // Cell 0 held an invalid sample, so 1 replaces it although its side value 3 is above 0. In
        // cell 1 the side value 4 beats 5, and the weaker sample 2 replaces 7. In cell 2 the 9
        // loses to 5 and the 7 stays.
        stage.takeBuffer(lineAt(0.0, 0.0, {1, 2, 3}, {3, 4, 9}));
        QCOMPARE(cells(stage, 0).mid(0, 3), (QVector<int>{1, 2, 7}));
        QCOMPARE(stage.history().value(0).side(SampleBuffer::FourthSide).mid(0, 3), (QVector<int>{3, 4, 5}));
    }

    void handingOn()
    {
        AccumulatorSettings settings = gridSettings();
        settings.limit = 3;
        GridMergeStage stage(nullptr, settings);
        QSignalSpy values(&stage, &BufferStage::valueReady);
        QSignalSpy grids(&stage, &BufferStage::buffersReady);
        for (int i = 0; i < 2; ++i)
            stage.takeBuffer(lineAt(0.0, 0.0, {1}));
        // Two lines are still below the limit of 3: they cause one valueReady, carrying 2, and no
        // grid.
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.first().first().toInt(), 2);
        QCOMPARE(grids.count(), 0);
        stage.takeBuffer(lineAt(0.0, 0.0, {1}));
        stage.takeBuffer(lineAt(0.0, 0.0, {1}));
        // The grid is not cleared or held back once the limit is reached: the third and fourth
        // lines bring two hand-overs.
        QCOMPARE(grids.count(), 2);
        QCOMPARE(grids.last().first().value<QList<SampleBuffer>>().size(), 3);
    }

    void refusedSettings_data()
    {
        QTest::addColumn<AccumulatorSettings>("settings");
        // Each row starts again from the valid base and spoils one thing, so a refusal can be
        // traced to that setting.
        AccumulatorSettings base = gridSettings();
        AccumulatorSettings settings = base;
        settings.lineLength = 0.0;
        QTest::newRow("line length 0") << settings;
        settings = base;
        settings.lineCountMinusOne = 0;
        QTest::newRow("line count minus one 0") << settings;
        settings = base;
        settings.firstStep = 0.0;
        QTest::newRow("first step 0") << settings;
        settings = base;
        settings.secondStep = 0.0;
        QTest::newRow("second step 0") << settings;
        settings = base;
        // Extent B is 4, so A = -4 makes the sum 0 although neither extent is 0 itself.
        settings.secondExtentA = -4.0;
        QTest::newRow("second extent 0") << settings;
        settings = base;
        settings.firstOrigin = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("origin not finite") << settings;
        settings = base;
        settings.wrap = true;
        QTest::newRow("wrap period 0") << settings;
        settings = base;
        settings.lineLength = 1e12;
        QTest::newRow("grid too large") << settings;
    }

    void refusedSettings()
    {
        QFETCH(AccumulatorSettings, settings);
        GridMergeStage stage;
        stage.setGridParameters(settings);
        QSignalSpy values(&stage, &BufferStage::valueReady);
        // Refused settings make the stage drop its input: no grid is built, nothing is counted and
        // no progress value is emitted.
        for (int i = 0; i < 4; ++i)
            stage.takeBuffer(lineAt(0.0, 0.0, {1, 2}));
        QVERIFY(stage.isEmpty());
        QCOMPARE(stage.inputCount(), 0);
        QCOMPARE(values.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGridMerge)
#include "tst_gridmerge.moc"
