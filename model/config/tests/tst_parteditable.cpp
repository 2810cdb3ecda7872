// The part inside a file's configuration: its edit test, and a configuration written and
// read into a fresh one.

#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/scanlistnode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

namespace {

// A scan whose own test answers true: the configuration then holds content.
class ContentScan : public hmi::model::ScanKind0Node
{
public:
    using ScanKindEntry::ScanKindEntry;
    bool scanTest() const override { return true; }
};

} // namespace

using namespace documenttest;

class TestPartEditable : public Fixture
{
    Q_OBJECT

private slots:
    // The leaves that shape the part's computations are locked while the configuration
    // holds data and a scan's test answers true; free texts stay editable; the values only
    // a curved part uses are editable only then.
    void editTest_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("content");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("protectedPart");
        QTest::addColumn<bool>("computing");  // material, velocities, shape, thickness
        QTest::addColumn<bool>("curvedOnly"); // diameter, shape option
        QTest::addColumn<bool>("freeText");
        QTest::newRow("new flat part") << false << false << 0 << false << true << false << true;
        QTest::newRow("new curved part") << false << false << 1 << false << true << true << true;
        QTest::newRow("concave part") << false << false << 2 << false << true << true << true;
        QTest::newRow("data, no scan content") << true << false << 1 << false << true << true << true;
        QTest::newRow("scan content, no data") << false << true << 1 << false << true << true << true;
        QTest::newRow("data and scan content") << true << true << 1 << false << false << false << true;
        QTest::newRow("data and scan content, flat") << true << true << 0 << false << false << false << true;
        QTest::newRow("write-protected") << false << false << 1 << true << false << false << false;
    }
    void editTest()
    {
        QFETCH(bool, hasData);
        QFETCH(bool, content);
        QFETCH(int, shape);
        QFETCH(bool, protectedPart);
        QFETCH(bool, computing);
        QFETCH(bool, curvedOnly);
        QFETCH(bool, freeText);

        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        PartNode* part = config->part();
        config->hasData()->setValue(hasData);
        if (content)
            new ContentScan(config->scans(), QStringLiteral("withContent"));
        part->shape()->setValue(PartEnum(shape));
        if (protectedPart)
            part->setProtectionMode(Param::Protected);

        const QVector<QPair<PartDefinitions::Row, bool>> expected = {
            {PartDefinitions::Material, computing},    {PartDefinitions::LongitudinalVelocity, computing},
            {PartDefinitions::ShearVelocity, computing}, {PartDefinitions::Shape, computing},
            {PartDefinitions::Thickness, computing},   {PartDefinitions::Diameter, curvedOnly},
            {PartDefinitions::ShapeOption, curvedOnly}, {PartDefinitions::PartText1, freeText},
        };
        for (const auto& [row, editable] : expected) {
            const Param* leaf = part->definition(row);
            QVERIFY2(leaf->isEditable() == editable, qPrintable(leaf->objectName()));
        }
        // The values a flat part does not use stay active: they are stored all the same.
        QVERIFY(part->definition(PartDefinitions::Diameter)->isSelfActive());
        QVERIFY(part->definition(PartDefinitions::ShapeOption)->isSelfActive());
    }

    // A configuration written at level 2 and read into a fresh configuration gives a part
    // that writes the same, with the feature of its stored class and its values.
    void partReadIntoAFreshConfiguration_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("featureKind");
        QTest::newRow("flat, first feature") << 0 << 0;
        QTest::newRow("curved outside, family A feature") << 1 << 2;
        QTest::newRow("curved inside, family B feature") << 2 << 5;
    }
    void partReadIntoAFreshConfiguration()
    {
        QFETCH(int, shape);
        QFETCH(int, featureKind);
        ConfigNode* stored = addFile()->config();
        QByteArray written;
        {
            ParamSysLocker locker(false);
            PartNode* part = stored->part();
            part->shape()->setValue(PartEnum(shape));
            static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(240.0);
            part->thickness()->setValue(17.5);
            static_cast<StringLeaf*>(part->definition(PartDefinitions::Material))->setValue(QStringLiteral("Titanium"));
            static_cast<StringLeaf*>(part->definition(PartDefinitions::PartText2))->setValue(QStringLiteral("weld 7"));
            part->currentItem()->kind.setValue(PartFeatureKind(featureKind));
            ParamSys::commitPending();
            part->currentItem()->side.setValue(2);
            ParamSys::commitPending();
            written = XmlContext(stored, XmlContext::Persistent).text();
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        QCOMPARE(XmlContext(fresh->part(), XmlContext::Persistent).text(),
                 XmlContext(stored->part(), XmlContext::Persistent).text());
        PartNode* part = fresh->part();
        QCOMPARE(int(part->shape()->value()), shape);
        QCOMPARE(part->thickness()->value(), 17.5);
        QCOMPARE(part->radius()->value(), 120.0);
        QCOMPARE(part->currentItem()->className(), stored->part()->currentItem()->className());
        QCOMPARE(int(part->currentItem()->kind.value()), featureKind);
        QCOMPARE(part->currentItem()->side.value(), 2);
    }

    void partOutsideAConfiguration()
    {
        ParamSysLocker locker;
        PartNode part(locker.root(), QStringLiteral("loosePart"));
        QVERIFY(isPartParamEditable(part.thickness()));
        QVERIFY(!part.definition(PartDefinitions::Diameter)->isEditable());
        part.shape()->setValue(PartEnum(2));
        QVERIFY(part.definition(PartDefinitions::Diameter)->isEditable());
    }
};

QTEST_GUILESS_MAIN(TestPartEditable)
#include "tst_parteditable.moc"
