// The extent's unit functions: the length factor follows the preferences' unit scale
// (and is the base factor without preferences), the label follows the unit setting.

#include "model/config/scanextentnode.h"
#include "model/document/rootsection.h"
#include "param/devsection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/rootparam.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Runs the extent's unit functions and the bounded values of a ScanExtentNode against a small
// parameter tree built for each test. A test that needs preferences puts a root Param on the
// stack, creates the device and preferences sections under it, changes leaves under a
// ParamSysLocker and reads back what follows from them. The root is static state of ParamSys, so a
// test has to set it back to null before its local root goes out of scope. The label test passes
// its settings directly and needs no tree.
class TestExtentUnits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogCritical);
        registerParamCore();
        installRootSection();
    }

    void unitFactor_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<double>("factor");
        QTest::newRow("base") << 0 << 1.0;
        QTest::newRow("first") << 1 << 10.0;
        QTest::newRow("second") << 2 << 25.4;
    }
    void unitFactor()
    {
        QFETCH(int, scale);
        QFETCH(double, factor);
        // No root is set here, so the base factor applies. The check also shows that the previous
        // data row left no tree behind.
        QCOMPARE(currentUnitFactor(), 1.0);
        {
            Param root(nullptr, QStringLiteral("System"));
            ParamSys::setRootNode(&root);
            createDevSection(&root, QLatin1String(devSectionName));
            createRootSection(&root, QLatin1String(prefsSectionName));
            {
                // The locker's scope closes before the factor is read, so the check below sees the
                // scale as it stands after the lock is released.
                ParamSysLocker locker(false);
                rootSectionNode()->unitScale()->setValue(PrefsUnitFactorEnum(scale));
            }
            QCOMPARE(currentUnitFactor(), factor);
            // Both sections go while their root still exists, and the static root pointer is
            // cleared before the local root is destroyed; otherwise ParamSys would keep a dangling
            // pointer.
            destroyDevSection();
            destroyRootSection();
            ParamSys::setRootNode(nullptr);
        }
        QCOMPARE(currentUnitFactor(), 1.0);
    }

    // The bounded values' upper limit is a number of the current length unit: a value the
    // larger unit allows goes back to its default when the unit shrinks again; their
    // name carries the label of the unit system in use.
    void boundedValuesFollowTheUnits()
    {
        Param root(nullptr, QStringLiteral("System"));
        ParamSys::setRootNode(&root);
        createDevSection(&root, QLatin1String(devSectionName));
        createRootSection(&root, QLatin1String(prefsSectionName));
        {
            ParamSysLocker locker(false);
            ScanExtentNode extent(nullptr, QStringLiteral("extent"));
            QCOMPARE(extent.boundedA.maximum(), extent::boundedMaximum);
            // 2000 is refused in the base unit but accepted once the limit is multiplied by 25.4,
            // so it works only while boundedMaximum lies between about 78.7 (2000 / 25.4) and
            // 2000.
            QVERIFY(!extent.boundedA.accepts(2000.0));
            rootSectionNode()->unitScale()->setValue(PrefsUnitFactorEnum(2));
            QCOMPARE(extent.boundedA.maximum(), extent::boundedMaximum * 25.4);
            QVERIFY(extent.boundedA.accepts(2000.0));
            QVERIFY(extent.boundedA.setValue(2000.0));
            // 50 fits under the limit of both units, so this value has to survive the shrinking
            // that resets boundedA.
            QVERIFY(extent.boundedB.setValue(50.0));
            rootSectionNode()->unitScale()->setValue(PrefsUnitFactorEnum(0));
            QCOMPARE(extent.boundedA.value(), extent::boundedDefault);
            QCOMPARE(extent.boundedB.value(), 50.0);

            auto* system = dynamic_cast<IntLeaf*>(unitSystemLeaf(&extent));
            QVERIFY(system);
            system->setValue(0);
            QVERIFY(extent.boundedA.displayText().endsWith(QLatin1Char(' ') + extentUnitLabel(0)));
            system->setValue(1);
            QVERIFY(extent.boundedA.displayText().endsWith(QLatin1Char(' ') + extentUnitLabel(1)));
            QVERIFY(extent.boundedA.displayText().startsWith(extent.boundedA.displayName()));
            ParamSys::discardPending();
        }
        destroyDevSection();
        destroyRootSection();
        ParamSys::setRootNode(nullptr);
    }

    void unitLabel()
    {
        const QString alternative = extentUnitLabel(1);
        QCOMPARE(alternative.size(), 5);
        // Settings other than 1 share the expectation of a short, filled label that differs from
        // the one for 1; -1 stands for a value outside the enumeration.
        for (int setting : {0, 2, -1}) {
            const QString base = extentUnitLabel(setting);
            QVERIFY(!base.isEmpty() && base.size() <= 8);
            QVERIFY(base != alternative);
        }
    }
};

QTEST_GUILESS_MAIN(TestExtentUnits)
#include "tst_extentunits.moc"
