// Values of a scan that forget themselves when what they were measured on changes: the
// links to the part and to the scan's probes as the scan's flag and test decide, the
// resets, the links removed with the leaf, the bad owners and the older stored form.

#include "documentfixture.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/document/linkedleaf.h"
#include "param/bindingregistry.h"
#include "param/xmlcontext.h"

#include <typeinfo>

using namespace documenttest;

namespace {

using Value = LinkedLeaf::Value;

// A scan as the scan classes build one around its linked leaves: a common scan makes
// the leaf observe its lead node; the scan's own sources go through the stamp.
class TestScan : public ScanEntry, public ScanNode, public CommonScanElement
{
public:
    TestScan(Param* parent, const QString& name, int kind)
        : ScanEntry(parent, name, kind < 2 ? 1 : 0)
        , ScanNode(this, kind < 2, kind)
    {
    }
    bool scanTest() const override { return test; }
    Param* leadNode() const override { return const_cast<IntLeaf*>(&lead); }

    LinkedLeaf* addLeaf(bool followsScanLinks)
    {
        auto* leaf = new LinkedLeaf(this, QStringLiteral("captureState"), followsScanLinks);
        leaf->addDependency(&lead);
        leaf->addSource(&source);
        leaf->updateLinksIfFollowing();
        return leaf;
    }

    bool test = false;
    IntLeaf lead{this, QStringLiteral("lead"), 0};
    IntLeaf source{this, QStringLiteral("source"), 0};
};

// A kind 0 scan that is no common scan.
class PlainScan : public ScanEntry, public ScanNode
{
public:
    PlainScan(Param* parent, const QString& name)
        : ScanEntry(parent, name, 1)
        , ScanNode(this, true, 0)
    {
    }
};

bool boundWithScanPaths(ParamRef* reference, LinkedLeaf* leaf)
{
    return BindingRegistry::paths(reference, leaf->stamp()) == LinkedLeaf::scanLinkPaths();
}

} // namespace

class TestLinkedLeaf : public Fixture
{
    Q_OBJECT

    PartNode* m_part = nullptr;
    ConfigNode* m_config = nullptr;
    TestScan* m_scan = nullptr;

    TestScan* addScan(int kind)
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        m_config = file->config();
        m_part = m_config->part();
        m_scan = new TestScan(file->config()->scans(), QStringLiteral("scan"), kind);
        return m_scan;
    }
    // Whether a change of each node reached the leaf: it is set to 2 before each.
    static bool resets(LinkedLeaf* leaf, const std::function<void()>& change)
    {
        ParamSysLocker locker;
        leaf->setValue(Value(2));
        change();
        return int(leaf->value()) == 0;
    }
    void changeThickness()
    {
        m_part->thickness()->setValue(m_part->thickness()->value() + 1.0);
    }
    void changeShape() { m_part->shape()->setValue(PartEnum((int(m_part->shape()->value()) + 1) % 3)); }
    void changeSide() { m_part->currentItem()->side.setValue(m_part->currentItem()->side.value() == 2 ? 0 : 2); }

private slots:
    void storedTexts()
    {
        QCOMPARE(LinkedLeaf::staticClassName(), QStringLiteral("model::LinkedLeaf"));
        QCOMPARE(QString::fromLatin1(LinkedLeaf::oldValueName), QStringLiteral("Captured"));
        QCOMPARE(LinkedLeaf::scanLinkPaths(), QList<QStringList>({{"geometry", "stamp_geometry"}}));
        ParamSysLocker locker;
        LinkedLeaf leaf(locker.root(), QStringLiteral("state"), true);
        QCOMPARE(leaf.stamp()->objectName(), QStringLiteral("linkStamp_state"));
        QCOMPARE(leaf.stamp()->parentParam(), &leaf);
        QCOMPARE(leaf.version(), 2);
        QCOMPARE(int(leaf.value()), 0);
    }

    // Which links are in place for the scan's flag and test, and which changes reset.
    void links_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("follows");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("scanTest");
        QTest::addColumn<bool>("partLinked");
        QTest::addColumn<bool>("scanLinked");
        QTest::newRow("flag clear") << 2 << true << false << true << false << false;
        QTest::newRow("flag set, test false") << 2 << true << true << false << true << false;
        QTest::newRow("flag set, test true") << 2 << true << true << true << true << true;
        QTest::newRow("common scan, flag set, test true") << 0 << true << true << true << true << true;
        QTest::newRow("not following, flag set, test true") << 3 << false << true << true << false << false;
        QTest::newRow("common scan, not following") << 1 << false << true << true << false << false;
    }
    void links()
    {
        QFETCH(int, kind);
        QFETCH(bool, follows);
        QFETCH(bool, flag);
        QFETCH(bool, scanTest);
        QFETCH(bool, partLinked);
        QFETCH(bool, scanLinked);
        TestScan* scan = addScan(kind);
        LinkedLeaf* leaf = nullptr;
        Param* probeValue = nullptr;
        {
            ParamSysLocker locker;
            // Both references name one probe of the kind the scan takes; the leaf follows
            // the probe's element geometry.
            const QString type = kind < 2 ? LinearArrayProbe::staticClassName() : SingleElementProbe::staticClassName();
            auto* probe = dynamic_cast<ProbeNode*>(m_config->probes()->addElement(QStringLiteral("probe"), type));
            QVERIFY(probe);
            for (ParamRef* reference : std::initializer_list<ParamRef*>{&scan->probeRef(), &scan->secondProbeRef()})
                reference->setChildName(probe->objectName());
            probeValue = probe->definition(ProbeDefinitions::Frequency);
            scan->test = scanTest;
            scan->linkFlag().setValue(flag);
            leaf = scan->addLeaf(follows);
        }
        QCOMPARE(resets(leaf, [probeValue] { probeValue->setFromVariant(probeValue->toVariant().toDouble() + 1.0); }), scanLinked);
        QCOMPARE(leaf->linkedToPart(), partLinked);
        QCOMPARE(leaf->linkedToScan(), scanLinked);
        QCOMPARE(resets(leaf, [this] { changeThickness(); }), partLinked);
        QCOMPARE(resets(leaf, [this] { changeShape(); }), partLinked);
        QCOMPARE(resets(leaf, [this] { changeSide(); }), partLinked);
        QCOMPARE(boundWithScanPaths(&scan->probeRef(), leaf), scanLinked);
        QCOMPARE(boundWithScanPaths(&scan->secondProbeRef(), leaf), scanLinked);
        // Whatever the links, the scan class's own sources reset, and the flag never does.
        QVERIFY(resets(leaf, [scan] { scan->source.setValue(scan->source.value() + 1); }));
        QVERIFY(!resets(leaf, [scan] { scan->linkFlag().setValue(!scan->linkFlag().value()); }));
    }

    // A new feature kind replaces the current feature: the part the values were measured
    // on changed, whichever link is in place, and the new feature is followed.
    void replacedFeatureResets_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("scanTest");
        QTest::addColumn<bool>("expected");
        QTest::newRow("part and scan links") << true << true << true;
        QTest::newRow("part link only") << true << false << true;
        QTest::newRow("no link") << false << true << false;
    }
    void replacedFeatureResets()
    {
        QFETCH(bool, flag);
        QFETCH(bool, scanTest);
        QFETCH(bool, expected);
        TestScan* scan = addScan(2);
        LinkedLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            scan->test = scanTest;
            scan->linkFlag().setValue(flag);
            leaf = scan->addLeaf(true);
        }
        QCOMPARE(leaf->linkedToScan(), flag && scanTest);
        QCOMPARE(resets(leaf, [this] { m_part->currentItem()->kind.setValue(PartFeatureKind(1)); }), expected);
        // The replacement takes over the old feature's observers: it is followed as well.
        QCOMPARE(resets(leaf, [this] { changeSide(); }), expected);
    }

    // A clear flag removes both links: a later change of the part leaves the value alone.
    void clearedFlagUnlinks()
    {
        TestScan* scan = addScan(2);
        LinkedLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            scan->test = true;
            scan->linkFlag().setValue(true);
            leaf = scan->addLeaf(true);
        }
        QVERIFY(leaf->linkedToPart() && leaf->linkedToScan());
        QVERIFY(!resets(leaf, [scan] { scan->linkFlag().setValue(false); }));
        QVERIFY(!leaf->linkedToPart());
        QVERIFY(!leaf->linkedToScan());
        QVERIFY(!resets(leaf, [this] { changeThickness(); }));
        QVERIFY(!boundWithScanPaths(&scan->probeRef(), leaf));
        QVERIFY(!boundWithScanPaths(&scan->secondProbeRef(), leaf));
    }

    // A common scan's lead node re-evaluates the scan link alone, without a reset.
    void leadNodeReevaluatesTheScanLink()
    {
        TestScan* scan = addScan(0);
        LinkedLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            scan->linkFlag().setValue(true);
            leaf = scan->addLeaf(true);
        }
        QVERIFY(leaf->linkedToPart() && !leaf->linkedToScan());
        scan->test = true;
        QVERIFY(!resets(leaf, [scan] { scan->lead.setValue(1); }));
        QVERIFY(leaf->linkedToScan());
        // Without the part link, the scan link alone still follows the lead node.
        {
            ParamSysLocker locker;
            leaf->ensureUnlinkedFromPart();
        }
        scan->test = false;
        QVERIFY(!resets(leaf, [scan] { scan->lead.setValue(2); }));
        QVERIFY(!leaf->linkedToScan());
        QVERIFY(!leaf->linkedToPart());
    }

    // A leaf that goes takes its dependencies off the part and its bindings off the
    // scan's references; a scan that goes with its leaves leaves no binding behind.
    void destructionRemovesTheLinks()
    {
        TestScan* scan = addScan(2);
        ParamSysLocker locker;
        scan->test = true;
        scan->linkFlag().setValue(true);
        LinkedLeaf* leaf = scan->addLeaf(true);
        const auto observedByStamp = [](Param* node) {
            for (const QString& path : node->observerPaths())
                if (path.endsWith(QStringLiteral("linkStamp_captureState")))
                    return true;
            return false;
        };
        QVERIFY(observedByStamp(m_part->firstGeometryNode()));
        QVERIFY(observedByStamp(m_part->secondGeometryNode()));
        // The scan binds its references for its own children too: look at the leaf's only.
        Param* stamp = leaf->stamp();
        QVERIFY(!BindingRegistry::paths(&scan->probeRef(), stamp).isEmpty());
        QVERIFY(!BindingRegistry::paths(&scan->secondProbeRef(), stamp).isEmpty());
        delete leaf;
        QVERIFY(!observedByStamp(m_part->firstGeometryNode()));
        QVERIFY(!observedByStamp(m_part->secondGeometryNode()));
        QVERIFY(!observedByStamp(m_part->currentItem()->partLinkNode()));
        QVERIFY(!observedByStamp(m_part->currentItem()->scanLinkNode()));
        QVERIFY(BindingRegistry::paths(&scan->probeRef(), stamp).isEmpty());
        QVERIFY(BindingRegistry::paths(&scan->secondProbeRef(), stamp).isEmpty());

        scan->addLeaf(true);
        delete scan;
        changeThickness();
    }

    // Owners of another class: nothing is linked, the standard bad cast comes out.
    void badOwners()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        LinkedLeaf outside(config, QStringLiteral("outsideAScan"), true);
        QVERIFY_EXCEPTION_THROWN(outside.updateLinks(), std::bad_cast);
        QVERIFY_EXCEPTION_THROWN(outside.dependencyChanged(outside.stamp()), std::bad_cast);
        QVERIFY(!outside.linkedToPart());
        LinkedLeaf loose(nullptr, QStringLiteral("withoutOwner"), true);
        QVERIFY_EXCEPTION_THROWN(loose.updateLinksIfFollowing(), std::bad_cast);
        // A kind 0 scan that is no common scan cannot say what its lead node is.
        PlainScan plain(config->scans(), QStringLiteral("plain"));
        LinkedLeaf inPlain(&plain, QStringLiteral("state"), true);
        QVERIFY_EXCEPTION_THROWN(inPlain.dependencyChanged(inPlain.stamp()), std::bad_cast);
        plain.linkFlag().setValue(true);
        inPlain.updateLinks();
        QVERIFY(inPlain.linkedToPart());
    }

    // Version 1 stored the old name of value 3; the element read is never changed.
    void olderElements_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("version 1, old name") << "1" << "Captured" << 3;
        QTest::newRow("no version, old name") << "" << "Captured" << 3;
        QTest::newRow("unreadable version, old name") << "x" << "Captured" << 3;
        QTest::newRow("version 1, other name") << "1" << "Value2" << 2;
        QTest::newRow("version 2, old name kept") << "2" << "Captured" << 0;
        QTest::newRow("negative version, unsigned") << "-1" << "Captured" << 0;
        QTest::newRow("version 2") << "2" << "Value1" << 1;
    }
    void olderElements()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("state"));
        if (!version.isEmpty())
            element.setAttribute(QLatin1String(xml::versionAttribute), version);
        element.setAttribute(QLatin1String(xml::valueAttribute), text);
        document.appendChild(element);
        const QString before = document.toString();
        ParamSysLocker locker;
        LinkedLeaf leaf(locker.root(), QStringLiteral("state"), false);
        leaf.fromXml(element);
        QCOMPARE(int(leaf.value()), expected);
        QCOMPARE(document.toString(), before);
    }
};

QTEST_GUILESS_MAIN(TestLinkedLeaf)
#include "tst_linkedleaf.moc"
