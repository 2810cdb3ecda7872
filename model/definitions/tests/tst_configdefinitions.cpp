// The definitions attached to the configuration's classes: the quadrant features' values
// named after their quadrant, the kind-1 and range scans' members, the difference counts
// that present themselves as their first source, the probe list's included count, the
// type paths of the list and scan-member nodes, and a scan of each kind read back at
// the persistent level.

#include "model/config/quadfeatures.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/definitions/cursordefinitions.h"
#include "model/definitions/quaddefinitions.h"
#include "model/document/filessection.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

using namespace documenttest;
using namespace commonscantest;

namespace {

// A leaf whose activity the test sets.
class SwitchedLeaf : public DoubleLeaf
{
public:
    SwitchedLeaf(Param* parent, const QString& name, double value, bool active = true)
        : DoubleLeaf(parent, name, value)
        , m_active(active)
    {
    }
    bool isChildActive(const Param* child) const override { return child ? DoubleLeaf::isChildActive(child) : m_active; }
    int decimals() const override { return 4; }
    QString infoText() const override { return QStringLiteral("first source"); }
    Flags flags() const override { return Flags(0x42); }

private:
    bool m_active;
};

// A probe the list may leave out; the flag is read without the tree lock, as another
// thread changes it while it holds the lock.
class ExcludableProbe : public LinearArrayProbe
{
public:
    using LinearArrayProbe::LinearArrayProbe;
    bool isExcluded() const override { return excluded.load(); }
    std::atomic<bool> excluded{false};
};

QStringList childClasses(const Param* node)
{
    QStringList classes;
    for (const Param* child : node->children())
        classes << child->objectName() + QLatin1Char(' ') + child->className();
    return classes;
}

PartFeature* setFeature(PartNode* part, const QString& className)
{
    ParamSysLocker locker(false);
    part->features()->changeElementType(part->currentItem(), className);
    return static_cast<PartFeature*>(part->currentItem());
}

} // namespace

class TestConfigDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // Each quadrant builds its children in place order, each of its row's class with
    // the row's default; the feature its width and sums.
    void quadrantChildrenInPlaceOrder_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QStringList>("quadrant");
        QTest::addColumn<QVector<double>>("defaults");
        QTest::newRow("family B") << QString(QuadFeatureBFree::staticClassName())
                                  << QStringList{"index QuadFeature::IndexB", "extent QuadFeature::Extent",
                                                 "inset QuadFeature::Inset", "shift QuadFeature::Shift",
                                                 "height QuadFeature::HeightB", "offset QuadFeature::OffsetB"}
                                  << QVector<double>{2.0, 5.0, 0.0, 0.0, 5.0, 5.0};
        QTest::newRow("family A") << QString(QuadFeatureA::staticClassName())
                                  << QStringList{"index QuadFeature::IndexA", "offset QuadFeature::OffsetA",
                                                 "angle QuadFeature::Angle", "height QuadFeature::HeightA"}
                                  << QVector<double>{2.0, 5.0, 60.0, 5.0 * std::tan(30.0 * M_PI / 180.0)};
    }
    void quadrantChildrenInPlaceOrder()
    {
        QFETCH(QString, feature);
        QFETCH(QStringList, quadrant);
        QFETCH(QVector<double>, defaults);
        ConfigNode* config = addFile()->config();
        auto* quad = static_cast<QuadFeatureBase*>(setFeature(config->part(), feature));
        ParamSysLocker locker;
        const QStringList own = childClasses(quad);
        QCOMPARE(own.at(2), QStringLiteral("width QuadFeature::Width"));
        QVERIFY(own.at(3).startsWith(QLatin1String("topLeft ")));
        QCOMPARE(own.mid(7), (QStringList{"rightRemainder QuadFeature::RightRemainder",
                                          "leftRemainder QuadFeature::LeftRemainder",
                                          "bottomOffsets QuadFeature::BottomOffsets",
                                          "topOffsets QuadFeature::TopOffsets"}));
        const DefinitionTable& table = QuadDefinitions::table;
        for (int i = 0; i < table.placementCount; ++i)
            QCOMPARE(quad->children().at(table.placements[i].place - 1)->objectName(),
                     QString::fromLatin1(table.placements[i].nodeName));
        QCOMPARE(quad->width.value(), 20.0);
        QCOMPARE(childClasses(quad->quadrants[QuadFeatureBase::BottomLeft]), quadrant);
        const QList<Param*> children = quad->quadrants[QuadFeatureBase::BottomLeft]->children();
        for (int i = 0; i < children.size(); ++i)
            QVERIFY2(std::abs(children.at(i)->toVariant().toDouble() - defaults.at(i)) < 1e-5,
                     qPrintable(children.at(i)->objectName()));
    }

    // The values of a quadrant name it, at every call: a change of one quadrant's index
    // renames its values and no other quadrant's; an index outside 0 to 3 shows as BAD.
    void quadrantValuesNameTheirQuadrant()
    {
        ConfigNode* config = addFile()->config();
        auto* quad = static_cast<QuadFeatureBase*>(setFeature(config->part(), QuadFeatureBFree::staticClassName()));
        auto* topLeft = static_cast<QuadSegmentB*>(quad->quadrants[QuadFeatureBase::TopLeft]);
        auto* topRight = static_cast<QuadSegmentB*>(quad->quadrants[QuadFeatureBase::TopRight]);
        ParamSysLocker locker(false);
        QCOMPARE(topLeft->extent->label(), QStringLiteral("Extent, top left"));
        QCOMPARE(topLeft->extent->shortLabel(), QStringLiteral("top left extent"));
        QCOMPARE(topRight->height->shortLabel(), QStringLiteral("top right height"));

        topLeft->index->setValue(2);
        for (Param* value : {static_cast<Param*>(topLeft->extent), static_cast<Param*>(topLeft->inset),
                             static_cast<Param*>(topLeft->shift), static_cast<Param*>(topLeft->height),
                             static_cast<Param*>(topLeft->offset)})
            QVERIFY2(value->label().endsWith(QLatin1String(", bottom left")), qPrintable(value->label()));
        QCOMPARE(topRight->offset->label(), QStringLiteral("Offset, top right"));

        topLeft->index->setValue(7);
        QCOMPARE(topLeft->extent->label(), QStringLiteral("Extent, model::QuadrantMode::7(BAD)"));
        QCOMPARE(topLeft->offset->shortLabel(), QStringLiteral("model::QuadrantMode::7(BAD) offset"));
    }

    // Children of one name in both families answer the same texts for the same quadrant.
    void familiesShareTexts()
    {
        ConfigNode* config = addFile()->config();
        auto* b = static_cast<QuadFeatureBase*>(setFeature(config->part(), QuadFeatureBFree::staticClassName()));
        ParamSysLocker locker(false);
        const QString offsetB = b->quadrants[QuadFeatureBase::BottomRight]->offset->label();
        const QString heightB = b->quadrants[QuadFeatureBase::BottomRight]->height->shortLabel();
        auto* a = static_cast<QuadFeatureBase*>(setFeature(config->part(), QuadFeatureA::staticClassName()));
        QCOMPARE(a->quadrants[QuadFeatureBase::BottomRight]->offset->label(), offsetB);
        QCOMPARE(a->quadrants[QuadFeatureBase::BottomRight]->height->shortLabel(), heightB);
        QCOMPARE(offsetB, QStringLiteral("Offset, bottom right"));
    }

    // Every class of a family answers the family's section code and stored version,
    // whatever its coupling; the plain feature answers neither.
    void familyCodeAndVersion_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("version");
        QTest::newRow("no feature") << PartFeature::staticClassName() << 0 << 1;
        for (const QuadFeatureClassRow& row : quadFeatureClassRows) {
            const bool fiveValues = row.family == 1;
            QTest::newRow(row.className) << QString::fromLatin1(row.className) << (fiveValues ? 5 : 3)
                                         << (fiveValues ? 4 : 1);
        }
    }
    void familyCodeAndVersion()
    {
        QFETCH(QString, feature);
        QFETCH(int, typeCode);
        QFETCH(int, version);
        ConfigNode* config = addFile()->config();
        PartFeature* node = setFeature(config->part(), feature);
        QCOMPARE(node->className(), feature);
        QCOMPARE(node->typeCode(), typeCode);
        QCOMPARE(node->version(), version);
    }

    // A five-value feature is stored with its version, and one stored before it had a
    // version of its own is still read, values and all.
    void fiveValueFeatureReadsEarlierForm_data()
    {
        QTest::addColumn<bool>("earlierForm");
        QTest::newRow("current") << false;
        QTest::newRow("stored without a version") << true;
    }
    void fiveValueFeatureReadsEarlierForm()
    {
        QFETCH(bool, earlierForm);
        ConfigNode* config = addFile()->config();
        auto* quad = static_cast<QuadFeatureBase*>(setFeature(config->part(), QuadFeatureBFree::staticClassName()));
        {
            ParamSysLocker locker(false);
            QVERIFY(quad->width.setValue(30.0));
        }
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(config->part(), XmlContext::Persistent).text()));
        QDomElement stored = document.elementsByTagName(QStringLiteral("feature")).at(0).toElement();
        QCOMPARE(stored.attribute(QStringLiteral("version")), QStringLiteral("4"));
        if (earlierForm)
            stored.removeAttribute(QStringLiteral("version"));
        const QByteArray text = document.toByteArray();
        ConfigNode* other = addFile()->config();
        {
            XmlContext read;
            read.setContent(text);
            read.restore(other->part());
        }
        auto* readBack = dynamic_cast<QuadFeatureBase*>(other->part()->currentItem());
        QVERIFY(readBack);
        QCOMPARE(readBack->className(), QuadFeatureBFree::staticClassName());
        QCOMPARE(readBack->version(), 4);
        QCOMPARE(readBack->width.value(), 30.0);
    }

    // A quadrant value without a parent has no quadrant to name: code 3.
    void detachedValueThrows()
    {
        ParamSysLocker locker;
        QuadExtent extent(nullptr, QStringLiteral("extent"), 5.0);
        try {
            (void)extent.shortLabel();
            QFAIL("no exception");
        } catch (const Exception& error) {
            QCOMPARE(error.code(), 3);
        }
    }

    // The rows' limits: the angle from 1 to 90 degrees, the width from 0; a computed
    // bound stands before the row's.
    void quadrantLimits_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("range");
        QTest::newRow("angle 0.5") << "angle" << 0.5 << 0;
        QTest::newRow("angle 1") << "angle" << 1.0 << 2;
        QTest::newRow("angle 90") << "angle" << 90.0 << 2;
        QTest::newRow("angle 91") << "angle" << 91.0 << 0;
        QTest::newRow("offset within half the width") << "offset" << 10.0 << 2;
        QTest::newRow("offset beyond half the width") << "offset" << 10.5 << 0;
    }
    void quadrantLimits()
    {
        QFETCH(QString, child);
        QFETCH(double, value);
        QFETCH(int, range);
        ConfigNode* config = addFile()->config();
        auto* quad = static_cast<QuadFeatureBase*>(setFeature(config->part(), QuadFeatureA::staticClassName()));
        ParamSysLocker locker(false);
        auto* leaf = static_cast<DoubleLeaf*>(quad->quadrants[QuadFeatureBase::TopLeft]->child(child));
        const bool taken = leaf->setValue(value);
        QString message;
        if (child == QLatin1String("angle") && range == 0) {
            // An angle keeps its limits even while nothing validates: it is not taken.
            QVERIFY(!taken);
            QVERIFY(!leaf->inRange(value));
            QCOMPARE(leaf->checkRange(message), 2);
        } else {
            QCOMPARE(leaf->checkRange(message), range);
        }
        QCOMPARE(quad->width.minimum(), 0.0);
        QCOMPARE(int(quad->width.flags()), 0x42);
        ParamSys::discardPending();
    }

    // The scans' own members: their place, class, flags and default.
    void scanMembers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("flags");
        QTest::addColumn<double>("initial");
        QTest::newRow("kind 1, 1st") << 1 << "primaryOption" << "ScanNodeVariantA::PrimaryOption" << 6 << 0.0;
        QTest::newRow("kind 1, 3rd") << 1 << "mirroredCommonValue" << "ScanNodeVariantA::MirroredValue" << 0 << 0.0;
        QTest::newRow("kind 1, 5th") << 1 << "countedOption" << "ScanNodeVariantA::CountedOption" << 6 << 0.0;
        QTest::newRow("kind 0, 2nd") << 0 << "beamStep" << "ScanNodeVariantB::RangeStep" << 4 << 0.5;
        QTest::newRow("kind 0, 3rd") << 0 << "arcStep" << "ScanNodeVariantB::ArcStep" << 4 << 1.0;
        QTest::newRow("kind 0, 4th") << 0 << "beamStart" << "ScanNodeVariantB::RangeStart" << 6 << 0.0;
    }
    void scanMembers()
    {
        QFETCH(int, kind);
        QFETCH(QString, member);
        QFETCH(QString, className);
        QFETCH(int, flags);
        QFETCH(double, initial);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, kind);
        ParamSysLocker locker;
        Param* node = scan->entry()->child(member);
        QCOMPARE(node->className(), className);
        QCOMPARE(int(node->flags()), flags);
        QCOMPARE(node->toVariant().toDouble(), initial);
        const DefinitionTable& table = kind == 1 ? KindOneScanDefinitions::table : RangeScanDefinitions::table;
        bool placed = false;
        for (int i = 0; i < table.placementCount; ++i)
            placed |= QLatin1String(table.placements[i].nodeName) == member;
        QVERIFY(placed);
    }

    // The mirrored value starts at 0, shows the row's limits and refuses a copy beyond them.
    void mirroredValueRange()
    {
        ConfigNode* config = addFile()->config();
        auto* scan = dynamic_cast<ScanNodeVariantA*>(addCommonScan(config, 1));
        QVERIFY(scan);
        ParamSysLocker locker(false);
        QCOMPARE(scan->mirroredCommonValue.value(), 0.0);
        QCOMPARE(scan->mirroredCommonValue.maximum(), KindOneScanDefinitions::mirroredHighest);
        QCOMPARE(scan->mirroredCommonValue.minimum(), KindOneScanDefinitions::mirroredLowest);
        QString message;
        QCOMPARE(scan->mirroredCommonValue.checkRange(message), 2);
        scan->modeValue.setValue(KindOneScanDefinitions::mirroredHighest + 1.0);
        QCOMPARE(scan->mirroredCommonValue.checkRange(message), 0);
        ParamSys::discardPending();
    }

    // The difference count: first − second truncated toward zero; a difference that is
    // no number or beyond the int range never reaches an int conversion.
    void differenceCount_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("count");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("10.9 - 3.2") << 10.9 << 3.2 << 7;
        QTest::newRow("3.2 - 10.9") << 3.2 << 10.9 << -7;
        QTest::newRow("beyond int") << 3.0e10 << 0.0 << std::numeric_limits<int>::max();
        QTest::newRow("below int") << -infinity << 0.0 << std::numeric_limits<int>::min();
        QTest::newRow("not a number") << infinity << infinity << 0;
    }
    void differenceCount()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, count);
        ParamSysLocker locker;
        Param holder(locker.root(), QStringLiteral("holder"));
        SwitchedLeaf a(&holder, QStringLiteral("a"), first);
        SwitchedLeaf b(&holder, QStringLiteral("b"), second);
        DifferenceCount difference(&holder, QStringLiteral("count"), QStringLiteral("Steps"), &a, &b);
        QCOMPARE(difference.value(), count);
        QCOMPARE(difference.label(), QStringLiteral("Steps"));
        QCOMPARE(difference.shortLabel(), QStringLiteral("Steps"));
        QCOMPARE(difference.infoText(), QStringLiteral("first source"));
        QCOMPARE(difference.decimals(), 4);
        QCOMPARE(int(difference.flags()), 0x42);
        QCOMPARE(difference.className(), QStringLiteral("CursorBase::DifferenceCountA"));
        AbsoluteDifference1 absolute(&holder, QStringLiteral("absolute"), &a, &b);
        QCOMPARE(absolute.value(), count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                                             : std::abs(count));
    }

    // Active only when both sources are; the second is asked only after the first.
    void differenceCountActivity_data()
    {
        QTest::addColumn<bool>("firstActive");
        QTest::addColumn<bool>("secondActive");
        QTest::newRow("both") << true << true;
        QTest::newRow("second inactive") << true << false;
        QTest::newRow("first inactive") << false << true;
    }
    void differenceCountActivity()
    {
        QFETCH(bool, firstActive);
        QFETCH(bool, secondActive);
        ParamSysLocker locker;
        Param holder(locker.root(), QStringLiteral("holder"));
        SwitchedLeaf a(&holder, QStringLiteral("a"), 1.0, firstActive);
        SwitchedLeaf b(&holder, QStringLiteral("b"), 2.0, secondActive);
        DifferenceCountB difference(&holder, QStringLiteral("count"), QStringLiteral("Steps"), &a, &b);
        QCOMPARE(difference.isSelfActive(), firstActive && secondActive);
    }

    // The probes whose isExcluded answers false.
    void includedElementCount()
    {
        ParamSysLocker locker(false);
        ProbeList probes(locker.root(), QStringLiteral("probes"));
        QCOMPARE(probes.includedElementCount(), 0);
        auto* first = new ExcludableProbe(&probes, QStringLiteral("first"));
        new ExcludableProbe(&probes, QStringLiteral("second"));
        new LinearArrayProbe(&probes, QStringLiteral("third"));
        QCOMPARE(probes.includedElementCount(), 3);
        first->excluded = true;
        QCOMPARE(probes.includedElementCount(), 2);
    }

    // The count waits for a thread that holds the tree lock, and sees what that thread
    // left when it let go.
    void includedElementCountTakesTheLock()
    {
        ConfigNode* config = addFile()->config();
        ProbeList* probes = config->probes();
        ExcludableProbe* probe = nullptr;
        int others = 0;
        {
            ParamSysLocker locker(false);
            probe = new ExcludableProbe(probes, QStringLiteral("counted"));
            others = probes->elementCount() - 1;
        }
        std::promise<void> locked;
        std::thread holder([&] {
            ParamSysLocker locker;
            probe->excluded = true;
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            probe->excluded = false;
        });
        locked.get_future().wait();
        const int count = probes->includedElementCount();
        holder.join();
        QCOMPARE(count, others + 1);
    }

    // The lists share the root and ListParam as the first parts of their type paths; the
    // scans' value nodes sit right below the root; the probe list stores version 3.
    void nodeTypePaths()
    {
        const auto firstParts = [](const QString& typeName) { return typeName.left(typeName.indexOf(']') + 1); };
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        const QString lists = firstParts(FilesSection::instance()->typeName());
        QVERIFY2(lists.endsWith(QLatin1String("[param::ListParam]")), qPrintable(lists));
        QCOMPARE(firstParts(config->scans()->typeName()), lists);
        QCOMPARE(firstParts(config->probes()->typeName()), lists);
        QVERIFY(config->scans()->typeName() != config->probes()->typeName());
        QCOMPARE(ScanPairNode::staticTypeName(), Param::staticTypeName() + QStringLiteral("[model::ScanPairNode]"));
        QCOMPARE(ScanTripleNode::staticTypeName(), Param::staticTypeName() + QStringLiteral("[model::ScanTripleNode]"));
        QCOMPARE(config->probes()->version(), 3);
    }

    // A scan of each kind written at the persistent level and read into a new scan of
    // its kind writes the same document again.
    void scanOfEachKindReadsBack_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    void scanOfEachKindReadsBack()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        Param* written = nullptr;
        Param* fresh = nullptr;
        {
            ParamSysLocker locker(false);
            written = config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
            fresh = config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
        }
        const QByteArray text = XmlContext(written, XmlContext::Persistent).text();
        QVERIFY(text.contains("xmlLevel"));
        {
            XmlContext read;
            read.setContent(text);
            read.restore(fresh);
        }
        QByteArray rewritten = XmlContext(fresh, XmlContext::Persistent).text();
        rewritten.replace(fresh->objectName().toLatin1(), written->objectName().toLatin1());
        QCOMPARE(rewritten, text);
    }
};

QTEST_GUILESS_MAIN(TestConfigDefinitions)
#include "tst_configdefinitions.moc"
