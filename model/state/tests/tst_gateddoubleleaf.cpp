// The gated double leaf: a change reported while its owner's switch reads 0 puts it
// back to its default (its minimum, 0); otherwise its value stays and the change is
// passed on.

#include "model/state/gateddoubleleaf.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Each data row builds a fresh owner holding a switch and a gated leaf, commits them, writes the
// switch and delivers the notifications before it compares the leaf's value.
class tst_GatedDoubleLeaf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void switchDecides_data()
    {
        QTest::addColumn<int>("switchValue");
        QTest::addColumn<double>("expected");
        QTest::newRow("off") << 0 << 0.0;
        QTest::newRow("on") << 1 << 3.0;
        // A negative switch value still counts as on: the leaf keeps 3.0.
        QTest::newRow("any other value") << -2 << 3.0;
    }

    void switchDecides()
    {
        QFETCH(int, switchValue);
        QFETCH(double, expected);
        auto owner = std::make_unique<Param>(nullptr, QStringLiteral("owner"));
        IntLeaf* gate = nullptr;
        GatedDoubleLeaf* gain = nullptr;
        {
            ParamSysLocker locker;
            // Starting at 5, which no row uses, makes each row's write a real change.
            gate = new IntLeaf(owner.get(), QStringLiteral("enabled"), 5);
            gain = new GatedDoubleLeaf(owner.get(), QStringLiteral("gain"), gate, 3.0);
        }
        ParamSys::commitPending();
        // The 3.0 given above is only the starting value; the default stays 0.0, so a reset shows.
        QCOMPARE(gain->defaultValue(), 0.0);
        {
            ParamSysLocker locker;
            gate->setValue(switchValue);
        }
        ParamSys::deliverNotifications();
        QCOMPARE(gain->value(), expected);
        ParamSysLocker locker;
        // Locals die in reverse order, so without this reset the owner would be deleted after the
        // lock's release.
        owner.reset();
    }
};

QTEST_GUILESS_MAIN(tst_GatedDoubleLeaf)
#include "tst_gateddoubleleaf.moc"
