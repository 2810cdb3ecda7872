// The random worker on seeded generators: the values it picks stay in their window and on
// the grid of its resolution, a seed repeats a run, a candidate without children or with
// nothing it may change is passed over, and on an open file its timer keeps changing the
// configuration until the worker is deleted.

#include "model/document/tests/documentfixture.h"

#include "param/leafclasses.h"
#include "widgets/debug/randomparamworker.h"
#include "widgets/itemdata.h"

#include <QApplication>
#include <QTimer>

#include <cmath>

using namespace documenttest;
using hmi::widgets::RandomParamWorker;

namespace {

// A node with one leaf of small limits (-200 to 200).
struct SmallTree
{
    Param root{nullptr, QStringLiteral("root")};
    PercentOffsetLeaf offset{&root, QStringLiteral("offset"), 12.5};

    double value() const
    {
        ParamSysLocker locker;
        return offset.value();
    }
};

} // namespace

class TestRandomParamWorker : public Fixture
{
    Q_OBJECT

private slots:
    void valuesStayInTheirWindow()
    {
        SmallTree tree;
        RandomParamWorker worker(0, 7);
        worker.stepTimer()->stop();
        const auto traits = hmi::widgets::traitsFromVariant(tree.offset.traits(false));
        QVERIFY(traits);
        const double step = traits->at(3).toDouble();
        QVERIFY(step > 0.0);
        const double window = RandomParamWorker::resolution * step;
        int changes = 0;
        for (int i = 0; i < 60; ++i) {
            const double before = tree.value();
            worker.randomizeChild(&tree.root);
            const double after = tree.value();
            QVERIFY2(std::fabs(after - before) <= window + 1e-9, qPrintable(QString::number(after - before)));
            QVERIFY(after >= -200.0 && after <= 200.0);
            const double grid = (after - before) * RandomParamWorker::resolution;
            QVERIFY2(std::fabs(grid - std::round(grid)) < 1e-6, qPrintable(QString::number(after)));
            changes += after != before ? 1 : 0;
        }
        QVERIFY(changes > 30);
    }

    // Two workers of one seed make the same changes; another seed makes others.
    void aSeedRepeatsTheRun()
    {
        const auto run = [](quint32 seed) {
            SmallTree tree;
            RandomParamWorker worker(1, seed);
            worker.stepTimer()->stop();
            QList<double> values;
            for (int i = 0; i < 20; ++i) {
                worker.randomizeChild(&tree.root);
                values << tree.value();
            }
            return values;
        };
        QCOMPARE(run(11), run(11));
        QVERIFY(run(11) != run(12));
    }

    // Nothing to choose from is no failure: the call returns and nothing changes.
    void candidatesWithNothingToChange_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("no children") << 0;
        QTest::newRow("only plain nodes") << 1;
        QTest::newRow("a write-protected leaf") << 2;
    }
    void candidatesWithNothingToChange()
    {
        QFETCH(int, shape);
        Param root(nullptr, QStringLiteral("root"));
        Param plain(shape == 1 ? &root : nullptr, QStringLiteral("plain"));
        PercentOffsetLeaf offset(shape == 2 ? &root : nullptr, QStringLiteral("offset"), 3.0);
        offset.setProtectionMode(Param::Protected);
        RandomParamWorker worker(2, 5);
        worker.stepTimer()->stop();
        try {
            worker.randomizeChild(&root);
            worker.randomizeChild(nullptr);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        ParamSysLocker locker;
        QCOMPARE(offset.value(), 3.0);
    }

    // A configuration of kind 0 offers only leaves without the flag 0x80 (while the
    // file's worker is idle, as it is without a unit); kind 1 only those with 0x04.
    void configurationKindDecides_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("applicable");
        QTest::newRow("kind 0, plain") << 0 << 0 << true;
        QTest::newRow("kind 0, not mode zero") << 0 << int(Param::NotModeZero) << false;
        QTest::newRow("kind 1, without 0x04") << 1 << 0 << false;
        QTest::newRow("kind 1, with 0x04") << 1 << int(Param::ModeOne) << true;
        QTest::newRow("kind 2, with 0x10") << 2 << int(Param::ModeTwo) << true;
        QTest::newRow("kind 3, with 0x04 only") << 3 << int(Param::ModeOne) << false;
    }
    void configurationKindDecides()
    {
        QFETCH(int, mode);
        QFETCH(int, flags);
        QFETCH(bool, applicable);
        FileNode* file = addFile();
        RandomParamWorker worker(3, 9);
        worker.stepTimer()->stop();
        ParamSysLocker locker;
        file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
        ParamSys::commitPending();
        auto* leaf = new PercentOffsetLeaf(file->config()->part(), QStringLiteral("probe"), 1.0);
        leaf->setFlags(Param::Flags(flags));
        QCOMPARE(worker.isApplicable(leaf), applicable);
        delete leaf;
    }

    // On an open file the timer keeps stepping; deleting the worker stops the changes.
    void runsUntilDeleted()
    {
        FileNode* file = addFile();
        const auto latest = [file] {
            ParamSysLocker locker;
            return file->config()->latestSerial(true, true);
        };
        const quint64 start = latest();
        auto* worker = new RandomParamWorker(4, 21);
        QVERIFY(worker->stepTimer()->isActive());
        QCOMPARE(worker->objectName(), QStringLiteral("worker 4"));
        QTRY_VERIFY_WITH_TIMEOUT(latest() > start, 5000);
        delete worker;
        const quint64 stopped = latest();
        QTest::qWait(50);
        QCOMPARE(latest(), stopped);
    }
};

QTEST_MAIN(TestRandomParamWorker)
#include "tst_randomparamworker.moc"
