// The encoder setup and its axes inside a file's configuration: activity by mode, the
// axes' grids and step indices, the frame key, the frame count, the placement, the
// leaves' rules, and the stored form with its upgrades.
#include "model/config/encodersetupnode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

#include <cmath>
#include <limits>

using namespace documenttest;

namespace {

// Each call adds another file and returns the setup of that file, so two calls give two
// independent setups; the tests of the stored form rely on this to read into a second one. The
// lock taken here ends on return, so a caller takes its own before it sets values.
EncoderSetupNode* newSetup()
{
    FileNode* file = addFile();
    ParamSysLocker locker;
    return file->config()->encoderSetup();
}

// start 0, step 1, length 9, points on the grid: ten steps at 0, 1, ... 9.
void makeTenSteps(EncoderAxisNode* axis)
{
    axis->start()->setValue(0.0);
    // The step is set before the length because a length is rounded to whole steps of the step in
    // force. With a step of 2 left over from before, a length of 9 would not stay 9.
    axis->step()->setValue(1.0);
    axis->length()->setValue(9.0);
    // Grid mode 0 counts points, so both ends belong to the grid: 9 / 1 + 1 = 10. In mode 1 the
    // same length would give the 9 cells between them.
    axis->gridMode()->setValue(EncoderFlagEnum(0));
}

QDomElement childElement(const QDomElement& parent, const QString& name)
{
    return parent.firstChildElement(name);
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row; QFETCH reads a column and QTEST compares with one. Tests take a fresh setup
// from newSetup() and set its leaves under a ParamSysLocker made with false, while blocks that
// only read mostly take the default one. Derived values are computed when read, so the order of
// writes and reads is often part of what a test checks.
class TestEncoderSetup : public Fixture
{
    Q_OBJECT

private slots:
    void activityFollowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("scanAxis");
        QTest::addColumn<bool>("indexAxis");
        QTest::addColumn<bool>("unencodedOption");
        QTest::addColumn<bool>("unencodedValue");
        QTest::addColumn<bool>("offsets");
        QTest::newRow("not encoded") << 0 << false << false << false << true << false << false;
        // The unencoded value needs both conditions, mode 0 and the option set. In the two rows
        // below the option is still set, yet the mode alone makes the option and its value
        // inactive.
        QTest::newRow("not encoded, option set") << 0 << true << false << false << true << true << false;
        QTest::newRow("scan axis") << 1 << true << true << false << false << false << true;
        QTest::newRow("both axes") << 2 << true << true << true << false << false << true;
    }
    void activityFollowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, option);
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->unencodedOption()->setValue(option);
        setup->mode()->setValue(EncoderModeEnum(mode));
        QTEST(setup->scanAxis()->isActive(), "scanAxis");
        QTEST(setup->indexAxis()->isActive(), "indexAxis");
        QTEST(setup->unencodedOption()->isActive(), "unencodedOption");
        QTEST(setup->unencodedValue()->isActive(), "unencodedValue");
        QTEST(setup->offsetX()->isActive(), "offsets");
        // The count is a leaf below the axis and is compared with the same column as the axis
        // itself: activity has to reach the children, not just the axis node.
        QTEST(setup->scanAxis()->count()->isActive(), "scanAxis");
        // The mode leaf stays active in every row, also in mode 0, where both axes are inactive.
        QVERIFY(setup->mode()->isActive());
        QCOMPARE(setup->mode()->isValue1or2(), mode != 0);
    }

    void axisLookup()
    {
        EncoderSetupNode* setup = newSetup();
        QCOMPARE(setup->axis(0), setup->scanAxis());
        QCOMPARE(setup->axis(1), setup->indexAxis());
        // Only 0 selects the scan axis. Any other number tried here, above the range or negative,
        // falls through to the index axis, so a caller gets no sign of a wrong number.
        QCOMPARE(setup->axis(5), setup->indexAxis());
        QCOMPARE(setup->axis(-1), setup->indexAxis());
        QCOMPARE(setup->scanAxis()->axisIndex(), 0);
        QCOMPARE(setup->indexAxis()->axisIndex(), 1);
    }

    void axisGrid_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("origin");
        // A length of 10 with step 2 has 5 intervals. Points count both ends, 5 + 1 = 6, and begin
        // at the start; cells count the intervals, 5, and their origin moves from the start by the
        // step times cellOffset. The end is 10 either way.
        QTest::newRow("points") << 0 << 6 << 10.0 << 0.0;
        QTest::newRow("cells") << 1 << 5 << 10.0 << 2 * EncoderAxisNode::cellOffset;
    }
    void axisGrid()
    {
        QFETCH(int, grid);
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        axis->start()->setValue(0.0);
        axis->step()->setValue(2.0);
        axis->length()->setValue(10.0);
        axis->gridMode()->setValue(EncoderFlagEnum(grid));
        QTEST(axis->count()->value(), "count");
        QTEST(axis->end()->value(), "end");
        QTEST(axis->origin()->value(), "origin");
        // The bounds enclose the grid by the margin.
        QCOMPARE(axis->lowerBound()->value(), -axis->margin()->value());
        QCOMPARE(axis->upperBound()->value(), 10.0 + axis->margin()->value());
        // Writing the end writes the length.
        QVERIFY(axis->end()->setValue(14.0));
        // The start is 0, so an end of 14 means a length of 14 - 0. That is already 7 whole steps
        // of 2, and the rounding to the step leaves it alone.
        QCOMPARE(axis->length()->value(), 14.0);
    }

    void lengthSnapsToTheStep()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        axis->step()->setValue(2.0);
        axis->length()->setValue(9.1);
        // 9.1 / 2 = 4.55 steps rounds to 5, which makes the length 10.
        QCOMPARE(axis->length()->value(), 10.0);
        axis->step()->setValue(3.0);
        // A new step rounds the length again without a write to the length: with step 3 the
        // nearest whole number of steps is 3, so it becomes 9.
        QCOMPARE(axis->length()->value(), 9.0);
    }

    // Floor, not truncation, below the origin; saturated where no int holds the index.
    void stepIndices_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");
        QTest::newRow("on the grid") << 2.0 << 4.0 << 2;
        // The index is the floor of position / step + 0.5, counted from the origin: 3 / 2 + 0.5 =
        // 2 gives 2.
        QTest::newRow("rounds up at the half") << 2.0 << 3.0 << 2;
        // This row tells floor from truncation: -1.1 / 2 + 0.5 = -0.05, whose floor is -1, while a
        // plain cast to int would give 0 and make step 0 wider than the others.
        QTest::newRow("just below the origin") << 2.0 << -1.1 << -1;
        QTest::newRow("negative") << 2.0 << -4.0 << -2;
        // A step of 0 would divide by zero and a position that is not a number has no index; both
        // give 0. Callers therefore cannot tell these cases from a real step 0 by the index alone.
        QTest::newRow("step 0") << 0.0 << 7.0 << 0;
        QTest::newRow("not a number") << 2.0 << std::numeric_limits<double>::quiet_NaN() << 0;
        // Converting a double outside the int range to int is undefined in C++, so the index has
        // to be limited before the cast, for infinity as well.
        QTest::newRow("far above") << 2.0 << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("far below") << 2.0 << -1e300 << std::numeric_limits<int>::min();
        QTest::newRow("infinite") << 2.0 << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
    }
    void stepIndices()
    {
        QFETCH(double, step);
        QFETCH(double, position);
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        axis->start()->setValue(0.0);
        if (step == 0.0) {
            // A step of 0 cannot be set through the leaf's limits; a stored one can be read.
            axis->step()->setFromString(QStringLiteral("0"));
        } else {
            axis->step()->setValue(step);
        }
        QTEST(axis->indexOf(position), "index");
        // The rows left out have no grid position to compare: a remainder by step 0 is not a
        // number, and the huge positions have a saturated index that no longer matches them.
        if (step != 0.0 && std::isfinite(position) && std::fabs(position) < 1e6) {
            const double snapped = axis->positionOf(position);
            // A snapped position lies a whole number of steps from the origin, so nothing remains
            // after division by the step.
            QCOMPARE(std::remainder(snapped - axis->origin()->value(), step), 0.0);
        }
    }

    void frameKeys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scan");
        QTest::addColumn<double>("index");
        QTest::addColumn<qint64>("key");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The scan index runs fastest: the key is the index step times the scan count plus the
        // scan step, here 2 * 10 + 3 = 23. With ten steps on each axis the keys run from 0 to 9 *
        // 10 + 9 = 99.
        QTest::newRow("scan 3, index 2") << 2 << 3.0 << 2.0 << qint64(23);
        QTest::newRow("first frame") << 2 << 0.0 << 0.0 << qint64(0);
        QTest::newRow("last frame") << 2 << 9.0 << 9.0 << qint64(99);
        // Each axis has to be checked on its own, as the key alone can look valid. Unchecked, scan
        // -3 at index 2 would give 20 - 3 = 17, a frame of the row before.
        QTest::newRow("below the scan grid") << 2 << -3.0 << 2.0 << qint64(-1);
        // Scan 10 at index 2 would likewise give 30, the first frame of index step 3.
        QTest::newRow("above the scan grid") << 2 << 10.0 << 2.0 << qint64(-1);
        QTest::newRow("below the index grid") << 2 << 3.0 << -2.0 << qint64(-1);
        QTest::newRow("above the index grid") << 2 << 3.0 << 12.0 << qint64(-1);
        // A position that is not a number has to be caught before its step index is used:
        // indexOf() gives 0 for it, which would turn this row into key 20.
        QTest::newRow("no scan position") << 2 << nan << 2.0 << qint64(-1);
        QTest::newRow("no index position") << 2 << 3.0 << nan << qint64(-1);
        // With one axis the index position plays no part, whether it is on the grid, far off it or
        // not a number; the key is the scan step alone. The scan axis is still checked, as the
        // last of these rows shows.
        QTest::newRow("one axis, any index") << 1 << 3.0 << 7.0 << qint64(3);
        QTest::newRow("one axis, index far off") << 1 << 3.0 << -1e9 << qint64(3);
        QTest::newRow("one axis, no index") << 1 << 3.0 << nan << qint64(3);
        QTest::newRow("one axis, below") << 1 << -3.0 << 0.0 << qint64(-1);
        // Without encoding there is a single frame, so the key is 0 whatever the positions are.
        QTest::newRow("not encoded") << 0 << 5.0 << 5.0 << qint64(0);
    }
    void frameKeys()
    {
        QFETCH(int, mode);
        QFETCH(double, scan);
        QFETCH(double, index);
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            // Both axes are in use while their grids are set; the row's own mode comes afterwards,
            // so all rows start from the same two grids.
            setup->mode()->setValue(EncoderModeEnum(2));
            makeTenSteps(setup->scanAxis());
            makeTenSteps(setup->indexAxis());
            setup->mode()->setValue(EncoderModeEnum(mode));
        }
        QTEST(setup->frameIndexAt(scan, index), "key");
    }

    // The product is taken in 64 bits; beyond the int range the count is refused.
    void frameCountBeyondTheIntRange()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(2));
        for (EncoderAxisNode* axis : {setup->scanAxis(), setup->indexAxis()}) {
            axis->step()->setValue(1.0);
            axis->length()->setValue(99999.0);
        }
        // 99999 / 1 + 1 = 100000 steps on each axis make 10,000,000,000 frames, well above the
        // largest int, 2147483647. The first factor is widened to 64 bits here so that the
        // expected product does not overflow either.
        QCOMPARE(setup->frameCount()->total(), qint64(100000) * 100000);
        QString message = QStringLiteral("");
        // checkRange() gives 0 for a value out of its range and fills the message; 2 means the
        // value is in range.
        QCOMPARE(setup->frameCount()->checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        setup->indexAxis()->length()->setValue(9.0);
        // A length of 9 leaves 10 index steps, and 100000 * 10 = 1,000,000 fits an int again.
        QCOMPARE(setup->frameCount()->value(), 1000000);
        QCOMPARE(setup->frameCount()->checkRange(message), 2);
        // A count beyond the int range saturates.
        setup->scanAxis()->length()->setValue(1e30);
        QCOMPARE(setup->scanAxis()->count()->value(), std::numeric_limits<int>::max());
        // The total is built from the saturated scan count, so it is ten times the largest int,
        // which only the 64-bit product can hold.
        QCOMPARE(setup->frameCount()->total(), qint64(std::numeric_limits<int>::max()) * 10);
    }

    // The divisors of the axis' computed values: a resolution or step of 0 is out of its
    // range, and the values computed from it keep their last value (the computation fails
    // and is tried again at the next read); one that is not a number is not taken at all.
    void zeroDivisorsKeepTheLastValue_data()
    {
        QTest::addColumn<bool>("resolution");
        QTest::addColumn<double>("divisor");
        QTest::newRow("resolution 0") << true << 0.0;
        QTest::newRow("resolution not a number") << true << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("resolution infinite") << true << std::numeric_limits<double>::infinity();
        QTest::newRow("step 0") << false << 0.0;
        QTest::newRow("step not a number") << false << std::numeric_limits<double>::quiet_NaN();
    }
    void zeroDivisorsKeepTheLastValue()
    {
        QFETCH(bool, resolution);
        QFETCH(double, divisor);
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        makeTenSteps(axis);
        // The cast is not checked at run time. It holds only as long as the ScaledCountLength row
        // is defined as a DerivedLeaf<double>.
        auto* scaled = static_cast<DerivedLeaf<double>*>(axis->definition(EncoderAxisDefinitions::ScaledCountLength));
        // Reading the three derived values now is needed for the test: it computes them from good
        // divisors, so there is a last value to keep when the divisor goes bad.
        const double countLength = axis->countLength()->value();
        const double scaledLength = scaled->value();
        const int count = axis->count()->value();
        // The minimum above 0 puts a divisor of 0 out of range, but it does not stop the write:
        // setValue() still stores the 0 and returns true, and checkRange() reports it. A value
        // that is not finite is turned down by setValue() itself, so the leaf keeps its old value
        // and stays in range.
        QVERIFY(axis->resolution()->minimum() > 0.0);
        QVERIFY(axis->step()->minimum() > 0.0);
        DoubleLeaf* leaf = resolution ? axis->resolution() : axis->step();
        const double before = leaf->value();
        const bool finite = std::isfinite(divisor);
        QCOMPARE(leaf->setValue(divisor), finite);
        QString message = QStringLiteral("");
        QCOMPARE(leaf->checkRange(message), finite ? 0 : 2);
        QCOMPARE(axis->countLength()->value(), countLength);
        QCOMPARE(scaled->value(), scaledLength);
        QCOMPARE(axis->count()->value(), count);
        if (!finite) {
            QCOMPARE(leaf->value(), before);
        } else if (resolution) {
            // The values compared above were the old ones, and the leaves are still dirty after
            // being read. That is what lets a later read try the computation again once the
            // divisor is good.
            QVERIFY(axis->countLength()->isDirty());
            QVERIFY(scaled->isDirty());
            message = QStringLiteral("");
            QCOMPARE(axis->countLength()->checkRange(message), 0);
            QVERIFY(!message.isEmpty());
            // Writing a count length writes the resolution; a count length of 0 is refused.
            QVERIFY(axis->countLength()->setValue(0.5));
            QCOMPARE(axis->resolution()->value(), 2.0);
            QCOMPARE(axis->countLength()->value(), 0.5);
            QCOMPARE(axis->countLength()->checkRange(message), 2);
            // A count length of 0 has no reciprocal, so the write fails and the resolution stays
            // at 2.
            QVERIFY(!axis->countLength()->setValue(0.0));
            QCOMPARE(axis->resolution()->value(), 2.0);
        } else {
            QVERIFY(axis->count()->isDirty());
            axis->step()->setValue(2.0);
            // The count recovers by itself once the step is good: 9 / 2 = 4.5 steps rounds up to
            // 5, and the points on both ends make 6.
            QCOMPARE(axis->count()->value(), 6);
        }
    }

    // Rules of one axis: the index axis has no grid mode, takes no preset while it reads
    // the scan axis' input (and then never reports the preset's range), and its count
    // length is the smallest one then; an axis out of use spans [0, 1].
    void axisRules()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(2));
        EncoderAxisNode* scan = setup->scanAxis();
        EncoderAxisNode* index = setup->indexAxis();
        QVERIFY(scan->gridMode()->isActive());
        QVERIFY(!index->gridMode()->isActive());
        index->source()->setValue(EncoderAxisEnum(0));
        // The preset is written while the index axis has an input of its own; the source is
        // changed only afterwards, so the leaf holds a value when it goes inactive.
        QVERIFY(index->preset()->setValue(1.0));
        QString message = QStringLiteral("");
        QVERIFY(index->preset()->isActive());
        QCOMPARE(index->preset()->checkRange(message), 2);
        index->source()->setValue(EncoderAxisEnum(2));
        QVERIFY(!index->preset()->isActive());
        QCOMPARE(index->preset()->checkRange(message), 2);
        // The same string went through both checks, so it also shows that the first one, on the
        // active preset, left no message.
        QVERIFY(message.isEmpty());
        index->resolution()->setValue(0.25);
        // By the reciprocal a resolution of 0.25 would give a count length of 4. While the axis
        // reads the scan axis' input, source 2, the resolution is passed over and the smallest
        // allowed value is shown.
        QCOMPARE(index->countLength()->value(), index->countLength()->minimum());
        // The scan axis' preset does not follow the index axis' source.
        QVERIFY(scan->preset()->isActive());

        setup->mode()->setValue(EncoderModeEnum(1));
        // Mode 1 takes the index axis out of use. Its bounds are then exactly 0 and 1, with no
        // margin added and without regard to the grid it still stores.
        QCOMPARE(index->lowerBound()->value(), 0.0);
        QCOMPARE(index->upperBound()->value(), 1.0);
    }

    // The bound read first brings the end up to date; the other finds it computed.
    void boundsBringTheEndUpToDate()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        makeTenSteps(axis);
        // This read computes the end, so that the change of the start below has something to make
        // out of date. Without it the end could be dirty for another reason.
        axis->end()->value();
        axis->start()->setValue(5.0);
        QVERIFY(axis->end()->isDirty());
        // The end moves with the start, 5 + 9 = 14. Had the bound used the stale end it would have
        // been 9 plus the margin.
        QCOMPARE(axis->upperBound()->value(), 14.0 + axis->margin()->value());
        QVERIFY(!axis->end()->isDirty());
        const quint64 stamped = axis->end()->serial();
        QCOMPARE(axis->lowerBound()->value(), 5.0 - axis->margin()->value());
        // An unchanged serial shows that reading the second bound did not compute the end again.
        QCOMPARE(axis->end()->serial(), stamped);
    }

    // The same classes name the scan axis on one axis and the index axis on the other.
    void textsNameTheirAxis()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(true);
        // Both axes are built from the same definition rows, so the axis' name has to be put into
        // each text when it is read. A label that still holds %1 was never given one.
        for (auto row : {EncoderAxisDefinitions::Step, EncoderAxisDefinitions::Start, EncoderAxisDefinitions::Source}) {
            const QString scan = setup->scanAxis()->definition(row)->label();
            const QString index = setup->indexAxis()->definition(row)->label();
            QVERIFY2(scan.contains(QLatin1String("Scan")) && index.contains(QLatin1String("Index")),
                     qPrintable(scan + QLatin1Char('/') + index));
            QVERIFY(!scan.contains(QLatin1String("%1")));
        }
        // A text without the axis' name reads alike on both.
        QCOMPARE(setup->scanAxis()->resolution()->infoText(), setup->indexAxis()->resolution()->infoText());
        QCOMPARE(setup->scanAxis()->end()->infoText(), setup->scanAxis()->start()->infoText());
    }

    void placement()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        setup->offsetX()->setValue(10.0);
        setup->offsetY()->setValue(5.0);
        setup->rotation()->setValue(90.0);
        // The rotation comes first and the offset second. A turn by 90 takes (1, 0) to (0, -1),
        // and adding (10, 5) gives (10, 4); a turn the other way would give (10, 6).
        const QVector3D mapped = setup->placement()->mapLocal(QVector3D(1.0f, 0.0f, 0.0f));
        QVERIFY(qFuzzyCompare(mapped, QVector3D(10.0f, 4.0f, 0.0f)));
    }

    // The resolution, the source flag and the index axis' preset are offered only on an
    // axis in use that reads an encoder input of its own.
    void axisLeavesOfferedBySource_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("presetOffered");
        QTest::newRow("own input") << 2 << 0 << true << true;
        QTest::newRow("input of the scan axis") << 2 << 2 << false << false;
        // Source 0 alone is not enough: in mode 1 the index axis is out of use, and nothing that
        // belongs to its input is offered.
        QTest::newRow("axis not in use") << 1 << 0 << false << false;
    }
    void axisLeavesOfferedBySource()
    {
        QFETCH(int, mode);
        QFETCH(int, source);
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(mode));
        EncoderAxisNode* axis = setup->indexAxis();
        axis->source()->setValue(EncoderAxisEnum(source));
        QTEST(axis->isChildAvailable(axis->resolution()), "offered");
        QTEST(axis->isChildAvailable(axis->sourceFlag()), "offered");
        QTEST(axis->isChildAvailable(axis->preset()), "presetOffered");
        // The unencoded value goes the other way: it is unavailable in the modes of the rows, 1
        // and 2, and becomes available in mode 0.
        QVERIFY(!setup->isUnencodedValueAvailable());
        setup->mode()->setValue(EncoderModeEnum(0));
        QVERIFY(setup->isUnencodedValueAvailable());
    }

    void lengthStepsByTheAxisStep()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        EncoderAxisNode* axis = setup->scanAxis();
        axis->step()->setValue(2.5);
        // The length takes its own step from the axis' step, so that stepping the length up or
        // down moves it by whole grid steps, in line with the rounding in lengthSnapsToTheStep().
        QCOMPARE(axis->length()->step(), 2.5);
        axis->step()->setValue(0.5);
        QCOMPARE(axis->length()->step(), 0.5);
    }

    void auxiliaryFlagFollowsTheSources()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(2));
        // The flag is set to true first so that the false further down can only come from the
        // change of source.
        QVERIFY(setup->auxiliaryFlag()->setValue(true));
        QVERIFY(setup->isAuxiliaryFlagAvailable());
        setup->indexAxis()->source()->setValue(EncoderAxisEnum(2));
        QCOMPARE(setup->auxiliaryFlag()->value(), false);
        QVERIFY(!setup->isAuxiliaryFlagAvailable());
        setup->indexAxis()->source()->setValue(EncoderAxisEnum(0));
        // It is set again for the same reason: the false at the end then comes from mode 0, not
        // from the earlier source.
        QVERIFY(setup->auxiliaryFlag()->setValue(true));
        setup->mode()->setValue(EncoderModeEnum(0));
        QCOMPARE(setup->auxiliaryFlag()->value(), false);
    }

    void sourceRules()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(2));
        // Source 2 means the input of the scan axis, which only the index axis can borrow; the
        // scan axis refuses it.
        QVERIFY(!setup->scanAxis()->source()->accepts(EncoderAxisEnum(2)));
        QVERIFY(setup->indexAxis()->source()->accepts(EncoderAxisEnum(2)));
        // The standard device offers the clock-and-direction input.
        QVERIFY(setup->scanAxis()->source()->accepts(EncoderAxisEnum(1)));
        setup->indexAxis()->source()->setValue(EncoderAxisEnum(1));
        QString message = QStringLiteral("");
        // The index axis stores source 1 when it is written, but the range check then reports it
        // with 0. Code that writes this leaf has to look at checkRange() as well.
        QCOMPARE(setup->indexAxis()->source()->checkRange(message), 0);
        setup->indexAxis()->source()->setValue(EncoderAxisEnum(2));
        QCOMPARE(setup->indexAxis()->source()->checkRange(message), 2);
    }

    void containsUsesTheBounds()
    {
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(2));
            makeTenSteps(setup->scanAxis());
            makeTenSteps(setup->indexAxis());
        }
        // Each position is tested against the bounds of its axis, the grid from 0 to 9 widened by
        // the margin. 4 lies inside on both axes, while 40 is off the scan axis.
        QVERIFY(setup->contains(4.0, 4.0));
        QVERIFY(!setup->contains(40.0, 4.0));
        {
            // The index grid of ten steps is left as it was; only the mode changes. The point (4,
            // 4), inside a moment ago, is now outside because the index bounds are no longer taken
            // from that grid.
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(1));
        }
        // The inactive index axis spans 0 to 1.
        QVERIFY(setup->contains(4.0, 0.5));
        QVERIFY(!setup->contains(4.0, 4.0));
    }

    // The preset takes a newer start.
    void presetFollowsTheStart()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        setup->mode()->setValue(EncoderModeEnum(1));
        EncoderAxisNode* axis = setup->scanAxis();
        axis->start()->setValue(12.0);
        // The link goes one way. Writing the start overwrites the preset, but writing the preset
        // leaves the start at 12, so code that wants the two to differ must write the start first.
        QCOMPARE(axis->preset()->value(), 12.0);
        axis->preset()->setValue(3.0);
        QCOMPARE(axis->start()->value(), 12.0);
    }

    void storedFormReadsBack()
    {
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(2));
            setup->scanAxis()->start()->setValue(-5.0);
            setup->scanAxis()->gridMode()->setValue(EncoderFlagEnum(1));
            setup->indexAxis()->step()->setValue(2.0);
            setup->offsetX()->setValue(3.0);
            setup->labelLeaf()->setValue(QStringLiteral("rig"));
        }
        const QByteArray written = XmlContext(setup, XmlContext::Persistent).text();
        EncoderSetupNode* fresh = newSetup();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh);
        // Comparing the whole text covers every stored leaf, including those not set above. The
        // values are then read directly as well, since a leaf missing from both texts would not
        // show up here.
        QCOMPARE(XmlContext(fresh, XmlContext::Persistent).text(), written);
        ParamSysLocker locker;
        QCOMPARE(fresh->scanAxis()->start()->value(), -5.0);
        QCOMPARE(int(fresh->scanAxis()->gridMode()->value()), 1);
    }

    void scanPositionsWrap_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("shown");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("off") << false << 7.0 << 7.0;
        QTest::newRow("off, before the origin") << false << -7.0 << -7.0;
        QTest::newRow("within the period") << true << 4.5 << 4.5;
        // 7 lies one period of 5 beyond the origin, so 2 is shown. The period itself is not part
        // of the range, which is why 10 becomes 0 and not 5.
        QTest::newRow("beyond the period") << true << 7.0 << 2.0;
        QTest::newRow("on the period") << true << 10.0 << 0.0;
        // The remainder of -7 by 5 has the sign of the dividend in C++, -2, so a period has to be
        // added to reach 3.
        QTest::newRow("before the origin") << true << -7.0 << 3.0;
        // Adding the period to so small a negative remainder rounds to exactly 5.0 in double
        // precision. The result has to be brought to 0, or it would fall outside the range.
        QTest::newRow("just before the origin") << true << -1e-17 << 0.0;
        // Infinity has no remainder, fmod() would give a value that is not a number, so the
        // position passes through unchanged.
        QTest::newRow("not finite") << true << infinity << infinity;
    }
    // While the wrap flag is set a scan position is taken modulo the period into
    // [0, period); the flag is off and the period finite and above 0 by default, and both
    // are stored and read back.
    void scanPositionsWrap()
    {
        QFETCH(bool, wrap);
        QFETCH(double, position);
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            QCOMPARE(setup->wrapFlag()->value(), false);
            QVERIFY(std::isfinite(setup->wrapPeriod()->value()) && setup->wrapPeriod()->value() > 0.0);
            QCOMPARE(setup->wrapScanPosition(position), position);
            setup->mode()->setValue(EncoderModeEnum(1));
            setup->wrapFlag()->setValue(wrap);
            // A period of 0 is stored but reported out of range, and while it is in force
            // positions are returned as they are even with the flag set, as a remainder by 0 does
            // not exist.
            QVERIFY(setup->wrapPeriod()->setValue(0.0));
            QString message = QStringLiteral("");
            QCOMPARE(setup->wrapPeriod()->checkRange(message), 0);
            QCOMPARE(setup->wrapScanPosition(position), position);
            QVERIFY(setup->wrapPeriod()->setValue(5.0));
            QTEST(setup->wrapScanPosition(position), "shown");
        }
        const QByteArray written = XmlContext(setup, XmlContext::Persistent).text();
        // The second setup starts with the flag off, so in the rows with wrapping a true flag can
        // only have come from the text.
        EncoderSetupNode* fresh = newSetup();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh);
        ParamSysLocker locker;
        QCOMPARE(fresh->wrapFlag()->value(), wrap);
        QCOMPARE(fresh->wrapPeriod()->value(), 5.0);
        QTEST(fresh->wrapScanPosition(position), "shown");
    }

    // Older axes get the preset from the start and the grid mode at its default; an
    // older mode's legacy text reads as mode 0.
    void olderVersionsAreUpgraded_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("presetFromStart");
        QTest::newRow("version 1") << 1 << true;
        QTest::newRow("version 2") << 2 << false;
    }
    void olderVersionsAreUpgraded()
    {
        QFETCH(int, version);
        QFETCH(bool, presetFromStart);
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(1));
            setup->scanAxis()->start()->setValue(7.0);
            // The preset is written after the start because writing the start would overwrite it.
            // The two now differ, 2 and 7, which lets the check at the end tell a stored preset
            // from one taken from the start.
            setup->scanAxis()->preset()->setValue(2.0);
            setup->scanAxis()->gridMode()->setValue(EncoderFlagEnum(1));
        }
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(setup, XmlContext::Persistent).text()));
        QDomElement axis = childElement(document.documentElement(), QStringLiteral("scanAxis"));
        // The text is written in the current form and then turned into an older one by hand: the
        // version attribute of the axis element selects the upgrade, and the leaves that version
        // did not have are removed.
        axis.setAttribute(QStringLiteral("version"), version);
        axis.removeChild(childElement(axis, QStringLiteral("gridMode")));
        if (version == 1)
            axis.removeChild(childElement(axis, QStringLiteral("preset")));

        EncoderSetupNode* fresh = newSetup();
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh);
        ParamSysLocker locker;
        QCOMPARE(int(fresh->mode()->value()), 1);
        QCOMPARE(fresh->scanAxis()->start()->value(), 7.0);
        QCOMPARE(fresh->scanAxis()->preset()->value(), presetFromStart ? 7.0 : 2.0);
        // The source axis had grid mode 1, so 0 here shows that the missing element led to the
        // default.
        QCOMPARE(int(fresh->scanAxis()->gridMode()->value()), 0);
    }

    void legacyModeText_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("mode");
        QTest::newRow("version 1") << 1 << 0;
        QTest::newRow("version 0") << 0 << 0;
    }
    void legacyModeText()
    {
        QFETCH(int, version);
        EncoderSetupNode* setup = newSetup();
        {
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(2));
        }
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(setup, XmlContext::Persistent).text()));
        QDomElement mode = childElement(document.documentElement(), QStringLiteral("mode"));
        mode.setAttribute(QStringLiteral("version"), version);
        // Only the mode element is changed: its value is replaced by the legacy text and its
        // version by an older one, while the rest of the setup stays in the current form.
        mode.setAttribute(QStringLiteral("value"), QLatin1String(EncoderEnumLeaf::legacyModeText));
        EncoderSetupNode* fresh = newSetup();
        {
            ParamSysLocker locker(false);
            // The target starts in mode 2, so a mode of 0 after the restore must come from reading
            // the legacy text and not from a value that was left alone.
            fresh->mode()->setValue(EncoderModeEnum(2));
        }
        XmlContext read;
        read.setContent(document.toByteArray());
        read.restore(fresh);
        ParamSysLocker locker;
        QTEST(int(fresh->mode()->value()), "mode");
    }

    void rotationOfACurvedPart()
    {
        EncoderSetupNode* setup = newSetup();
        ParamSysLocker locker(false);
        auto* rotation = setup->rotation();
        QVERIFY(rotation->accepts(45.0));
        // The cast is unchecked and relies on the setup being a direct child of the file's
        // ConfigNode. The part's shape is set through it, as the rotation's rules depend on a leaf
        // outside the setup.
        auto* config = static_cast<ConfigNode*>(setup->parentParam());
        config->part()->shape()->setValue(PartEnum(1));
        // After the shape changes, the rotation leaf refuses the 45 it took before and still
        // accepts 180. Its maximum and step are then the two constants of EncoderSetupNode, so the
        // limits must be asked for again after such a change.
        QVERIFY(!rotation->accepts(45.0));
        QVERIFY(rotation->accepts(180.0));
        QCOMPARE(rotation->maximum(), EncoderSetupNode::rotationLast);
        QCOMPARE(rotation->step(), EncoderSetupNode::rotationStep);
    }
};

QTEST_GUILESS_MAIN(TestEncoderSetup)
#include "tst_encodersetup.moc"
