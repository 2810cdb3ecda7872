// The reference curve family: shared while the scales hold, rebuilt when one moves,
// labels that coincide; and the value that reads its stored form only in a data file.
#include "model/config/curvefamilycache.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

class TestCurveFamilyCache : public Fixture
{
    Q_OBJECT

private slots:
    void familyShape()
    {
        CurveFamilyCache cache;
        const EigenPointListMap family = cache.curves(2.0, 3.0);
        QCOMPARE(family.size(), CurveFamilyCache::curveCount);
        int row = 0;
        for (auto it = family.cbegin(); it != family.cend(); ++it, ++row) {
            QCOMPARE(it.key(), row * CurveFamilyCache::labelStep * 2.0);
            QCOMPARE(it.value().value(), it.key());
            QCOMPARE(it.value().points().size(), CurveFamilyCache::pointCount);
            for (int j = 0; j < CurveFamilyCache::pointCount; ++j) {
                QCOMPARE(it.value().points().at(j).x(), 3.0 * CurveFamilyCache::abscissa(j));
                QCOMPARE(it.value().points().at(j).y(), CurveFamilyCache::ordinate(row, j));
            }
        }
    }

    // The same scales (within 1e-9) give the shared cached family; a move beyond it
    // builds all curves again. Scales of 0 at the first read are built too.
    void sharedUntilAScaleMoves_data()
    {
        QTest::addColumn<double>("labelScale");
        QTest::addColumn<double>("abscissaScale");
        QTest::addColumn<bool>("shared");
        QTest::newRow("same") << 1.0 << 2.0 << true;
        QTest::newRow("label within the tolerance") << 1.0 + 5e-10 << 2.0 << true;
        QTest::newRow("abscissa within the tolerance") << 1.0 << 2.0 - 5e-10 << true;
        QTest::newRow("label beyond") << 1.0 + 2e-9 << 2.0 << false;
        QTest::newRow("abscissa beyond") << 1.0 << 2.5 << false;
    }
    void sharedUntilAScaleMoves()
    {
        QFETCH(double, labelScale);
        QFETCH(double, abscissaScale);
        QFETCH(bool, shared);
        CurveFamilyCache cache;
        const EigenPointListMap first = cache.curves(1.0, 2.0);
        const EigenPointListMap second = cache.curves(labelScale, abscissaScale);
        QCOMPARE(second.isSharedWith(first), shared);
        QCOMPARE(second.size(), CurveFamilyCache::curveCount);
        for (const EigenPointList& curve : second)
            QCOMPARE(curve.points().size(), CurveFamilyCache::pointCount);
        if (!shared)
            QCOMPARE(second.last().points().last().x(), abscissaScale * CurveFamilyCache::abscissa(43));
    }

    // Every row has label 0: one curve, the last row's. Scales of 0 at the first read
    // (equal to the initial ones) build the family too.
    void zeroLabelScaleKeepsTheLastRow()
    {
        QCOMPARE(CurveFamilyCache().curves(0.0, 0.0).size(), 1);
        CurveFamilyCache cache;
        const EigenPointListMap family = cache.curves(0.0, 1.0);
        QCOMPARE(family.keys(), QList<double>({0.0}));
        const EigenPointList& curve = family.first();
        QCOMPARE(curve.points().size(), CurveFamilyCache::pointCount);
        for (int j = 0; j < CurveFamilyCache::pointCount; ++j)
            QCOMPARE(curve.points().at(j).y(), CurveFamilyCache::ordinate(CurveFamilyCache::curveCount - 1, j));
    }

    // The stored value is read in a file that holds data, and ignored in one without.
    void dataBoundValue_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<double>("expected");
        QTest::newRow("with data") << true << 7.5;
        QTest::newRow("without data") << false << 1.25;
    }
    void dataBoundValue()
    {
        QFETCH(bool, hasData);
        QFETCH(double, expected);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        auto& leaf = *new DataBoundValueParam<DoubleLeaf>(file->config(), QStringLiteral("boundValue"), 1.25);
        file->config()->hasData()->setValue(hasData);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("boundValue"));
        element.setAttribute(QLatin1String(xml::valueAttribute), QStringLiteral("7.5"));
        leaf.fromXml(element);
        QCOMPARE(leaf.value(), expected);
    }
};

QTEST_GUILESS_MAIN(TestCurveFamilyCache)
#include "tst_curvefamilycache.moc"
