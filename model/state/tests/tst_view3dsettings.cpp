// The 3D view's node and its display settings inside a file the model makes: the stored
// names and bound actions of the members, their start values, the number of skips shared
// through the preferences, references that follow removals, the law index kept within
// the scan's laws, the availability tests, the older stored view types and a state copy
// that reads back equal.

#include "../../document/tests/documentfixture.h"
#include "model/config/tests/scantestsupport.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/statemodeltypes.h"
#include "model/state/view3dnode.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

View3DNode* addView(FileNode* file, const QString& name)
{
    ParamSysLocker locker;
    auto* views = dynamic_cast<ListParam*>(file->worker()->itemsC);
    return dynamic_cast<View3DNode*>(views->addElement(name, View3DNode::staticClassName()));
}

IntLeaf* skipsPreference()
{
    ParamSysLocker locker;
    return rootSectionNode()->childAs<IntLeaf>(view3dmembers::skipsPreferenceName);
}

void setPreference(int value)
{
    ParamSysLocker locker;
    skipsPreference()->setValue(value);
}

QString nameAt(ListParam* list, int index)
{
    ParamSysLocker locker;
    return list->childAt(uint(index))->objectName();
}

} // namespace

class tst_View3DSettings : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installRootSection();
        documenttest::startModel();
        registerStateModelTypes();
    }

    void init()
    {
        documenttest::Fixture::init();
        setPreference(1);
    }

    // Files store the members by these names, in this order; the 3D frame's actions are
    // bound by the action names.
    void storedNamesAndActionsArePinned()
    {
        const QStringList names{"type", "displayMode", "showPart", "curvedPart", "showWedge", "showElements",
                                "showExitPoint", "showDim", "windowMode", "showScanArea", "wireMode", "showAxis",
                                "showScanAxis", "nbSkips", "dimensionLabels", "dimensionValues", "probe", "scan",
                                "lawIndex", "windowEdges", "beamFan", "profiles", "caption"};
        const QStringList actions{"view3d_type", "", "view3d_showPart", "", "view3d_showWedge",
                                  "view3d_showElements", "view3d_showExitPoint", "view3d_showDim", "",
                                  "view3d_showScanArea", "view3d_wireMode", "view3d_showAxis",
                                  "view3d_showScanAxis", "view3d_nbSkips", "", "", "", "", "", "", "", "", ""};
        View3DNode* node = addView(documenttest::addFile(), QStringLiteral("overall"));
        QVERIFY(node);
        ParamSysLocker locker;
        QStringList children;
        for (Param* child : node->settings.children())
            children << child->objectName();
        // The law index's display holder sits below the law index, not beside it.
        QCOMPARE(children, names);
        QStringList bound;
        for (const view3dmembers::Row& row : view3dmembers::rows)
            bound << QLatin1String(row.action ? row.action : "");
        QCOMPARE(bound, actions);
        QCOMPARE(View3DNode::staticClassName(), QStringLiteral("model::View3DNode"));
        QCOMPARE(View3DSettings::staticClassName(), QStringLiteral("model::View3DSettings"));
        QCOMPARE(node->settings.lawIndex()->holder()->objectName(), QStringLiteral("lawIndex_hd"));
    }

    // A new view: the view class 2, wire mode on, the preference's number of skips, the
    // first probe and scan of the file, every member offered but the conditional ones.
    void newViewStartsFromTheFileAndThePreference()
    {
        setPreference(4);
        FileNode* file = documenttest::addFile();
        View3DNode* node = addView(file, QStringLiteral("overall"));
        ParamSysLocker locker;
        QCOMPARE(node->nodeKind(), 2);
        const View3DSettings& settings = node->settings;
        QCOMPARE(settings.intValue(View3DMember::WireMode), 1);
        QCOMPARE(settings.intValue(View3DMember::ViewType), 0);
        QCOMPARE(settings.intValue(View3DMember::ShowPart), 0);
        QCOMPARE(settings.skips()->value(), 4);
        QCOMPARE(skipsPreference()->value(), 4);
        QCOMPARE(settings.probe()->value(), nameAt(file->config()->probes(), 0));
        QCOMPARE(settings.scan()->value(), nameAt(file->config()->scans(), 0));
        QVERIFY(settings.scan()->scan());
        QCOMPARE(settings.lawIndex()->value(), 0);
        QCOMPARE(settings.caption()->value(), QString());
        for (int i = 0; i < view3DMemberCount; ++i)
            QVERIFY(settings.isSwitchedOn(View3DMember(i)));
    }

    // Only the code showing the view writes it; the view's write lock lets it through.
    void writesNeedTheViewsLock()
    {
        View3DNode* node = addView(documenttest::addFile(), QStringLiteral("overall"));
        View3DFlagLeaf* wire = node->settings.flag(View3DMember::WireMode);
        {
            ParamSysLocker locker;
            QVERIFY(!wire->setValue(false));
            QVERIFY(wire->value());
        }
        {
            ViewItemWriteLock locker(node);
            QVERIFY(wire->setValue(false));
        }
        ParamSysLocker locker;
        QVERIFY(!wire->value());
    }

    // The last number of skips chosen in any view becomes the preference, which every
    // other view follows and a new view starts with.
    void skipsAreSharedThroughThePreference()
    {
        FileNode* file = documenttest::addFile();
        View3DNode* first = addView(file, QStringLiteral("first"));
        View3DNode* second = addView(documenttest::addFile(), QStringLiteral("second"));
        {
            ViewItemWriteLock locker(first);
            QVERIFY(first->settings.skips()->setValue(3));
            QVERIFY(!first->settings.skips()->setValue(3));
        }
        QCOMPARE(skipsPreference()->value(), 3);
        QTRY_COMPARE(second->settings.skips()->value(), 3);
        QCOMPARE(first->settings.skips()->value(), 3);
        View3DNode* third = addView(file, QStringLiteral("third"));
        QCOMPARE(third->settings.skips()->value(), 3);
    }

    // Removing the probe a view shows moves the view to the first remaining probe.
    void removedProbeMovesToTheFirst()
    {
        FileNode* file = documenttest::addFile();
        ProbeListNode* probes = file->config()->probes();
        Param* added = nullptr;
        {
            ParamSysLocker locker(false);
            added = probes->appendElement(QString());
        }
        const QString first = nameAt(probes, 0);
        View3DNode* node = addView(file, QStringLiteral("overall"));
        {
            ViewItemWriteLock locker(node);
            QVERIFY(node->settings.probe()->setValue(added->objectName()));
        }
        {
            ParamSysLocker locker(false);
            probes->removeElement(added);
        }
        QTRY_COMPARE(node->settings.probe()->value(), first);
    }

    // The law index goes back to 0 when a change of the scan leaves it beyond the scan's
    // laws; switching the exit point keeps it.
    void lawIndexStaysWithinTheScansLaws()
    {
        FileNode* file = documenttest::addFile();
        ScanNode* single = nullptr;
        {
            ParamSysLocker locker(false);
            single = scantest::addScan(file->config(), 2);
        }
        View3DNode* node = addView(file, QStringLiteral("overall"));
        View3DSettings& settings = node->settings;
        LawIndexLeaf* law = settings.lawIndex();
        {
            ParamSysLocker locker;
            QVERIFY(settings.scan()->scan()->beamCount() > 3);
            QCOMPARE(law->maximum(), settings.scan()->scan()->beamCount() - 1);
        }
        {
            ViewItemWriteLock locker(node);
            QVERIFY(law->setValue(3));
        }
        {
            ViewItemWriteLock locker(node);
            QVERIFY(settings.flag(View3DMember::ShowExitPoint)->setValue(true));
        }
        QCOMPARE(law->value(), 3);
        {
            ViewItemWriteLock locker(node);
            QVERIFY(settings.scan()->setValue(single->entry()->objectName()));
        }
        QCOMPARE(law->maximum(), 0);
        QTRY_COMPARE(law->value(), 0);
    }

    // The availability tests over the members' values and flags.
    void availabilityFollowsTheTests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("showDim");
        QTest::addColumn<int>("windowMode");
        QTest::addColumn<bool>("windowFlag");
        QTest::addColumn<bool>("dimensionOptions");
        QTest::addColumn<bool>("windowOptions");
        QTest::addColumn<bool>("scanViewOptions");
        QTest::newRow("type 2 without dimensions") << 2 << false << 1 << true << false << true << false;
        QTest::newRow("type 2 with dimensions") << 2 << true << 1 << true << true << true << false;
        QTest::newRow("type 0") << 0 << false << 1 << true << true << true << false;
        QTest::newRow("type 1") << 1 << false << 1 << true << true << true << false;
        QTest::newRow("window mode 0, flag set") << 3 << false << 0 << true << false << false << true;
        QTest::newRow("window mode 0, flag clear") << 3 << false << 0 << false << false << true << true;
    }
    void availabilityFollowsTheTests()
    {
        QFETCH(int, type);
        QFETCH(bool, showDim);
        QFETCH(int, windowMode);
        QFETCH(bool, windowFlag);
        View3DNode* node = addView(documenttest::addFile(), QStringLiteral("overall"));
        View3DSettings& settings = node->settings;
        ViewItemWriteLock locker(node);
        settings.viewType()->setValue(ViewSettingsEnumA(type));
        settings.flag(View3DMember::ShowDim)->setValue(showDim);
        settings.windowMode()->setValue(ViewSettingsEnumD(windowMode));
        settings.setSwitchedOn(View3DMember::WindowMode, windowFlag);
        QFETCH(bool, dimensionOptions);
        for (View3DMember member : {View3DMember::DimensionLabels, View3DMember::DimensionValues})
            QCOMPARE(settings.isAvailable(member), dimensionOptions);
        QFETCH(bool, windowOptions);
        for (View3DMember member : {View3DMember::ShowScanArea, View3DMember::WindowEdges})
            QCOMPARE(settings.isAvailable(member), windowOptions);
        QFETCH(bool, scanViewOptions);
        QCOMPARE(settings.isAvailable(View3DMember::BeamFan), scanViewOptions);
        QCOMPARE(settings.isAvailable(View3DMember::LawIndex), scanViewOptions);
        // A cleared flag takes the member away whatever the type.
        settings.setSwitchedOn(View3DMember::LawIndex, false);
        QVERIFY(!settings.isAvailable(View3DMember::LawIndex));
        QCOMPARE(settings.lawIndex()->isChildActive(settings.lawIndex()), false);
    }

    // A version-1 document stored older names of the view types.
    void olderViewTypesAreRenamed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("first name") << "Value0" << 1;
        QTest::newRow("third name") << "Value2" << 0;
        QTest::newRow("fourth name") << "Value3" << 4;
        QTest::newRow("kept") << "Value6" << 6;
    }
    void olderViewTypesAreRenamed()
    {
        QFETCH(QString, stored);
        QFETCH(int, read);
        View3DNode* node = addView(documenttest::addFile(), QStringLiteral("overall"));
        // Elements do not keep their document alive.
        QDomDocument document;
        QDomElement element;
        {
            ParamSysLocker locker;
            XmlContext context(&node->settings, XmlContext::Plain);
            document = context.document();
            const QDomNodeList types = document.elementsByTagName(QStringLiteral("type"));
            QCOMPARE(types.size(), 1);
            element = types.at(0).parentNode().toElement().cloneNode(true).toElement();
        }
        QCOMPARE(Param::readXmlVersion(element), View3DSettings::storedVersion);
        element.firstChildElement(QStringLiteral("type")).setAttribute(QStringLiteral("value"), stored);
        QDomElement asVersion1 = element.cloneNode(true).toElement();
        Param::setXmlVersionAttribute(asVersion1, 1);
        {
            ViewItemWriteLock locker(node);
            node->settings.fromXml(asVersion1);
        }
        QCOMPARE(node->settings.intValue(View3DMember::ViewType), read);
        // The current version reads the name as it stands.
        {
            ViewItemWriteLock locker(node);
            node->settings.fromXml(element);
        }
        QCOMPARE(node->settings.intValue(View3DMember::ViewType), stored.mid(5).toInt());
    }

    // What the frame's actions set comes back from a state copy of the node.
    void savedSettingsReadBackEqual()
    {
        View3DNode* node = addView(documenttest::addFile(), QStringLiteral("overall"));
        View3DSettings& settings = node->settings;
        std::unique_ptr<XmlContext> saved;
        {
            ViewItemWriteLock locker(node);
            settings.viewType()->setValue(ViewSettingsEnumA(5));
            settings.flag(View3DMember::ShowPart)->setValue(true);
            settings.flag(View3DMember::WireMode)->setValue(false);
            settings.caption()->setValue(QStringLiteral("Overall"));
            saved = std::make_unique<XmlContext>(node, XmlContext::StateCopy);
            settings.viewType()->setValue(ViewSettingsEnumA(2));
            settings.flag(View3DMember::ShowPart)->setValue(false);
            settings.flag(View3DMember::WireMode)->setValue(true);
            settings.caption()->setValue(QString());
        }
        {
            ViewItemWriteLock locker(node);
            saved->restore(node);
        }
        QCOMPARE(settings.intValue(View3DMember::ViewType), 5);
        QCOMPARE(settings.intValue(View3DMember::ShowPart), 1);
        QCOMPARE(settings.intValue(View3DMember::WireMode), 0);
        ParamSysLocker locker;
        QCOMPARE(settings.caption()->value(), QStringLiteral("Overall"));
    }
};

QTEST_GUILESS_MAIN(tst_View3DSettings)
#include "tst_view3dsettings.moc"
