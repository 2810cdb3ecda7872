// The limits a product sets on a configuration's probe and scan lists, read from a
// product directory the test writes, and the decisions built on them.

#include "documentfixture.h"
#include "model/document/productlimits.h"

using namespace documenttest;

namespace {

// A product with per-kind limits, one without variants and one without limits.
const char* const productFiles[][2] = {
    {"kinds", "[General]\nmaxProbes=6\nmaxScans=3\n[Value1]\nmaxProbesOfKind=2\nmaxScansOfKind=1\n"
              "[Value2]\nmaxProbesOfKind=4\nmaxScansOfKind=5\n"},
    {"single", "singleLimits=true\nmaxProbes=7\nmaxScans=2\n[Value1]\nmaxProbesOfKind=1\n"},
    {"bare", "vendorName=None\n"},
    {"negative", "singleLimits=1\nmaxProbes=-1\n"},
};

} // namespace

// The limits test reads from a catalogue built over the temporary directory, so its numbers come
// from productFiles alone, and the decisions test takes bare numbers. The tests that open file
// nodes depend on the installed product definitions instead, and on how the parameter system
// commits and rolls back.
class TestProductLimits : public Fixture
{
    Q_OBJECT

    std::unique_ptr<ProductCatalogue> m_catalogue;
    QTemporaryDir m_products;

private slots:
    // This slot hides the fixture's slot of the same name, and QtTest calls just the one it finds
    // in the test object, so the fixture's set-up has to be called by hand.
    void initTestCase()
    {
        Fixture::initTestCase();
        // The file object closes at the end of each pass, which flushes its text, so the
        // definitions are complete on disk before the catalogue is given the directory. A failed
        // open leaves the function early with m_catalogue still null.
        for (const auto& file : productFiles) {
            QFile out(m_products.filePath(QLatin1String(file[0]) + QStringLiteral(".ini")));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file[1]);
        }
        m_catalogue = std::make_unique<ProductCatalogue>(m_products.path());
    }

    // The properties are the computed value of the product id: a rolled-back change of the
    // id leaves them as computed but due, and the next read follows the restored id.
    void propertiesFollowARolledBackProduct()
    {
        QCOMPARE(ProductProperties::staticTypeName(),
                 DerivedParam::staticTypeName() + QStringLiteral("[param::ComputedValue<QHash<QString,QVariant>>]"));
        const QList<QPair<QString, QVariant>>& products = knownProductsTable();
        QVERIFY(products.size() >= 2);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ProductProperties* properties = config->productProperties();
        config->productId()->setValue(products.at(0).second.toString());
        // The commit makes the first id the state a rollback returns to. Without it discardPending
        // would take back both changes, and the last comparison would not find the first product's
        // properties.
        ParamSys::commitPending();
        properties->refresh();
        const QVariantHash first = properties->properties();
        // This change stays uncommitted, yet the refresh after it already computes from the new
        // id.
        config->productId()->setValue(products.at(1).second.toString());
        properties->refresh();
        const QVariantHash second = properties->properties();
        QVERIFY(!first.isEmpty() && second != first);
        ParamSys::discardPending();
        // The rollback restores the id but not the value computed from it. A reader that skips
        // refresh still gets the second product's properties, and isDirty is what tells it so.
        QCOMPARE(properties->properties(), second);
        QVERIFY(properties->isDirty());
        properties->refresh();
        QCOMPARE(properties->properties(), first);
    }

    // The key texts and formats are those of the product definitions.
    void keyTexts()
    {
        // The texts are spelt out so that an edited constant fails here. Elsewhere it would show
        // up as a limit of 0, because a key that is not found reads as 0.
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::noVariants), QStringLiteral("singleLimits"));
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::maxProbes), QStringLiteral("maxProbes"));
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::maxProbesOfKind), QStringLiteral("maxProbesOfKind"));
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::maxScans), QStringLiteral("maxScans"));
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::maxScansOfKind), QStringLiteral("maxScansOfKind"));
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::plainFormat), QStringLiteral("%1"));
        // The kind's name fills the first place and the key the second, as in
        // Value1/maxProbesOfKind.
        QCOMPARE(QString::fromLatin1(ProductLimitKeys::kindFormat), QStringLiteral("%1/%2"));
    }

    // Kind 0 uses the plain key, and so does every kind listed here for a product that sets
    // singleLimits. Otherwise the kind's name goes in front of the per-kind key: for "kinds" and
    // kind 1 that is Value1/maxProbesOfKind, giving 2 although maxProbes is 6.
    void limits_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("probes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");
        QTest::newRow("kind 0 uses the plain key") << "kinds" << 0 << true << "maxProbes" << 6;
        QTest::newRow("kind 1 per kind") << "kinds" << 1 << true << "Value1/maxProbesOfKind" << 2;
        QTest::newRow("kind 2 per kind, scans") << "kinds" << 2 << false << "Value2/maxScansOfKind" << 5;
        // A kind outside the enum is not an error. Its placeholder name becomes part of the key,
        // no definition has such a key, and the limit comes out as 0.
        QTest::newRow("kind without a name") << "kinds" << 7 << true << "param::ConfigFamilyEnum::7(BAD)/maxProbesOfKind"
                                             << 0;
        // The file also holds a per-kind value of 1 for this kind, so a lookup that ignored
        // singleLimits would return 1 instead of 7.
        QTest::newRow("no variants, kind 1") << "single" << 1 << true << "maxProbes" << 7;
        QTest::newRow("no variants, kind 2, scans") << "single" << 2 << false << "maxScans" << 2;
        QTest::newRow("missing key") << "bare" << 0 << false << "maxScans" << 0;
        QTest::newRow("missing key per kind") << "bare" << 1 << false << "Value1/maxScansOfKind" << 0;
    }

    void limits()
    {
        QFETCH(QString, product);
        QFETCH(int, kind);
        QFETCH(bool, probes);
        QFETCH(QString, key);
        QFETCH(int, limit);
        const ProductDefinition& properties = m_catalogue->productDefinition(product);
        const QString plain = QLatin1String(probes ? ProductLimitKeys::maxProbes : ProductLimitKeys::maxScans);
        const QString variant =
            QLatin1String(probes ? ProductLimitKeys::maxProbesOfKind : ProductLimitKeys::maxScansOfKind);
        // The key is checked apart from the limit because 0 is the answer for any absent key; the
        // number alone could not show which key was looked up.
        QCOMPARE(productLimitKey(properties, kind, plain, variant), key);
        QCOMPARE(productLimitOf(properties, kind, plain, variant), limit);
    }

    // Adding needs a list without data and a count below the limit, or a negative limit. Editing
    // also needs a list without data, but depends on the limit being other than 1 and not on the
    // count.
    void decisions_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("editable");
        QTest::newRow("six of six") << 6 << 6 << false << false << true;
        QTest::newRow("six of seven") << 7 << 6 << false << true << true;
        QTest::newRow("with data") << 7 << 6 << true << false << false;
        QTest::newRow("limit 1, the one exists") << 1 << 1 << false << false << false;
        // With limit 0 nothing can be added, since 0 is not below 0, yet the list still counts as
        // editable.
        QTest::newRow("limit 0") << 0 << 0 << false << false << true;
        QTest::newRow("negative limit never blocks") << -1 << 100 << false << true << true;
    }

    void decisions()
    {
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(bool, hasData);
        QFETCH(bool, canAdd);
        QFETCH(bool, editable);
        QCOMPARE(canAddTo(limit, count, hasData), canAdd);
        QCOMPARE(listEditable(limit, hasData), editable);
    }

    // With each shipped product, probes are added while canAddProbe says so and every one
    // of them stays; the list itself then takes probes up to the product's own limit and
    // refuses the next.
    void probesUpToTheProductsLimit_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("canAddUpTo");
        // The two maxima differ when the kind's limit is the lower one: canAddProbe stops at
        // canAddUpTo, while the list itself accepts elements up to listMaximum.
        QTest::addColumn<int>("listMaximum");
        QTest::newRow("more than six") << "generic" << 8 << 8;
        QTest::newRow("one") << "tamrin" << 1 << 1;
        // The configuration is of kind 1, whose limit is below the product's.
        QTest::newRow("per kind") << "zudararo" << 2 << 6;
    }
    void probesUpToTheProductsLimit()
    {
        QFETCH(QString, product);
        QFETCH(int, canAddUpTo);
        QFETCH(int, listMaximum);
        FileNode* file = addFile();
        QString id;
        ConfigNode* config = nullptr;
        {
            // The block ends this locker before the limit functions run. The lambdas below take a
            // locker of their own on each call, so each added probe is complete before canAddProbe
            // is asked again.
            ParamSysLocker locker(false);
            id = file->objectName();
            config = file->config();
            config->productId()->setValue(product);
            config->validationMode()->setValue(ConfigStateEnum(1));
        }
        const auto count = [config] {
            ParamSysLocker locker;
            return config->probes()->elementCount();
        };
        const auto addProbe = [config] {
            ParamSysLocker locker(false);
            config->probes()->appendElement(QString());
        };
        QCOMPARE(maxProbeCount(id), canAddUpTo);
        // The second condition ends the loop if canAddProbe keeps agreeing, so a broken limit
        // fails the comparison after it instead of hanging the test.
        while (canAddProbe(id) && count() < 2 * listMaximum) {
            const int before = count();
            addProbe();
            QCOMPARE(count(), before + 1);
        }
        QCOMPARE(count(), canAddUpTo);
        // These probes go straight to the list, past canAddProbe. For "zudararo" the count climbs
        // from 2 to 6 here; for the other two products the loop has nothing to do.
        while (count() < listMaximum) {
            const int before = count();
            addProbe();
            QCOMPARE(count(), before + 1);
        }
        // The append beyond the maximum must leave the count alone without throwing, as an
        // exception would fail the test.
        addProbe();
        QCOMPARE(count(), listMaximum);
    }

    // Through an open file of the default product; an unknown file id throws.
    void openFile()
    {
        FileNode* file = addFile();
        QString id;
        {
            ParamSysLocker locker;
            id = file->objectName();
        }
        const ProductDefinition& product = productCatalogue().productDefinition(ProductCatalogue::defaultProductId());
        // Without this check a definition lacking the key would give 0 on both sides, and the next
        // comparison would pass without proving anything.
        QVERIFY(product.contains(QLatin1String(ProductLimitKeys::maxProbes)));
        // Kind 0 selects the plain key, so the comparison relies on a new file getting the
        // product's plain limit too.
        QCOMPARE(maxProbeCount(id), productLimitOf(product, 0, QLatin1String(ProductLimitKeys::maxProbes),
                                                   QLatin1String(ProductLimitKeys::maxProbesOfKind)));
        QCOMPARE(maxScanCount(id), product.value(QLatin1String(ProductLimitKeys::maxScans)).toInt());
        QVERIFY(canAddProbe(id));
        QVERIFY(probeListEditable(id));
        // An unknown id has to throw, because a returned 0 or false would look like a real limit
        // or a full list.
        QVERIFY_EXCEPTION_THROWN(maxScanCount(QStringLiteral("no such file")), ParamNotFoundException);
        QVERIFY_EXCEPTION_THROWN(canAddScan(QStringLiteral("no such file")), ParamNotFoundException);
    }
};

QTEST_GUILESS_MAIN(TestProductLimits)
#include "tst_productlimits.moc"
