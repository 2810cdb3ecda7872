// The encoder position node in a file and outside one: snapping to each axis's grid, the
// snapped leaves' configuration, the translation by the snapped pair, the range test and
// the delivery of both positions.

#include "model/config/encodersetupnode.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/encoderpositionnode.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <QMatrix4x4>

using namespace documenttest;

namespace {

// Both axes with one grid: start, step and grid mode; the setup encodes both.
EncoderSetupNode* setupOf(FileNode* file, double start, double step, int grid)
{
    ParamSysLocker locker(false);
    EncoderSetupNode* setup = file->config()->encoderSetup();
    setup->mode()->setValue(EncoderModeEnum(2));
    for (EncoderAxisNode* axis : {setup->scanAxis(), setup->indexAxis()}) {
        axis->start()->setValue(start);
        axis->length()->setValue(20.0);
        axis->gridMode()->setValue(EncoderFlagEnum(grid));
        axis->step()->setValue(step);
    }
    return setup;
}

QMatrix4x4 translation(double x, double y)
{
    QMatrix4x4 matrix;
    matrix.translate(float(x), float(y));
    return matrix;
}

} // namespace

class TestEncoderPositionNode : public Fixture
{
    Q_OBJECT

private slots:
    // From a fresh node (positions 0, snapped values dirty, transform the identity) to
    // snapped values on each axis's grid and a transform that translates by them.
    void snapping_data()
    {
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("grid");
        QTest::addColumn<double>("position0");
        QTest::addColumn<double>("position1");
        QTest::addColumn<double>("snapped0");
        QTest::addColumn<double>("snapped1");
        QTest::addColumn<int>("errorLines");
        QTest::newRow("grid points") << true << 0.0 << 1.0 << 0 << 2.4 << 3.6 << 2.0 << 4.0 << 0;
        QTest::newRow("grid cells") << true << 0.0 << 1.0 << 1 << 2.4 << 3.6 << 2.5 << 3.5 << 0;
        QTest::newRow("negative positions") << true << 0.0 << 2.0 << 0 << -3.2 << -0.9 << -4.0 << 0.0 << 0;
        QTest::newRow("shifted start") << true << 1.5 << 2.0 << 0 << 4.4 << 4.6 << 3.5 << 5.5 << 0;
        QTest::newRow("cell size 0 gives the origin") << true << 3.5 << 0.0 << 0 << 7.3 << -2.0 << 3.5 << 3.5 << 0;
        // Outside a file: one line per snapped leaf when built, and again at each read,
        // since a leaf that could not be computed stays due (at least: read, then the
        // transform's read).
        QTest::newRow("outside a file") << false << 0.0 << 1.0 << 0 << 2.4 << 3.6 << 0.0 << 0.0 << 6;
    }
    void snapping()
    {
        QFETCH(bool, inFile);
        QFETCH(double, start);
        QFETCH(double, step);
        QFETCH(int, grid);
        QFETCH(double, position0);
        QFETCH(double, position1);
        QFETCH(double, snapped0);
        QFETCH(double, snapped1);
        QFETCH(int, errorLines);
        FileNode* file = addFile();
        setupOf(file, start, step, grid);
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        ParamSysLocker locker(false);
        Param outside(nullptr, QStringLiteral("outside"));
        auto* node = new EncoderPositionNode(inFile ? static_cast<Param*>(file) : &outside, QStringLiteral("position"));

        QCOMPARE(node->childCount(), 5);
        QCOMPARE(node->axis0Position->value(), 0.0);
        QCOMPARE(node->axis1Position->value(), 0.0);
        QVERIFY(node->axis0SnappedPosition->isDirty());
        QVERIFY(node->axis1SnappedPosition->isDirty());
        QVERIFY(node->positionTransform->frameMatrix().isIdentity());
        QCOMPARE(node->axis0Position->holder()->parentParam(), node->axis0Position);
        // Outside a file a snapped leaf follows its position only.
        QCOMPARE(node->axis0SnappedPosition->stamp().dependencies().size(), inFile ? 3 : 1);
        QCOMPARE(node->axis1SnappedPosition->stamp().dependencies().first(), node->axis1Position);

        node->setValues(position0, position1);
        QCOMPARE(node->axis0SnappedPosition->value(), snapped0);
        QCOMPARE(node->axis1SnappedPosition->value(), snapped1);
        QCOMPARE(node->axis0SnappedPosition->isDirty(), !inFile);
        node->positionTransform->refresh();
        QCOMPARE(node->positionTransform->frameMatrix(), translation(snapped0, snapped1));
        if (errorLines == 0)
            QCOMPARE(errors.text().count('\n'), 0);
        else
            QVERIFY(errors.text().count('\n') >= errorLines);
        setLogLevel(LogCritical);
        if (!inFile)
            delete node;
        ParamSys::discardPending();
    }

    // The snapped values follow their axis: a new step or start moves them.
    void snappedValuesFollowTheAxis()
    {
        FileNode* file = addFile();
        EncoderSetupNode* setup = setupOf(file, 0.0, 1.0, 0);
        ParamSysLocker locker(false);
        EncoderPositionNode node(file, QStringLiteral("position"));
        QStringList names; // XML tags
        for (Param* child : node.children())
            names << child->objectName();
        QCOMPARE(names, QStringList({"axis0Position", "axis1Position", "axis0SnappedPosition", "axis1SnappedPosition",
                                     "positionTransform"}));
        node.setValues(2.4, 3.6);
        QCOMPARE(node.axis0SnappedPosition->value(), 2.0);
        setup->scanAxis()->step()->setValue(2.0);
        QVERIFY(node.axis0SnappedPosition->isDirty());
        QCOMPARE(node.axis0SnappedPosition->value(), 2.0 * std::floor(2.4 / 2.0 + EncoderAxisNode::cellOffset));
        setup->indexAxis()->start()->setValue(0.5);
        QCOMPARE(node.axis1SnappedPosition->value(), 3.5);
        node.positionTransform->refresh();
        QCOMPARE(node.positionTransform->frameMatrix(), translation(2.0, 3.5));
        ParamSys::discardPending();
    }

    // A snapped value that could not be computed outside a file keeps its value and stays
    // due, so that it is computed at the first read once the node is in a file.
    void failedSnappingIsRetried()
    {
        FileNode* file = addFile();
        setupOf(file, 0.0, 1.0, 0);
        CaptureStream errors(stderr);
        ParamSysLocker locker(false);
        Param outside(nullptr, QStringLiteral("outside"));
        auto* node = new EncoderPositionNode(&outside, QStringLiteral("position"));
        node->setValues(2.4, 3.6);
        QCOMPARE(node->axis0SnappedPosition->value(), 0.0);
        QVERIFY(node->axis0SnappedPosition->isDirty());
        QVERIFY_EXCEPTION_THROWN(node->axis0SnappedPosition->configurationNode(), Exception);

        node->setParent(file);
        QCOMPARE(node->axis1SnappedPosition->configurationNode(), file->config());
        QCOMPARE(node->axis0SnappedPosition->value(), 2.0);
        QCOMPARE(node->axis1SnappedPosition->value(), 4.0);
        QVERIFY(!node->axis0SnappedPosition->isDirty());
        ParamSys::discardPending();
    }

    // The axis's minimum is inside, its maximum outside; outside a file nothing is.
    void axisRange_data()
    {
        QTest::addColumn<int>("axis");
        QTest::newRow("scan axis") << 0;
        QTest::newRow("index axis") << 1;
    }
    void axisRange()
    {
        QFETCH(int, axis);
        FileNode* file = addFile();
        EncoderSetupNode* setup = setupOf(file, 0.0, 1.0, 0);
        ParamSysLocker locker(false);
        EncoderPositionNode node(file, QStringLiteral("position"));
        const double lowest = setup->axis(axis)->lowerBound()->value();
        const double highest = setup->axis(axis)->upperBound()->value();
        QVERIFY(lowest < highest);
        QVERIFY(node.isInAxisRange(lowest, axis));
        QVERIFY(!node.isInAxisRange(highest, axis));
        QVERIFY(node.isInAxisRange((lowest + highest) / 2, axis));
        QVERIFY(!node.isInAxisRange(lowest - 0.001, axis));

        // This axis at its maximum, the other at its minimum.
        const double other = setup->axis(1 - axis)->lowerBound()->value();
        node.setValues(axis == 0 ? highest : other, axis == 0 ? other : highest);
        QCOMPARE(node.isAxis0PositionInRange(), axis != 0);
        QCOMPARE(node.isAxis1PositionInRange(), axis == 0);

        Param outside(nullptr, QStringLiteral("outside"));
        EncoderPositionNode stray(&outside, QStringLiteral("position"));
        QVERIFY(!stray.isInAxisRange(lowest, axis));
        ParamSys::discardPending();
    }

    // Both positions reach the observers in one delivery, axis 0 written first.
    void bothPositionsDeliveredTogether()
    {
        FileNode* file = addFile();
        EncoderPositionNode* node = nullptr;
        {
            ParamSysLocker locker(false);
            node = new EncoderPositionNode(file, QStringLiteral("position"));
        }
        QStringList seen;
        connect(node->axis0Position, &Param::signalChanged, this,
                [&] { seen << QStringLiteral("0 with 1 at %1").arg(node->axis1Position->value()); });
        connect(node->axis1Position, &Param::signalChanged, this,
                [&] { seen << QStringLiteral("1 with 0 at %1").arg(node->axis0Position->value()); });
        node->setValues(5.0, 6.0);
        QCOMPARE(seen, QStringList({"0 with 1 at 6", "1 with 0 at 5"}));
        QVERIFY(node->axis0Position->serial() < node->axis1Position->serial());
        ParamSysLocker locker(false);
        delete node;
    }
};

QTEST_GUILESS_MAIN(TestEncoderPositionNode)
#include "tst_encoderpositionnode.moc"
